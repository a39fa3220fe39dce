#include "data/snippet_store.h"

#include <QString>
#include <QUuid>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <unordered_map>

#include "core/clock.h"
#include "core/log.h"
#include "core/prose.h"
#include "core/record.h"
#include "core/store_document.h"
#include "core/store_files.h"
#include "core/text.h"
#include "data/store_helpers.h"

namespace orvane {

namespace {

constexpr std::string_view kSnippetsUnreadable = "Snippet store unreadable (%s); backing up to .bad and starting empty";
constexpr std::string_view kSnippetsNotSetAside =
    "Snippet store: snippets.json could not be set aside; it is left as it is and changes are kept in memory "
    "only for this run";

StoreWriter::Options snippet_writer_options() {
    StoreWriter::Options o;
    o.failure_warning = "Snippet store: saving snippets.json failed (%s); keeping the data in memory";
    o.read_only_warning = "Snippet store: %s; changes are kept in memory only for this run";
    // Always plain text: this file is never encrypted at rest.
    o.write = [](const std::string& path, std::string_view text) { write_file_atomic(path, text); };
    return o;
}

}  // namespace

SnippetStore::SnippetStore(std::string path)
    : path_(std::move(path)), writer_(path_, [this] { return document_text(); }, snippet_writer_options()) {
    std::lock_guard lk(mu_);
    load_locked();
}

SnippetStore::~SnippetStore() { writer_.flush(); }

void SnippetStore::load_locked() {
    const StoreFile file = read_store_file(path_);
    if (file.state == FileState::Missing) return;
    const LeftOutWatch left_out;
    try {
        const json data = store_document(file);
        const json& list = records_member(data, "snippets", json::value_t::array);
        note_unknown_members(data, {"snippets", "tombstones"});
        std::vector<Snippet> snippets;
        std::unordered_map<std::string, std::size_t> at;  // id -> its place in `snippets`
        for (Snippet& s : records_of<Snippet>(list, [](const json& v) { return from_mapping<Snippet>(v); })) {
            if (s.id.empty()) s.id = fresh_id();
            if (const auto same = at.find(s.id); same != at.end()) {
                snippets[same->second] = std::move(s);  // a later record with the same id wins, in the first place
                note_left_out();
            } else {
                at.emplace(s.id, snippets.size());
                snippets.push_back(std::move(s));
            }
        }
        std::vector<json> tombs;
        if (const auto it = data.find("tombstones"); it != data.end() && !it->is_null()) {
            if (!it->is_array()) throw std::invalid_argument("tombstones is not a list");
            tombs.assign(it->begin(), it->end());
        }
        snippets_ = std::move(snippets);
        tombstones_ = std::move(tombs);
        if (left_out.any()) writer_.keep_copy_before_next_write();
    } catch (const std::exception& e) {
        log::warningf(kSnippetsUnreadable, e.what());
        writer_.set_aside_unreadable(std::string(kSnippetsNotSetAside));
        snippets_.clear();
        tombstones_.clear();
    }
}

std::string SnippetStore::document_text() const {
    std::lock_guard lk(mu_);
    json doc = json::object();
    json list = json::array();
    for (const Snippet& s : snippets_) list.push_back(record_to_json(s));
    doc["snippets"] = std::move(list);
    json tombs = json::array();
    for (const json& t : tombstones_) tombs.push_back(t);
    doc["tombstones"] = std::move(tombs);
    return doc.dump(2, ' ', false, json::error_handler_t::replace);
}

Snippet SnippetStore::add(std::string_view shortcut, std::string_view body, std::string_view label) {
    Snippet s;
    s.id = fresh_id();
    s.shortcut = cut_chars(trim(shortcut), SNIPPET_SHORTCUT_CHARS);
    s.body = trim(body);
    s.label = cut_chars(trim(label), SNIPPET_LABEL_CHARS);
    s.created_at = now();
    s.updated_at = s.created_at;
    {
        std::lock_guard lk(mu_);
        snippets_.push_back(s);
    }
    writer_.changed(SaveUrgency::Soon);
    return s;
}

void SnippetStore::update(const std::string& id, const SnippetChange& change) {
    {
        std::lock_guard lk(mu_);
        const auto it = std::find_if(snippets_.begin(), snippets_.end(), [&id](const Snippet& s) { return s.id == id; });
        if (it == snippets_.end()) return;
        if (change.shortcut) it->shortcut = *change.shortcut;
        if (change.label) it->label = *change.label;
        if (change.body) it->body = *change.body;
        it->updated_at = now();
    }
    writer_.changed(SaveUrgency::Soon);
}

void SnippetStore::remove(const std::string& id) {
    {
        std::lock_guard lk(mu_);
        const auto it = std::find_if(snippets_.begin(), snippets_.end(), [&id](const Snippet& s) { return s.id == id; });
        if (it != snippets_.end()) {
            snippets_.erase(it);
            tombstones_.push_back(json{{"id", id}, {"deleted_at", now()}});
            if (tombstones_.size() > SNIPPET_MAX_TOMBSTONES)
                tombstones_.erase(tombstones_.begin(),
                                  tombstones_.begin() + static_cast<long>(tombstones_.size() - SNIPPET_MAX_TOMBSTONES));
        }
    }
    writer_.changed(SaveUrgency::Soon);
}

void SnippetStore::record_tombstone(const std::string& id) {
    std::lock_guard lk(mu_);
    tombstones_.push_back(json{{"id", id}, {"deleted_at", now()}});
    if (tombstones_.size() > SNIPPET_MAX_TOMBSTONES)
        tombstones_.erase(tombstones_.begin(),
                          tombstones_.begin() + static_cast<long>(tombstones_.size() - SNIPPET_MAX_TOMBSTONES));
}

std::vector<json> SnippetStore::tombstones() const {
    std::lock_guard lk(mu_);
    return tombstones_;
}

std::optional<Snippet> SnippetStore::get(const std::string& id) const {
    std::lock_guard lk(mu_);
    for (const Snippet& s : snippets_)
        if (s.id == id) return s;
    return std::nullopt;
}

std::vector<Snippet> SnippetStore::sorted_locked() const {
    std::vector<std::pair<std::string, const Snippet*>> keyed;
    keyed.reserve(snippets_.size());
    for (const Snippet& s : snippets_) keyed.emplace_back(unicode_lower(s.shortcut.empty() ? s.label : s.shortcut), &s);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Snippet> out;
    out.reserve(keyed.size());
    for (const auto& k : keyed) out.push_back(*k.second);
    return out;
}

std::vector<Snippet> SnippetStore::all() const {
    std::lock_guard lk(mu_);
    return sorted_locked();
}

std::vector<std::string> SnippetStore::shortcuts() const {
    std::lock_guard lk(mu_);
    std::vector<std::string> out;
    out.reserve(snippets_.size());
    for (const Snippet& s : snippets_)
        if (!s.shortcut.empty()) out.push_back(s.shortcut);
    return out;
}

std::optional<Snippet> SnippetStore::find_by_shortcut(std::string_view text) const {
    const std::string wanted = trim(text);
    if (wanted.empty()) return std::nullopt;
    std::lock_guard lk(mu_);
    for (const Snippet& s : snippets_)
        if (!s.shortcut.empty() && s.shortcut == wanted) return s;
    return std::nullopt;
}

std::vector<Snippet> SnippetStore::search(std::string_view query) const {
    const std::string q = unicode_lower(trim(query));
    std::lock_guard lk(mu_);
    std::vector<Snippet> sorted = sorted_locked();
    if (q.empty()) return sorted;
    std::vector<Snippet> out;
    for (Snippet& s : sorted)
        if (unicode_lower(s.shortcut).find(q) != std::string::npos ||
            unicode_lower(s.label).find(q) != std::string::npos || unicode_lower(s.body).find(q) != std::string::npos)
            out.push_back(std::move(s));
    return out;
}

void SnippetStore::flush() { writer_.flush(); }

}  // namespace orvane
