#include "data/apply_mission.h"

#include <QDate>
#include <vector>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/text.h"
#include "data/mission_store.h"
#include "data/store_helpers.h"
#include "data/today_tasks.h"

namespace orvane {

namespace {

std::string trimmed_id_of(const json& task) {
    return task.is_object() ? trim(text_of(task.value("id", json()))) : std::string();
}

std::string yesterday_of(const std::string& today) {
    const QDate d = QDate::fromString(QString::fromStdString(today), Qt::ISODate);
    if (!d.isValid()) return {};
    return d.addDays(-1).toString(Qt::ISODate).toStdString();
}

}  // namespace

DailyMission merged_mission(const MissionApply& apply, const std::optional<DailyMission>& existing,
                            const std::string& day, bool is_today) {
    json m = apply.payload.is_object() ? apply.payload : json::object();
    m["id"] = existing ? existing->id : std::string();
    m["date"] = day;
    if (is_today || !existing) {
        m["status"] = "active";
    } else {
        m["status"] = existing->status.empty() ? std::string("active") : existing->status;
    }
    m["no_goal_day"] = trim(text_of(m.value("main_goal", json()))).empty();

    // The form's tasks: its task mappings, in order.
    json form = json::array();
    std::set<std::string> form_ids;
    if (auto it = m.find("tasks"); it != m.end() && it->is_array())
        for (const json& t : *it)
            if (t.is_object()) {
                form.push_back(t);
                if (const std::string id = trimmed_id_of(t); !id.empty()) form_ids.insert(id);
            }

    if (existing) {
        // What the day holds that the form does not list.  A task the form
        // lists keeps the form's version; one that was on the plan (or on
        // the record when an edit opened) and is missing from the form was
        // deleted there and stays deleted.
        const std::set<std::string>& gone = apply.merge ? apply.known_ids : apply.opened_ids;
        json rest = json::array();
        for (const Task& t : existing->tasks) {
            const std::string id = trim(t.id);
            if (form_ids.count(id) || gone.count(id)) continue;
            rest.push_back(task_to_dict(t));
        }
        json tasks = json::array();
        if (apply.merge && apply.next_mission) {
            // Everything already listed keeps its place; the new tasks go
            // to the bottom, where a typed task also goes.
            for (const json& t : rest) tasks.push_back(t);
            for (const json& t : form) tasks.push_back(t);
        } else {
            // A morning: the form's tasks, then what was brought in or
            // seeded meanwhile.  An edit or add: the form's list, then what
            // joined the record while the page was open.
            for (const json& t : form) tasks.push_back(t);
            for (const json& t : rest) tasks.push_back(t);
        }
        m["tasks"] = std::move(tasks);
        // What the person allowed for today stays unless the form says
        // otherwise.
        if (apply.merge && !apply.payload.contains("user_today_allowlist"))
            m["user_today_allowlist"] = existing->user_today_allowlist;
    } else {
        m["tasks"] = std::move(form);
    }
    return DailyMission::from_json(m);
}

DailyMission apply_new_mission(MissionStore& store, ConfigManager* config, const MissionApply& apply,
                               const MissionUsage& track) {
    const std::string today = today_str();
    const std::string trimmed = trim(apply.day);
    const std::string day = trimmed.empty() ? today : trimmed;
    const bool is_today = day == today;
    const std::optional<DailyMission> existing = is_today ? store.today_mission() : store.mission_for(day);
    const DailyMission stored = store.set_mission(merged_mission(apply, existing, day, is_today));
    if (is_today) {
        mark_day_started(config);
        try {
            if (track) track(kMissionSetEvent);
        } catch (const std::exception&) {
            log_caught("mission_set usage event");
        }
    }
    return stored;
}

std::optional<DailyMission> yesterdays_resumable_mission(const MissionStore* store, const std::string& today_in) {
    if (!store) return std::nullopt;
    try {
        const std::string yesterday = yesterday_of(today_in.empty() ? today_str() : today_in);
        if (yesterday.empty()) return std::nullopt;
        std::optional<DailyMission> day = store->mission_for(yesterday);
        if (!day) return std::nullopt;
        const std::string status = to_lower_ascii(trim(day->status));
        if (status == "completed" || status == "done") return std::nullopt;
        if (trim(day->main_goal).empty()) return std::nullopt;
        return day;
    } catch (const std::exception&) {
        log_caught("yesterday's mission");
        return std::nullopt;
    }
}

std::optional<DailyMission> resume_yesterday_mission(MissionStore* store, const std::string& today_in) {
    const std::string today = today_in.empty() ? today_str() : today_in;
    const std::optional<DailyMission> y = yesterdays_resumable_mission(store, today);
    if (!y) return std::nullopt;
    json m = y->to_json();
    m["id"] = "";
    m["date"] = today;
    m["status"] = "active";
    json tasks = json::array();
    if (auto it = m.find("tasks"); it != m.end() && it->is_array())
        for (const json& t : *it)
            if (t.is_object()) {
                json copy = t;
                copy["status"] = "pending";
                copy.erase("id");
                tasks.push_back(std::move(copy));
            }
    m["tasks"] = std::move(tasks);
    DailyMission fresh = DailyMission::from_json(m);
    // No creation time: it never counts as planned ahead.
    fresh.created_at = 0.0;
    fresh.updated_at = 0.0;
    return store->set_mission(std::move(fresh));
}

}  // namespace orvane
