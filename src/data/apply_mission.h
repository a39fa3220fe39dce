// A confirmed day's form becomes the day's record.  The store has a single
// record per date, so a second mission on the same day overwrites the
// record's goal and the other mission fields, and the two task lists are
// merged: which tasks stay, in which order, and which id, status and date
// the record gets are decided here.  Also: yesterday's unfinished mission
// copied forward to today.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "core/json.h"
#include "data/day_records.h"

namespace orvane {

class ConfigManager;
class MissionStore;

inline constexpr char kMissionSetEvent[] = "mission_set";
inline constexpr std::size_t kResumedGoalChars = 40;

struct MissionApply {
    // The form's mission payload (the form's `created`).
    json payload = json::object();
    // A morning, a plan, a next mission or a blank page opened during the
    // day: the form's list is merged with what the day already holds.
    bool merge = false;
    // The plan's task ids when the page opened on a plan: one of them
    // missing from the payload was deleted in the form.
    std::set<std::string> known_ids;
    // An edit or add page: the task ids the record had when the page
    // opened.  A task that joined the record since (hotkey, companion,
    // sync) and is not in the form stays after the form's tasks.
    std::set<std::string> opened_ids;
    bool next_mission = false;
    // The date a page opened before midnight was filled from; empty: today.
    std::string day;
};

// The record the payload makes over `existing` (the day's record or
// nothing) for `day`; `is_today` says whether `day` is today.
DailyMission merged_mission(const MissionApply& apply, const std::optional<DailyMission>& existing,
                            const std::string& day, bool is_today);

// One anonymous usage event (empty: none is counted).
using MissionUsage = std::function<void(const std::string& event)>;

// Writes the merged record with set_mission; for today it marks the day
// started and tells `track` the usage event.  Answers the stored record.
// A failing save goes to the caller.
DailyMission apply_new_mission(MissionStore& store, ConfigManager* config, const MissionApply& apply,
                               const MissionUsage& track);

// Yesterday's record when it can be resumed today: it exists, its status
// is not completed or done and its goal is not empty.  Nothing on any
// failure.  An empty `today` means today's date.
std::optional<DailyMission> yesterdays_resumable_mission(const MissionStore* store, const std::string& today = {});

// Yesterday's mission as a fresh record for today: new ids for the day and
// every task, every task pending, no creation time; written with
// set_mission.  Nothing (and no change) when there is nothing to resume.
std::optional<DailyMission> resume_yesterday_mission(MissionStore* store, const std::string& today = {});

}  // namespace orvane
