#include "data/task_log.h"

#include <QDate>
#include <QString>
#include <algorithm>
#include <map>
#include <set>

#include "core/ascii_trim.h"
#include "core/clock.h"
#include "core/json_writer.h"
#include "core/log.h"
#include "core/store_document.h"
#include "core/store_files.h"
#include "core/text.h"
#include "data/small_store.h"

namespace orvane {

namespace {

std::string local_today(const std::string& today) { return today.empty() ? today_str() : today; }

std::optional<QDate> parsed_date(const std::string& s) {
    const QDate d = QDate::fromString(QString::fromStdString(s), Qt::ISODate);
    if (!d.isValid()) return std::nullopt;
    return d;
}

std::string iso_text(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }

bool has(const json& e, std::string_view key) {
    const auto it = e.find(key);
    return it != e.end() && !it->is_null();
}

bool is_let_go(const json& e) { return has(e, "let_go_at"); }
bool is_brought_forward(const std::string& v) { return !v.empty(); }
std::string state_of(const json& e) { return get_str(e, "state"); }
std::string date_str(const json& e) { return get_str(e, "date"); }

StoreWriter::Options task_log_writer_options() {
    StoreWriter::Options o;
    o.failure_warning = "Task log: saving task_log.json failed (%s); keeping the log in memory";
    o.read_only_warning = "Task log: %s; changes are kept in memory only for this run";
    return o;
}

}  // namespace

std::string state_for_status(std::string_view status) {
    const std::string s = to_lower_ascii(trim(status));
    if (s == "completed" || s == "done") return std::string(STATE_DONE);
    if (s == "skipped") return std::string(STATE_SKIPPED);
    return std::string(STATE_OPEN);
}

std::string outcome_label(const json& entry, const std::string& today_in) {
    const std::string today = local_today(today_in);
    const std::string state = state_of(entry);
    if (state == STATE_DONE) return "Done";
    if (state == STATE_REMOVED) return "Removed";
    if (state == STATE_SKIPPED) return "Not done";
    const std::string date = date_str(entry);
    if (date > today) return "Planned";
    if (date == today) return "Not done yet";
    return "Not done";
}

std::string outcome_note(const json& entry) {
    if (!get_str(entry, "brought_forward_to").empty()) return "brought forward";
    if (is_let_go(entry)) return "let go";
    return {};
}

std::string title_key(std::string_view title) {
    return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()))
        .simplified()
        .toLower()
        .toStdString();
}

// --- Construction and the file

TaskLog::TaskLog(std::string path)
    : path_(std::move(path)), writer_(path_, [this] { return file_text(); }, task_log_writer_options()) {
    load();
}

TaskLog::~TaskLog() = default;

void TaskLog::load() {
    std::lock_guard lk(mu_);
    const StoreFile file = read_store_file(path_);
    if (file.state == FileState::Missing) return;
    if (file.state == FileState::Undecryptable) {
        // Never read as empty and then written over: the log starts empty
        // and the old file keeps its bytes under a free name.
        log::warningf(TASK_LOG_UNREADABLE, "cannot be decrypted");
        if (set_aside_undecryptable(path_).empty())
            writer_.set_aside_unreadable("Task log: task_log.json could not be set aside; it is left as it is");
        return;
    }
    const LeftOutWatch left_out;  // from the parse on: a key written twice
    json data;
    try {
        data = store_document(file);
    } catch (const std::exception& e) {
        set_aside_damaged(writer_, TASK_LOG_UNREADABLE, e.what());
        return;
    }
    // A file without its list of entries lost them (a flipped bit in the key
    // is enough): it is damaged, and set aside before the back-fill could
    // write a log of only the tasks the days still hold over it.
    const json* entries = nullptr;
    try {
        entries = &records_member(data, "entries", json::value_t::array);
    } catch (const std::exception& e) {
        set_aside_damaged(writer_, TASK_LOG_UNREADABLE, e.what());
        return;
    }
    note_unknown_members(data, {"version", "backfilled_at", "entries", "cleared_at", "cleared_ids"});
    if (const auto v = data.find("version"); v != data.end() && *v != json(1)) note_left_out();
    backfilled_at_ = get_num(data, "backfilled_at", 0.0);
    cleared_at_ = get_num(data, "cleared_at", 0.0);
    // An item of the wrong kind, an entry without a text id or a second
    // entry of one id: each is left out, and the file as it was is kept
    // aside before the first save.
    if (const auto it = data.find("cleared_ids"); it != data.end() && !it->is_null()) {
        if (!it->is_array()) note_left_out();
        else
            for (const auto& id : *it) {
                if (id.is_string()) ignored_.insert(id.get<std::string>());
                else note_left_out();
            }
    }
    for (const auto& e : *entries) {
        const auto id = e.is_object() ? e.find("id") : e.end();
        if (!e.is_object() || id == e.end() || !id->is_string() || id->get<std::string>().empty() ||
            find(id->get<std::string>())) {
            note_left_out();
            continue;
        }
        append(e);
    }
    if (left_out.any()) writer_.keep_copy_before_next_write();
}

// Streamed under the log's lock without copying the entries: the same text
// as dump() of the document with indent 1.
std::string TaskLog::file_text() const {
    std::string out;
    std::lock_guard lk(mu_);
    out.reserve(entries_.size() * 320 + 256);
    JsonWriter w(out, 1);
    w.begin_object();
    w.field("version", 1);
    w.field("backfilled_at", backfilled_at_);
    w.key("entries");
    w.begin_array();
    for (const auto& e : entries_) w.value(e);
    w.end_array();
    if (cleared_at_ != 0.0 || !ignored_.empty()) {
        w.field("cleared_at", cleared_at_);
        const std::set<std::string> sorted(ignored_.begin(), ignored_.end());
        w.key("cleared_ids");
        w.begin_array();
        for (const auto& id : sorted) w.value(id);
        w.end_array();
    }
    w.end_object();
    return out;
}

void TaskLog::changed() {
    changes_.fetch_add(1, std::memory_order_acq_rel);
    writer_.changed(SaveUrgency::Soon);
}

void TaskLog::flush() { writer_.flush(); }

json* TaskLog::find(const std::string& id) {
    const auto it = index_.find(id);
    return it == index_.end() ? nullptr : &entries_[it->second];
}

const json* TaskLog::find(const std::string& id) const { return const_cast<TaskLog*>(this)->find(id); }

void TaskLog::append(json entry) {
    const std::string id = get_str(entry, "id");
    if (const auto [it, fresh] = index_.try_emplace(id, entries_.size()); !fresh) {
        it->second = entries_.size();
        ++index_epoch_;
    }
    entries_.push_back(std::move(entry));
}

const json* TaskLog::logged(const Node& node) const {
    const Seen& s = node.second;
    if (s.entry_epoch == index_epoch_ && s.entry < entries_.size()) return &entries_[s.entry];
    const auto it = index_.find(node.first);
    if (it == index_.end()) return nullptr;
    s.entry = it->second;
    s.entry_epoch = index_epoch_;
    return &entries_[it->second];
}

void TaskLog::reindex() {
    ++index_epoch_;
    index_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) index_[get_str(entries_[i], "id")] = i;
}

TaskLog::Snapshot TaskLog::snapshot_of(const DayMap& days) {
    Snapshot snap;
    for (const auto& [date, day] : days)
        for (const auto& t : day.tasks) {
            if (t.id.empty()) continue;
            std::string status = to_lower_ascii(trim(t.status));
            if (status.empty()) status = "pending";
            snap[t.id] = {date, trim(t.title), state_for_status(status), !trim(t.recurring).empty()};
        }
    return snap;
}

// --- Readers

std::vector<json> TaskLog::entries() const {
    std::lock_guard lk(mu_);
    return entries_;
}

void TaskLog::visit_entries(const std::function<void(const json&)>& fn) const {
    std::lock_guard lk(mu_);
    for (const json& e : entries_) fn(e);
}

std::optional<json> TaskLog::get(const std::string& id) const {
    std::lock_guard lk(mu_);
    const json* e = find(id);
    if (!e) return std::nullopt;
    return *e;
}

std::size_t TaskLog::size() const {
    std::lock_guard lk(mu_);
    return entries_.size();
}

double TaskLog::cleared_at() const {
    std::lock_guard lk(mu_);
    return cleared_at_;
}

std::vector<json> TaskLog::days(bool include_removed) const {
    const std::vector<json> all = entries();
    std::map<std::string, std::pair<std::vector<json>, std::vector<json>>, std::greater<>> groups;
    std::vector<json> undated_kept, undated_removed;
    for (const auto& e : all) {
        const std::string date = date_str(e);
        auto& [kept, removed] = groups[date];
        (state_of(e) == STATE_REMOVED ? removed : kept).push_back(e);
    }
    std::vector<json> out;
    auto group = [&](const std::string& date, const std::vector<json>& kept, const std::vector<json>& removed) {
        json list = json::array();
        long long done = 0;
        for (const auto& e : kept) {
            list.push_back(e);
            if (state_of(e) == STATE_DONE) ++done;
        }
        if (include_removed)
            for (const auto& e : removed) list.push_back(e);
        if (list.empty()) return;
        out.push_back(json{{"date", date},
                           {"entries", std::move(list)},
                           {"done", done},
                           {"counted", kept.size()},
                           {"removed", removed.size()},
                           {"hidden", include_removed ? 0 : removed.size()}});
    };
    // Newest date first; the empty date (no date) sorts last.
    for (const auto& [date, g] : groups)
        if (!date.empty()) group(date, g.first, g.second);
    if (const auto it = groups.find(std::string()); it != groups.end()) group("", it->second.first, it->second.second);
    return out;
}

std::vector<json> TaskLog::unfinished_earlier(const std::string& today_in) const {
    return unfinished_earlier_in(entries(), local_today(today_in));
}

std::vector<json> unfinished_earlier_in(const std::vector<json>& all, const std::string& today) {
    struct Newest {
        std::size_t pos;
        std::string date;
    };
    std::unordered_map<std::string, Newest> newest;
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string key = title_key(get_str(all[i], "title"));
        if (key.empty()) continue;
        const std::string date = date_str(all[i]);
        auto it = newest.find(key);
        if (it == newest.end()) newest.emplace(key, Newest{i, date});
        else if (date >= it->second.date) it->second = {i, date};
    }
    std::vector<std::size_t> picked;
    for (const auto& [key, n] : newest) {
        const json& e = all[n.pos];
        const std::string state = state_of(e);
        if (!(n.date < today)) continue;
        if (state != STATE_OPEN && state != STATE_SKIPPED) continue;
        if (is_let_go(e) || is_brought_forward(get_str(e, "brought_forward_to")) || get_bool(e, "recurring")) continue;
        picked.push_back(n.pos);
    }
    std::sort(picked.begin(), picked.end(), [&](std::size_t a, std::size_t b) {
        const std::string da = date_str(all[a]), db = date_str(all[b]);
        return da != db ? da > db : a < b;
    });
    std::vector<json> out;
    for (std::size_t i : picked) out.push_back(all[i]);
    return out;
}

json TaskLog::unfinished_earlier() { return json(unfinished_earlier(std::string())); }

std::vector<json> TaskLog::waiting_older_than(int days, const std::string& today_in) const {
    const auto today = parsed_date(local_today(today_in));
    if (!today) return {};
    const std::string cutoff = iso_text(today->addDays(-days));
    std::vector<json> out;
    for (auto& e : unfinished_earlier(iso_text(*today)))
        if (date_str(e) < cutoff) out.push_back(std::move(e));
    return out;
}

json TaskLog::totals() const {
    const std::vector<json> all = entries();
    long long tasks = 0, done = 0, removed = 0;
    std::set<std::string> dates;
    for (const auto& e : all) {
        if (state_of(e) == STATE_REMOVED) {
            ++removed;
            continue;
        }
        ++tasks;
        if (state_of(e) == STATE_DONE) ++done;
        dates.insert(date_str(e));
    }
    return json{{"tasks", tasks}, {"done", done}, {"days", dates.size()}, {"removed", removed}};
}

json TaskLog::before(const std::string& today_in) const {
    const std::string today = local_today(today_in);
    long long tasks = 0;
    std::set<std::string> dates;
    for (const auto& e : entries())
        if (date_str(e) < today) {
            ++tasks;
            dates.insert(date_str(e));
        }
    return json{{"tasks", tasks}, {"days", dates.size()}};
}

// --- The person's decisions

bool TaskLog::mark_brought_forward(const std::string& earlier_id, const std::string& copy_id) {
    std::lock_guard lk(mu_);
    json* e = find(earlier_id);
    if (!e) return false;
    const double t = orvane::now();
    (*e)["brought_forward_to"] = copy_id;
    (*e)["brought_forward_at"] = t;
    (*e)["updated_at"] = t;
    if (json* c = find(copy_id)) (*c)["brought_forward_from"] = earlier_id;
    changed();
    return true;
}

bool TaskLog::let_go(const std::string& id) { return !let_go_many({id}).empty(); }

std::vector<std::string> TaskLog::let_go_many(const std::vector<std::string>& ids, const std::string& how) {
    std::lock_guard lk(mu_);
    std::vector<std::string> out;
    const double t = orvane::now();
    for (const auto& id : ids) {
        json* e = find(id);
        if (!e || is_let_go(*e)) continue;
        const std::string state = state_of(*e);
        if (state == STATE_DONE || state == STATE_REMOVED) continue;
        (*e)["let_go_at"] = t;
        (*e)["updated_at"] = t;
        if (!how.empty()) (*e)["let_go_how"] = how;
        out.push_back(id);
    }
    if (!out.empty()) changed();
    return out;
}

std::vector<std::string> TaskLog::undo_let_go(const std::vector<std::string>& ids) {
    std::lock_guard lk(mu_);
    std::vector<std::string> out;
    const double t = orvane::now();
    for (const auto& id : ids) {
        json* e = find(id);
        if (!e || !e->contains("let_go_at")) continue;
        e->erase("let_go_at");
        e->erase("let_go_how");
        (*e)["updated_at"] = t;
        out.push_back(id);
    }
    if (!out.empty()) changed();
    return out;
}

std::optional<json> TaskLog::clear_before(const std::string& today_in) {
    const std::string today = local_today(today_in);
    std::lock_guard lk(mu_);
    json taken = json::object();
    std::set<std::string> dates;
    std::vector<json> kept;
    for (auto& e : entries_) {
        if (date_str(e) < today) {
            dates.insert(date_str(e));
            taken[get_str(e, "id")] = e;
        } else {
            kept.push_back(std::move(e));
        }
    }
    if (taken.empty()) {
        reindex();  // nothing moved out
        return std::nullopt;
    }
    const std::set<std::string> ignored_before(ignored_.begin(), ignored_.end());
    json record{{"entries", taken},
                {"ignored", json(std::vector<std::string>(ignored_before.begin(), ignored_before.end()))},
                {"cleared_at", cleared_at_},
                {"tasks", taken.size()},
                {"days", dates.size()}};
    entries_ = std::move(kept);
    reindex();
    for (const auto& [id, _] : taken.items()) ignored_.insert(id);
    if (last_)
        for (const auto& [id, seen] : *last_)
            if (seen.date < today) ignored_.insert(id);
    cleared_at_ = orvane::now();
    changed();
    return record;
}

int TaskLog::undo_clear(const json& record) {
    if (!record.is_object()) return 0;
    const auto it = record.find("entries");
    if (it == record.end() || !it->is_object() || it->empty()) return 0;
    std::lock_guard lk(mu_);
    std::vector<json> back;
    for (const auto& [id, e] : it->items())
        if (!find(id) && e.is_object()) back.push_back(e);
    // The entries come back ahead of those gained since the clear.
    std::vector<json> merged = back;
    for (auto& e : entries_) merged.push_back(std::move(e));
    entries_ = std::move(merged);
    reindex();
    ignored_.clear();
    if (const auto ig = record.find("ignored"); ig != record.end() && ig->is_array())
        for (const auto& id : *ig)
            if (id.is_string()) ignored_.insert(id.get<std::string>());
    cleared_at_ = get_num(record, "cleared_at", 0.0);
    changed();
    return static_cast<int>(back.size());
}

// --- What the mission store tells

int TaskLog::catch_up(const DayMap& days) {
    Snapshot snap = snapshot_of(days);
    std::lock_guard lk(mu_);
    std::erase_if(ignored_, [&](const std::string& id) { return !snap.count(id); });
    const double t = orvane::now();
    int count = 0;
    // In the store's own order, so new entries land in day order.
    for (const auto& [date, day] : days)
        for (const auto& task : day.tasks) {
            const auto s = snap.find(task.id);
            if (s == snap.end()) continue;
            const std::string& id = s->first;
            const Seen& seen = s->second;
            json* e = find(id);
            if (!e) {
                if (ignored_.count(id)) continue;
                append(json{{"id", id},
                            {"title", seen.title},
                            {"date", seen.date},
                            {"created_at", nullptr},
                            {"state", seen.state},
                            {"done_at", nullptr},
                            {"removed_at", nullptr},
                            {"updated_at", t},
                            {"backfilled", true},
                            {"recurring", seen.recurring}});
                ++count;
                continue;
            }
            if (date_str(*e) == seen.date && get_str(*e, "title") == seen.title && state_of(*e) == seen.state &&
                get_bool(*e, "recurring") == seen.recurring)
                continue;
            (*e)["date"] = seen.date;
            (*e)["title"] = seen.title;
            (*e)["state"] = seen.state;
            (*e)["recurring"] = seen.recurring;
            (*e)["updated_at"] = t;
            if (seen.state != STATE_DONE) (*e)["done_at"] = nullptr;
            (*e)["removed_at"] = nullptr;
            ++count;
        }
    for (auto& e : entries_) {
        const std::string id = get_str(e, "id");
        if (snap.count(id) || state_of(e) == STATE_REMOVED || !days.contains(date_str(e))) continue;
        e["state"] = STATE_REMOVED;
        e["removed_at"] = nullptr;
        e["updated_at"] = t;
        ++count;
    }
    last_ = std::move(snap);
    forget_order();
    bool save = count > 0;
    if (backfilled_at_ == 0.0) {
        backfilled_at_ = t;
        save = true;
    }
    if (save) changed();
    return count;
}

void TaskLog::observe(const DayMap& days, int keep_days) { look(days, keep_days); }

namespace {

bool same_ascii_ignoring_case(std::string_view a, std::string_view lower) {
    return a.size() == lower.size() && std::equal(a.begin(), a.end(), lower.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? static_cast<char>(x - 'A' + 'a') : x) == y;
           });
}

// state_for_status(status) == state, without building the text for plain
// ASCII statuses.
bool state_is(const std::string& status, const std::string& state) {
    const auto s = ascii_trimmed(status);
    if (!s) return state_for_status(status) == state;
    if (same_ascii_ignoring_case(*s, "completed") || same_ascii_ignoring_case(*s, "done")) return state == STATE_DONE;
    if (same_ascii_ignoring_case(*s, "skipped")) return state == STATE_SKIPPED;
    return state == STATE_OPEN;
}

// state_of(e) == STATE_REMOVED without copying the text.
bool removed_entry(const json& e) {
    const auto it = e.find("state");
    return it != e.end() && it->is_string() && it->get_ref<const std::string&>() == STATE_REMOVED;
}

}  // namespace

bool TaskLog::seen_as(const Seen& seen, const std::string& date, const Task& t) {
    if (seen.date != date || !state_is(t.status, seen.state)) return false;
    const auto title = ascii_trimmed(t.title);
    if (title ? seen.title != *title : seen.title != trim(t.title)) return false;
    const auto recurring = ascii_trimmed(t.recurring);
    return seen.recurring == !(recurring ? recurring->empty() : trim(t.recurring).empty());
}

TaskLog::Walk TaskLog::walk_against_last(const DayMap& days) {
    Walk w;
    w.number = ++walks_;
    walked_.clear();
    walked_.reserve(order_.size());
    // Ids met in the order of the last look are matched by position; from
    // the first that is not, each is looked up.
    bool in_order = !order_.empty();
    for (const auto& [date, day] : days)
        for (const auto& t : day.tasks) {
            if (t.id.empty()) continue;
            Node* node = nullptr;
            const std::size_t at = walked_.size();
            if (in_order && at < order_.size() && order_[at]->first == t.id) {
                node = order_[at];
            } else {
                in_order = false;
                if (const auto it = last_->find(t.id); it != last_->end()) node = &*it;
            }
            walked_.push_back(node);
            if (!node) {
                w.differs = true;
                continue;
            }
            if (node->second.met == w.number) {
                w.twice = true;
                return w;
            }
            node->second.met = w.number;
            ++w.met;
            if (!w.differs && !seen_as(node->second, date, t)) w.differs = true;
        }
    return w;
}

bool TaskLog::note_task(const std::string& id, const Seen& seen, const Seen* was, double t) {
    json* e = find(id);
    if (!e) {
        if (ignored_.count(id)) return false;
        const bool done = seen.state == STATE_DONE;
        append(json{{"id", id},
                    {"title", seen.title},
                    {"date", seen.date},
                    {"created_at", t},
                    {"state", seen.state},
                    {"done_at", done ? json(t) : json(nullptr)},
                    {"removed_at", nullptr},
                    {"updated_at", t},
                    {"backfilled", false},
                    {"recurring", seen.recurring}});
        return true;
    }
    if (was && *was == seen && state_of(*e) != STATE_REMOVED) return false;
    // Unchanged since the log last wrote it (an id the store handed back
    // after note_day_removed took it out of the snapshot is still looked
    // at: it comes back from removed).
    if (!was && state_of(*e) == seen.state && date_str(*e) == seen.date && get_str(*e, "title") == seen.title &&
        get_bool(*e, "recurring") == seen.recurring)
        return false;
    (*e)["recurring"] = seen.recurring;
    (*e)["title"] = seen.title;
    (*e)["date"] = seen.date;
    if (state_of(*e) != seen.state) {
        (*e)["state"] = seen.state;
        (*e)["done_at"] = seen.state == STATE_DONE ? json(t) : json(nullptr);
        (*e)["removed_at"] = nullptr;
    }
    (*e)["updated_at"] = t;
    return true;
}

bool TaskLog::note_gone(const std::string& id, const Seen& seen, const std::string& cutoff, const DayMap& days,
                        double t) {
    // Ageing out and a day the store no longer holds are not removals.
    if (seen.date < cutoff || !days.contains(seen.date)) return false;
    json* e = find(id);
    if (!e || state_of(*e) == STATE_REMOVED) return false;
    (*e)["state"] = STATE_REMOVED;
    (*e)["removed_at"] = t;
    (*e)["updated_at"] = t;
    return true;
}

bool TaskLog::look(const DayMap& days, int keep_days) {
    std::unique_lock lk(mu_);
    if (last_) {
        // The day map is walked against the last snapshot in place: nearly
        // every save of the store changes no task, and most of the others
        // one or two.  An id held twice takes the long way below.
        const Walk w = walk_against_last(days);
        if (!w.twice) {
            if (!w.differs && w.met == last_->size()) {
                order_.swap(walked_);
                return false;
            }
            return look_in_place(days, keep_days, w.number);
        }
    }
    lk.unlock();
    Snapshot snap = snapshot_of(days);
    lk.lock();
    // The snapshot is replaced below (or left alone with its nodes as they
    // are, but in an order no walk has recorded).
    forget_order();
    static const Snapshot none;
    const Snapshot& last = last_ ? *last_ : none;
    if (last_ && snap == last) return false;
    if (!last_ && snap.empty()) {
        last_ = std::move(snap);
        return false;
    }
    const std::string cutoff = iso_text(local_now().date().addDays(-keep_days));
    std::erase_if(ignored_, [&](const std::string& id) { return !snap.count(id); });
    const double t = orvane::now();
    bool any = false;
    for (const auto& [date, day] : days)
        for (const auto& task : day.tasks) {
            const auto s = snap.find(task.id);
            if (s == snap.end()) continue;
            const auto was = last.find(s->first);
            any = note_task(s->first, s->second, was == last.end() ? nullptr : &was->second, t) || any;
        }
    for (const auto& [id, seen] : last)
        if (!snap.count(id)) any = note_gone(id, seen, cutoff, days, t) || any;
    last_ = std::move(snap);
    if (any) changed();
    return any;
}

bool TaskLog::look_in_place(const DayMap& days, int keep_days, std::uint64_t walk) {
    // Every id held now was marked by the walk, or is new to the snapshot and
    // gets the mark here; what is left unmarked is gone from the store.
    const std::string cutoff = iso_text(local_now().date().addDays(-keep_days));
    const double t = orvane::now();
    bool any = false;
    std::size_t at = 0;
    for (const auto& [date, day] : days)
        for (const auto& task : day.tasks) {
            if (task.id.empty()) continue;
            Node*& node = walked_[at++];
            // An id new to the last look may have been added a moment ago
            // for an earlier task holding the same id.
            if (!node)
                if (const auto it = last_->find(task.id); it != last_->end()) node = &*it;
            if (node && seen_as(node->second, date, task)) {
                // As seen last time: only an entry gone or marked removed
                // needs a look.
                const json* e = logged(*node);
                if (e && !removed_entry(*e)) continue;
            }
            std::string status = to_lower_ascii(trim(task.status));
            if (status.empty()) status = "pending";
            Seen seen{date, trim(task.title), state_for_status(status), !trim(task.recurring).empty()};
            seen.met = walk;
            any = note_task(task.id, seen, node ? &node->second : nullptr, t) || any;
            if (node) node->second = std::move(seen);
            else node = &*last_->emplace(task.id, std::move(seen)).first;
        }
    // Every node the walk met stays; the others are erased below and were
    // never in the walk's list.
    order_.swap(walked_);
    for (auto it = last_->begin(); it != last_->end();) {
        if (it->second.met == walk) {
            ++it;
            continue;
        }
        any = note_gone(it->first, it->second, cutoff, days, t) || any;
        it = last_->erase(it);
    }
    std::erase_if(ignored_, [&](const std::string& id) { return !last_->count(id); });
    if (any) changed();
    return any;
}

void TaskLog::note_day_removed(const std::string& date, const std::vector<std::string>& task_ids) {
    (void)date;
    std::lock_guard lk(mu_);
    const double t = orvane::now();
    bool any = false;
    for (const auto& id : task_ids) {
        if (json* e = find(id); e && state_of(*e) != STATE_REMOVED) {
            (*e)["state"] = STATE_REMOVED;
            (*e)["removed_at"] = t;
            (*e)["updated_at"] = t;
            any = true;
        }
        if (last_ && last_->erase(id)) forget_order();
    }
    if (any) changed();
}

}  // namespace orvane
