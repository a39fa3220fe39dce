#include "data/dictation_history.h"

#include <QString>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>
#include <utility>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/json_parse.h"
#include "core/json_writer.h"
#include "core/log.h"
#include "core/prose.h"
#include "core/settings.h"
#include "core/store_document.h"
#include "core/store_files.h"
#include "core/text.h"
#include "data/store_helpers.h"

namespace orvane {

namespace {

constexpr std::string_view kDictationHistoryUnreadable =
    "Dictation history unreadable (%s); backing up to .bad and starting empty";
constexpr std::string_view kDictationHistorySaveFailed =
    "Dictation history: saving dictation_history.json failed (%s); keeping the data in memory";
constexpr std::string_view kDictationHistoryNotSetAside =
    "Dictation history: dictation_history.json could not be set aside; it is left as it is and changes are kept "
    "in memory only for this run";
constexpr std::string_view kDictationHistoryReadOnly =
    "Dictation history: %s; changes are kept in memory only for this run";

// A stored value's text form: a text as it is, a number as JSON writes it;
// anything else reads as empty.
// A stored text; a number reads as its text form and anything else as
// empty, both counted as left out (the save writes the text).
std::string text_form(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (!v.is_null()) note_left_out();
    if (v.is_number()) return v.dump();
    return {};
}

QString lowered_for_search(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toLower();
}

void sort_entries_newest_first(std::vector<DictationEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DictationEntry& a, const DictationEntry& b) { return a.at > b.at; });
}

}  // namespace

json DictationEntry::to_json() const { return json{{"id", id}, {"text", text}, {"at", at}}; }

StoreWriter::Options DictationHistory::writer_options() {
    StoreWriter::Options o;
    o.failure_warning = std::string(kDictationHistorySaveFailed);
    o.read_only_warning = std::string(kDictationHistoryReadOnly);
    return o;  // write_text_atomic: encrypted at rest when the person asked
}

DictationHistory::DictationHistory(std::string path, const ConfigManager* config, int keep_days, int cap,
                                   int max_len)
    : path_(std::move(path)),
      config_(config),
      keep_days_(keep_days),
      cap_(cap),
      max_len_(max_len),
      writer_(path_, [this] { return document_text(); }, writer_options()) {
    std::lock_guard lk(mu_);
    load_locked();
}

DictationHistory::~DictationHistory() = default;

std::optional<DictationEntry> DictationHistory::record(DictationHistory* history, std::string_view text) noexcept {
    try {
        if (!history) return std::nullopt;
        return history->add(text);
    } catch (...) {
        // Keeping a transcript never fails its caller.
        log_caught("dictation history: record");
        return std::nullopt;
    }
}

void DictationHistory::load_locked() {
    const StoreFile file = read_store_file(path_);
    // Missing: empty, nothing written.  Undecryptable: empty too; the
    // store-file layer moves the file aside before the first save.
    if (file.state == FileState::Missing || file.state == FileState::Undecryptable) return;
    const LeftOutWatch left_out;
    try {
        json data = store_document(file);
        std::vector<DictationEntry> entries;
        note_unknown_members(data, {"entries"});
        for (const json& v : records_member(data, "entries", json::value_t::array)) {
            if (!v.is_object()) {
                note_left_out();
                continue;
            }
            note_unknown_members(v, {"id", "text", "at"});
            DictationEntry e;
            e.text = text_form(v.value("text", json()));
            if (e.text.empty()) {
                note_left_out();
                continue;
            }
            e.id = text_form(v.value("id", json()));
            if (e.id.empty()) e.id = fresh_id();
            if (const auto at = v.find("at"); at != v.end()) {
                if (!at->is_number()) throw std::invalid_argument("a time is not a number");
                e.at = at->get<double>();
            }
            entries.push_back(std::move(e));
        }
        entries_ = std::move(entries);
        if (left_out.any()) writer_.keep_copy_before_next_write();
    } catch (const std::exception& e) {
        // The kind of damage only, never the file's words.
        log::warningf(kDictationHistoryUnreadable, e.what());
        writer_.set_aside_unreadable(std::string(kDictationHistoryNotSetAside));
        entries_.clear();
        return;
    }
    sort_entries_newest_first(entries_);
    if (prune_locked() > 0) writer_.changed(SaveUrgency::Soon);
}

std::size_t DictationHistory::prune_locked() {
    const std::size_t before = entries_.size();
    if (keep_days_ > 0) {
        const double cutoff = orvane::now() - static_cast<double>(keep_days_) * 86400.0;
        std::erase_if(entries_, [&](const DictationEntry& e) { return !(e.at >= cutoff); });
    }
    if (cap_ > 0 && entries_.size() > static_cast<std::size_t>(cap_)) entries_.resize(static_cast<std::size_t>(cap_));
    return before - entries_.size();
}

std::string DictationHistory::write_document_locked() const {
    std::string text;
    text.reserve(entries_.size() * 160 + 32);
    JsonWriter w(text, 2);
    w.begin_object();
    w.key("entries");
    w.begin_array();
    for (const DictationEntry& e : entries_) {
        w.begin_object();
        w.field("id", e.id);
        w.field("text", e.text);
        w.field("at", e.at);
        w.end_object();
    }
    w.end_array();
    w.end_object();
    return text;
}

std::string DictationHistory::document_text() const {
    std::lock_guard lk(mu_);
    return write_document_locked();
}

void DictationHistory::flush() { writer_.flush(); }

bool DictationHistory::enabled() const {
    if (!config_) return true;
    try {
        return settings::dictation_history_enabled.get(*config_);
    } catch (const std::exception&) {
        log_caught("dictation history: reading the switch");
        return true;
    }
}

std::optional<DictationEntry> DictationHistory::add(std::string_view text, std::optional<double> at) {
    if (!enabled()) return std::nullopt;
    std::string t = trim(text);
    if (t.empty() || char_count(t) > static_cast<std::size_t>(std::max(0, max_len_))) return std::nullopt;
    const double now = orvane::now();
    std::lock_guard lk(mu_);
    if (!entries_.empty() && entries_.front().text == t && now - entries_.front().at < HISTORY_DEDUP_SECONDS)
        return std::nullopt;
    DictationEntry e{fresh_id(), std::move(t), at ? *at : now};
    entries_.insert(entries_.begin(), e);
    if (at) sort_entries_newest_first(entries_);
    prune_locked();
    writer_.changed(SaveUrgency::Soon);
    return e;
}

bool DictationHistory::remove(std::string_view id) {
    if (id.empty()) return false;
    std::lock_guard lk(mu_);
    if (std::erase_if(entries_, [&](const DictationEntry& e) { return e.id == id; }) == 0) return false;
    writer_.changed(SaveUrgency::Soon);
    return true;
}

std::size_t DictationHistory::clear() {
    std::lock_guard lk(mu_);
    const std::size_t n = entries_.size();
    entries_.clear();
    writer_.changed(SaveUrgency::Soon);
    return n;
}

std::vector<DictationEntry> DictationHistory::items(std::optional<int> limit) const {
    std::lock_guard lk(mu_);
    if (!limit) return entries_;
    const std::size_t n = std::min(entries_.size(), static_cast<std::size_t>(std::max(0, *limit)));
    return {entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(n)};
}

std::vector<DictationEntry> DictationHistory::search(std::string_view query) const {
    std::vector<DictationEntry> all = items();
    const QString q = lowered_for_search(trim(query));
    if (q.isEmpty()) return all;
    std::vector<DictationEntry> out;
    for (DictationEntry& e : all)
        if (lowered_for_search(e.text).contains(q)) out.push_back(std::move(e));
    return out;
}

std::size_t DictationHistory::count() const {
    std::lock_guard lk(mu_);
    return entries_.size();
}

}  // namespace orvane
