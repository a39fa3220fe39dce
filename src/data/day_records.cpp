#include "data/day_records.h"

#include <QDate>
#include <QUuid>
#include <type_traits>

#include "core/clock.h"
#include "core/json_writer.h"
#include "core/text.h"
#include "data/store_helpers.h"

namespace orvane {

std::string new_uuid4() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

std::string today_str() { return local_now().date().toString(Qt::ISODate).toStdString(); }

double Task::fresh_now() { return orvane::now(); }

bool is_done_status(std::string_view status) {
    const std::string s = to_lower_ascii(status);
    return s == "completed" || s == "done";
}

// --- Task

json Task::to_json() const { return record_to_json(*this); }

Task Task::from_json(const json& j) {
    Task t = from_mapping<Task>(j);
    t.after_read();
    return t;
}

void Task::after_read() {
    if (id.empty()) id = new_uuid4();
}

// --- DistractionRule

json DistractionRule::to_json() const { return record_to_json(*this); }

DistractionRule DistractionRule::from_json(const json& j) { return from_mapping<DistractionRule>(j); }

// --- DailyMission

json DailyMission::to_json() const {
    json out = record_to_json(*this);
    if (!user_today_allowlist.is_array()) out["user_today_allowlist"] = json::array();
    return out;
}

DailyMission DailyMission::from_json(const json& j) {
    DailyMission d = from_mapping<DailyMission>(j);
    d.after_read();
    return d;
}

void DailyMission::after_read() {
    if (id.empty()) id = new_uuid4();
    // The allow entries are kept as they came, in a list.
    if (!user_today_allowlist.is_array()) {
        if (!user_today_allowlist.is_null()) note_left_out();
        user_today_allowlist = json::array();
    }
}

DailyMission DailyMission::blank() {
    DailyMission d;
    d.date.clear();
    return d;
}

// --- DailyStats

json DailyStats::to_json() const { return record_to_json(*this); }

DailyStats DailyStats::from_json(const json& j) { return from_mapping<DailyStats>(j); }

// --- ActivityEvent

json ActivityEvent::to_json() const { return record_to_json(*this); }

ActivityEvent ActivityEvent::from_json(const json& j) { return from_mapping<ActivityEvent>(j); }

// --- Streamed forms (the same keys and order as to_json)

void Task::write(JsonWriter& w) const { write_record(w, *this); }
void DistractionRule::write(JsonWriter& w) const { write_record(w, *this); }
void DailyStats::write(JsonWriter& w) const { write_record(w, *this); }
void ActivityEvent::write(JsonWriter& w) const { write_record(w, *this); }

void DailyMission::write(JsonWriter& w) const {
    if (user_today_allowlist.is_array()) {
        write_record(w, *this);
        return;
    }
    // A malformed allow list is stored as an empty one (rare: copy once).
    DailyMission fixed = *this;
    fixed.user_today_allowlist = json::array();
    write_record(w, fixed);
}

// --- Day rules

bool is_no_goal_day(const DailyMission& day) { return day.no_goal_day; }
bool is_no_goal_day(const json& day) { return day.is_object() && truthy(day.value("no_goal_day", json(false))); }
bool is_no_goal_day(const std::optional<DailyMission>& day) { return day && is_no_goal_day(*day); }

std::string mission_goal_of(const DailyMission& day) { return trim(day.main_goal); }
std::string mission_goal_of(const json& day) { return trim(get_str(day, "main_goal")); }
std::string mission_goal_of(const std::optional<DailyMission>& day) { return day ? mission_goal_of(*day) : std::string(); }

bool mission_is_complete(const DailyMission& day) {
    if (is_done_status(day.status)) return true;
    if (day.tasks.empty()) return false;
    for (const auto& t : day.tasks)
        if (!is_done_status(t.status)) return false;
    return true;
}

bool mission_is_complete(const json& day) {
    if (!day.is_object()) return false;
    if (is_done_status(get_str(day, "status"))) return true;
    const json tasks = get_like(day, "tasks", json::array());
    if (tasks.empty()) return false;
    for (const auto& t : tasks)
        if (!is_done_status(get_str(t, "status"))) return false;
    return true;
}

bool mission_is_complete(const std::optional<DailyMission>& day) { return day && mission_is_complete(*day); }

std::string scrub_dashes_text(std::string_view text) {
    // U+2012..U+2015 are E2 80 92..95 in UTF-8; U+2014/2013/2015/2012 are the four.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i + 2 < text.size() && static_cast<unsigned char>(text[i]) == 0xE2 &&
            static_cast<unsigned char>(text[i + 1]) == 0x80) {
            const auto c = static_cast<unsigned char>(text[i + 2]);
            if (c >= 0x92 && c <= 0x95) {
                out += '-';
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool scrub_mission_dashes(DailyMission& day) {
    bool changed = false;
    auto scrub = [&](std::string& s) {
        std::string t = scrub_dashes_text(s);
        if (t != s) {
            s = std::move(t);
            changed = true;
        }
    };
    scrub(day.main_goal);
    scrub(day.why);
    for (auto& t : day.tasks) {
        scrub(t.title);
        scrub(t.description);
    }
    return changed;
}

bool day_is_blank(const DailyMission& day) {
    auto text_blank = [](const std::string& v, const std::string& blank) {
        std::string s = trim(v);
        if (s.empty()) s = blank;
        return s == blank;
    };
    auto num_blank = [](long long v, long long blank) { return (v == 0 ? blank : v) == blank; };
    static const DailyMission b = DailyMission::blank();
    return text_blank(day.main_goal, b.main_goal) && text_blank(day.why, b.why) &&
           num_blank(day.energy_level, b.energy_level) && text_blank(day.strictness, b.strictness) &&
           num_blank(day.suggested_focus_minutes, b.suggested_focus_minutes) &&
           text_blank(day.coaching_preferences, b.coaching_preferences) && day.distraction_rules.empty() &&
           (!day.user_today_allowlist.is_array() || day.user_today_allowlist.empty());
}

namespace {

template <class Statuses>
bool follows(std::string_view before_raw, std::string_view after_raw, const Statuses& statuses) {
    const std::string before = lower_stripped(before_raw);
    const std::string after = lower_stripped(after_raw);
    auto done = [](const std::string& s) { return s == "completed" || s == "done"; };
    if (done(after) && !done(before)) {
        if (statuses.empty()) return false;
        for (const auto& s : statuses)
            if (!done(s)) return false;
        return true;
    }
    if (done(before) && after == "active") {
        for (const auto& s : statuses)
            if (!done(s) && s != "skipped") return true;
        return false;
    }
    return false;
}

}  // namespace

bool status_follows_tasks(std::string_view before, std::string_view after, const std::vector<Task>& tasks) {
    std::vector<std::string> st;
    st.reserve(tasks.size());
    for (const auto& t : tasks) st.push_back(lower_stripped(t.status));
    return follows(before, after, st);
}

bool status_follows_tasks(std::string_view before, std::string_view after, const json& tasks) {
    std::vector<std::string> st;
    if (tasks.is_array())
        for (const auto& t : tasks) st.push_back(lower_stripped(get_str(t, "status")));
    return follows(before, after, st);
}

}  // namespace orvane
