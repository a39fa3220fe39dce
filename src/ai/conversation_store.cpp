#include "ai/conversation_store.h"

#include <stdexcept>

#include "core/clock.h"
#include "core/json_parse.h"
#include "core/log.h"
#include "core/store_document.h"
#include "core/store_files.h"
#include "core/text.h"

namespace orvane::ai {

namespace {

bool chat_role(const std::string& role) { return role == "user" || role == "assistant"; }

void keep_newest(std::vector<json>& messages) {
    if (messages.size() > KEEP_MESSAGES)
        messages.erase(messages.begin(), messages.end() - static_cast<std::ptrdiff_t>(KEEP_MESSAGES));
}

StoreWriter::Options writer_options() {
    StoreWriter::Options o;
    o.failure_warning = "Conversation store: saving conversation.json failed (%s); keeping the history in memory";
    return o;
}

}  // namespace

ConversationStore::ConversationStore(std::string path, QObject* parent)
    : QObject(parent), path_(std::move(path)), writer_(path_, [this] { return snapshot_text(); }, writer_options()) {
    qRegisterMetaType<orvane::json>("orvane::json");
    load();
}

ConversationStore::~ConversationStore() = default;

void ConversationStore::load() {
    const StoreFile file = read_store_file(path_);
    // Missing starts empty.  A file that cannot be decrypted (a locked
    // keyring) is moved aside by the store-file layer before the first
    // save, never written over.
    if (file.state == FileState::Missing || file.state == FileState::Undecryptable) return;
    std::string fault;
    json data;
    const LeftOutWatch parse_left_out;  // a key written twice
    if (file.state == FileState::Unreadable) {
        fault = file.problem.empty() ? "cannot be read as UTF-8 text" : file.problem;
    } else if (!trim(file.text).empty()) {
        data = parse_checked(file.text, &fault);
        if (!data.is_discarded() && !data.is_object()) fault = "top level is not a mapping";
    }
    if (!fault.empty()) {
        // Kept aside so the next save cannot write over what may still be
        // recovered by hand; when it cannot be moved, the writer keeps it.
        log::warningf(CONVERSATION_UNREADABLE, fault);
        writer_.set_aside_unreadable(CONVERSATION_NOT_SET_ASIDE);
        return;
    }
    if (!data.is_object()) return;  // an empty file
    try {
        records_member(data, "messages", json::value_t::array);
    } catch (const std::invalid_argument& e) {
        // A file without its list of messages lost them: set aside like an
        // unreadable file, never written over.
        log::warningf(CONVERSATION_UNREADABLE, std::string(e.what()));
        writer_.set_aside_unreadable(CONVERSATION_NOT_SET_ASIDE);
        return;
    }
    // A message that is no mapping, or lacks a known role or a text, is left
    // out, as is a member beside the messages; the file as it was is kept
    // aside before the first save.
    if (data.empty()) return;
    std::vector<json> kept;
    bool left_out = data.size() > 1 || parse_left_out.any();
    for (auto& m : data["messages"]) {
        const auto role = m.is_object() ? m.find("role") : m.end();
        const auto content = m.is_object() ? m.find("content") : m.end();
        if (!m.is_object() || role == m.end() || !role->is_string() || !chat_role(role->get<std::string>()) ||
            content == m.end() || !content->is_string()) {
            left_out = true;
            continue;
        }
        kept.push_back(std::move(m));
    }
    if (left_out) writer_.keep_copy_before_next_write();
    keep_newest(kept);
    std::lock_guard lk(mu_);
    messages_ = std::move(kept);
}

std::string ConversationStore::snapshot_text() const {
    json doc = json::object();
    {
        std::lock_guard lk(mu_);
        doc["messages"] = json(messages_);
    }
    return dump_spaced(doc);
}

json ConversationStore::add(const std::string& role, const std::string& content) {
    if (!chat_role(role)) throw std::invalid_argument("Invalid role: " + role);
    json m = json::object();
    m["role"] = role;
    m["content"] = content;
    m["ts"] = now();
    {
        std::lock_guard lk(mu_);
        messages_.push_back(m);
        keep_newest(messages_);
        writer_.changed(SaveUrgency::Soon);
    }
    emit message_added(m);
    return m;
}

std::vector<json> ConversationStore::all() const {
    std::lock_guard lk(mu_);
    return messages_;
}

std::size_t ConversationStore::size() const {
    std::lock_guard lk(mu_);
    return messages_.size();
}

std::vector<json> ConversationStore::recent(int n) const {
    if (n <= 0) return {};
    std::lock_guard lk(mu_);
    const std::size_t k = std::min(messages_.size(), static_cast<std::size_t>(n));
    return {messages_.end() - static_cast<std::ptrdiff_t>(k), messages_.end()};
}

std::vector<json> ConversationStore::for_api(int n) const {
    std::vector<json> out;
    for (const auto& m : recent(n)) {
        json item = json::object();
        item["role"] = m.at("role");
        item["content"] = m.at("content");
        out.push_back(std::move(item));
    }
    return out;
}

void ConversationStore::clear() {
    {
        std::lock_guard lk(mu_);
        messages_.clear();
        writer_.changed(SaveUrgency::Soon);
    }
    emit cleared();
}

void ConversationStore::truncate_to(int count) {
    const std::size_t keep = count < 0 ? 0 : static_cast<std::size_t>(count);
    {
        std::lock_guard lk(mu_);
        if (keep >= messages_.size()) return;
        messages_.resize(keep);
        writer_.changed(SaveUrgency::Soon);
    }
    emit cleared();
}

}  // namespace orvane::ai
