// The developer section's sample data: what more than one press or one
// handler uses, kept beside the page.  Read-only.  A handler that steps
// through a list shows the next entry on each press and starts again from
// the first after the last (Stepper).  No fixture names a real host or
// holds personal data; seeded samples are recognisable by their words.
#pragma once

#include <QString>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "gui/developer/dev_probes/dev_dictation.h"
#include "gui/developer/dev_probes/dev_monitor.h"
#include "gui/developer/dev_probes/dev_previews.h"

namespace orvane::gui::dev_tools {

// The next index of a list of n entries on each call: 0, 1, …, n-1, 0, …
class Stepper {
public:
    int next(int n) {
        if (n <= 0) return 0;
        const int at = index_ % n;
        index_ = at + 1;
        return at;
    }
    void reset() { index_ = 0; }

private:
    int index_ = 0;
};

// ---------------------------------------------------------------- previews, readouts, dictation

// Kept with the handlers that show them (the surface previews, the
// monitor readouts and the dictation bench), named here for the rest.
using dev_probes::DEV_ANYWHERE_DELAY_MS;
using dev_probes::DEV_ANYWHERE_MESSAGES;  // (message, button label); empty label: no button
using dev_probes::DEV_FLOATING_MESSAGES;
using dev_probes::DEV_LONG_TOAST;
using dev_probes::DEV_TYPING_SAMPLE;  // 296 characters, one é and two curly quotation marks
using dev_probes::SENT_SHOT_BUTTON;
using dev_probes::SENT_SHOT_COUNTDOWN;
using dev_probes::SENT_SHOT_DELAY_MS;
using dev_probes::SENT_SHOT_HELP;
using dev_probes::SENT_SHOT_NO_ENGINE;
using dev_probes::SENT_SHOT_NOTHING;
using dev_probes::SENT_SHOT_TITLE;

// ---------------------------------------------------------------- messages

// 533 characters in five sentences holding six parts of a day.
inline constexpr char DEV_LONG_INTENT[] =
    "Today I need to finish the pricing page copy and have it reviewed before it goes live, and reply to the three "
    "support e-mails that came in overnight, one of them a refund I have been putting off. I also have to fix the "
    "sync fault where tasks deleted on the phone come back on the desktop. After lunch I want to record a "
    "two-minute demo video for the landing page. If there is time left, I will write the weekly update and "
    "schedule it for the morning. No video sites today unless it is a coding tutorial I truly need for the sync "
    "fix.";

// ---------------------------------------------------------------- setting conflicts

// Written in this order; together they make auto_enforce_vs_never_close.
const std::vector<std::pair<std::string, json>>& dev_sc_seed();

// ---------------------------------------------------------------- agent access and browsers

inline constexpr char DEV_TEST_CLIENT_ORIGIN[] = "chrome-extension://devdevdevdevdevdevdevdevdevdevde";
inline constexpr char DEV_TEST_CLIENT_NAME[] = "Dev test client (throwaway)";
inline constexpr char TRIGGER_SAMPLE[] = "a video about restoring an old lathe";
// Why a queued browser nudge is held back, by hold reason.
const std::vector<std::pair<std::string, QString>>& hold_words();
inline constexpr char HOLD_PREFIX[] = "Held back, because ";
inline constexpr char HOLD_SUFFIX[] =
    ". It waits in the queue and goes out when that lifts, or times out if it does not.";
// "Held back, because {words}. It waits …"; a reason not in the table bare.
QString hold_sentence(const std::string& reason);
inline constexpr char DEV_NUDGE_DEFAULT[] =
    "You said the writing was the one thing today, and this is the third time I have seen this tab.";
inline constexpr int DEV_STALE_NUDGE_SECONDS = 90;
// How the extension will draw a nudge, by presentation.
const std::vector<std::pair<std::string, QString>>& present_words();
// "It will be drawn {words}."; a presentation not in the table bare.
QString present_sentence(const std::string& presentation);
inline constexpr char DEV_STALE_VERSION[] = "0.4.0";
inline constexpr char DEV_PAIR_INSTALL[] = "devpairinstall0001";
inline constexpr char DEV_PAIR_BROWSER[] = "Test Browser";

// ---------------------------------------------------------------- nudge previews

struct ReasonCase {
    QString label;
    QString severity;  // "warn" or "block"
    QString message;
    json fields;  // laid over the kind's sample record; null: the old-style record
};
// Thirteen cases, in order.
const std::vector<ReasonCase>& dev_reason_cases();

struct LaptopSize {
    int width;
    int height;
    QString label;
};
const std::vector<LaptopSize>& dev_laptop_sizes();

// ---------------------------------------------------------------- the bell and onboarding

// One survey in the form the backend sends surveys.
const json& sample_survey();
// The sentence under "Not started." for each reason a draft is not made.
const std::vector<std::pair<std::string, QString>>& dev_draft_why_not();
QString draft_why_not(const std::string& reason);

// ---------------------------------------------------------------- days, tasks and the calendar

struct SampleTask {
    QString title;
    bool done;  // completed, else pending (skipped for a past calendar day)
};
const std::vector<SampleTask>& dev_task_mode_samples();
// Tasks by days ago.
const std::vector<std::pair<int, std::vector<SampleTask>>>& dev_unfinished_samples();
struct PlannedDay {
    QString mission;  // empty: tasks only
    std::vector<QString> tasks;
};
const PlannedDay& dev_tomorrow_plan();

struct PastDay {
    int days_ago;
    std::vector<SampleTask> tasks;
    int focused_minutes;
};
const std::vector<PastDay>& dev_cal_past();
struct AheadDay {
    int days_ahead;
    PlannedDay plan;
};
const std::vector<AheadDay>& dev_cal_ahead();
struct SampleGoal {
    QString title;
    int target_days;
    QString step;   // empty: none
    int step_days;  // the step's day, when there is one
};
const std::vector<SampleGoal>& dev_cal_goals();
struct SampleReminder {
    int days_ahead;
    int hour;
    int minute;
    QString text;
};
const std::vector<SampleReminder>& dev_cal_reminders();
// Starts tomorrow and repeats Monday to Friday (days_ahead unused).
const SampleReminder& dev_cal_weekday_reminder();
// One-time alarms on the silent tone (text: the label).
const std::vector<SampleReminder>& dev_cal_alarms();
struct SampleBlock {
    QString label;
    int minutes;
};
// By days ahead; today's list is also the sample plan of the planned-block buttons.
const std::vector<std::pair<int, std::vector<SampleBlock>>>& dev_cal_blocks();
// The words for each reason the time-block start is held.
const std::vector<std::pair<std::string, QString>>& dev_blocks_hold_text();
QString blocks_hold_words(const std::string& reason);

// (focused minutes, distracted minutes), one step every DEV_RING_STEP_MS.
inline constexpr std::array<std::pair<int, int>, 4> DEV_RING_STEPS = {{{0, 0}, {12, 0}, {95, 25}, {30, 90}}};
inline constexpr int DEV_RING_STEP_MS = 2400;

struct BrainDumpSample {
    QString text;
    QString category;
    QString topic;  // empty: none
};
inline constexpr char BRAIN_DUMP_SAMPLE_PREFIX[] = "[sample] ";
const std::vector<BrainDumpSample>& dev_brain_dump_samples();

// Every text of the fixtures, for the checks that no host or address slips in.
std::vector<QString> every_fixture_text();

}  // namespace orvane::gui::dev_tools
