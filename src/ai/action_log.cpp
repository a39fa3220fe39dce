#include "ai/action_log.h"

#include <QString>
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include "core/clock.h"
#include "core/json_parse.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/store_document.h"
#include "core/store_files.h"
#include "core/text.h"
#include "data/day_records.h"

namespace orvane::ai {

namespace {

StoreWriter::Options plain_options(const char* warning) {
    StoreWriter::Options o;
    o.failure_warning = warning;
    // These files are never encrypted at rest.
    o.write = [](const std::string& path, std::string_view text) { write_file_atomic(path, text); };
    return o;
}

// The file's top-level mapping, nothing for a missing or empty file; an
// unreadable one is set aside first (never written over).
std::optional<json> read_document(const std::string& path, const char* warning, StoreWriter& writer,
                                   const char* not_set_aside) {
    const StoreFile file = read_store_file(path);
    if (file.state == FileState::Missing) return std::nullopt;
    if (file.state == FileState::Undecryptable) {
        // A file of a plain store that is encrypted and cannot be opened:
        // moved aside (with its own warning) so the first save cannot take it.
        set_aside_undecryptable(path);
        return std::nullopt;
    }
    std::string fault;
    json data;
    if (file.state == FileState::Unreadable) {
        fault = file.problem.empty() ? "cannot be read as UTF-8 text" : file.problem;
    } else if (trim(file.text).empty()) {
        return std::nullopt;
    } else {
        data = parse_checked(file.text, &fault);
        if (!data.is_discarded() && !data.is_object()) fault = "top level is not a mapping";
    }
    if (!fault.empty()) {
        log::warningf(warning, fault);
        // When it cannot be moved aside, the writer keeps it as it is.
        writer.set_aside_unreadable(not_set_aside);
        return std::nullopt;
    }
    return data;
}

std::string cut(std::string_view text, int chars) {
    const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return q.size() <= chars ? std::string(text) : q.left(chars).toStdString();
}

json entry_from(const json& raw) {
    note_unknown_members(raw, {"id", "ts", "action", "summary", "source", "undo", "undone"});
    json e = json::object();
    const std::string stored = raw.is_object() ? get_str(raw, "id") : std::string();
    const std::string id = trim(stored);
    if (id != stored || (id.empty() && raw.contains("id"))) note_left_out();  // written back as a fresh id
    e["id"] = id.empty() ? new_uuid4() : id;
    const json ts_value = raw.value("ts", json());
    const auto ts = json_number(ts_value);
    if (!ts && !ts_value.is_null()) note_left_out();
    e["ts"] = ts ? *ts : now();
    e["action"] = get_str(raw, "action");
    e["summary"] = get_str(raw, "summary");
    e["source"] = get_str(raw, "source", "chat");
    const json undo = raw.value("undo", json());
    if (!undo.is_array() && !undo.is_null()) note_left_out();
    e["undo"] = undo.is_array() ? undo : json::array();
    // Kept only when set, so a file of entries never undone reads as before.
    if (raw.value("undone", json()) == json(true)) e["undone"] = true;
    return e;
}

long long count_value(const json& v) {
    if (!v.is_number() && !v.is_null()) note_left_out();
    const auto n = json_number_or_text(v);
    return n ? to_whole<long long>(*n, 0, (1LL << 53), 0) : 0;
}

// The records under `key`.  A document without them lost them: it is
// logged and set aside like an unreadable one, and nothing is read.
const json* records(const json& data, const char* key, json::value_t kind, std::string_view warning,
                    StoreWriter& writer, const std::string& not_set_aside) {
    try {
        return &records_member(data, key, kind);
    } catch (const std::invalid_argument& e) {
        log::warningf(warning, std::string(e.what()));
        writer.set_aside_unreadable(not_set_aside);
        return nullptr;
    }
}

}  // namespace

// ================================================================ AIActionLog

AIActionLog::AIActionLog(std::string path)
    : path_(std::move(path)),
      writer_(path_, [this] { return document_text(); },
              plain_options("Applied-changes log: saving ai_actions.json failed (%s); keeping the entries in memory")) {
    load();
}

AIActionLog::~AIActionLog() = default;

void AIActionLog::load() {
    const LeftOutWatch left_out;  // from the parse on: a key written twice
    const auto data = read_document(path_, ACTION_LOG_UNREADABLE, writer_, ACTION_LOG_NOT_SET_ASIDE);
    if (!data) return;
    const json* actions =
        records(*data, "actions", json::value_t::array, ACTION_LOG_UNREADABLE, writer_, ACTION_LOG_NOT_SET_ASIDE);
    if (!actions) return;
    note_unknown_members(*data, {"actions"});
    std::vector<json> kept;
    for (const json& raw : *actions) {
        if (raw.is_object()) kept.push_back(entry_from(raw));
        else note_left_out();
    }
    if (left_out.any()) writer_.keep_copy_before_next_write();
    if (kept.size() > ACTION_LOG_KEEP)
        kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(ACTION_LOG_KEEP));
    std::lock_guard lk(mu_);
    entries_ = std::move(kept);
}

std::string AIActionLog::document_text() const {
    json doc = json::object();
    {
        std::lock_guard lk(mu_);
        doc["actions"] = json(entries_);
    }
    return dump(doc, 2, false);
}

void AIActionLog::log(std::string_view action, std::string_view summary, std::string_view source, const json& undo) {
    const std::string s = trim(summary);
    if (s.empty()) return;
    json e = json::object();
    e["id"] = new_uuid4();
    e["ts"] = now();
    e["action"] = trim(action);
    e["summary"] = cut(s, static_cast<int>(ACTION_SUMMARY_MAX));
    e["source"] = std::string(source);
    e["undo"] = undo.is_array() ? undo : json::array();
    std::lock_guard lk(mu_);
    entries_.push_back(std::move(e));
    if (entries_.size() > ACTION_LOG_KEEP)
        entries_.erase(entries_.begin(), entries_.end() - static_cast<std::ptrdiff_t>(ACTION_LOG_KEEP));
    writer_.changed(SaveUrgency::Soon);
}

std::vector<json> AIActionLog::recent(int limit) const {
    std::vector<json> out;
    if (limit <= 0) return out;
    std::lock_guard lk(mu_);
    for (auto it = entries_.rbegin(); it != entries_.rend() && static_cast<int>(out.size()) < limit; ++it)
        out.push_back(*it);
    return out;
}

std::size_t AIActionLog::count() const {
    std::lock_guard lk(mu_);
    return entries_.size();
}

void AIActionLog::clear() {
    std::lock_guard lk(mu_);
    entries_.clear();
    writer_.changed(SaveUrgency::Soon);
}

bool AIActionLog::mark_undone(std::string_view id) {
    if (id.empty()) return false;
    std::lock_guard lk(mu_);
    for (json& e : entries_) {
        if (get_str(e, "id") != id) continue;
        if (e.value("undone", json()) != json(true)) {
            e["undone"] = true;
            writer_.changed(SaveUrgency::Soon);
        }
        return true;
    }
    return false;
}

// ====================================================== ProposalFeedbackStore

ProposalFeedbackStore::ProposalFeedbackStore(std::string path)
    : path_(std::move(path)),
      writer_(path_, [this] { return document_text(); },
              plain_options(
                  "Offer feedback: saving proposal_feedback.json failed (%s); keeping the counts in memory")) {
    load();
}

ProposalFeedbackStore::~ProposalFeedbackStore() = default;

void ProposalFeedbackStore::load() {
    const LeftOutWatch left_out;  // from the parse on: a key written twice
    const auto data = read_document(path_, PROPOSAL_FEEDBACK_UNREADABLE, writer_, PROPOSAL_FEEDBACK_NOT_SET_ASIDE);
    if (!data) return;
    const json* actions = records(*data, "actions", json::value_t::object, PROPOSAL_FEEDBACK_UNREADABLE, writer_,
                                  PROPOSAL_FEEDBACK_NOT_SET_ASIDE);
    if (!actions) return;
    note_unknown_members(*data, {"actions"});
    json counters = json::object();
    for (auto a = actions->begin(); a != actions->end(); ++a) {
        if (!a.value().is_object()) {
            note_left_out();
            continue;
        }
        note_unknown_members(a.value(), {"applied", "dismissed"});
        counters[a.key()] = json{{"applied", count_value(a.value().value("applied", json()))},
                                 {"dismissed", count_value(a.value().value("dismissed", json()))}};
    }
    if (left_out.any()) writer_.keep_copy_before_next_write();
    std::lock_guard lk(mu_);
    counters_ = std::move(counters);
}

std::string ProposalFeedbackStore::document_text() const {
    json doc = json::object();
    {
        std::lock_guard lk(mu_);
        doc["actions"] = counters_;
    }
    return dump(doc, 2, false);
}

void ProposalFeedbackStore::record(std::string_view action, std::string_view outcome) {
    const std::string a = trim(action);
    if (a.empty() || (outcome != "applied" && outcome != "dismissed")) return;
    std::lock_guard lk(mu_);
    json& pair = counters_[a];
    if (!pair.is_object()) pair = json{{"applied", 0}, {"dismissed", 0}};
    const std::string k(outcome);
    pair[k] = count_value(pair.value(k, json())) + 1;
    writer_.changed(SaveUrgency::Soon);
}

void ProposalFeedbackStore::record_changes(const json& changes, std::string_view outcome) {
    if (!changes.is_array()) return;
    std::vector<std::string> seen;
    for (const json& c : changes) {
        if (!c.is_object()) continue;
        const std::string a = trim(get_str(c, "action"));
        if (a.empty() || std::find(seen.begin(), seen.end(), a) != seen.end()) continue;
        seen.push_back(a);
    }
    std::lock_guard lk(mu_);  // one change of the counts, whatever the list holds
    for (const std::string& a : seen) record(a, outcome);
}

json ProposalFeedbackStore::stats() const {
    std::lock_guard lk(mu_);
    return counters_;
}

std::string action_phrase(std::string_view action) {
    static const std::map<std::string, std::string, std::less<>> kPhrases = {
        {"add_blocked_app", "blocking an app"},
        {"add_blocked_website", "blocking a site"},
        {"add_moderated_app", "limiting an app"},
        {"add_moderated_website", "limiting a site"},
        {"block_category", "blocking a category"},
        {"set_setting", "adjusting a setting"},
        {"add_schedule", "adding a blocking schedule"},
        {"add_triggered_nudge", "setting a notification or nudge on an app"},
        {"set_reminder", "setting a reminder"},
        {"log_win", "logging a win"},
        {"add_task", "adding a task"},
        {"pause_monitoring", "pausing nudges"},
        {"apply_focus_profile", "switching focus profile"},
        {"start_cowork", "starting a co-working session"},
        {"set_app_threshold", "setting an app time limit"},
        {"hold_block", "holding off on a block for a while"}};
    if (const auto it = kPhrases.find(action); it != kPhrases.end()) return it->second;
    std::string out(action);
    std::replace(out.begin(), out.end(), '_', ' ');
    return out;
}

std::string ProposalFeedbackStore::prefs_hint(int min_total, double lean) const {
    std::set<std::string> taken, passed;  // unique and in alphabetical order
    {
        std::lock_guard lk(mu_);
        for (auto it = counters_.begin(); it != counters_.end(); ++it) {
            const long long applied = count_value(it.value().value("applied", json()));
            const long long dismissed = count_value(it.value().value("dismissed", json()));
            const long long total = applied + dismissed;
            if (total <= 0 || total < min_total) continue;
            if (static_cast<double>(applied) / static_cast<double>(total) >= lean) taken.insert(action_phrase(it.key()));
            else if (static_cast<double>(dismissed) / static_cast<double>(total) >= lean)
                passed.insert(action_phrase(it.key()));
        }
    }
    auto joined = [](const std::set<std::string>& s) {
        std::string out;
        for (const std::string& p : s) out += (out.empty() ? "" : ", ") + p;
        return out;
    };
    std::vector<std::string> parts;
    if (!taken.empty()) parts.push_back("usually takes your offers of " + joined(taken));
    if (!passed.empty()) parts.push_back("usually passes on " + joined(passed));
    if (parts.empty()) return {};
    std::string out = "This user ";
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "; " : "") + parts[i];
    return out + ".";
}

}  // namespace orvane::ai
