#include "data/today_tasks.h"

#include <QString>
#include <algorithm>
#include <exception>
#include <functional>
#include <stdexcept>
#include <unordered_set>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/numbers.h"
#include "core/prose.h"
#include "core/settings.h"
#include "core/text.h"
#include "data/mission_store.h"

namespace orvane {

namespace {

bool is_finished_day(const DailyMission& day) {
    const std::string s = to_lower_ascii(trim(day.status));
    return s == "completed" || s == "done";
}

std::vector<std::string> text_list(const json& change, std::string_view key) {
    std::vector<std::string> out;
    if (!change.is_object()) return out;
    const auto it = change.find(std::string(key));
    if (it == change.end() || !it->is_array()) return out;
    for (const json& v : *it)
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

long long estimate_from(const json& change) {
    constexpr long long kDefault = 30;
    if (!change.is_object()) return kDefault;
    const auto it = change.find("estimated_minutes");
    if (it == change.end()) return kDefault;
    if (it->is_number()) return to_whole<long long>(it->get<double>(), 0, kEstimateMax, kDefault);
    if (it->is_string()) {
        const std::string s = trim(it->get<std::string>());
        try {
            std::size_t used = 0;
            const double v = std::stod(s, &used);
            if (used == s.size()) return to_whole<long long>(v, 0, kEstimateMax, kDefault);
        } catch (const std::invalid_argument&) {
            // Not a number: the default below.
        } catch (const std::out_of_range&) {
            // Not a number we can hold: the default below.
        }
    }
    return kDefault;
}

// Today's record, opened without a mission when there is none yet, then
// changed under the store's lock.  The record can vanish between the two
// (a reset on another thread); then it is opened once more.
std::optional<DailyMission> change_today(MissionStore& store, const std::function<void(DailyMission&)>& fn) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!store.has_mission_for_today()) store.open_day_without_a_mission();
        if (auto stored = store.update(today_str(), fn)) return stored;
    }
    return std::nullopt;
}

}  // namespace

std::string task_title_key(std::string_view title) {
    return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()))
        .simplified()
        .toCaseFolded()
        .toStdString();
}

void mark_day_started(ConfigManager* config) {
    if (!config) return;
    try {
        settings::day_started_on.set(*config, today_str());
    } catch (const std::exception&) {
        log_caught("mark day started");
    }
}

void clear_done_for_day(ConfigManager* config) {
    if (!config) return;
    try {
        config->update_if([](json& tree) {
            if (settings::done_for_day.read(tree).empty()) return false;
            settings::done_for_day.put(tree, std::string());
            return true;
        });
    } catch (const std::exception&) {
        log_caught("clear done for day");
    }
}

std::optional<Task> mission_add_task(MissionStore& store, ConfigManager* config, const json& change) {
    const std::string title = cut_chars(trim(get_str(change, "title")), kAddedTitleCap);
    if (title.empty()) return std::nullopt;
    Task task;
    task.title = title;
    task.goal_id = trim(get_str(change, "goal_id"));
    task.priority = "medium";
    task.status = "pending";
    task.estimated_minutes = estimate_from(change);
    task.recurring = to_lower_ascii(trim(get_str(change, "recurring")));
    task.allowed_apps = text_list(change, "allowed_apps");
    task.allowed_keywords = text_list(change, "allowed_keywords");
    task.blocked_apps = text_list(change, "blocked_apps");
    task.blocked_keywords = text_list(change, "blocked_keywords");
    const std::string id = task.id;

    const auto stored = change_today(store, [&task](DailyMission& day) {
        day.tasks.push_back(task);
        if (is_finished_day(day)) day.status = "active";
    });
    mark_day_started(config);
    clear_done_for_day(config);
    if (!stored) return std::nullopt;
    for (const Task& t : stored->tasks)
        if (t.id == id) return t;
    return task;
}

std::vector<std::string> append_today_tasks(MissionStore& store, ConfigManager* config, std::vector<Task> tasks,
                                            bool skip_titles) {
    std::vector<std::string> ids;
    const auto today = store.today_mission();
    if (tasks.empty() || !today) return ids;
    if (skip_titles) {
        // Left out before the save: a list with nothing new is not written.
        std::unordered_set<std::string> keys;
        for (const Task& t : today->tasks) keys.insert(task_title_key(t.title));
        std::erase_if(tasks, [&](const Task& t) { return keys.contains(task_title_key(t.title)); });
        if (tasks.empty()) return ids;
    }
    const auto stored = store.update(today_str(), [&](DailyMission& day) {
        std::unordered_set<std::string> keys;
        if (skip_titles)
            for (const Task& t : day.tasks) keys.insert(task_title_key(t.title));
        for (Task& t : tasks) {
            if (skip_titles && keys.contains(task_title_key(t.title))) continue;
            ids.push_back(t.id);
            day.tasks.push_back(std::move(t));
        }
        if (!ids.empty() && is_finished_day(day)) day.status = "active";
    });
    if (!stored || ids.empty()) return {};
    mark_day_started(config);
    clear_done_for_day(config);
    return ids;
}

int remove_today_tasks(MissionStore& store, const std::vector<std::string>& ids) {
    if (ids.empty()) return 0;
    const auto today = store.today_mission();
    if (!today) return 0;
    const std::unordered_set<std::string> wanted(ids.begin(), ids.end());
    const bool any = std::any_of(today->tasks.begin(), today->tasks.end(),
                                 [&](const Task& t) { return wanted.contains(t.id); });
    if (!any) return 0;
    int removed = 0;
    store.update(today_str(), [&](DailyMission& day) {
        const auto before = day.tasks.size();
        std::erase_if(day.tasks, [&](const Task& t) { return wanted.contains(t.id); });
        removed = static_cast<int>(before - day.tasks.size());
    });
    return removed;
}

json task_to_dict(const Task& task) { return task.to_json(); }

json task_to_dict(const json& value) {
    if (value.is_object()) return value;
    json out = json::object();
    out["title"] = "";
    out["status"] = "pending";
    out["estimated_minutes"] = 30;
    out["priority"] = "medium";
    return out;
}

std::optional<Task> find_task(const DailyMission& day, std::string_view title) {
    const QString wanted = QString::fromStdString(trim(title)).toLower();
    if (wanted.isEmpty()) return std::nullopt;
    std::vector<QString> lowered;
    lowered.reserve(day.tasks.size());
    for (const Task& t : day.tasks) lowered.push_back(QString::fromStdString(t.title).toLower());
    for (std::size_t i = 0; i < lowered.size(); ++i)
        if (lowered[i] == wanted) return day.tasks[i];
    for (std::size_t i = 0; i < lowered.size(); ++i)
        if (lowered[i].startsWith(wanted)) return day.tasks[i];
    for (std::size_t i = 0; i < lowered.size(); ++i)
        if (lowered[i].contains(wanted)) return day.tasks[i];
    return std::nullopt;
}

}  // namespace orvane
