// The sync side of MissionStore: days merge field by field with their
// field times, tasks travel whole under last-write-wins.  What the sync
// layer calls is listed in mission_store.h.
#include <QDate>
#include <QString>
#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <new>

#include "core/caught.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/prose.h"
#include "core/text.h"
#include "core/time_text.h"
#include "data/conflict_copy.h"
#include "data/mission_store.h"

namespace orvane {

namespace {

constexpr std::size_t COPY_TITLE_CHARS = 300;

bool is_text_field(std::string_view f) { return f == "main_goal" || f == "why"; }

std::string oldest_kept_date() {
    return local_now().date().addDays(-KEEP_DAYS).toString(Qt::ISODate).toStdString();
}

// Refuses what cannot be applied, with the record's kind and id prefix.
bool usable_date(const std::string& date, std::string_view kind, const std::string& id) {
    if (!is_calendar_date(date)) {
        log::warningf("Sync: refused a %s without a real date (%s)", kind, id.substr(0, 8));
        return false;
    }
    return !(date < oldest_kept_date());
}

double num_or_zero(const json& obj, std::string_view key) {
    if (!obj.is_object()) return 0.0;
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_number() || it->is_boolean()) return 0.0;
    const double v = it->get<double>();
    return std::isfinite(v) ? v : 0.0;
}

// The blank day's value of a field decides how an incoming value is read.
const json& blank_day_json() {
    static const json blank = DailyMission::blank().to_json();
    return blank;
}

// The normal form of one merged day field: what every comparison uses.
json field_value(std::string_view f, const json& v) {
    if (f == "user_today_allowlist") return allowlist_wire_form(v);
    if (f == "distraction_rules") {
        json out = json::array();
        if (v.is_array())
            for (const auto& r : v)
                if (r.is_object()) out.push_back(r);
        return out;
    }
    const json& blank = blank_day_json()[std::string(f)];
    if (blank.is_boolean()) {
        if (v.is_boolean()) return v;
        if (v.is_null()) return false;
        if (v.is_number()) return v.get<double>() != 0.0;
        if (v.is_string()) return !v.get<std::string>().empty();
        if (v.is_array() || v.is_object()) return !v.empty();
        return v;
    }
    if (blank.is_string()) {
        if (v.is_null()) return "";
        return v;
    }
    if (blank.is_number_integer()) {
        if (v.is_null()) return 0;
        if (v.is_boolean()) return v;
        if (v.is_number()) {
            const double d = v.get<double>();
            return std::isfinite(d) ? json(static_cast<long long>(d)) : v;
        }
        if (v.is_string()) {
            const std::string s = trim(v.get<std::string>());
            if (s.empty()) return 0;
            try {
                std::size_t used = 0;
                const long long n = std::stoll(s, &used);
                if (used == s.size()) return n;
            } catch (...) {
            }
        }
        return v;
    }
    return v;
}

std::string pattern_key(const json& entry) {
    return to_lower_ascii(trim(get_str(entry, "pattern")));
}

// Both allow lists, keyed by pattern: ours first, theirs added or laid over
// ours without their sentence; our sentence stays on what we hold.
json union_rules(const json& mine, const json& theirs) {
    json out = json::array();
    std::vector<std::string> keys;
    if (mine.is_array())
        for (const auto& e : mine) {
            out.push_back(e);
            keys.push_back(e.is_object() ? pattern_key(e) : std::string());
        }
    if (theirs.is_array())
        for (const auto& e : theirs) {
            if (!e.is_object()) continue;
            const std::string key = pattern_key(e);
            if (key.empty()) continue;
            auto at = std::find(keys.begin(), keys.end(), key);
            json merged = at != keys.end() && out[at - keys.begin()].is_object() ? out[at - keys.begin()] : json::object();
            for (const auto& [k, v] : e.items())
                if (k != "source_response") merged[k] = v;
            if (at != keys.end()) {
                out[at - keys.begin()] = std::move(merged);
            } else {
                out.push_back(std::move(merged));
                keys.push_back(key);
            }
        }
    return out;
}

// Their list, with our sentence put back on the patterns we hold one for.
json their_rules_keeping_our_words(const json& mine, const json& theirs) {
    std::map<std::string, json> ours;
    if (mine.is_array())
        for (const auto& e : mine) {
            if (!e.is_object()) continue;
            const auto it = e.find("source_response");
            if (it != e.end() && it->is_string() && !it->get<std::string>().empty()) ours[pattern_key(e)] = *it;
        }
    json out = json::array();
    if (theirs.is_array())
        for (const auto& e : theirs) {
            if (!e.is_object()) continue;
            json c = e;
            c.erase("source_response");
            if (const auto it = ours.find(pattern_key(e)); it != ours.end()) c["source_response"] = it->second;
            out.push_back(std::move(c));
        }
    return out;
}

const char* exception_kind(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e)) return "out of memory";
    if (dynamic_cast<const nlohmann::json::exception*>(&e)) return "bad record";
    return "error";
}

bool blank_text(const json& v) { return !v.is_string() || trim(v.get<std::string>()).empty(); }

}  // namespace

// --- TaskView

std::vector<Task> TaskView::all() const { return store_->all_tasks(); }
std::vector<Tombstone> TaskView::tombstones() const { return store_->task_tombstones(); }
json TaskView::sync_payload(const Task& task) const { return store_->task_sync_payload(task); }
bool TaskView::sync_upsert(const json& payload) { return store_->sync_upsert_task(payload); }
bool TaskView::sync_delete(const std::string& task_id, double deleted_at) {
    return store_->sync_delete_task(task_id, deleted_at);
}
std::optional<std::string> TaskView::sync_conflict_copy(const json& payload) {
    return store_->sync_task_conflict_copy(payload);
}
void TaskView::add_sync_listener(std::weak_ptr<const void> owner, std::function<void()> fn) {
    store_->add_sync_listener(std::move(owner), std::move(fn));
}
void TaskView::save() { store_->save(); }
const std::string& TaskView::path() const { return store_->path(); }

// --- Shared steps

void MissionStore::save_applying_locked(Effects& fx) {
    applying_ = true;
    try {
        save_locked(fx);
    } catch (...) {
        applying_ = false;
        throw;
    }
    applying_ = false;
}

void MissionStore::let_go_what_the_wrap_up_left(const std::string& date) {
    if (date != today_str()) return;
    DailyMission* day = days_.find(date);
    if (!day || !is_done_status(to_lower_ascii(day->status))) return;
    const FieldTimes* ft = field_times_.find(date);
    if (!ft) return;
    double closed = 0.0;
    for (const auto& [f, v] : *ft)
        if (f == "status") closed = v[0];
    if (closed <= 0.0) return;
    for (auto& t : day->tasks) {
        const std::string s = to_lower_ascii(trim(t.status));
        if (s == "completed" || s == "done" || s == "skipped") continue;
        if (t.updated_at < closed) t.status = "skipped";
    }
}

FieldTime MissionStore::times_here_entry(const std::string& date, const DailyMission* local, std::string_view field,
                                         std::optional<double> deleted) const {
    FieldTime v{0.0, 0.0};
    if (local) {
        const FieldTimes* ft = field_times_.find(date);
        if (ft && !ft->empty()) {
            for (const auto& [f, e] : *ft)
                if (f == field) v = e;
        } else {
            v = {local->updated_at, 0.0};
        }
    }
    if (deleted) v = {std::max(v[0], *deleted), std::max(v[1], *deleted)};
    return v;
}

// --- Days

std::vector<DailyMission> MissionStore::sync_missions() const { return all_missions(); }

json MissionStore::mission_sync_payload(const DailyMission& day) const {
    const json all = day.to_json();
    json out = json::object();
    for (auto f : MISSION_SYNC_FIELDS) {
        const std::string key(f);
        if (f == "user_today_allowlist") out[key] = allowlist_wire_form(day.user_today_allowlist);
        else if (const auto it = all.find(key); it != all.end()) out[key] = *it;
    }
    std::lock_guard lk(mu_);
    if (const FieldTimes* ft = field_times_.find(day.date); ft && !ft->empty()) {
        json times = json::object();
        for (auto f : MERGE_FIELDS)
            for (const auto& [name, v] : *ft)
                if (name == f) times[name] = json::array({v[0], v[1]});
        times[std::string(FT_AT)] = day.updated_at;
        out[std::string(FIELD_TIMES)] = std::move(times);
    }
    return out;
}

bool MissionStore::sync_upsert(const json& payload, bool conflict_copy) {
    if (!payload.is_object()) return false;
    const std::string date = trim(get_str(payload, "date"));
    if (date.empty() || !usable_date(date, "mission", date)) return false;
    const double S = num_or_zero(payload, "updated_at");

    enum class Kind { Dated, Carried, Untimed } kind = Kind::Untimed;
    json sent = json::object();
    if (const auto it = payload.find(FIELD_TIMES); it != payload.end() && it->is_object()) {
        sent = *it;
        kind = num_or_zero(sent, FT_AT) == S ? Kind::Dated : Kind::Carried;
    }

    Effects fx;
    {
        std::lock_guard lk(mu_);
        const DailyMission* found = days_.find(date);
        const DailyMission local = found ? *found : DailyMission::blank();
        const json local_json = local.to_json();
        const auto deleted = newest_day_tombstone(date);

        std::map<std::string, FieldTime> times;
        json before = json::object();
        json after = json::object();
        std::map<std::string, json> values;  // taken values as they are set
        bool any_taken = false, ours_lost = false, theirs_lost = false;

        for (auto fv : MERGE_FIELDS) {
            const std::string f(fv);
            const FieldTime mine = times_here_entry(date, found, f, deleted);
            const double lw = mine[0], lr = mine[1];
            times[f] = mine;
            before[f] = field_value(f, local_json[f]);
            after[f] = before[f];
            const auto in = payload.find(f);
            if (in == payload.end()) continue;
            const json theirs = field_value(f, *in);
            const FieldTime sent_f = kind == Kind::Untimed ? FieldTime{0.0, 0.0}
                                                           : read_field_time(sent.contains(f) ? sent[f] : json());
            FieldTime incoming{S, 0.0};
            if (kind == Kind::Dated) incoming = sent_f;
            else if (kind == Kind::Carried) incoming = {S, sent_f[0]};
            const double iw = incoming[0], ir = incoming[1];

            if (theirs == before[f]) {
                if (kind == Kind::Dated) times[f] = {std::max(lw, iw), std::max(lr, ir)};
                continue;
            }
            bool take = false, concurrent = false;
            switch (kind) {
                case Kind::Carried:
                    take = lw <= sent_f[0];
                    break;
                case Kind::Dated:
                    take = iw >= lw;
                    concurrent = lw > 0.0 && iw > 0.0 && (take ? ir < lw : lr < iw);
                    break;
                case Kind::Untimed:
                    take = S >= lw;
                    concurrent = take && conflict_copy && lw > 0.0;
                    break;
            }
            if (f == "user_today_allowlist" && (concurrent || kind == Kind::Untimed)) {
                json merged = union_rules(local.user_today_allowlist, *in);
                times[f] = {std::max(lw, iw), std::max({lr, ir, std::min(lw, iw)})};
                const json normal = field_value(f, merged);
                if (normal != before[f]) {
                    after[f] = normal;
                    values[f] = std::move(merged);
                    any_taken = true;
                }
                continue;
            }
            if (take) {
                values[f] = f == "user_today_allowlist" ? their_rules_keeping_our_words(local.user_today_allowlist, *in)
                                                         : theirs;
                after[f] = theirs;
                times[f] = {iw, std::max(ir, lw)};
                any_taken = true;
                if (concurrent && is_text_field(f) && !blank_text(before[f])) ours_lost = true;
            } else {
                if (kind == Kind::Dated) times[f] = {lw, std::max(lr, iw)};
                if (concurrent && is_text_field(f) && !blank_text(theirs)) theirs_lost = true;
            }
        }

        const double old_stamp = found ? found->updated_at : 0.0;
        const double T = deleted.value_or(0.0);
        const bool words_lost = ours_lost || theirs_lost;
        if (!any_taken && S < std::max(old_stamp, T) && !words_lost) return false;

        if (after["main_goal"].is_string() && !trim(after["main_goal"].get<std::string>()).empty())
            after["no_goal_day"] = false;
        for (const char* f : {"main_goal", "why"})
            if (after[f].is_string()) after[f] = scrub_dashes_text(after[f].get<std::string>());

        const double local_created = found ? local.created_at : 0.0;
        const double in_created = num_or_zero(payload, "created_at");
        double created = 0.0;
        for (double c : {local_created, in_created})
            if (c > 0.0) created = created > 0.0 ? std::min(created, c) : c;

        bool same_as_theirs = true;
        for (auto fv : MERGE_FIELDS) {
            const std::string f(fv);
            if (const auto in = payload.find(f); in != payload.end() && field_value(f, *in) != after[f])
                same_as_theirs = false;
        }
        if (payload.contains("created_at") && in_created != created) same_as_theirs = false;
        double stamp = old_stamp;
        if (same_as_theirs) stamp = S;
        else if (any_taken || S >= std::max(old_stamp, T))
            stamp = std::max({orvane::now(), S + 0.001, old_stamp + 0.001});

        if (found && after == before && created == local_created && stamp == old_stamp && !words_lost) return false;

        json record = found ? local_json : DailyMission::from_json(json{{"date", date}}).to_json();
        if (!found) record["tasks"] = json::array();
        for (auto& [f, v] : values) record[f] = f == "main_goal" || f == "why" ? after[f] : v;
        if (created > 0.0) record["created_at"] = created;
        record["date"] = date;
        record["no_goal_day"] = after["no_goal_day"];
        DailyMission day = DailyMission::from_json(record);
        scrub_mission_dashes(day);
        day.updated_at = stamp;

        FieldTimes ft;
        for (auto fv : MERGE_FIELDS) {
            const FieldTime v = times[std::string(fv)];
            if (v[0] != 0.0 || v[1] != 0.0) ft.emplace_back(std::string(fv), v);
        }
        std::erase_if(tombstones_, [&](const Tombstone& t) { return t.id == date; });

        auto copy_task = [&](const json& goal, const json& why) {
            Task t;
            t.title = cut_chars(trim(conflict_label() + " " + trim(goal.is_string() ? goal.get<std::string>() : "")),
                                COPY_TITLE_CHARS);
            t.description = why.is_string() ? why.get<std::string>() : std::string();
            t.status = "pending";
            t.mission_date = date;
            t.id = new_uuid4();
            t.updated_at = orvane::now();
            day.tasks.push_back(std::move(t));
        };
        if (ours_lost) copy_task(before["main_goal"], before["why"]);
        if (theirs_lost) {
            const auto g = payload.find("main_goal");
            const auto w = payload.find("why");
            copy_task(g != payload.end() ? field_value("main_goal", *g) : json(""),
                      w != payload.end() ? field_value("why", *w) : json(""));
        }
        days_.put(date, std::move(day));
        field_times_.put(date, std::move(ft));
        let_go_what_the_wrap_up_left(date);
        save_applying_locked(fx);
        if (date == today_str()) {
            fx.mission_changed = true;
            fx.goal_note_day = *days_.find(date);
        }
    }
    finish(fx);
    return true;
}

bool MissionStore::sync_delete(const std::string& date_in, double deleted_at) {
    const std::string date = trim(date_in);
    if (date.empty()) return false;
    const double at = deleted_at > 0.0 ? deleted_at : orvane::now();
    Effects fx;
    bool existed = false;
    {
        std::lock_guard lk(mu_);
        if (DailyMission* d = days_.find(date)) {
            existed = true;
            if (!d->tasks.empty()) {
                DailyMission placeholder = DailyMission::from_json(json{{"date", date}});
                placeholder.tasks = std::move(d->tasks);
                placeholder.no_goal_day = true;
                placeholder.updated_at = 0.0;
                *d = std::move(placeholder);
            } else {
                if (task_log_) {
                    try {
                        task_log_->note_day_removed(date, {});
                    } catch (...) {
                        log_caught("mission_store: MissionStore::sync_delete");
                    }
                }
                days_.erase(date);
            }
        }
        field_times_.erase(date);
        bool marked = false;
        const auto newest = newest_day_tombstone(date);
        if (!newest) {
            record_tombstone(date, at);
            marked = true;
        } else if (*newest < at) {
            for (auto& t : tombstones_)
                if (t.id == date) t.deleted_at = at;
            marked = true;
        }
        if (!existed && !marked) return false;
        if (existed) goal_memory_[date] = std::string();
        save_applying_locked(fx);
        fx.mission_changed = existed && date == today_str();
    }
    finish(fx);
    return true;
}

// --- Tasks

std::vector<Task> MissionStore::all_tasks() {
    std::lock_guard lk(mu_);
    std::vector<Task> out;
    for (auto& [date, day] : days_)
        for (auto& t : day.tasks) {
            if (t.mission_date != date) t.mission_date = date;
            out.push_back(t);
        }
    return out;
}

json MissionStore::task_sync_payload(const Task& task) const {
    json out = task.to_json();
    out["status"] = task_wire_status(task.status);
    return out;
}

bool MissionStore::sync_upsert_task(const json& payload) {
    if (!payload.is_object()) return false;
    const std::string id = trim(get_str(payload, "id"));
    const std::string date = trim(get_str(payload, "mission_date"));
    if (id.empty() || date.empty()) return false;
    if (!usable_date(date, "task", id)) return false;
    json p = payload;
    if (const auto it = p.find("status"); it != p.end() && it->is_string())
        *it = task_wire_status(it->get<std::string>());
    Task incoming = Task::from_json(p);
    incoming.id = id;
    incoming.mission_date = date;

    Effects fx;
    {
        std::lock_guard lk(mu_);
        DailyMission* held_day = nullptr;
        std::size_t pos = 0;
        std::string held_date;
        for (auto& [d, day] : days_) {
            for (std::size_t i = 0; i < day.tasks.size(); ++i)
                if (day.tasks[i].id == id) {
                    held_day = &day;
                    pos = i;
                    held_date = d;
                    break;
                }
            if (held_day) break;
        }
        if (held_day && held_date == date) {
            Task& cur = held_day->tasks[pos];
            Task a = cur, b = incoming;
            a.updated_at = b.updated_at = 0.0;
            a.mission_date = b.mission_date = date;
            a.status = task_wire_status(a.status);
            if (a == b && cur.updated_at == incoming.updated_at) return false;
            cur = incoming;
        } else {
            if (held_day) held_day->tasks.erase(held_day->tasks.begin() + static_cast<std::ptrdiff_t>(pos));
            DailyMission* target = days_.find(date);
            if (!target) {
                DailyMission placeholder = DailyMission::from_json(json{{"date", date}});
                placeholder.no_goal_day = true;
                placeholder.updated_at = 0.0;
                target = &days_.put(date, std::move(placeholder));
            }
            target->tasks.push_back(incoming);
        }
        let_go_what_the_wrap_up_left(date);
        std::erase_if(task_tombstones_, [&](const Tombstone& t) { return t.id == id; });
        save_applying_locked(fx);
        fx.mission_changed = date == today_str() || held_date == today_str();
    }
    finish(fx);
    return true;
}

bool MissionStore::sync_delete_task(const std::string& id_in, double deleted_at) {
    const std::string id = trim(id_in);
    if (id.empty()) return false;
    const double at = deleted_at > 0.0 ? deleted_at : orvane::now();
    Effects fx;
    {
        std::lock_guard lk(mu_);
        bool removed = false;
        std::string removed_date;
        for (auto& [d, day] : days_) {
            auto it = std::find_if(day.tasks.begin(), day.tasks.end(), [&](const Task& t) { return t.id == id; });
            if (it == day.tasks.end()) continue;
            removed = true;
            removed_date = d;
            if (day.updated_at == 0.0 && day.tasks.size() == 1 && day_is_blank(day) && newest_day_tombstone(d)) {
                if (task_log_) {
                    try {
                        task_log_->note_day_removed(d, {id});
                    } catch (...) {
                        log_caught("mission_store: MissionStore::sync_delete_task");
                    }
                }
                const std::string gone = d;
                days_.erase(gone);
            } else {
                day.tasks.erase(it);
            }
            break;
        }
        bool marked = false;
        if (!has_task_tombstone(id)) {
            record_task_tombstone(id, at);
            marked = true;
        }
        if (!removed && !marked) return false;
        save_applying_locked(fx);
        fx.mission_changed = removed && removed_date == today_str();
    }
    finish(fx);
    return true;
}

std::optional<std::string> MissionStore::sync_task_conflict_copy(const json& payload) {
    const std::string id = trim(get_str(payload, "id"));
    if (id.empty()) return std::nullopt;
    // A copy that cannot be made must never keep the record itself from
    // being applied: the failure is logged and the caller goes on.
    try {
        return make_task_conflict_copy(id, payload);
    } catch (const std::exception& e) {
        log::warningf("Sync: a conflict copy of a task failed (%s, %s)", exception_kind(e), id.substr(0, 8));
    } catch (...) {
        log::warningf("Sync: a conflict copy of a task failed (%s, %s)", "unknown", id.substr(0, 8));
    }
    return std::nullopt;
}

std::optional<std::string> MissionStore::make_task_conflict_copy(const std::string& id, const json& payload) {
    Effects fx;
    std::string copy_id;
    {
        std::lock_guard lk(mu_);
        for (auto& [date, day] : days_) {
            auto it = std::find_if(day.tasks.begin(), day.tasks.end(), [&](const Task& t) { return t.id == id; });
            if (it == day.tasks.end()) continue;
            if (!texts_differ(it->to_json(), payload, {"title", "description"})) return std::nullopt;
            Task copy = *it;
            copy.title = cut_chars(trim(conflict_label() + " " + trim(it->title)), COPY_TITLE_CHARS);
            copy.mission_date = date;
            copy.id = new_uuid4();
            copy.updated_at = orvane::now();
            copy_id = copy.id;
            day.tasks.insert(it + 1, std::move(copy));
            save_locked(fx);
            fx.mission_changed = date == today_str();
            break;
        }
        if (copy_id.empty()) return std::nullopt;
    }
    finish(fx);
    return copy_id;
}

}  // namespace orvane
