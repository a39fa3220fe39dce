// What the developer section's Calendar buttons write and read, apart from
// the window: the sample fortnight and the sample week of timed items
// (each kind written only where nothing of it is yet, through the stores'
// own operations), the check of when reminders and dated alarms go off,
// and today's planned blocks as words.  Today and now are the clock's
// (core/clock.h), so every rule here can be driven from a fixed clock.
//
// GUI thread only, like the stores' day operations it calls.
#pragma once

#include <QDateTime>
#include <QString>
#include <string>
#include <utility>

#include "core/json.h"

namespace orvane {
class ClockEngine;
class ConfigManager;
class GoalStore;
class MissionStore;
class ReminderStore;
class RhythmStore;
struct RhythmReport;
}  // namespace orvane

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::calendar_view {
class CalendarPage;
}

namespace orvane::gui::dev_tools {

// Where the samples go; any may be missing (that kind is skipped).
struct CalendarTargets {
    MissionStore* missions = nullptr;
    GoalStore* goals = nullptr;
    ConfigManager* config = nullptr;
    RhythmStore* rhythm = nullptr;
    ReminderStore* reminders = nullptr;
    ClockEngine* engine = nullptr;
};

// ----- the sample fortnight
struct FortnightWritten {
    int past = 0;
    int ahead = 0;
    int goals = 0;
    bool schedule = false;
    bool rhythm = false;
};
inline constexpr char kSampleScheduleName[] = "Deep work";
// Days gone by, days planned ahead, goals (one with a step on a day), the
// weekday schedule that blocks nothing and a rhythm report: each only
// where nothing of its kind is.  Nothing without a mission store.
FortnightWritten write_sample_fortnight(const CalendarTargets& to);
// "Wrote 5 days back, 4 days ahead and 3 goals, a Deep work schedule and a
// rhythm report. Anything already there was left alone."
QString fortnight_words(const FortnightWritten& w);

// ----- the sample week of reminders, alarms and blocks
struct TimedWritten {
    int reminders = 0;
    int alarms = 0;
    int block_days = 0;
    bool has_engine = false;
};
TimedWritten write_sample_timed(const CalendarTargets& to);
QString timed_words(const TimedWritten& w);

// ----- when things go off
struct FiringReport {
    QString title;
    QString message;
    bool error = false;
};
// Asks the reminders' own due rule and the alarm rule, firing nothing,
// whether each coming reminder and dated alarm goes off at its minute and
// not before.
FiringReport firing_check(const ReminderStore* reminders, const ClockEngine* engine);

// ----- today's planned blocks
// The sample plan put on today when nothing is planned: {label, minutes}.
json blocks_sample();
// The first whole minute at least a minute from `now` (epoch seconds):
// an exact minute gives the next one, any second into a minute the one
// after next.  `tomorrow` when that minute is on another date.
struct StartMinute {
    QDateTime at;
    bool tomorrow = false;
};
StartMinute blocks_start_minute(double now);
// What holds today's blocks back: the day side's reason, else "running"
// when blocks already run today; empty for nothing.
std::string blocks_hold(const ConfigManager& config, const std::string& day_side_reason);
// The hold's sentence, or "nothing".
QString hold_sentence_or_nothing(const std::string& reason);
// "Today's 3 planned blocks start by themselves at 10:17, ..."; `minute` as
// set, `put_sample` when the sample plan went on today first.
QString in_a_minute_words(const ConfigManager& config, const StartMinute& minute, double now, bool put_sample,
                          const std::string& reason);
// Today's plan, its start time, what runs (`status`: the monitor's time
// block status), what holds it back and what the start rule answers at
// `now`, and the days ahead that start by themselves.
QString blocks_today_words(const ConfigManager& config, const json& status, const std::string& reason, double now);

// The start notice (on time) and the late question (40 minutes late,
// away) of today's plan, or of the sample plan when none is planned, at
// today's start time or 9:00; each shown through `ui` as a capsule for
// 20 s whose buttons only close it.  Answers the two texts.
inline constexpr int kPreviewCapsuleMs = 20000;
std::pair<QString, QString> preview_blocks_capsules(controls::UiPorts& ui, const ConfigManager* config);

// ----- what each day holds
// The week on show (in month mode, the week of the selected day) as the
// page reads it, with its weekly items and the best-focus line of `rhythm`.
QString calendar_week_words(calendar_view::CalendarPage& page, const RhythmReport* rhythm);

}  // namespace orvane::gui::dev_tools
