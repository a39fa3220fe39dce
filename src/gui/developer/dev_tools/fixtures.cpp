#include "gui/developer/dev_tools/fixtures.h"

#include "gui/developer/dev_tools/text_helpers.h"

namespace orvane::gui::dev_tools {

namespace {

QString from_table(const std::vector<std::pair<std::string, QString>>& table, const std::string& key) {
    for (const auto& [k, words] : table)
        if (k == key) return words;
    return QString::fromStdString(key);
}

}  // namespace

const std::vector<std::pair<std::string, json>>& dev_sc_seed() {
    static const std::vector<std::pair<std::string, json>> seed = {
        {"auto_enforce_enabled", true},
        {"block_behavior", "never_close"},
    };
    return seed;
}

const std::vector<std::pair<std::string, QString>>& hold_words() {
    static const std::vector<std::pair<std::string, QString>> words = {
        {"away", q("you are in away mode, so Orvane is holding everything")},
        {"paused", q("monitoring is paused")},
        {"quiet", q("nudges are quieted right now")},
        {"cooldown", q("another nudge fired within the last gap")},
    };
    return words;
}

QString hold_sentence(const std::string& reason) {
    return q(HOLD_PREFIX) + from_table(hold_words(), reason) + q(HOLD_SUFFIX);
}

const std::vector<std::pair<std::string, QString>>& present_words() {
    static const std::vector<std::pair<std::string, QString>> words = {
        {"escalate", q("the corner first, then the middle of the screen if you leave it alone")},
        {"centre", q("the middle of the screen, over a dimmed page")},
        {"corner", q("the corner only, louder, until you close it")},
    };
    return words;
}

QString present_sentence(const std::string& presentation) {
    return q("It will be drawn ") + from_table(present_words(), presentation) + q(".");
}

const std::vector<ReasonCase>& dev_reason_cases() {
    static const std::vector<ReasonCase> cases = [] {
        const json fresh = {{"kind", "mission_drift"},
                            {"state", "distracted"},
                            {"confidence", 0.9},
                            {"doing", "Watching a speedrun of a well-known platform game on a video site."},
                            {"cache_age_s", 4}};
        json stale = fresh;
        stale["cache_age_s"] = 200;
        return std::vector<ReasonCase>{
            {q("drift, confident"),
             q("warn"),
             q("This looks like a detour. Want to head back to the pricing page?"),
             {{"kind", "mission_drift"}, {"state", "distracted"}, {"confidence", 0.88}}},
            {q("drift, hedged"),
             q("warn"),
             q("I might be wrong about this one. Is this part of today's work?"),
             {{"kind", "mission_drift"}, {"state", "probably_distracted"}, {"confidence", 0.55}}},
            {q("drift, fresh screen read"), q("warn"),
             q("You're deep in a speedrun video. The pricing page is still open."), fresh},
            {q("drift, stale screen read"), q("warn"), q("Still off the mission as far as I can tell."), stale},
            {q("blocked app"),
             q("block"),
             q("I closed Steam. You asked me to keep it shut during work."),
             {{"kind", "blocked_app"}}},
            {q("time limit, check in"),
             q("warn"),
             q("You're past your check in point on Discord."),
             {{"kind", "time_limit"}}},
            {q("time limit, hard stop"),
             q("block"),
             q("That's the hard stop you set for Discord."),
             {{"kind", "time_limit"}, {"state", "over_limit"}, {"limit_minutes", 30}}},
            {q("contextual check in"),
             q("warn"),
             q("Nice run. Want to keep the streak going?"),
             {{"kind", "contextual"}}},
            {q("reminder"), q("warn"), q("Reminder: stand up and refill the water bottle."), {{"kind", "reminder"}}},
            {q("triggered"),
             q("warn"),
             q("You asked me to catch you the moment this opened."),
             {{"kind", "triggered"}, {"note", "you asked me to catch you here."}}},
            {q("legacy payload, headline only"), q("warn"), q("An old style nudge with no reasoning fields at all."),
             json()},
            {q("privacy blanked"),
             q("warn"),
             q("Something here doesn't look like the mission."),
             {{"kind", "mission_drift"},
              {"state", "probably_distracted"},
              {"confidence", 0.6},
              {"window_title", ""},
              {"mission", ""},
              {"titles_hidden", true},
              {"seconds_today", 12}}},
            {q("long rows, expandable"),
             q("warn"),
             q("That's a long window title, and the mission is longer."),
             {{"kind", "mission_drift"},
              {"state", "distracted"},
              {"confidence", 0.9},
              {"mission",
               "Improve Orvane with various stuff I've written down in my notes, starting with the nudge panel."},
              {"window_title", "Improve the nudge reasoning panel so a long row can actually be read, Claude"},
              {"seconds_today", 2880}}},
        };
    }();
    return cases;
}

const std::vector<LaptopSize>& dev_laptop_sizes() {
    static const std::vector<LaptopSize> sizes = {
        {1366, 768, q("1366x768 at 100 percent (the classic cheap laptop)")},
        {1366, 720, q("1080p at 150 percent (the 14-inch ultrabook of the field report)")},
        {1366, 617, q("1080p at 175 percent")},
        {1366, 540, q("1080p at 200 percent (the tightest screen anyone runs)")},
    };
    return sizes;
}

const json& sample_survey() {
    static const json survey = {
        {"id", "better-for-you"},
        {"title", "What would make Orvane better for you?"},
        {"intro",
         "Four questions, and you can skip any of them. Your answers go straight to Quennet, who writes the code. He "
         "reads every one, and when something is clearly right it often ships the same week."},
        {"questions",
         json::array({
             {{"id", "working"},
              {"type", "rating"},
              {"prompt", "How well is Orvane working for you right now?"},
              {"low_label", "Not really"},
              {"high_label", "Really well"}},
             {{"id", "better"},
              {"type", "text"},
              {"prompt", "What would make Orvane better for you? Your own day, not what you think other people need."}},
             {{"id", "brings_back"},
              {"type", "choice"},
              {"prompt", "What mostly brings you back to Orvane?"},
              {"choices", json::array({"Staying on one thing", "Seeing where my time actually went", "Planning the day",
                                       "Someone noticing when I drift", "Something else"})}},
             {{"id", "want_built"},
              {"type", "text"},
              {"prompt",
               "Is there something you want us to put in? However small, and even if you think it is obvious."}},
         })},
    };
    return survey;
}

const std::vector<std::pair<std::string, QString>>& dev_draft_why_not() {
    static const std::vector<std::pair<std::string, QString>> table = {
        {"no_store", q("No goal store.")},
        {"no_config", q("No settings to read.")},
        {"fully_local", q("The AI mode is Fully local, so nothing is sent and no draft is made.")},
        {"no_answer", q("The saved profile has no answer to \"What are you trying to focus on right now?\", so there "
                        "is nothing to draft from.")},
        {"already_drafted", q("it was drafted once already")},
        {"has_words", q("there are words on the page already")},
    };
    return table;
}

QString draft_why_not(const std::string& reason) { return from_table(dev_draft_why_not(), reason); }

const std::vector<SampleTask>& dev_task_mode_samples() {
    static const std::vector<SampleTask> tasks = {
        {q("Reply to the three support emails"), true},
        {q("Write the CSV export writer"), false},
        {q("Hook the export to the Settings button"), false},
        {q("Test the export with a real account"), false},
        {q("Draft the changelog entry"), false},
    };
    return tasks;
}

const std::vector<std::pair<int, std::vector<SampleTask>>>& dev_unfinished_samples() {
    static const std::vector<std::pair<int, std::vector<SampleTask>>> days = {
        {1,
         {{q("Answer the Reddit thread about blockers"), false},
          {q("Renew the domain"), true},
          {q("Call the accountant about the LLC filing"), false}}},
        {3, {{q("Clean up the brain dump"), false}}},
        {10, {{q("Sort the old receipts"), false}}},
    };
    return days;
}

const PlannedDay& dev_tomorrow_plan() {
    static const PlannedDay plan = {
        q("Write the calendar changelog and send it to the beta testers"),
        {q("Draft the changelog entry"), q("Record a short screen capture"), q("Email the beta testers")}};
    return plan;
}

const std::vector<PastDay>& dev_cal_past() {
    static const std::vector<PastDay> days = {
        {1,
         {{q("Reply to the support inbox"), true},
          {q("Fix the dictation mic picker"), true},
          {q("Record the demo voiceover"), false}},
         186},
        {2, {{q("Write the CSV export writer"), true}, {q("Test the export with a real account"), false}}, 142},
        {3, {{q("Plan the calendar demo"), true}}, 64},
        {5, {{q("Sort the receipts for the quarter"), false}, {q("Email the two beta testers back"), true}}, 97},
        {6, {{q("Ship 0.4.21"), true}, {q("Write the release notes"), true}}, 221},
    };
    return days;
}

const std::vector<AheadDay>& dev_cal_ahead() {
    static const std::vector<AheadDay> days = {
        {2, {q("Record the launch video's back half"), {q("Write the voiceover"), q("Capture the catch scene")}}},
        {3, {QString(), {q("Call the accountant about the LLC filing")}}},
        {5, {q("Answer every beta email that came in this week"), {q("Go through the inbox"), q("Update the FAQ")}}},
        {8, {q("Launch day prep"), {q("Check the store listing"), q("Schedule the posts")}}},
    };
    return days;
}

const std::vector<SampleGoal>& dev_cal_goals() {
    static const std::vector<SampleGoal> goals = {
        {q("Launch the public beta"), 12, q("Write the onboarding email"), 4},
        {q("Fifty paying users"), 60, QString(), 0},
        {q("Finish the explainer video"), 6, QString(), 0},
    };
    return goals;
}

const std::vector<SampleReminder>& dev_cal_reminders() {
    static const std::vector<SampleReminder> reminders = {
        {1, 10, 30, q("Call the accountant about the LLC filing")},
        {2, 16, 0, q("Send the beta testers the new build")},
        {3, 11, 0, q("Renew the domain before it lapses")},
        {4, 9, 15, q("Book the dentist")},
    };
    return reminders;
}

const SampleReminder& dev_cal_weekday_reminder() {
    static const SampleReminder reminder = {1, 15, 0, q("Take a short walk")};
    return reminder;
}

const std::vector<SampleReminder>& dev_cal_alarms() {
    static const std::vector<SampleReminder> alarms = {
        {1, 7, 0, q("Up for the early call")},
        {3, 13, 30, q("Leave for the dentist")},
    };
    return alarms;
}

const std::vector<std::pair<int, std::vector<SampleBlock>>>& dev_cal_blocks() {
    static const std::vector<std::pair<int, std::vector<SampleBlock>>> blocks = {
        {0, {{q("Deep work on the launch video"), 50}, {q("Break"), 10}, {q("Answer email"), 30}}},
        {2, {{q("Write the voiceover"), 90}, {q("Lunch"), 45}, {q("Capture the catch scene"), 60}}},
    };
    return blocks;
}

const std::vector<std::pair<std::string, QString>>& dev_blocks_hold_text() {
    static const std::vector<std::pair<std::string, QString>> table = {
        {"not_watching", q("the monitor is not running, so nothing can run blocks")},
        {"paused", q("monitoring is paused")},
        {"away", q("away mode is on")},
        {"done_for_day", q("today is marked done for the day")},
        {"quiet", q("everything is on quiet")},
        {"cowork", q("a co-work session is running")},
        {"focus", q("a focus timer is running")},
        {"break", q("a break timer is running")},
        {"running", q("other blocks are running today")},
    };
    return table;
}

QString blocks_hold_words(const std::string& reason) { return from_table(dev_blocks_hold_text(), reason); }

const std::vector<BrainDumpSample>& dev_brain_dump_samples() {
    static const std::vector<BrainDumpSample> samples = {
        {q("email Dud about the budget overrun"), q("task"), q("Orvane Money")},
        {q("renew the domain before it lapses"), q("task"), q("Orvane Money")},
        {q("check what the API bill actually was last month"), q("question"), q("Orvane Money")},
        {q("idea: a weekly digest of what you captured"), q("idea"), q("Orvane Product")},
        {q("the calendar view should show counts, not dots"), q("idea"), q("Orvane Product")},
        {q("write the changelog entry for the topic work"), q("task"), q("Orvane Product")},
        {q("someone asked whether it works offline"), q("question"), q("Orvane Product")},
        {q("try the shorter homepage headline"), q("idea"), q("Orvane Marketing")},
        {q("post the before and after screenshot"), q("task"), q("Orvane Marketing")},
        {q("reply to the thread about blockers"), q("task"), q("Orvane Marketing")},
        {q("the review ask should point at the listing"), q("note"), q("Orvane Marketing")},
        {q("book the dentist"), q("task"), q("Health")},
        {q("remind me to take the tablets at nine"), q("reminder"), q("Health")},
        {q("walk before lunch, not after"), q("note"), q("Health")},
        {q("knee felt better on the days I slept early"), q("note"), q("Health")},
        {q("measure the doorway before ordering the desk"), q("task"), q("The Move")},
        {q("call the movers back on Thursday"), q("reminder"), q("The Move")},
        {q("the lease copy is in the blue folder"), q("note"), q("The Move")},
        {q("what does the deposit actually cover"), q("question"), q("The Move")},
        {q("read the second half of that book"), q("task"), q("Reading")},
        {q("the chapter on habits was the only good one"), q("note"), q("Reading")},
        {q("pick up the parcel"), q("task"), QString()},
        {q("idea: voice journaling at the end of the day"), q("idea"), QString()},
        {q("ask Mum about the recipe"), q("question"), QString()},
        {q("the bin goes out Tuesday now"), q("note"), QString()},
        {q("remind me to move the car before eight"), q("reminder"), QString()},
        {q("that song from the cafe, find it"), q("task"), QString()},
        {q("why is the taskbar icon blurry on the second screen"), q("question"), QString()},
        {q("back up the photos"), q("task"), QString()},
        {q("holiday dates need booking soon"), q("reminder"), QString()},
    };
    return samples;
}

namespace {

void add_json_strings(const json& v, std::vector<QString>& out) {
    if (v.is_string()) out.push_back(QString::fromStdString(v.get<std::string>()));
    else if (v.is_array() || v.is_object())
        for (const auto& item : v.items()) {
            if (v.is_object()) out.push_back(QString::fromStdString(item.key()));
            add_json_strings(item.value(), out);
        }
}

void add_table(const std::vector<std::pair<std::string, QString>>& table, std::vector<QString>& out) {
    for (const auto& [key, words] : table) {
        out.push_back(QString::fromStdString(key));
        out.push_back(words);
    }
}

}  // namespace

std::vector<QString> every_fixture_text() {
    std::vector<QString> out = {q(SENT_SHOT_BUTTON),
                                q(SENT_SHOT_HELP),
                                q(SENT_SHOT_TITLE),
                                q(SENT_SHOT_COUNTDOWN),
                                q(SENT_SHOT_NO_ENGINE),
                                q(SENT_SHOT_NOTHING),
                                QString::fromUtf16(DEV_TYPING_SAMPLE),
                                q(DEV_LONG_TOAST),
                                q(DEV_LONG_INTENT),
                                q(DEV_TEST_CLIENT_ORIGIN),
                                q(DEV_TEST_CLIENT_NAME),
                                q(TRIGGER_SAMPLE),
                                q(HOLD_PREFIX),
                                q(HOLD_SUFFIX),
                                q(DEV_NUDGE_DEFAULT),
                                q(DEV_STALE_VERSION),
                                q(DEV_PAIR_INSTALL),
                                q(DEV_PAIR_BROWSER),
                                q(BRAIN_DUMP_SAMPLE_PREFIX)};
    out.insert(out.end(), DEV_FLOATING_MESSAGES.begin(), DEV_FLOATING_MESSAGES.end());
    for (const auto& [m, label] : DEV_ANYWHERE_MESSAGES) {
        out.push_back(m);
        out.push_back(label);
    }
    for (const auto& [key, value] : dev_sc_seed()) {
        out.push_back(QString::fromStdString(key));
        add_json_strings(value, out);
    }
    add_table(hold_words(), out);
    add_table(present_words(), out);
    add_table(dev_draft_why_not(), out);
    add_table(dev_blocks_hold_text(), out);
    for (const auto& c : dev_reason_cases()) {
        out.insert(out.end(), {c.label, c.severity, c.message});
        add_json_strings(c.fields, out);
    }
    for (const auto& s : dev_laptop_sizes()) out.push_back(s.label);
    add_json_strings(sample_survey(), out);
    for (const auto& t : dev_task_mode_samples()) out.push_back(t.title);
    for (const auto& [days, tasks] : dev_unfinished_samples())
        for (const auto& t : tasks) out.push_back(t.title);
    const auto add_plan = [&out](const PlannedDay& p) {
        out.push_back(p.mission);
        out.insert(out.end(), p.tasks.begin(), p.tasks.end());
    };
    add_plan(dev_tomorrow_plan());
    for (const auto& d : dev_cal_past())
        for (const auto& t : d.tasks) out.push_back(t.title);
    for (const auto& d : dev_cal_ahead()) add_plan(d.plan);
    for (const auto& g : dev_cal_goals()) out.insert(out.end(), {g.title, g.step});
    for (const auto& r : dev_cal_reminders()) out.push_back(r.text);
    out.push_back(dev_cal_weekday_reminder().text);
    for (const auto& r : dev_cal_alarms()) out.push_back(r.text);
    for (const auto& [days, blocks] : dev_cal_blocks())
        for (const auto& b : blocks) out.push_back(b.label);
    for (const auto& s : dev_brain_dump_samples()) out.insert(out.end(), {s.text, s.category, s.topic});
    return out;
}

}  // namespace orvane::gui::dev_tools
