#include "data/mission_store.h"

#include <QDate>
#include <QUuid>
#include <algorithm>
#include <exception>
#include <utility>

#include "core/ascii_trim.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/fast_json.h"
#include "core/json_parse.h"
#include "core/json_writer.h"
#include "core/log.h"
#include "core/prose.h"
#include "core/store_document.h"
#include "core/store_files.h"
#include "core/text.h"
#include "core/time_text.h"
#include "data/reminders.h"
#include "data/store_helpers.h"
#include "data/task_in_hand.h"

namespace orvane {

namespace {

std::string date_minus(int days) {
    return local_now().date().addDays(-days).toString(Qt::ISODate).toStdString();
}

int weekday_of(const std::string& date) {
    const QDate d = QDate::fromString(QString::fromStdString(date), Qt::ISODate);
    return d.isValid() ? d.dayOfWeek() - 1 : -1;
}

Task task_fingerprint(const Task& t) {
    Task fp = t;
    fp.updated_at = 0.0;
    fp.mission_date.clear();
    fp.status = task_wire_status(fp.status);
    return fp;
}

// Whether the task equals its fingerprint: every field but the stamp and the
// date, with the status in its wire form.  The three fields are set aside
// for the record's own comparison and put back, so nothing is copied.
bool reads_active(const std::string& status) {
    const auto s = ascii_trimmed(status);
    if (!s) return lower_stripped(status) == "active";
    return s->size() == 6 && std::equal(s->begin(), s->end(), "active", [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? static_cast<char>(x - 'A' + 'a') : x) == y;
           });
}

bool matches_fingerprint(Task& task, const Task& fp) {
    const double stamp = std::exchange(task.updated_at, 0.0);
    std::string date = std::exchange(task.mission_date, std::string());
    bool same = false;
    if (reads_active(task.status)) {
        std::string status = std::exchange(task.status, std::string("pending"));
        same = task == fp;
        task.status = std::move(status);
    } else {
        same = task == fp;
    }
    task.mission_date = std::move(date);
    task.updated_at = stamp;
    return same;
}

std::string goal_note_of(const DailyMission& day) {
    const std::string goal = mission_goal_of(day);
    if (!goal.empty()) {
        std::string note(GOAL_NOTE_MISSION);
        note.replace(note.find("{goal}"), 6, goal);
        return note;
    }
    if (is_no_goal_day(day)) return std::string(GOAL_NOTE_LIST);
    return {};
}

bool is_goal_line(const ActivityEvent& e) {
    return e.app_name == SELF_APP_NAME && e.window_title == GOAL_LINE_TITLE;
}

bool off_task(const std::string& classification) {
    return classification == "distracted" || classification == "blocked_activity" ||
           classification == "probably_distracted";
}

bool own_line(const std::string& app) { return to_lower_ascii(app) == SELF_APP_NAME; }

json tombstone_list(const std::vector<Tombstone>& list) {
    json a = json::array();
    for (const auto& t : list) a.push_back(json{{"id", t.id}, {"deleted_at", t.deleted_at}});
    return a;
}

std::vector<Tombstone> read_tombstones(const json& data, std::string_view key) {
    std::vector<Tombstone> out;
    auto it = data.find(key);
    if (it == data.end() || it->is_null()) return out;
    if (!it->is_array()) throw std::invalid_argument(std::string(key) + " is not a list");
    for (const auto& e : *it) {
        const auto id = e.is_object() ? e.find("id") : e.end();
        if (!e.is_object() || id == e.end() || !id->is_string()) {
            note_left_out();
            continue;
        }
        note_unknown_members(e, {"id", "deleted_at"});
        out.push_back({id->get<std::string>(), get_num(e, "deleted_at", 0.0)});
    }
    return out;
}

// The parts of the file, in the order it writes them.
constexpr std::array<std::string_view, 7> kParts{"missions",   "stats",           "activity", "breakdown",
                                                 "tombstones", "task_tombstones", FIELD_TIMES};

const json& section(const json& data, std::string_view key) {
    static const json empty = json::object();
    auto it = data.find(key);
    if (it == data.end() || it->is_null()) return empty;
    if (!it->is_object()) throw std::invalid_argument(std::string(key) + " is not a mapping");
    return *it;
}

void trim_tombstones(std::vector<Tombstone>& list) {
    if (list.size() > KEEP_TOMBSTONES)
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - KEEP_TOMBSTONES));
}

FieldTime* find_ft(FieldTimes& ft, std::string_view field) {
    for (auto& e : ft)
        if (e.first == field) return &e.second;
    return nullptr;
}

void set_ft(FieldTimes& ft, std::string_view field, FieldTime v) {
    if (FieldTime* e = find_ft(ft, field)) *e = v;
    else ft.emplace_back(std::string(field), v);
}

}  // namespace

// --- Free helpers

FieldTime read_field_time(const json& v, bool count_left_out) {
    if (count_left_out && !v.is_null()) {
        // What it reads: a number, or a list of one or two numbers (true and
        // false and null among them); anything else is left out.
        const auto plain = [](const json& x) { return x.is_null() || x.is_number() || x.is_boolean(); };
        const bool readable = (v.is_number() && !v.is_boolean()) ||
                              (v.is_array() && !v.empty() && plain(v[0]) && (v.size() < 2 || plain(v[1])) &&
                               v.size() <= 2);
        if (!readable) note_left_out();
    }
    auto num = [](const json& x, bool& ok) -> double {
        if (x.is_null()) return 0.0;
        if (x.is_number() && !x.is_boolean()) return x.get<double>();
        if (x.is_boolean()) return x.get<bool>() ? 1.0 : 0.0;
        ok = false;
        return 0.0;
    };
    bool ok = true;
    if (v.is_array() && !v.empty()) {
        const double w = num(v[0], ok);
        const double r = v.size() > 1 ? num(v[1], ok) : 0.0;
        if (ok) return {w, r};
        return {0.0, 0.0};
    }
    if (v.is_number() && !v.is_boolean()) return {v.get<double>(), 0.0};
    return {0.0, 0.0};
}

json allowlist_wire_form(const json& allowlist) {
    json out = json::array();
    if (!allowlist.is_array()) return out;
    for (const auto& e : allowlist) {
        if (!e.is_object()) continue;
        json c = e;
        c.erase("source_response");
        out.push_back(std::move(c));
    }
    return out;
}

std::string task_wire_status(const std::string& status) {
    return lower_stripped(status) == "active" ? std::string("pending") : status;
}

std::string seeded_task_id(const std::string& date, const std::string& title_key) {
    // A fixed namespace of our own, itself derived from a URL name, so every
    // device computes the same copy id.
    static const QUuid ns = QUuid::createUuidV5(QUuid(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8")),
                                                QByteArray("https://orvane.app/ns/recurring-task"));
    const QByteArray name = QByteArray::fromStdString(date + "\n" + title_key);
    return QUuid::createUuidV5(ns, name).toString(QUuid::WithoutBraces).toStdString();
}

DayFingerprint day_fingerprint(const DailyMission& d) {
    DayFingerprint f;
    f.status = d.status;
    f.date = d.date;
    f.main_goal = d.main_goal;
    f.why = d.why;
    f.energy_level = d.energy_level;
    f.created_at = d.created_at;
    f.strictness = d.strictness;
    f.suggested_focus_minutes = d.suggested_focus_minutes;
    f.coaching_preferences = d.coaching_preferences;
    f.distraction_rules = d.distraction_rules;
    f.allowlist = allowlist_wire_form(d.user_today_allowlist);
    f.no_goal_day = d.no_goal_day;
    return f;
}

bool fingerprint_field_differs(const DayFingerprint& a, const DayFingerprint& b, std::string_view field) {
    if (field == "main_goal") return a.main_goal != b.main_goal;
    if (field == "why") return a.why != b.why;
    if (field == "energy_level") return a.energy_level != b.energy_level;
    if (field == "strictness") return a.strictness != b.strictness;
    if (field == "suggested_focus_minutes") return a.suggested_focus_minutes != b.suggested_focus_minutes;
    if (field == "coaching_preferences") return a.coaching_preferences != b.coaching_preferences;
    if (field == "distraction_rules") return a.distraction_rules != b.distraction_rules;
    if (field == "user_today_allowlist") return a.allowlist != b.allowlist;
    if (field == "status") return a.status != b.status;
    if (field == "no_goal_day") return a.no_goal_day != b.no_goal_day;
    return false;
}

namespace {
// Whether the allow list in its wire form (object entries without their
// sentence) equals `wire`, compared entry by entry without a copy.
bool matches_wire_allowlist(const json& list, const json& wire) {
    if (!wire.is_array()) return false;
    std::size_t k = 0;
    if (list.is_array())
        for (const auto& e : list) {
            if (!e.is_object()) continue;
            if (k >= wire.size() || !wire[k].is_object()) return false;
            const json& w = wire[k++];
            auto wi = w.begin();
            for (auto it = e.begin(); it != e.end(); ++it) {
                if (it.key() == "source_response") continue;
                if (wi == w.end() || wi.key() != it.key() || !(*wi == *it)) return false;
                ++wi;
            }
            if (wi != w.end()) return false;
        }
    return k == wire.size();
}

// day_fingerprint(d) == f, position by position, without building the
// fingerprint: it runs for every day on every save.
bool matches_day_fingerprint(const DailyMission& d, const DayFingerprint& f) {
    return d.status == f.status && d.date == f.date && d.main_goal == f.main_goal && d.why == f.why &&
           d.energy_level == f.energy_level && d.created_at == f.created_at && d.strictness == f.strictness &&
           d.suggested_focus_minutes == f.suggested_focus_minutes && d.coaching_preferences == f.coaching_preferences &&
           d.distraction_rules == f.distraction_rules && d.no_goal_day == f.no_goal_day &&
           matches_wire_allowlist(d.user_today_allowlist, f.allowlist);
}

// Every position of the fingerprint except the status.
bool differs_besides_status(const DayFingerprint& a, const DayFingerprint& b) {
    DayFingerprint x = a;
    x.status = b.status;
    return !(x == b);
}
}  // namespace

// --- Construction and load

StoreWriter::Options MissionStore::writer_options() {
    StoreWriter::Options o;
    o.failure_warning = "Mission store: saving missions.json failed (%s); keeping the data in memory";
    o.read_only_warning = "Mission store: %s; changes are kept in memory only for this run";
    return o;
}

MissionStore::MissionStore(std::string path, QObject* parent)
    : QObject(parent),
      path_(std::move(path)),
      writer_(path_, [this] { return snapshot_text(); }, writer_options()) {
    qRegisterMetaType<orvane::json>("orvane::json");
    reload();
}

// The writer, the last member, goes first and writes what is still pending.
MissionStore::~MissionStore() = default;

void MissionStore::reload() {
    Effects fx;
    for (;;) {
        // The file must hold every change first: a date found in the file
        // replaces the day in memory, and an unwritten change would be lost.
        writer_.flush();
        std::lock_guard lk(mu_);
        if (!writer_.settled()) continue;  // a change came in meanwhile
        load_locked(fx);
        publish_today_locked();
        break;
    }
    finish(fx);
}

void MissionStore::clear_locked() {
    days_.clear();
    stats_.clear();
    events_.clear();
    breakdown_.clear();
    tombstones_.clear();
    task_tombstones_.clear();
    field_times_.clear();
    task_snapshot_.clear();
    task_order_.clear();
    task_order_valid_ = false;
    day_snapshot_.clear();
    goal_memory_.clear();
}

void MissionStore::load_locked(Effects& fx) {
    const StoreFile file = read_store_file(path_);
    // A file we cannot decrypt (key gone, keyring locked) holds nothing we
    // can read: the store keeps what it has (empty at start), and the next
    // save moves that file aside rather than writing over it.
    if (file.state == FileState::Missing || file.state == FileState::Undecryptable) return;
    const LeftOutWatch left_out;
    try {
        if (file.state == FileState::Unreadable) throw std::invalid_argument(file.problem);
        bool scrubbed = false;
        if (!is_blank(file.text)) {
            bool read = false;
            try {
                read_fast_locked(file.text, scrubbed);
                read = true;
            } catch (const fast::Refused&) {
                // A text the fast parser does not take: read through the tree.
                clear_locked();
                scrubbed = false;
            }
            if (!read) {
                std::string why;
                const json data = parse_checked(file.text, &why);
                if (data.is_discarded()) throw std::invalid_argument(why);
                if (!data.is_object()) throw std::invalid_argument("top level is not a mapping");
                read_tree_locked(data, scrubbed);
            }
        }

        const std::string cutoff = date_minus(KEEP_DAYS);
        const std::string bd_cutoff = date_minus(KEEP_BREAKDOWN_DAYS);
        days_.erase_if([&](const std::string& k, const auto&) { return aged_out(k, cutoff); });
        stats_.erase_if([&](const std::string& k, const auto&) { return aged_out(k, cutoff); });
        events_.erase_if([&](const std::string& k, const auto&) { return aged_out(k, cutoff); });
        breakdown_.erase_if([&](const std::string& k, const auto&) { return aged_out(k, bd_cutoff); });
        field_times_.erase_if([&](const std::string& k, const auto&) { return !days_.contains(k); });
        mend_dates_locked();

        task_snapshot_.clear();
        task_order_.clear();
        task_order_valid_ = false;
        day_snapshot_.clear();
        for (const auto& [date, d] : days_) {
            for (const auto& t : d.tasks)
                if (!t.id.empty()) task_snapshot_[t.id] = {date, task_fingerprint(t)};
            day_snapshot_[date] = {day_fingerprint(d), d.updated_at};
        }
        seed_goal_memory();
        if (left_out.any()) writer_.keep_copy_before_next_write();
        if (scrubbed) save_locked(fx);
    } catch (const std::exception& e) {
        log::warningf(MISSIONS_UNREADABLE, e.what());
        // When it cannot be moved aside, the writer keeps it as it is: nothing
        // is written over it this run.
        writer_.set_aside_unreadable(
            "Mission store: missions.json could not be set aside; it is left as it is and changes are kept "
            "in memory only for this run");
        clear_locked();
    }
}

// A day is filed under its date, and each of its tasks names that date: a
// day or a task that says another is set right (the file keeps what it
// said in a copy).  The next save of today's open list writes each open
// task as "active" or "pending": one in a status this version does not know
// (or spelled another way) is kept in the copy too.
void MissionStore::mend_dates_locked() {
    const std::string today = today_str();
    for (auto& [date, d] : days_) {
        if (d.date != date) {
            note_left_out();
            d.date = date;
        }
        const bool settled = date == today && !is_done_status(d.status);
        for (const Task& t : d.tasks) {
            if (!t.mission_date.empty() && t.mission_date != date) note_left_out();
            if (!settled || t.status == "pending" || t.status == "active") continue;
            const std::string s = lower_stripped(t.status);
            if (s != "completed" && s != "done" && s != "skipped") note_left_out();
        }
    }
}

// The file's parts through its tree (the fallback of read_fast_locked, which
// must read every file alike).  A day, a day's figures, a breakdown or a
// day's field times that is no mapping, and a day's activity that is no
// list, is left out; a part that is no mapping makes the file unreadable.
void MissionStore::read_tree_locked(const json& data, bool& scrubbed) {
    const auto mapping = [](const json& v) {
        if (v.is_object()) return true;
        note_left_out();
        return false;
    };
    for (const auto& [key, v] : data.items())
        if (std::find(kParts.begin(), kParts.end(), key) == kParts.end()) note_left_out();
    for (const auto& [date, v] : records_member(data, "missions", json::value_t::object).items()) {
        if (!mapping(v)) continue;
        DailyMission d = DailyMission::from_json(v);
        scrubbed = scrub_mission_dashes(d) || scrubbed;
        days_.put(date, std::move(d));
    }
    for (const auto& [date, v] : section(data, "stats").items())
        if (mapping(v)) stats_.put(date, DailyStats::from_json(v));
    for (const auto& [date, v] : section(data, "activity").items()) {
        if (!v.is_array()) {
            note_left_out();
            continue;
        }
        events_.put(date, Versioned(records_of<ActivityEvent>(v, ActivityEvent::from_json)));
    }
    for (const auto& [date, v] : section(data, "breakdown").items())
        if (mapping(v)) breakdown_.put(date, Versioned<json>(v));
    tombstones_ = read_tombstones(data, "tombstones");
    task_tombstones_ = read_tombstones(data, "task_tombstones");
    for (const auto& [date, v] : section(data, FIELD_TIMES).items()) {
        if (!days_.contains(date)) {
            note_left_out();  // the times of a day the file does not hold
            continue;
        }
        if (!mapping(v)) continue;
        FieldTimes ft;
        for (const auto& [field, entry] : v.items()) {
            if (std::find(MERGE_FIELDS.begin(), MERGE_FIELDS.end(), field) != MERGE_FIELDS.end())
                ft.emplace_back(field, read_field_time(entry, true));
            else note_left_out();
        }
        field_times_.put(date, std::move(ft));
    }
}

// The same parts read straight from the text (fast::Document), with the
// same rules; throws fast::Refused for a text it does not take.
void MissionStore::read_fast_locked(std::string_view text, bool& scrubbed) {
    using fast::element;
    using simdjson::dom::element_type;
    const fast::Document doc(text);
    const element root = doc.root();
    if (root.type() != element_type::OBJECT) throw std::invalid_argument("top level is not a mapping");
    // The last value of each part, as the tree keeps a repeated key.
    const auto last = [](const fast::object& o, std::string_view key) -> std::optional<element> {
        std::optional<element> found;
        for (const auto field : o)
            if (field.key == key) found = field.value;
        return found;
    };
    const fast::object top = fast::object_of(root);
    // The parts the file holds; anything beside them counts as left out,
    // and a file without its days lost them (see records_member).
    bool empty = true;
    for (const auto field : top) {
        empty = false;
        if (std::find(kParts.begin(), kParts.end(), field.key) == kParts.end()) note_left_out();
    }
    if (!empty && !last(top, "missions")) throw std::invalid_argument("no missions member");
    const auto part = [&](std::string_view key) -> std::optional<fast::object> {
        const std::optional<element> v = last(top, key);
        if (!v || (v->type() == element_type::NULL_VALUE && key != "missions")) return std::nullopt;
        if (v->type() != element_type::OBJECT) throw std::invalid_argument(std::string(key) + " is not a mapping");
        return fast::object_of(*v);
    };
    const auto mapping = [](element v) -> std::optional<fast::object> {
        if (v.type() == element_type::OBJECT) return fast::object_of(v);
        note_left_out();
        return std::nullopt;
    };
    const auto tombstones = [&](std::string_view key) {
        std::vector<Tombstone> out;
        const std::optional<element> v = last(top, key);
        if (!v || v->type() == element_type::NULL_VALUE) return out;
        if (v->type() != element_type::ARRAY) throw std::invalid_argument(std::string(key) + " is not a list");
        for (const element e : fast::array_of(*v)) {
            const std::optional<element> id = e.type() == element_type::OBJECT ? last(fast::object_of(e), "id")
                                                                              : std::nullopt;
            if (!id || id->type() != element_type::STRING) {
                note_left_out();
                continue;
            }
            double at = 0.0;
            if (const std::optional<element> when = last(fast::object_of(e), "deleted_at"))
                if (!fast::read_value(*when, at)) note_left_out();
            for (const auto field : fast::object_of(e))
                if (field.key != "id" && field.key != "deleted_at") note_left_out();
            out.push_back({std::string(id->get_string().value_unsafe()), at});
        }
        return out;
    };
    // Parts that are no mapping throw before anything is read, as the tree
    // reader's sections do.
    const std::optional<fast::object> missions = part("missions"), stats = part("stats"),
                                      activity = part("activity"), breakdown = part("breakdown");
    if (missions)
        for (const auto field : *missions) {
            const std::optional<fast::object> o = mapping(field.value);
            if (!o) continue;
            DailyMission d;
            fast::read_record(*o, d);
            scrubbed = scrub_mission_dashes(d) || scrubbed;
            days_.put(std::string(field.key), std::move(d));
        }
    if (stats)
        for (const auto field : *stats)
            if (const std::optional<fast::object> o = mapping(field.value)) {
                DailyStats st;
                fast::read_record(*o, st);
                stats_.put(std::string(field.key), std::move(st));
            }
    if (activity)
        for (const auto field : *activity) {
            if (field.value.type() != element_type::ARRAY) {
                note_left_out();
                continue;
            }
            events_.put(std::string(field.key), Versioned(fast::records_of<ActivityEvent>(field.value)));
        }
    if (breakdown)
        for (const auto field : *breakdown)
            if (mapping(field.value)) breakdown_.put(std::string(field.key), Versioned<json>(fast::to_json(field.value)));
    tombstones_ = tombstones("tombstones");
    task_tombstones_ = tombstones("task_tombstones");
    if (const std::optional<fast::object> times = part(FIELD_TIMES))
        for (const auto field : *times) {
            const std::string date(field.key);
            if (!days_.contains(date)) {
                note_left_out();
                continue;
            }
            const std::optional<fast::object> o = mapping(field.value);
            if (!o) continue;
            FieldTimes ft;
            for (const auto entry : *o) {
                if (std::find(MERGE_FIELDS.begin(), MERGE_FIELDS.end(), entry.key) != MERGE_FIELDS.end())
                    set_ft(ft, entry.key, read_field_time(fast::to_json(entry.value), true));
                else note_left_out();
            }
            field_times_.put(date, std::move(ft));
        }
}

void MissionStore::seed_goal_memory() {
    goal_memory_.clear();
    const std::string today = today_str();
    std::optional<std::string> last;
    if (const auto* lines = events_.find(today)) {
        const auto* list = &lines->get();
        for (auto it = list->rbegin(); it != list->rend(); ++it)
            if (is_goal_line(*it)) {
                last = it->notes;
                break;
            }
        if (!last && list->size() >= KEEP_EVENTS_PER_DAY) {
            const DailyMission* d = days_.find(today);
            last = d ? goal_note_of(*d) : std::string();
        }
    }
    if (last) goal_memory_[today] = *last;
}

// --- Save pipeline

void MissionStore::save() {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        save_locked(fx);
    }
    finish(fx);
    writer_.flush();
}

void MissionStore::flush() { writer_.flush(); }

void MissionStore::save_locked(Effects& fx, SaveUrgency urgency) {
    // The counters and activity lines (the background changes) touch no day
    // and no task, so settling and stamping would walk every day for
    // nothing on each tick; the next change of a day does both.
    if (urgency == SaveUrgency::Soon) {
        const double t = orvane::now();
        try {
            settle_now_today_locked();
        } catch (...) {
            log_caught("mission_store: MissionStore::save_locked (settle_now_today_locked)");
        }
        try {
            reconcile_tasks(t);
        } catch (...) {
            log_caught("mission_store: MissionStore::save_locked (reconcile_tasks)");
        }
        try {
            reconcile_days(t);
        } catch (...) {
            log_caught("mission_store: MissionStore::save_locked (reconcile_days)");
        }
        if (task_log_) {
            try {
                task_log_->observe(days_, KEEP_DAYS);
            } catch (...) {
                log_caught("mission_store: MissionStore::save_locked (task_log_->observe)");
            }
        }
    }
    // The file is written on the writer's thread, from a snapshot taken
    // under the lock then; a failed write is logged there.
    writer_.changed(urgency);
    fx.saved = true;
    if (urgency == SaveUrgency::Soon) publish_today_locked();
}

void MissionStore::publish_today_locked() const {
    auto view = std::make_shared<TodayView>();
    view->date = today_str();
    if (const DailyMission* d = days_.find(view->date)) view->day = *d;
    today_view_.store(std::move(view));
}

struct MissionStore::DocumentPieces {
    std::string text;
    // Kept pieces and the place in `text` where each goes in, in order.
    std::vector<std::pair<std::size_t, TextPiece>> placed;

    std::string join() const {
        std::size_t size = text.size();
        for (const auto& [_, piece] : placed) size += piece->size();
        std::string out;
        out.reserve(size);
        std::size_t from = 0;
        for (const auto& [at, piece] : placed) {
            out.append(text, from, at - from);
            out += *piece;
            from = at;
        }
        out.append(text, from, std::string::npos);
        return out;
    }
};

std::string MissionStore::snapshot_text() const {
    DocumentPieces pieces;
    {
        std::lock_guard lk(mu_);
        pieces = document_pieces();
    }
    return pieces.join();
}

void MissionStore::finish(Effects& fx) {
    if (fx.saved) notify_sync_listeners();
    if (fx.stats_changed) emit stats_changed();
    for (const auto& e : fx.events) emit event_logged(e);
    if (fx.mission_changed) emit mission_changed();
    if (fx.goal_note_day) note_goal(*fx.goal_note_day);
}

json MissionStore::document() const {
    std::lock_guard lk(mu_);
    return to_document();
}

json MissionStore::to_document() const {
    json doc = json::object();
    json missions = json::object();
    for (const auto& [date, d] : days_) missions[date] = d.to_json();
    json stats = json::object();
    for (const auto& [date, s] : stats_) stats[date] = s.to_json();
    json activity = json::object();
    for (const auto& [date, list] : events_) {
        json a = json::array();
        for (const auto& e : list.get()) a.push_back(e.to_json());
        activity[date] = std::move(a);
    }
    json breakdown = json::object();
    for (const auto& [date, b] : breakdown_) breakdown[date] = b.get();
    json ft = json::object();
    for (const auto& [date, entries] : field_times_) {
        json o = json::object();
        for (const auto& [field, v] : entries) o[field] = json::array({v[0], v[1]});
        ft[date] = std::move(o);
    }
    doc["missions"] = std::move(missions);
    doc["stats"] = std::move(stats);
    doc["activity"] = std::move(activity);
    doc["breakdown"] = std::move(breakdown);
    doc["tombstones"] = tombstone_list(tombstones_);
    doc["task_tombstones"] = tombstone_list(task_tombstones_);
    doc[std::string(FIELD_TIMES)] = std::move(ft);
    return doc;
}

std::string MissionStore::document_text() const { return snapshot_text(); }

namespace {

// One "date": value item of a section as it stands in the file (inside the
// top object and the section's object), written apart from the rest.
template <class WriteValue>
std::shared_ptr<const std::string> piece_at_date(const std::string& date, WriteValue write_value) {
    std::string text;
    JsonWriter w(text, 2, false, 2);
    w.key(date);
    write_value(w);
    return std::make_shared<const std::string>(std::move(text));
}

// Drops the kept pieces of dates the section no longer holds.
template <class Cache, class Section>
void forget_gone_dates(Cache& cache, const Section& section) {
    if (cache.size() > section.size())
        std::erase_if(cache, [&](const auto& kv) { return !section.contains(kv.first); });
}

}  // namespace

// The file streamed record by record: the same text as dump(to_document(),
// 2, false), without building the whole tree.  The days, the activity lines
// and the breakdowns, nearly all of the file, are kept as text per date
// between saves and only what changed is written again; the writer joins
// the pieces after the lock is released, so a save holds the lock for
// little more than the changed dates.
MissionStore::DocumentPieces MissionStore::document_pieces() const {
    DocumentPieces p;
    std::string& out = p.text;
    out.reserve(std::min<std::size_t>(last_size_, 1 << 20) + 4096);
    JsonWriter w(out, 2);
    auto place = [&](const TextPiece& piece) {
        w.item_placed_apart();
        p.placed.emplace_back(out.size(), piece);
    };
    w.begin_object();
    w.key("missions");
    w.begin_object();
    for (const auto& [date, d] : days_) {
        auto& [kept, piece] = day_text_[date];
        if (!piece || !(kept == d)) {
            piece = piece_at_date(date, [&d = d](JsonWriter& pw) { d.write(pw); });
            kept = d;
        }
        place(piece);
    }
    forget_gone_dates(day_text_, days_);
    w.end_object();
    w.key("stats");
    w.begin_object();
    for (const auto& [date, s] : stats_) {
        w.key(date);
        s.write(w);
    }
    w.end_object();
    w.key("activity");
    w.begin_object();
    for (const auto& [date, list] : events_) {
        auto& [version, piece] = event_text_[date];
        if (!piece || version != list.version()) {
            piece = piece_at_date(date, [&l = list.get()](JsonWriter& pw) {
                pw.begin_array();
                for (const auto& e : l) e.write(pw);
                pw.end_array();
            });
            version = list.version();
        }
        place(piece);
    }
    forget_gone_dates(event_text_, events_);
    w.end_object();
    w.key("breakdown");
    w.begin_object();
    for (const auto& [date, b] : breakdown_) {
        auto& [version, piece] = breakdown_text_[date];
        if (!piece || version != b.version()) {
            piece = piece_at_date(date, [&v = b.get()](JsonWriter& pw) { pw.value(v); });
            version = b.version();
        }
        place(piece);
    }
    forget_gone_dates(breakdown_text_, breakdown_);
    w.end_object();
    for (const auto* list : {&tombstones_, &task_tombstones_}) {
        w.key(list == &tombstones_ ? "tombstones" : "task_tombstones");
        w.begin_array();
        for (const auto& t : *list) {
            w.begin_object();
            w.field("id", t.id);
            w.field("deleted_at", t.deleted_at);
            w.end_object();
        }
        w.end_array();
    }
    w.key(FIELD_TIMES);
    w.begin_object();
    for (const auto& [date, entries] : field_times_) {
        w.key(date);
        w.begin_object();
        for (const auto& [field, v] : entries) {
            w.key(field);
            w.begin_array();
            w.value(v[0]);
            w.value(v[1]);
            w.end_array();
        }
        w.end_object();
    }
    w.end_object();
    w.end_object();
    last_size_ = out.size();
    return p;
}

bool MissionStore::settle_now_today() {
    std::lock_guard lk(mu_);
    try {
        const bool changed = settle_now_today_locked();
        if (changed) publish_today_locked();
        return changed;
    } catch (...) {
        log_caught("mission_store: MissionStore::settle_now_today");
        return false;
    }
}

bool MissionStore::settle_now_today_locked() {
    DailyMission* d = days_.find(today_str());
    if (!d) return false;
    if (is_done_status(d->status)) {
        bool changed = false;
        for (auto& t : d->tasks)
            if (t.status == "active") {
                t.status = "pending";
                changed = true;
            }
        return changed;
    }
    return settle_now(d->tasks);
}

bool MissionStore::has_task_tombstone(const std::string& id) const {
    return std::any_of(task_tombstones_.begin(), task_tombstones_.end(),
                       [&](const Tombstone& t) { return t.id == id; });
}

std::optional<double> MissionStore::newest_day_tombstone(const std::string& date) const {
    std::optional<double> out;
    for (const auto& t : tombstones_)
        if (t.id == date && (!out || t.deleted_at > *out)) out = t.deleted_at;
    return out;
}

void MissionStore::reconcile_tasks(double t) {
    // Each task is compared with its snapshot in place, copying nothing; the
    // stamps are decided against the snapshot as it was before this save.
    // Most saves leave every task where it was (the same ids in the same
    // order): the walk then follows the last order instead of looking each id
    // up, and only the entries of changed tasks are rewritten.  A save that
    // adds or removes tasks updates the snapshot in place too; only an id held
    // twice rebuilds it whole.
    const std::uint64_t walk = ++task_walks_;
    bool same_order = task_order_valid_;
    bool twice = false;
    std::size_t pos = 0;
    std::vector<std::pair<Task*, SnapshotEntry*>> changed;
    std::vector<std::pair<Task*, const std::string*>> added;
    for (auto& [date, day] : days_) {
        for (auto& task : day.tasks) {
            if (task.id.empty()) task.id = new_uuid4();
            if (task.mission_date != date) task.mission_date = date;
            SnapshotEntry* entry = nullptr;
            if (same_order && pos < task_order_.size() && *task_order_[pos].first == task.id) {
                entry = task_order_[pos].second;
            } else {
                same_order = false;
                if (auto it = task_snapshot_.find(task.id); it != task_snapshot_.end()) entry = &it->second;
            }
            ++pos;
            const bool moved_or_changed = entry && (entry->first != date || !matches_fingerprint(task, entry->second));
            if (!applying_) {
                if (!entry) {
                    if (task.updated_at == 0.0 || has_task_tombstone(task.id)) task.updated_at = t;
                } else if (moved_or_changed) {
                    task.updated_at = t;
                }
            }
            if (entry) {
                if (entry->met == walk) twice = true;
                entry->met = walk;
            } else {
                added.emplace_back(&task, &date);
            }
            if (moved_or_changed) changed.emplace_back(&task, entry);
        }
    }
    if (same_order && pos == task_order_.size()) {
        for (const auto& [task, entry] : changed) {
            entry->first = task->mission_date;
            entry->second = task_fingerprint(*task);
        }
        std::erase_if(task_tombstones_, [&](const Tombstone& ts) { return task_snapshot_.count(ts.id) > 0; });
        return;
    }
    if (!twice) {
        for (const auto& [task, entry] : changed) {
            entry->first = task->mission_date;
            entry->second = task_fingerprint(*task);
        }
        // What the walk did not meet is held no more.
        for (auto it = task_snapshot_.begin(); it != task_snapshot_.end();) {
            if (it->second.met == walk) {
                ++it;
                continue;
            }
            if (!has_task_tombstone(it->first)) record_task_tombstone(it->first, t);
            it = task_snapshot_.erase(it);
        }
        for (const auto& [task, date] : added) {
            auto [it, fresh] = task_snapshot_.try_emplace(task->id);
            // A new id held twice: the later copy is the one remembered.
            if (!fresh) twice = true;
            it->second = SnapshotEntry{*date, task_fingerprint(*task), walk};
        }
        std::erase_if(task_tombstones_, [&](const Tombstone& ts) { return task_snapshot_.count(ts.id) > 0; });
    } else {
        std::unordered_map<std::string, SnapshotEntry> snap;
        snap.reserve(task_snapshot_.size() + 8);
        for (const auto& [date, day] : days_)
            for (const auto& task : day.tasks) snap[task.id] = SnapshotEntry{date, task_fingerprint(task), walk};
        for (const auto& [id, _] : task_snapshot_)
            if (!snap.count(id) && !has_task_tombstone(id)) record_task_tombstone(id, t);
        std::erase_if(task_tombstones_, [&](const Tombstone& ts) { return snap.count(ts.id) > 0; });
        task_snapshot_ = std::move(snap);
    }
    // The order to compare the next save with; an id held twice leaves none
    // (each of its copies must then be compared with the old entry).
    task_order_.clear();
    task_order_valid_ = !twice;
    if (task_order_valid_) {
        task_order_.reserve(pos);
        for (const auto& [date, day] : days_)
            for (const auto& task : day.tasks) {
                auto& node = *task_snapshot_.find(task.id);
                task_order_.emplace_back(&node.first, &node.second);
            }
    }
}

void MissionStore::reconcile_days(double t) {
    std::size_t held = 0;
    for (auto& [date, day] : days_) {
        ++held;
        auto it = day_snapshot_.find(date);
        // A day whose fingerprint is unchanged keeps its stamp (or, while
        // applying, takes the one it came with) and its snapshot entry; it is
        // compared in place, copying nothing.  A placeholder (stamp 0) may
        // still be stamped below.
        if (it != day_snapshot_.end() && matches_day_fingerprint(day, it->second.first)) {
            if (applying_) {
                it->second.second = day.updated_at;
                continue;
            }
            if (it->second.second != 0.0) {
                day.updated_at = it->second.second;
                continue;
            }
        }
        DayFingerprint fp = day_fingerprint(day);
        double stamp = 0.0;
        if (applying_) {
            stamp = day.updated_at;
        } else {
            bool stamp_now = false;
            bool moved = false;
            const DayFingerprint* base = nullptr;
            if (it == day_snapshot_.end()) {
                moved = !status_follows_tasks("active", day.status, day.tasks);
                stamp_now = !day_is_blank(day);
            } else {
                base = &it->second.first;
                stamp = it->second.second;
                moved = day.status != base->status && !status_follows_tasks(base->status, day.status, day.tasks);
                if (stamp == 0.0) stamp_now = moved || !day_is_blank(day);
                else stamp_now = moved || differs_besides_status(*base, fp);
            }
            if (stamp_now) {
                date_the_fields(date, day, base, stamp, t, moved);
                std::erase_if(tombstones_, [&, &d = date](const Tombstone& ts) { return ts.id == d; });
                stamp = t;
            }
        }
        day.updated_at = stamp;
        if (it != day_snapshot_.end()) it->second = {std::move(fp), stamp};
        else day_snapshot_.emplace(date, std::pair{std::move(fp), stamp});
    }
    // Dates no longer held leave the snapshot.
    if (day_snapshot_.size() != held)
        std::erase_if(day_snapshot_, [&](const auto& kv) { return !days_.contains(kv.first); });
    field_times_.erase_if([&](const std::string& k, const auto&) { return !days_.contains(k); });
}

void MissionStore::date_the_fields(const std::string& date, const DailyMission& day, const DayFingerprint* base_fp,
                                   double old_stamp, double t, bool status_moved) {
    FieldTimes ft;
    if (const FieldTimes* stored = field_times_.find(date)) ft = *stored;
    if (ft.empty() && old_stamp > 0.0)
        for (auto f : MERGE_FIELDS) ft.emplace_back(std::string(f), FieldTime{old_stamp, 0.0});
    if (const auto deleted = newest_day_tombstone(date)) {
        for (auto f : MERGE_FIELDS) {
            FieldTime* e = find_ft(ft, f);
            const FieldTime cur = e ? *e : FieldTime{0.0, 0.0};
            set_ft(ft, f, {std::max(cur[0], *deleted), std::max(cur[1], *deleted)});
        }
    }
    DayFingerprint base;
    if (base_fp) {
        base = *base_fp;
    } else {
        DailyMission fresh;
        fresh.date = date;
        fresh.created_at = day.created_at;
        base = day_fingerprint(fresh);
    }
    const DayFingerprint now_fp = day_fingerprint(day);
    for (auto f : MERGE_FIELDS) {
        if (f == "status" && !status_moved) continue;
        if (!fingerprint_field_differs(base, now_fp, f)) continue;
        const FieldTime* e = find_ft(ft, f);
        set_ft(ft, f, {t, e ? (*e)[0] : 0.0});
    }
    field_times_.put(date, std::move(ft));
}

// --- Tombstones and field times

std::vector<Tombstone> MissionStore::tombstones() const {
    std::lock_guard lk(mu_);
    return tombstones_;
}

std::vector<Tombstone> MissionStore::task_tombstones() const {
    std::lock_guard lk(mu_);
    return task_tombstones_;
}

void MissionStore::record_tombstone(const std::string& date, double deleted_at) {
    std::lock_guard lk(mu_);
    tombstones_.push_back({date, deleted_at > 0.0 ? deleted_at : orvane::now()});
    trim_tombstones(tombstones_);
}

void MissionStore::record_task_tombstone(const std::string& task_id, double deleted_at) {
    std::lock_guard lk(mu_);
    task_tombstones_.push_back({task_id, deleted_at > 0.0 ? deleted_at : orvane::now()});
    trim_tombstones(task_tombstones_);
}

FieldTimes MissionStore::field_times(const std::string& date) const {
    std::lock_guard lk(mu_);
    const FieldTimes* ft = field_times_.find(date);
    return ft ? *ft : FieldTimes{};
}

void MissionStore::set_applying(bool on) {
    std::lock_guard lk(mu_);
    applying_ = on;
}

int MissionStore::attach_task_log(TaskLogObserver* log) {
    std::lock_guard lk(mu_);
    task_log_ = log;
    if (!log) return 0;
    try {
        return log->catch_up(days_);
    } catch (...) {
        log_caught("mission_store: MissionStore::attach_task_log");
        return 0;
    }
}

TaskLogObserver* MissionStore::task_log() const {
    std::lock_guard lk(mu_);
    return task_log_;
}

// --- Day operations

std::optional<DailyMission> MissionStore::today_mission() const {
    const std::string today = today_str();
    if (const auto view = today_view_.load(); view && view->date == today) return view->day;
    // The date moved on since the last change: read under the lock once and
    // publish the new day's record for the reads after this one.
    std::lock_guard lk(mu_);
    publish_today_locked();
    const DailyMission* d = days_.find(today);
    if (!d) return std::nullopt;
    return *d;
}

std::shared_ptr<const DailyMission> MissionStore::today_mission_shared() const {
    std::shared_ptr<const TodayView> view = today_view_.load();
    if (!view || view->date != today_str()) {
        std::lock_guard lk(mu_);
        publish_today_locked();
        view = today_view_.load();
    }
    if (!view || !view->day) return nullptr;
    return std::shared_ptr<const DailyMission>(view, &*view->day);
}

std::optional<DailyMission> MissionStore::mission_for(const std::string& date) const {
    std::lock_guard lk(mu_);
    const DailyMission* d = days_.find(trim(date));
    if (!d) return std::nullopt;
    return *d;
}

bool MissionStore::has_mission_for_today() const {
    std::lock_guard lk(mu_);
    return days_.contains(today_str());
}

std::vector<DailyMission> MissionStore::all_missions() const {
    std::lock_guard lk(mu_);
    std::vector<DailyMission> out;
    out.reserve(days_.size());
    for (const auto& [_, d] : days_) out.push_back(d);
    return out;
}

void MissionStore::put_day_locked(DailyMission& day, Effects& fx) {
    if (day.date.empty()) day.date = today_str();
    scrub_mission_dashes(day);
    if (!mission_goal_of(day).empty()) day.no_goal_day = false;
    const std::string date = day.date;
    days_.put(date, day);
    save_locked(fx);
    if (date == today_str()) {
        fx.mission_changed = true;
        fx.goal_note_day = *days_.find(date);
    }
}

DailyMission MissionStore::set_mission(DailyMission day) {
    Effects fx;
    DailyMission stored;
    {
        std::lock_guard lk(mu_);
        put_day_locked(day, fx);
        stored = *days_.find(day.date);
    }
    finish(fx);
    return stored;
}

std::optional<DailyMission> MissionStore::add_day_gone_by(DailyMission day, double focused_minutes) {
    Effects fx;
    std::optional<DailyMission> stored;
    {
        std::lock_guard lk(mu_);
        day.date = trim(day.date);
        if (day.date.empty() || day.date >= today_str() || days_.find(day.date)) return std::nullopt;
        // Minutes already counted for that date are the person's and stay.
        DailyStats& stats = stats_.get_or_add(day.date, [&] {
            DailyStats s;
            s.date = day.date;
            return s;
        });
        if (stats.focused_minutes <= 0 && focused_minutes > 0) {
            stats.focused_minutes = focused_minutes;
            fx.stats_changed = true;
        }
        put_day_locked(day, fx);
        stored = *days_.find(day.date);
    }
    finish(fx);
    return stored;
}

int MissionStore::add_days_where_empty(const std::vector<std::pair<DailyMission, DailyStats>>& days) {
    Effects fx;
    int written = 0;
    {
        std::lock_guard lk(mu_);
        for (const auto& [given, counters] : days) {
            DailyMission day = given;
            if (day.date.empty() || days_.find(day.date)) continue;
            scrub_mission_dashes(day);
            days_.put(day.date, day);
            if (!stats_.find(day.date)) {
                DailyStats s = counters;
                s.date = day.date;
                stats_.put(day.date, s);
                fx.stats_changed = true;
            }
            if (day.date == today_str()) fx.mission_changed = true;
            ++written;
        }
        if (written > 0) save_locked(fx);
    }
    finish(fx);
    return written;
}

std::optional<DailyMission> MissionStore::update(const std::string& date,
                                                 const std::function<void(DailyMission&)>& fn) {
    Effects fx;
    std::optional<DailyMission> stored;
    {
        std::lock_guard lk(mu_);
        const std::string key = trim(date);
        const DailyMission* d = days_.find(key);
        if (!d) return std::nullopt;
        DailyMission copy = *d;
        fn(copy);
        copy.date = key;
        put_day_locked(copy, fx);
        stored = *days_.find(key);
    }
    finish(fx);
    return stored;
}

void MissionStore::note_goal(const DailyMission& day) {
    const std::string note = goal_note_of(day);
    std::string last;
    {
        std::lock_guard lk(mu_);
        auto it = goal_memory_.find(day.date);
        if (it != goal_memory_.end()) {
            last = it->second;
        } else if (const auto* list = events_.find(day.date)) {
            for (auto e = list->get().rbegin(); e != list->get().rend(); ++e)
                if (is_goal_line(*e)) {
                    last = e->notes;
                    break;
                }
        }
        goal_memory_[day.date] = note;
    }
    if (note.empty() || note == last) return;
    ActivityEvent e;
    e.app_name = std::string(SELF_APP_NAME);
    e.window_title = std::string(GOAL_LINE_TITLE);
    e.classification = "on_task";
    e.notes = note;
    log_event(e);
}

DailyMission MissionStore::open_day_without_a_mission() {
    Effects fx;
    DailyMission out;
    {
        std::lock_guard lk(mu_);
        const std::string today = today_str();
        if (const DailyMission* d = days_.find(today)) {
            if (mission_goal_of(*d).empty() && !d->no_goal_day) {
                DailyMission copy = *d;
                copy.no_goal_day = true;
                put_day_locked(copy, fx);
            }
        } else {
            DailyMission fresh;
            fresh.date = today;
            fresh.status = "active";
            fresh.no_goal_day = true;
            put_day_locked(fresh, fx);
        }
        out = *days_.find(today);
    }
    finish(fx);
    return out;
}

bool MissionStore::mark_today_complete(bool silent) {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        DailyMission* d = days_.find(today_str());
        if (!d) return false;
        if (is_done_status(d->status)) return true;
        d->status = "completed";
        save_locked(fx);
        fx.mission_changed = !silent;
    }
    finish(fx);
    return true;
}

bool MissionStore::reopen_today(bool silent) {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        DailyMission* d = days_.find(today_str());
        if (!d) return false;
        if (!is_done_status(d->status)) return true;
        d->status = "active";
        save_locked(fx);
        fx.mission_changed = !silent;
    }
    finish(fx);
    return true;
}

bool MissionStore::set_status(const std::string& date, const std::string& status, bool silent) {
    const std::string s = lower_stripped(status);
    if (s != "active" && s != "completed" && s != "abandoned") return false;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        DailyMission* d = days_.find(trim(date));
        if (!d) return false;
        if (to_lower_ascii(d->status) == s) return false;
        d->status = s;
        save_locked(fx);
        fx.mission_changed = !silent;
    }
    finish(fx);
    return true;
}

int MissionStore::seed_recurring_into_today(bool silent, bool create_day) {
    Effects fx;
    int added = 0;
    {
        std::lock_guard lk(mu_);
        const std::string today = today_str();
        const int today_wd = weekday_of(today);
        if (today_wd < 0) return 0;
        if (!days_.contains(today) && !create_day) return 0;

        std::vector<std::string> today_titles;
        if (const DailyMission* d = days_.find(today))
            for (const auto& t : d->tasks) today_titles.push_back(QString::fromStdString(trim(t.title)).toLower().toStdString());
        std::unordered_map<std::string, bool> held;
        for (const auto& [_, d] : days_)
            for (const auto& t : d.tasks) held[t.id] = true;
        for (const auto& ts : task_tombstones_) held[ts.id] = true;

        // The latest earlier copy of every title, keys in the order first met.
        struct Source {
            std::string key, date;
            Task task;
        };
        std::vector<Source> sources;
        for (const auto& [date, d] : days_) {
            if (!(date < today) || weekday_of(date) < 0) continue;
            for (const auto& t : d.tasks) {
                const std::string key = QString::fromStdString(trim(t.title)).toLower().toStdString();
                if (key.empty()) continue;
                auto it = std::find_if(sources.begin(), sources.end(), [&](const Source& s) { return s.key == key; });
                if (it == sources.end()) sources.push_back({key, date, t});
                else if (date > it->date) *it = {key, date, t};
            }
        }

        for (const auto& src : sources) {
            if (std::find(today_titles.begin(), today_titles.end(), src.key) != today_titles.end()) continue;
            const std::string rec = QString::fromStdString(src.task.recurring).toLower().toStdString();
            bool repeats = false;
            if (rec.starts_with("days:")) {
                const auto days = parse_repeat_days(rec);
                repeats = !days.empty() && days.count(today_wd);
            } else if (rec == "daily") {
                repeats = true;
            } else if (rec == "weekly") {
                repeats = weekday_of(src.date) == today_wd;
            }
            if (!repeats) continue;
            const std::string id = seeded_task_id(today, src.key);
            if (held.count(id)) continue;
            DailyMission* day = days_.find(today);
            if (!day) {
                DailyMission placeholder = DailyMission::from_json(json{{"date", today}});
                placeholder.no_goal_day = true;
                placeholder.updated_at = 0.0;
                day = &days_.put(today, std::move(placeholder));
            }
            Task t;
            t.id = id;
            t.title = src.task.title;
            t.priority = src.task.priority.empty() ? std::string("medium") : src.task.priority;
            t.estimated_minutes = src.task.estimated_minutes;
            t.description = src.task.description;
            t.recurring = rec;
            t.status = "pending";
            day->tasks.push_back(std::move(t));
            held[id] = true;
            ++added;
        }
        if (added > 0) {
            save_locked(fx);
            fx.mission_changed = !silent;
        }
    }
    finish(fx);
    return added;
}

std::vector<HistoryEntry> MissionStore::history(int days, bool include_today) const {
    std::lock_guard lk(mu_);
    const std::string today = today_str();
    const std::string cutoff = date_minus(std::max(0, days - 1));
    std::vector<HistoryEntry> out;
    for (const auto& [date, d] : days_) {
        if (date < cutoff || date > today) continue;
        if (!include_today && date == today) continue;
        const DailyStats* s = stats_.find(date);
        DailyStats st;
        if (s) st = *s;
        else st.date = date;
        out.push_back({date, d, st});
    }
    std::stable_sort(out.begin(), out.end(), [](const HistoryEntry& a, const HistoryEntry& b) { return a.date > b.date; });
    return out;
}

void MissionStore::reset_today() { remove_day(today_str(), true); }

bool MissionStore::remove_day(const std::string& date_in, bool emit_always) {
    const std::string date = trim(date_in);
    if (date.empty()) return false;
    Effects fx;
    bool dropped = false;
    {
        std::lock_guard lk(mu_);
        if (const DailyMission* d = days_.find(date); d && task_log_) {
            std::vector<std::string> ids;
            for (const auto& t : d->tasks) ids.push_back(t.id);
            try {
                task_log_->note_day_removed(date, ids);
            } catch (...) {
                log_caught("mission_store: MissionStore::remove_day");
            }
        }
        dropped = days_.erase(date);
        field_times_.erase(date);
        if (dropped) {
            record_tombstone(date, orvane::now());
            goal_memory_[date] = std::string();
        }
        save_locked(fx);
        fx.mission_changed = emit_always || (dropped && date == today_str());
    }
    finish(fx);
    return dropped;
}

std::optional<json> MissionStore::add_today_allowlist(const std::string& pattern_in, const std::string& source_response,
                                                      const std::string& rationale) {
    const std::string pattern = QString::fromStdString(trim(pattern_in)).toLower().toStdString();
    if (pattern.empty()) return std::nullopt;
    Effects fx;
    json entry;
    {
        std::lock_guard lk(mu_);
        DailyMission* d = days_.find(today_str());
        if (!d) return std::nullopt;
        if (!d->user_today_allowlist.is_array()) d->user_today_allowlist = json::array();
        for (const auto& e : d->user_today_allowlist) {
            const std::string p = QString::fromStdString(trim(get_str(e, "pattern"))).toLower().toStdString();
            if (p == pattern) return std::nullopt;
        }
        entry = json{{"pattern", pattern},
                     {"added_at_ts", orvane::now()},
                     {"source_response", cut_chars(source_response, 240)},
                     {"rationale", cut_chars(rationale, 120)}};
        d->user_today_allowlist.push_back(entry);
        save_locked(fx);
        fx.mission_changed = true;
    }
    finish(fx);
    return entry;
}

bool MissionStore::remove_today_allowlist(const std::string& pattern_in) {
    const std::string pattern = QString::fromStdString(trim(pattern_in)).toLower().toStdString();
    if (pattern.empty()) return false;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        DailyMission* d = days_.find(today_str());
        if (!d || !d->user_today_allowlist.is_array()) return false;
        json kept = json::array();
        for (const auto& e : d->user_today_allowlist)
            if (QString::fromStdString(trim(get_str(e, "pattern"))).toLower().toStdString() != pattern)
                kept.push_back(e);
        if (kept.size() == d->user_today_allowlist.size()) return false;
        d->user_today_allowlist = std::move(kept);
        save_locked(fx);
        fx.mission_changed = true;
    }
    finish(fx);
    return true;
}

// --- Whole-store access

std::vector<std::pair<std::string, DailyStats>> MissionStore::all_stats() const {
    std::lock_guard lk(mu_);
    return {stats_.begin(), stats_.end()};
}

std::vector<std::pair<std::string, std::vector<ActivityEvent>>> MissionStore::all_events() const {
    std::lock_guard lk(mu_);
    std::vector<std::pair<std::string, std::vector<ActivityEvent>>> out;
    out.reserve(events_.size());
    for (const auto& [date, list] : events_) out.emplace_back(date, list.get());
    return out;
}

void MissionStore::delete_all_activity_data() {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        days_.clear();
        stats_.clear();
        events_.clear();
        save_locked(fx);
        fx.mission_changed = true;
        fx.stats_changed = true;
    }
    finish(fx);
}

// --- Counters and the activity log

DailyStats& MissionStore::today_stats_locked() {
    const std::string today = today_str();
    return stats_.get_or_add(today, [&] {
        DailyStats s;
        s.date = today;
        return s;
    });
}

json& MissionStore::today_breakdown_locked() {
    json& b = breakdown_
                  .get_or_add(today_str(),
                              [] {
                                  return Versioned(json{{"focused", json::object()},
                                                        {"distracted", json::object()},
                                                        {"nudges", json::array()}});
                              })
                  .edit();
    if (!b["focused"].is_object()) b["focused"] = json::object();
    if (!b["distracted"].is_object()) b["distracted"] = json::object();
    if (!b["nudges"].is_array()) b["nudges"] = json::array();
    return b;
}

DailyStats MissionStore::today_stats() {
    std::lock_guard lk(mu_);
    return today_stats_locked();
}

DayReading MissionStore::read_day(const std::string& date) const {
    DayReading out;
    std::lock_guard lk(mu_);
    if (const DailyMission* d = days_.find(date)) out.day = *d;
    if (const auto* e = events_.find(date)) out.events = e->get();
    if (const DailyStats* st = stats_.find(date)) out.stats = *st;
    if (const auto* b = breakdown_.find(date)) out.breakdown = b->get();
    return out;
}

bool is_sample_source(std::string_view source) {
    if (source.substr(0, SAMPLE_SOURCE.size()) != SAMPLE_SOURCE) return false;
    const std::string_view rest = source.substr(SAMPLE_SOURCE.size());
    return rest.empty() || rest.substr(0, 2) == ": ";
}

double sample_minutes(const json& breakdown, std::string_view kind) {
    if (!breakdown.is_object()) return 0.0;
    const auto it = breakdown.find(std::string(kind));
    if (it == breakdown.end() || !it->is_object()) return 0.0;
    double total = 0.0;
    for (const auto& [source, minutes] : it->items())
        if (minutes.is_number() && is_sample_source(source)) total += minutes.get<double>();
    return total;
}

DailyStats MissionStore::get_stats(const std::string& date) const {
    std::lock_guard lk(mu_);
    if (const DailyStats* s = stats_.find(date)) return *s;
    DailyStats s;
    s.date = date;
    return s;
}

void MissionStore::increment(std::initializer_list<std::pair<std::string_view, double>> amounts) {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        DailyStats& s = today_stats_locked();
        for (const auto& [name, amount] : amounts) {
            if (name == "focused_minutes") s.focused_minutes += amount;
            else if (name == "distracted_minutes") s.distracted_minutes += amount;
            else if (name == "nudges_sent") s.nudges_sent += static_cast<long long>(amount);
            else if (name == "tasks_completed") s.tasks_completed += static_cast<long long>(amount);
            else if (name == "focus_sessions_completed") s.focus_sessions_completed += static_cast<long long>(amount);
        }
        save_locked(fx, SaveUrgency::Background);
        fx.stats_changed = true;
    }
    finish(fx);
}

void MissionStore::add_minutes(std::string_view kind, double minutes, const std::string& source) {
    if (kind != "focused" && kind != "distracted") return;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        DailyStats& s = today_stats_locked();
        if (kind == "focused") s.focused_minutes += minutes;
        else s.distracted_minutes += minutes;
        const std::string src = cut_chars(trim(source), 120);
        if (!src.empty()) {
            json& bucket = today_breakdown_locked()[std::string(kind)];
            bucket[src] = get_num(bucket, src, 0.0) + minutes;
        }
        save_locked(fx, SaveUrgency::Background);
        fx.stats_changed = true;
    }
    finish(fx);
}

void MissionStore::record_nudge(const std::string& said, const std::string& source, const std::string& why,
                                const std::string& kind, std::optional<double> at) {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        today_stats_locked().nudges_sent += 1;
        json& nudges = today_breakdown_locked()["nudges"];
        if (nudges.size() < KEEP_NUDGES_PER_DAY) {
            nudges.push_back(json{{"at", at ? *at : orvane::now()},
                                  {"said", cut_chars(trim(said), 400)},
                                  {"for", cut_chars(trim(source), 120)},
                                  {"why", cut_chars(trim(why), 200)},
                                  {"kind", cut_chars(kind.empty() ? std::string("nudge") : kind, 40)}});
        }
        save_locked(fx, SaveUrgency::Background);
        fx.stats_changed = true;
    }
    finish(fx);
}

json MissionStore::today_breakdown() const {
    std::lock_guard lk(mu_);
    json out{{"focused", json::object()}, {"distracted", json::object()}, {"nudges", json::array()}};
    const auto* kept = breakdown_.find(today_str());
    if (!kept) return out;
    const json* b = &kept->get();
    if (auto it = b->find("focused"); it != b->end() && it->is_object()) out["focused"] = *it;
    if (auto it = b->find("distracted"); it != b->end() && it->is_object()) out["distracted"] = *it;
    if (auto it = b->find("nudges"); it != b->end() && it->is_array())
        for (const auto& n : *it)
            if (n.is_object()) out["nudges"].push_back(n);
    return out;
}

void MissionStore::log_event_locked(const ActivityEvent& event, Effects& fx) {
    auto& list = events_.get_or_add(today_str(), [] { return Versioned<std::vector<ActivityEvent>>(); }).edit();
    list.push_back(event);
    if (list.size() > KEEP_EVENTS_PER_DAY)
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - KEEP_EVENTS_PER_DAY));
    save_locked(fx, SaveUrgency::Background);
    fx.events.push_back(event.to_json());
}

void MissionStore::log_event(const ActivityEvent& event) {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        log_event_locked(event, fx);
    }
    finish(fx);
}

std::vector<ActivityEvent> MissionStore::today_events(int limit) const {
    std::lock_guard lk(mu_);
    const auto* kept = events_.find(today_str());
    if (!kept || limit <= 0) return {};
    const auto& list = kept->get();
    const std::size_t n = std::min(list.size(), static_cast<std::size_t>(limit));
    return std::vector<ActivityEvent>(list.end() - static_cast<std::ptrdiff_t>(n), list.end());
}

std::vector<DigestRow> MissionStore::today_distraction_digest(int top_n) const {
    std::vector<DigestRow> rows;
    {
        std::lock_guard lk(mu_);
        const auto* list = events_.find(today_str());
        if (!list) return rows;
        for (const auto& e : list->get()) {
            const std::string app = trim(e.app_name);
            if (app.empty() || own_line(app)) continue;
            auto it = std::find_if(rows.begin(), rows.end(), [&](const DigestRow& r) { return r.app == app; });
            if (it == rows.end()) {
                rows.push_back({app, 0, 0});
                it = rows.end() - 1;
            }
            it->total += 1;
            if (off_task(e.classification)) it->off_task += 1;
        }
    }
    std::erase_if(rows, [](const DigestRow& r) { return r.off_task == 0; });
    std::stable_sort(rows.begin(), rows.end(), [](const DigestRow& a, const DigestRow& b) {
        return std::tie(a.off_task, a.total) > std::tie(b.off_task, b.total);
    });
    rows.resize(std::min(rows.size(), static_cast<std::size_t>(std::max(0, top_n))));
    return rows;
}

std::vector<RecurringRow> MissionStore::recurring_distractions(int days, int min_days, int per_day_threshold) const {
    std::vector<RecurringRow> rows;
    {
        std::lock_guard lk(mu_);
        const std::string start = date_minus(std::max(0, days - 1));
        for (const auto& [date, list] : events_) {
            if (date < start) continue;
            std::vector<std::pair<std::string, long long>> per_app;
            for (const auto& e : list.get()) {
                const std::string app = trim(e.app_name);
                if (app.empty() || own_line(app)) continue;
                if (!off_task(e.classification)) continue;
                auto it = std::find_if(per_app.begin(), per_app.end(), [&](const auto& p) { return p.first == app; });
                if (it == per_app.end()) per_app.emplace_back(app, 1);
                else it->second += 1;
            }
            for (const auto& [app, count] : per_app) {
                auto it = std::find_if(rows.begin(), rows.end(), [&a = app](const RecurringRow& r) { return r.app == a; });
                if (it == rows.end()) {
                    rows.push_back({app, 0, 0});
                    it = rows.end() - 1;
                }
                it->off_task += count;
                if (count >= per_day_threshold) it->days += 1;
            }
        }
    }
    const long long need = std::max(1, min_days);
    std::erase_if(rows, [&](const RecurringRow& r) { return r.days < need; });
    std::stable_sort(rows.begin(), rows.end(), [](const RecurringRow& a, const RecurringRow& b) {
        return std::tie(a.days, a.off_task) > std::tie(b.days, b.off_task);
    });
    return rows;
}

}  // namespace orvane
