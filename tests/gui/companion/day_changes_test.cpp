// The task, day and feature changes through the real dispatcher, on real
// stores in a temporary folder (day records with the task log, reminders,
// co-work sessions, flashcards), a fake monitor for away time, wind-down
// and time blocks, a recording browser sender and a scripted asker for
// the two browser boxes.
#include <gtest/gtest.h>

#include <QDateTime>
#include <memory>

#include "agent/apply_provider.h"
#include "agent/tools.h"
#include "core/change_applier.h"
#include "core/clock.h"
#include "core/settings.h"
#include "data/cowork.h"
#include "data/learning_store.h"
#include "data/mission_store.h"
#include "data/reminders.h"
#include "data/task_log.h"
#include "dispatch_fixture.h"
#include "gui/companion_chat/companion/store_seams.h"

namespace orvane::gui::companion::test {
namespace {

double local_at(int y, int mo, int d, int h, int mi) {
    return static_cast<double>(QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime).toMSecsSinceEpoch()) / 1000.0;
}

// The monitor's day modes, recorded.
class DayMonitor final : public CompanionMonitor {
public:
    bool present() const override { return true; }
    bool runs_day_modes() const override { return modes; }
    double start_away(std::optional<double> minutes, std::optional<double> until) override {
        calls.push_back("start_away");
        away_minutes = minutes;
        away_until = until;
        return until ? *until : orvane::now() + minutes.value_or(5) * 60;
    }
    void end_away(const std::string& reason) override { calls.push_back("end_away:" + reason); }
    int start_wind_down(const json& minutes) override {
        calls.push_back("start_wind_down");
        return std::clamp(static_cast<int>(minutes.get<double>()), 1, 960);
    }
    bool snooze_wind_down(int minutes) override {
        calls.push_back("snooze_wind_down:" + std::to_string(minutes));
        return snoozes-- > 0;
    }
    void cancel_wind_down(const std::string& reason) override { calls.push_back("cancel_wind_down:" + reason); }
    int start_time_blocks(const json& blocks) override {
        calls.push_back("start_time_blocks");
        return static_cast<int>(clean_blocks_count(blocks));
    }
    bool skip_time_block() override { return false; }
    void cancel_time_blocks(const std::string& reason) override { calls.push_back("cancel_time_blocks:" + reason); }

    static std::size_t clean_blocks_count(const json& blocks) {
        std::size_t n = 0;
        for (const json& b : blocks) n += b.is_object() && b.contains("label") && b.contains("minutes");
        return n;
    }
    bool modes = true;
    int snoozes = 2;
    std::vector<std::string> calls;
    std::optional<double> away_minutes, away_until;
};

// A browser sender with two connected browsers, Chrome in front, recording
// what it queues.
class RecordingBrowsers final : public BrowserMessages {
public:
    bool present() const override { return true; }
    BrowserPlan plan(const std::string& text, const std::string& requested) override {
        if (text.empty()) return {"no_text", text, requested, {}, {}};
        if (connected.empty()) return {"nothing", text, requested, {}, {}};
        if (requested.empty()) return {"ask", text, requested, {}, connected};
        for (const std::string& b : connected)
            if (b == requested) return {"ready", text, requested, b, {}};
        return {"not_connected", text, requested, {}, connected};
    }
    BrowserPlan choose(const BrowserPlan& p, std::size_t i) override {
        BrowserPlan ready = p;
        ready.status = "ready";
        ready.browser = p.choices.at(i);
        return ready;
    }
    BrowserSent send(const BrowserPlan& p) override {
        queued.emplace_back(p.browser, p.text);
        return {true, "ready", p.browser, "src_" + p.browser};
    }
    std::string ask_sentence(const BrowserPlan&) override { return "More than one of your browsers answers to that."; }
    std::string refusal_sentence(const BrowserPlan& p, const std::optional<BrowserSent>&) override {
        return p.status == "cancelled" ? "" : "No browser is connected yet, so there is nowhere to put that.";
    }
    std::string sent_sentence(const BrowserSent& s) override { return "That is on its way to " + s.browser + "."; }
    void connect_by_code() override { ++connects; }

    std::vector<std::string> connected = {"Chrome", "Firefox"};
    std::vector<std::pair<std::string, std::string>> queued;
    int connects = 0;
};

class DayChanges : public DispatchTest {
protected:
    DayChanges() : scoped_(clk_) {
        clk_.set_local(QDateTime(QDate(2026, 3, 27), QTime(9, 0)));  // a Friday
        missions.attach_task_log(&task_log);
        d.set_mission_store(&missions);
        d.set_task_log(std::make_shared<TaskLogOnStore>(task_log));
        d.set_reminders(&reminders);
        d.set_cowork(&cowork);
        d.set_learning(&learning);
        DayParts parts;
        parts.refresh_today = [this] { ++today_repaints; };
        parts.push_undo = [this](const QString& label, std::function<void()> undo, const QString& toast) {
            undo_labels.push_back(label.toStdString());
            undos.push_back(std::move(undo));
            infos.push_back(toast.toStdString());
        };
        parts.offer_undo_let_go = [this](const std::vector<std::string>& ids, const QString& message) {
            let_go_offers.emplace_back(ids, message.toStdString());
        };
        parts.enter_cowork_mode = [this](const json& session, const QString&) { cowork_entered.push_back(session); };
        d.set_day_parts(parts);
        d.set_browser(browsers);
        d.set_browser_asker({[this](const BrowserBox& box) -> std::optional<std::size_t> {
                                 browser_boxes.push_back(box);
                                 return pick;
                             },
                             [this](const BrowserBox& box) {
                                 browser_boxes.push_back(box);
                                 return wants_code;
                             }});
    }
    ~DayChanges() override { missions.attach_task_log(nullptr); }

    std::vector<Task> today_tasks() const { return missions.today_mission().value_or(DailyMission{}).tasks; }
    Task put_today(const std::string& title, const std::string& status = "pending") {
        Task t;
        t.title = title;
        t.status = status;
        DailyMission day = missions.today_mission().value_or(DailyMission{});
        day.main_goal = day.main_goal.empty() ? "Ship it" : day.main_goal;
        day.tasks.push_back(t);
        missions.set_mission(day);
        return t;
    }
    void use_day_monitor() { d.set_monitor(day_monitor); }

    ManualClock clk_;
    ScopedClock scoped_;
    MissionStore missions{dir.file("missions.json")};
    TaskLog task_log{dir.file("task_log.json")};
    ReminderStore reminders{dir.file("reminders.json")};
    CoworkStore cowork{dir.file("cowork.json")};
    LearningStore learning{dir.file("learning.json")};
    std::shared_ptr<DayMonitor> day_monitor = std::make_shared<DayMonitor>();
    std::shared_ptr<RecordingBrowsers> browsers = std::make_shared<RecordingBrowsers>();
    int today_repaints = 0;
    std::vector<std::string> undo_labels;
    std::vector<std::function<void()>> undos;
    std::vector<std::pair<std::vector<std::string>, std::string>> let_go_offers;
    std::vector<json> cowork_entered;
    std::vector<BrowserBox> browser_boxes;
    std::optional<std::size_t> pick;
    bool wants_code = false;
};

TEST_F(DayChanges, AddingATaskAndItsUndoById) {
    DailyMission done_day = missions.open_day_without_a_mission();
    done_day.status = "completed";
    missions.set_mission(done_day);
    settings::done_for_day.set(config, "2026-03-27");
    put_today("Write the intro");

    json change = {{"action", "add_task"}, {"value", "  Write the intro "}, {"priority", "high"}};
    const ApplyResult r = apply(json::array({change}));
    EXPECT_TRUE(r.missed.empty());
    EXPECT_EQ(success, std::vector<std::string>{"\u2713 Added task: Write the intro"});
    const auto tasks = today_tasks();
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[1].priority, "high");
    EXPECT_EQ(missions.today_mission()->status, "active");
    EXPECT_EQ(settings::done_for_day.get(config), "");
    EXPECT_EQ(settings::day_started_on.get(config), "2026-03-27");

    // The logged undo names the new task by id: the older task of the same
    // title stays.
    const json undo = entries().back()["undo"];
    ASSERT_EQ(undo.size(), 1u);
    EXPECT_EQ(undo[0]["id"], tasks[1].id);
    apply(undo, change_sources::ACTIVITY_UNDO);
    ASSERT_EQ(today_tasks().size(), 1u);
    EXPECT_EQ(today_tasks()[0].id, tasks[0].id);

    // Nothing to add: told, never confirmed.
    success.clear();
    const ApplyResult empty = apply(json::array({{{"action", "add_task"}, {"title", "   "}}}));
    EXPECT_EQ(empty.missed, std::vector<std::string>{"That change didn't go through. There was no task to add."});
    EXPECT_TRUE(success.empty());
}

TEST_F(DayChanges, CompletingAndRemovingOneTask) {
    put_today("Email Sam");
    const Task report = put_today("Report draft");
    put_today("Read the full report");
    struct Case {
        const char* action;
        const char* title;
        std::string id;  // the task it must hit, "" for none
    };
    const Case cases[] = {
        {"complete_task", "report", report.id},  // starts with beats contains
        {"complete_task", "report", report.id},  // already completed: saved, not counted again
        {"remove_task", "FULL REPORT", ""},
        {"complete_task", "nothing like it", ""},
    };
    int counted_before = static_cast<int>(missions.today_stats().tasks_completed);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.title);
        const ApplyResult r = apply(json::array({{{"action", c.action}, {"title", c.title}}}));
        if (std::string(c.title) == "nothing like it") {
            EXPECT_EQ(r.missed,
                      std::vector<std::string>{"That change didn't go through. Nothing on today's list is called that."});
        } else {
            EXPECT_TRUE(r.missed.empty());
        }
    }
    const auto tasks = today_tasks();
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[1].status, "completed");
    EXPECT_EQ(missions.today_stats().tasks_completed, counted_before + 1);
}

TEST_F(DayChanges, RemovingTwelveTasksNeedsAYesAndUndoPutsThemBack) {
    put_today("Plan the week");
    for (int i = 0; i < 12; ++i) put_today("Old draft " + std::to_string(i));
    put_today("Lunch");
    const auto before = today_tasks();
    const json change = {{"action", "remove_tasks"}, {"match", "old   draft"}};

    const ApplyResult refused = apply(json::array({change}));
    EXPECT_EQ(refused.missed,
              std::vector<std::string>{"Removing the tasks that say \"old draft\" didn't go through. It matches 12 "
                                       "tasks, and clearing more than ten needs your yes first."});
    EXPECT_EQ(today_tasks().size(), before.size());

    json yes = change;
    yes["confirmed"] = true;
    const ApplyResult removed = apply(json::array({yes}));
    EXPECT_TRUE(removed.missed.empty());
    EXPECT_EQ(entries().back()["summary"], "Removed 12 tasks that say \"old draft\" from today's list");
    EXPECT_EQ(today_tasks().size(), 2u);
    EXPECT_EQ(undo_labels, std::vector<std::string>{"removed 12 tasks"});
    EXPECT_EQ(infos.back(), "Removed 12 tasks from today's list");

    // The logged Undo puts every task back at its place with its id; a
    // second run inserts nothing twice.
    const json undo = entries().back()["undo"];
    ASSERT_EQ(undo.size(), 1u);
    EXPECT_EQ(undo[0]["action"], "restore_tasks");
    apply(undo, change_sources::ACTIVITY_UNDO);
    apply(undo, change_sources::ACTIVITY_UNDO);
    const auto after = today_tasks();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].id, before[i].id);
        EXPECT_EQ(after[i].title, before[i].title);
    }
    // The window's undo entry does the same.
    apply(json::array({yes}));
    ASSERT_EQ(undos.size(), 2u);
    undos.back()();
    EXPECT_EQ(today_tasks().size(), before.size());

    // Filler words alone are too vague: nothing goes.
    const ApplyResult vague = apply(json::array({{{"action", "remove_tasks"}, {"match", "the and of"}}}));
    EXPECT_EQ(vague.missed.size(), 1u);
    EXPECT_NE(vague.missed[0].find("too vague to match safely"), std::string::npos);
    EXPECT_EQ(today_tasks().size(), before.size());
}

TEST_F(DayChanges, LettingGoOfAnEarlierTask) {
    DailyMission yesterday;
    yesterday.date = "2026-03-26";
    yesterday.main_goal = "Before";
    Task old;
    old.title = "Call the landlord";
    yesterday.tasks.push_back(old);
    missions.set_mission(yesterday);
    put_today("Today's thing");
    apply(json::array({{{"action", "let_go_tasks"}, {"match", "landlord"}}}));
    ASSERT_EQ(let_go_offers.size(), 1u);
    EXPECT_EQ(let_go_offers[0].second, "Let go of 1 task from earlier days");
    EXPECT_EQ(let_go_offers[0].first, std::vector<std::string>{old.id});
    EXPECT_EQ(entries().back()["summary"], "Let go of 1 task from earlier days that says \"landlord\"");
    EXPECT_TRUE(TaskLogOnStore(task_log).unfinished_earlier().empty());
    // Its Undo puts it back on the waiting list.
    apply(entries().back()["undo"], change_sources::ACTIVITY_UNDO);
    EXPECT_EQ(TaskLogOnStore(task_log).unfinished_earlier().size(), 1u);

    // Without a task log the change says so.
    d.set_task_log(nullptr);
    const ApplyResult r = apply(json::array({{{"action", "let_go_tasks"}, {"match", "landlord"}}}));
    EXPECT_EQ(r.missed, std::vector<std::string>{"Letting go of the tasks that say \"landlord\" didn't go through. "
                                                 "The task log isn't on in this window."});
}

TEST_F(DayChanges, PausesAndTheirLengths) {
    struct Case {
        json change;
        double minutes;
        std::string reason;
    };
    const Case cases[] = {
        {{{"action", "pause_monitoring"}, {"minutes", "2 hours"}, {"reason", "lunch"}}, 120, "lunch"},
        {{{"action", "pause_monitoring"}, {"value", "a walk"}}, 60, "a walk"},
        {{{"action", "pause_monitoring"}, {"minutes", 900}}, 480, ""},
        {{{"action", "pause_monitoring"}, {"reason", std::string(300, 'r')}}, 60, std::string(120, 'r')},
    };
    for (const Case& c : cases) {
        apply(json::array({c.change}));
        EXPECT_EQ(settings::pause_until.get(config), clk_.now() + c.minutes * 60) << c.change.dump();
        EXPECT_EQ(settings::pause_reason.get(config), c.reason);
    }
    apply(json::array({{{"action", "resume_monitoring"}}}));
    EXPECT_EQ(settings::pause_until.get(config), 0);
    EXPECT_EQ(settings::pause_reason.get(config), "");
}

TEST_F(DayChanges, SettingReminders) {
    struct Case {
        json change;
        std::string toast;  // "" when nothing may be added
        std::string missed;
    };
    const Case cases[] = {
        {{{"action", "set_reminder"}, {"content", "Stretch"}, {"in_minutes", 30}}, "\u2713 Reminder set: Stretch (today 9:30 AM)", ""},
        {{{"action", "set_reminder"}, {"text", "Call mum"}, {"at", "2026-03-28T18:05"}, {"repeat", "days:sat,sun"}},
         "\u2713 Reminder set: Call mum (tomorrow 6:05 PM, repeats sat,sun)", ""},
        {{{"action", "set_reminder"}, {"value", "Dentist"}, {"at", "2026-04-02T08:00"}, {"in_minutes", 1.5}},
         "\u2713 Reminder set: Dentist (today 9:01 AM)", ""},
        {{{"action", "set_reminder"}, {"content", "Later"}, {"at", "2026-04-02T08:00"}},
         "\u2713 Reminder set: Later (Thu Apr 2 8:00 AM)", ""},
        {{{"action", "set_reminder"}, {"content", "Now"}, {"in_minutes", 0}}, "",
         "That change didn't go through. That time has already passed, so no reminder was set."},
        {{{"action", "set_reminder"}, {"content", "Past"}, {"at", "2026-03-27T08:00"}}, "",
         "That change didn't go through. That time has already passed, so no reminder was set."},
        {{{"action", "set_reminder"}, {"content", "When?"}, {"at", "soonish"}}, "",
         "That change didn't go through. That reminder had no time Orvane could read, so it wasn't set."},
    };
    std::size_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change.dump());
        success.clear();
        const ApplyResult r = apply(json::array({c.change}));
        if (c.toast.empty()) {
            EXPECT_TRUE(success.empty());
            EXPECT_EQ(r.missed, std::vector<std::string>{c.missed});
        } else {
            ++expected;
            EXPECT_EQ(success, std::vector<std::string>{c.toast});
            EXPECT_TRUE(r.missed.empty());
        }
        EXPECT_EQ(reminders.all().size(), expected);
    }
    const std::vector<Reminder> all = reminders.all();
    const Reminder call = *std::find_if(all.begin(), all.end(), [](const Reminder& r) { return r.content == "Call mum"; });
    EXPECT_EQ(call.source, "ai_chat");
    EXPECT_EQ(call.repeat, "days:sat,sun");

    d.set_reminders(nullptr);
    EXPECT_EQ(apply(json::array({cases[0].change})).missed,
              std::vector<std::string>{
                  "That change didn't go through. Setting reminders isn't available in this Orvane session yet."});
}

TEST_F(DayChanges, CoworkingLengthsAndTheRunningSession) {
    settings::cowork_suggestions_enabled.set(config, true);
    struct Case {
        json minutes;
        long long target;
    };
    const Case cases[] = {{500, 240}, {2, 5}, {"45", 45}, {"lots", 50}, {nullptr, 50}};
    std::string previous;
    for (const Case& c : cases) {
        json change = {{"action", "start_cowork"}, {"intent", "Deep work"}};
        if (!c.minutes.is_null()) change["minutes"] = c.minutes;
        success.clear();
        apply(json::array({change}));
        const auto running = cowork.active();
        ASSERT_TRUE(running);
        EXPECT_EQ(running->duration_minutes, c.target) << c.minutes;
        EXPECT_TRUE(running->suggestions_enabled);
        EXPECT_EQ(success, std::vector<std::string>{"\u2713 Started co-working: Deep work"});
        // A running session is ended first.
        if (!previous.empty()) {
            EXPECT_FALSE(cowork.all().front().running());
        }
        previous = running->id;
        clk_.advance(60);
    }
    EXPECT_EQ(cowork_entered.size(), 5u);
    EXPECT_EQ(cowork.history().size(), 4u);
    EXPECT_EQ(apply(json::array({{{"action", "start_cowork"}, {"intent", "  "}}})).missed.size(), 1u);
}

TEST_F(DayChanges, AwayWindDownAndTimeBlocksReachTheMonitor) {
    // Without the monitor's day modes every one says it is not there.
    for (const char* action : {"start_away", "end_away", "start_wind_down", "start_time_blocks"}) {
        const ApplyResult r = apply(json::array({{{"action", action}}}));
        ASSERT_EQ(r.missed.size(), 1u) << action;
        EXPECT_NE(r.missed[0].find("isn't available in this Orvane session yet."), std::string::npos);
    }
    use_day_monitor();
    // A malformed until does nothing.
    for (const char* bad : {"9", "25:00", "9:5", "soon"}) {
        const ApplyResult r = apply(json::array({{{"action", "start_away"}, {"until", bad}}}));
        EXPECT_EQ(r.missed.size(), 1u) << bad;
    }
    EXPECT_TRUE(day_monitor->calls.empty());
    apply(json::array({{{"action", "start_away"}, {"until", "08:30"}}}));  // passed today: tomorrow
    EXPECT_EQ(day_monitor->away_until, local_at(2026, 3, 28, 8, 30));
    EXPECT_EQ(infos.back(), "Paused everything. I'll wake up when I see you're back (after 08:30).");
    apply(json::array({{{"action", "start_away"}, {"minutes", 20}}}));
    EXPECT_EQ(infos.back(), "Paused everything. I'll wake up when I see you're back.");
    EXPECT_EQ(day_monitor->away_minutes, 20.0);

    apply(json::array({{{"action", "start_wind_down"}, {"minutes", 120}}}));
    EXPECT_EQ(infos.back(),
              "Wind-down set: about 2.0 hours of screen time left today. I'll give you a heads-up near the end.");
    apply(json::array({{{"action", "start_wind_down"}}}));
    EXPECT_EQ(infos.back(),
              "Wind-down set: about 60 minutes of screen time left today. I'll give you a heads-up near the end.");
    apply(json::array({{{"action", "snooze_wind_down"}}, {{"action", "snooze_wind_down"}}}));
    const ApplyResult third = apply(json::array({{{"action", "snooze_wind_down"}}}));
    EXPECT_EQ(third.missed, std::vector<std::string>{"That change didn't go through. No snoozes left on today's "
                                                     "wind-down. Time to wrap up."});

    const ApplyResult none = apply(json::array({{{"action", "start_time_blocks"}, {"blocks", json::array()}}}));
    EXPECT_EQ(none.missed, std::vector<std::string>{"That change didn't go through. Couldn't read those blocks. Each "
                                                    "one needs a label and minutes."});
    apply(json::array({{{"action", "start_time_blocks"},
                        {"blocks", json::array({{{"label", "Write"}, {"minutes", 50}}, {{"label", "Rest"}, {"minutes", 10}}})}}}));
    EXPECT_EQ(infos.back(), "Day plan started: 2 blocks. I'll tell you at every hand-off.");
    apply(json::array({{{"action", "cancel_time_blocks"}}, {{"action", "end_away"}}}));
    EXPECT_EQ(day_monitor->calls.back(), "end_away:user asked");
    EXPECT_EQ(apply(json::array({{{"action", "skip_time_block"}}})).missed.size(), 1u);
}

TEST_F(DayChanges, FlashcardsGoalsWinsAndProfiles) {
    apply(json::array({{{"action", "add_learning_card"}, {"value", "hola"}, {"back", "hello"}, {"deck", " Spanish "}},
                       {{"action", "add_learning_deck"},
                        {"deck", "Spanish"},
                        {"cards", json::array({{{"front", "adios"}, {"back", "bye"}}, {{"front", ""}, {"back", "x"}}})}}}));
    EXPECT_EQ(learning.all().size(), 2u);
    EXPECT_EQ(learning.all().front().deck, "Spanish");
    apply(json::array({{{"action", "delete_learning_deck"}, {"value", "Spanish"}}}));
    EXPECT_TRUE(learning.all().empty());
    EXPECT_EQ(apply(json::array({{{"action", "delete_learning_deck"}, {"deck", "Spanish"}}})).missed.size(), 1u);
    d.set_learning(nullptr);
    EXPECT_EQ(apply(json::array({{{"action", "add_learning_card"}, {"front", "x"}}})).missed,
              std::vector<std::string>{"That change didn't go through. Flashcards isn't available in this Orvane "
                                       "session yet."});

    // Without the stores behind them, wins, goals and profiles say so.
    for (const char* action : {"log_win", "add_goal"}) {
        const ApplyResult r = apply(json::array({{{"action", action}, {"value", "Shipped"}}}));
        ASSERT_EQ(r.missed.size(), 1u) << action;
        EXPECT_NE(r.missed[0].find("isn't available"), std::string::npos);
    }
    const ApplyResult profile = apply(json::array({{{"action", "apply_focus_profile"}, {"name", "Deep"}}}));
    EXPECT_EQ(profile.missed,
              std::vector<std::string>{"That change didn't go through. No saved focus profile is called that."});
}

TEST_F(DayChanges, BrowserMessages) {
    // The third in one list is refused with its own toast.
    const json three = json::array({{{"action", "send_browser_nudge"}, {"text", "Back to work"}, {"browser", "Chrome"}},
                                    {{"action", "send_browser_nudge"}, {"text", "One more"}, {"browser", "Firefox"}},
                                    {{"action", "send_browser_nudge"}, {"text", "Third"}, {"browser", "Chrome"}}});
    const ApplyResult r = apply(three);
    EXPECT_EQ(browsers->queued.size(), 2u);
    EXPECT_EQ(errors.front(), "That was more browser nudges than go out in one go. The first 2 went, the rest did not.");
    EXPECT_EQ(r.missed.size(), 1u);
    EXPECT_EQ(entries()[0]["summary"], "Sent a message to Chrome");

    // No browser named: the asker picks one of the choices; Not now cancels.
    pick = 1;
    apply(json::array({{{"action", "send_browser_nudge"}, {"text", "Focus"}}}));
    ASSERT_EQ(browser_boxes.size(), 1u);
    EXPECT_EQ(browser_boxes[0].title, "Which browser?");
    EXPECT_EQ(browser_boxes[0].buttons, (std::vector<QString>{"Send to Chrome", "Send to Firefox"}));
    EXPECT_EQ(browsers->queued.back().first, "Firefox");
    pick.reset();
    EXPECT_EQ(apply(json::array({{{"action", "send_browser_nudge"}, {"text", "Focus"}}})).missed.size(), 1u);
    EXPECT_EQ(browsers->queued.size(), 3u);

    // Nothing connected: the connect offer, and its code button.
    browsers->connected.clear();
    wants_code = true;
    apply(json::array({{{"action", "send_browser_nudge"}, {"text", "Hi"}}}));
    EXPECT_EQ(browser_boxes.back().title, "No browser to send that to");
    EXPECT_EQ(browsers->connects, 1);

    // The modal boxes skip themselves without a screen.
    d.set_browser_asker(modal_browser_asker(ui, nullptr));
    apply(json::array({{{"action", "send_browser_nudge"}, {"text", "Hi"}}}));
    EXPECT_EQ(browsers->connects, 1);
    EXPECT_TRUE(ui.dialogs.empty());
    // Without a sender: not there yet.
    d.set_browser(nullptr);
    EXPECT_NE(apply(json::array({{{"action", "send_browser_nudge"}, {"text", "Hi"}}})).missed.at(0).find("isn't available"),
              std::string::npos);
}

// The agent tools' action tools, called in process against the dispatcher.
TEST_F(DayChanges, AgentActionToolsChangeTheirStores) {
    agent::Providers providers;
    providers.apply_changes = agent::apply_changes_provider(d, nullptr);
    const agent::LocalClient client = agent::LocalClient::make("c1", "Agent");
    put_today("Existing");

    struct Case {
        const char* tool;
        json args;
        std::function<bool()> changed;
        std::string failed;  // "" when it must land
    };
    const Case cases[] = {
        {"add_task", {{"title", "From the agent"}}, [&] { return today_tasks().size() == 2; }, ""},
        {"set_reminder", {{"content", "Stand up"}, {"in_minutes", 15}}, [&] { return reminders.all().size() == 1; }, ""},
        {"set_reminder", {{"content", "Too late"}, {"in_minutes", 0}}, [&] { return reminders.all().size() == 1; },
         "Failed: That change didn't go through. That time has already passed, so no reminder was set."},
        {"start_cowork", {{"intent", "Write"}, {"minutes", 25}}, [&] { return cowork.active().has_value(); }, ""},
        {"start_away", {{"minutes", 10}}, [&] { return day_monitor->calls.empty(); },
         "Failed: That change didn't go through. Away mode isn't available in this Orvane session yet."},
        {"end_away", json::object(), [&] { return day_monitor->calls.empty(); },
         "Failed: That change didn't go through. Away mode isn't available in this Orvane session yet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        const agent::ToolResult r = agent::call_tool(providers, c.tool, c.args, client);
        EXPECT_TRUE(c.changed());
        if (c.failed.empty()) {
            EXPECT_FALSE(r.is_error) << r.text;
            EXPECT_EQ(r.text, agent::APPLIED);
        } else {
            EXPECT_TRUE(r.is_error);
            EXPECT_EQ(r.text, c.failed);
        }
    }
    use_day_monitor();
    EXPECT_FALSE(agent::call_tool(providers, "start_away", {{"until", "23:00"}}, client).is_error);
    EXPECT_FALSE(agent::call_tool(providers, "end_away", json::object(), client).is_error);
    EXPECT_EQ(day_monitor->calls, (std::vector<std::string>{"start_away", "end_away:user asked"}));
}

}  // namespace
}  // namespace orvane::gui::companion::test
