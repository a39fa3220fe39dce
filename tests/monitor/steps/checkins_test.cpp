#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSignalSpy>
#include <set>

#include "core/clock.h"
#include "core/config_manager.h"
#include "data/mission_store.h"
#include "monitor/monitor_fixture.h"
#include "monitor/monitor_thread.h"
#include "monitor/nudge_rows.h"
#include "monitor/quieting.h"
#include "monitor/steps/checkins.h"
#include "monitor/steps/drift.h"
#include "monitor/steps/program_steps.h"
#include "monitor/steps/steps_fakes.h"

using namespace orvane;
using test::ScriptedAI;

namespace {

const std::set<std::string> kBaseKeys = {"app", "pid", "hwnd", "window_title", "is_fullscreen", "idle_seconds"};

// The monitor with the program's steps over a day with a goal and two
// tasks; the local verdict of each tick is scripted.
struct CheckinsRig : test::MonitorRig {
    std::shared_ptr<ScriptedAI> ai = std::make_shared<ScriptedAI>();
    monitor_steps::ProgramSteps program;
    std::unique_ptr<QSignalSpy> overlays;
    std::unique_ptr<QSignalSpy> welcomes;
    ClassificationResult next = ClassificationResult::make(states::ON_TASK, 0.9, "editor");

    explicit CheckinsRig(const json& with_settings = json::object()) {
        quiet::reset_gate_memory();
        settings(with_settings);
        open_missions();
        DailyMission d;
        d.main_goal = "Ship the report";
        d.why = "the board meets Friday";
        d.energy_level = 3;
        Task done, open;
        done.title = "Outline";
        done.status = "completed";
        open.title = "  Draft the summary ";
        d.tasks = {done, open};
        missions->set_mission(d);
        build(ai);
        program = monitor_steps::install_program_steps(*monitor);
        monitor->install_steps([](TickHost&, TickSteps& steps) { steps.reconcile_sites = nullptr; });
        program.drift->hooks().classify = [this](const json&, const json&) { return next; };
        overlays = std::make_unique<QSignalSpy>(monitor.get(), &MonitorThread::show_overlay);
        welcomes = std::make_unique<QSignalSpy>(monitor.get(), &MonitorThread::welcome_back);
    }

    void judge(const std::string& state, const std::string& app = "code.exe", const std::string& title = "main.cpp",
               double advance = 10) {
        next = ClassificationResult::make(state, 0.8, "scripted");
        presence->show(app, title);
        clock.advance(advance);
        monitor->tick();
    }
    void judge_n(int n, const std::string& state, const std::string& app = "code.exe",
                 const std::string& title = "main.cpp") {
        for (int i = 0; i < n; ++i) judge(state, app, title);
    }
    void at_local(int h, int m) { clock.set_local(QDateTime(QDate(2026, 3, 2), QTime(h, m))); }

    // The check-in cards raised so far: (message, severity, reason record).
    std::vector<std::tuple<std::string, std::string, json>> checkins() const {
        std::vector<std::tuple<std::string, std::string, json>> out;
        for (const auto& args : *overlays) {
            const json reason = args.at(2).value<json>();
            if (reason.value("kind", "") == "contextual")
                out.emplace_back(args.at(0).toString().toStdString(), args.at(1).toString().toStdString(), reason);
        }
        return out;
    }
    // The engine's calls for one event type, as contexts.
    std::vector<json> asked(const std::string& event) const {
        std::vector<json> out;
        for (const auto& [e, ctx] : ai->calls)
            if (e == event) out.push_back(ctx);
        return out;
    }
    static std::set<std::string> added_keys(const json& ctx) {
        std::set<std::string> out;
        for (auto it = ctx.begin(); it != ctx.end(); ++it)
            if (!kBaseKeys.count(it.key())) out.insert(it.key());
        return out;
    }
};

json editor_context(const std::string& title = "main.cpp") {
    return json{{"app", "Code.exe"}, {"pid", 5151}, {"hwnd", 9}, {"window_title", title}, {"idle_seconds", 0}};
}

}  // namespace

// Every gate of the emitter, one row each, against a scripted engine.
TEST(ContextualEmitter, Gates) {
    struct Case {
        const char* name;
        json with_settings;
        std::function<void(CheckinsRig&)> arrange;
        const char* event;
        bool raised;
        std::string log;
        std::string title = "main.cpp";
    };
    const json normal = {{"checkin_frequency", "normal"}};
    const auto nothing = [](CheckinsRig&) {};
    const auto released_ago = [](double s) {
        return [s](CheckinsRig& r) {
            r.monitor->unsuppress();
            r.clock.advance(s);
        };
    };
    const std::vector<Case> cases = {
        {"89 s after unsuppress", normal, released_ago(89), "stuck_view", false, ""},
        {"90 s after unsuppress", normal, released_ago(90), "stuck_view", true, ""},
        {"done for the day", normal,
         [](CheckinsRig& r) {
             r.config.set({"state", "done_for_day"}, today_str());
         },
         "celebrate_focus", false, ""},
        {"done yesterday", normal,
         [](CheckinsRig& r) {
             r.config.set({"state", "done_for_day"}, "2026-03-01");
         },
         "celebrate_focus", true, ""},
        {"contextual switch off",
         {{"checkin_frequency", "normal"}, {"contextual_nudges_enabled", false}},
         nothing,
         "late_day_offer",
         false,
         ""},
        {"gate closed", normal, [](CheckinsRig& r) { quiet::set_all(r.config, true); }, "late_day_offer", false, ""},
        {"frequency off: celebration", json::object(), nothing, "celebrate_focus", false, ""},
        {"frequency off: idle return", {{"checkin_frequency", "off"}}, nothing, "idle_return", false, ""},
        {"frequency empty: stuck view", {{"checkin_frequency", " "}}, nothing, "stuck_view", false, ""},
        {"frequency off: late-day offer", json::object(), nothing, "late_day_offer", true, ""},
        {"frequency Normal", {{"checkin_frequency", "Normal"}}, nothing, "stuck_view", true, ""},
        {"fully local: celebration",
         {{"checkin_frequency", "normal"}, {"privacy_mode", "fully_local"}},
         nothing,
         "celebrate_focus",
         true,
         ""},
        {"fully local: late-day offer", {{"privacy_mode", "fully_local"}}, nothing, "late_day_offer", false, ""},
        {"fully local: stuck view",
         {{"checkin_frequency", "normal"}, {"privacy_mode", "fully_local"}},
         nothing,
         "stuck_view",
         false,
         ""},
        {"a window titled Nudge", normal, nothing, "stuck_view", false,
         "contextual nudge (stuck_view) skipped: meta-work detected", "Nudge settings - Notes"},
        {"a failed call", normal,
         [](CheckinsRig& r) {
             r.ai->reply = [](const json&, const std::string&) -> std::string {
                 throw std::runtime_error("model down");
             };
         },
         "idle_return", false, "contextual nudge (idle_return) get_message failed: model down"},
        {"an empty answer", normal,
         [](CheckinsRig& r) { r.ai->reply = [](const json&, const std::string&) { return std::string("  \n"); }; },
         "celebrate_focus", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CheckinsRig r(c.with_settings);
        c.arrange(r);
        EXPECT_EQ(r.program.checkins->raise(editor_context(c.title), c.event), c.raised);
        EXPECT_EQ(r.checkins().size(), c.raised ? 1u : 0u);
        if (!c.log.empty()) {
            EXPECT_TRUE(r.logged.has(c.log));
        }
    }
}

// A raised check-in is a card with the trimmed answer and a contextual
// reason record whose last panel row is its headline.
TEST(ContextualEmitter, RaisedCheckInCarriesItsHeadline) {
    for (const char* event : {"celebrate_focus", "idle_return", "late_day_offer", "stuck_view"}) {
        SCOPED_TRACE(event);
        CheckinsRig r(json{{"checkin_frequency", "normal"}});
        ASSERT_TRUE(r.program.checkins->raise(editor_context(), event, "warn"));
        const auto [message, severity, reason] = r.checkins().at(0);
        EXPECT_EQ(message, "Back to the report?");
        EXPECT_EQ(severity, "warn");
        const std::string headline = drift::contextual_reason_headline(event);
        EXPECT_EQ(reason["v"], 2);
        EXPECT_EQ(reason["app"], "Code.exe");
        EXPECT_EQ(reason["pattern"], "code.exe");
        EXPECT_EQ(reason["window_title"], "main.cpp");
        EXPECT_EQ(reason["headline"], headline);
        EXPECT_EQ(reason["note"], headline);
        EXPECT_EQ(reason["detail"], "");
        EXPECT_EQ(reason["allow"], false);
        EXPECT_EQ(reason["mission"], "Ship the report");
        EXPECT_EQ(reason["titles_hidden"], false);
        EXPECT_EQ(nudge_rows::build_rows(reason).back().value, headline);
    }
}

// Under "rare" a descriptive check-in waits 7200 s after the last one that
// was shown; the late-day offer does not count and is not held.
TEST(ContextualEmitter, RareSpacesDescriptiveCheckIns) {
    CheckinsRig r(json{{"checkin_frequency", "rare"}});
    auto& e = *r.program.checkins;
    EXPECT_TRUE(e.raise(editor_context(), "celebrate_focus"));
    r.clock.advance(30 * 60);
    EXPECT_FALSE(e.raise(editor_context(), "stuck_view"));
    EXPECT_TRUE(e.raise(editor_context(), "late_day_offer", "warn"));
    r.clock.advance(7200 - 30 * 60);
    EXPECT_TRUE(e.raise(editor_context(), "idle_return"));
}

// Fifteen focused minutes in an editor, then a distracted browser: one
// celebration naming the editor; the next streak 20 minutes later: none.
TEST(DayPrompts, FocusBlockCelebration) {
    CheckinsRig r(json{{"checkin_frequency", "normal"}});
    r.judge_n(91, states::ON_TASK);
    r.judge(states::DISTRACTED, "chrome.exe", "Cat videos");
    ASSERT_EQ(r.checkins().size(), 1u);
    EXPECT_EQ(std::get<1>(r.checkins()[0]), "encourage");
    const auto asked = r.asked("celebrate_focus");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["app"], "code.exe");
    EXPECT_NEAR(asked[0]["focus_minutes"].get<double>(), 15.0, 0.5);
    EXPECT_TRUE(r.logged.has("celebrate_focus: app=code.exe duration=910s"));

    r.judge_n(30, states::DISTRACTED, "chrome.exe", "Cat videos");
    r.judge_n(91, states::ON_TASK);
    r.judge(states::DISTRACTED, "chrome.exe", "Cat videos");
    EXPECT_EQ(r.asked("celebrate_focus").size(), 1u);

    // A focused switch to another application ends the streak and starts
    // the next at once.
    CheckinsRig s(json{{"checkin_frequency", "normal"}});
    s.judge_n(91, states::ON_TASK);
    s.judge_n(91, states::PROBABLY_ON_TASK, "excel.exe", "Budget");
    s.judge(states::DISTRACTED, "chrome.exe", "Cat videos");
    ASSERT_EQ(s.asked("celebrate_focus").size(), 1u);
    EXPECT_EQ(s.asked("celebrate_focus")[0]["app"], "code.exe");
    s.clock.advance(1800);
    s.judge_n(91, states::ON_TASK, "excel.exe", "Budget");
    s.judge(states::UNCLEAR, "chrome.exe", "Cat videos");
    ASSERT_EQ(s.asked("celebrate_focus").size(), 2u);
    EXPECT_EQ(s.asked("celebrate_focus")[1]["app"], "excel.exe");
}

// The late-day offer comes once in 17:00 to 18:59 while the mission is
// open; a restart may offer it again; a finished or goal-less day never.
TEST(DayPrompts, LateDayOffer) {
    struct Step {
        int h, m;
        bool offered;
    };
    struct Case {
        const char* name;
        std::function<void(DailyMission&)> day;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"an open mission", [](DailyMission&) {}, {{16, 59, false}, {17, 0, true}, {17, 30, false}, {18, 59, false}}},
        {"a restart at 18:30", [](DailyMission&) {}, {{18, 30, true}}},
        {"19:00", [](DailyMission&) {}, {{19, 0, false}}},
        {"a completed mission", [](DailyMission& d) { d.status = "completed"; }, {{17, 0, false}, {18, 0, false}}},
        {"every task done",
         [](DailyMission& d) {
             for (Task& t : d.tasks) t.status = "completed";
         },
         {{17, 0, false}}},
        {"a day of tasks only", [](DailyMission& d) { d.main_goal = "  "; }, {{17, 0, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CheckinsRig r;  // the default frequency (off) does not hold the offer back
        DailyMission d = *r.missions->today_mission();
        c.day(d);
        r.missions->set_mission(d);
        int offered = 0;
        for (const Step& s : c.steps) {
            r.at_local(s.h, s.m);
            r.judge(states::ON_TASK, "code.exe", "main.cpp", 0);
            const int now_offered = static_cast<int>(r.asked("late_day_offer").size());
            EXPECT_EQ(now_offered - offered, s.offered ? 1 : 0) << s.h << ":" << s.m;
            offered = now_offered;
        }
        if (offered) {
            EXPECT_EQ(std::get<1>(r.checkins().back()), "warn");
            EXPECT_TRUE(r.logged.has("late_day_offer: hour=17 has_goal=True") ||
                        r.logged.has("late_day_offer: hour=18 has_goal=True"));
        }
    }
}

// 1000 s idle after a focused tick, then input: the welcome back with where
// they were and what is next; a second return within the hour: nothing.
// With the capsule off the idle-return check-in comes in its place.
TEST(DayPrompts, WelcomeBackAndIdleReturn) {
    const auto away_and_back = [](CheckinsRig& r) {
        r.presence->set_idle(0);
        r.judge(states::ON_TASK);
        r.presence->set_idle(1000);
        r.judge(states::UNCLEAR);
        r.presence->set_idle(0);
        r.judge(states::ON_TASK);
    };
    CheckinsRig r(json{{"checkin_frequency", "normal"}});
    away_and_back(r);
    ASSERT_EQ(r.welcomes->count(), 1);
    EXPECT_EQ(r.welcomes->last().at(0).value<json>(), (json{{"prev_app", "code.exe"},
                                                            {"idle_minutes", 16},
                                                            {"main_goal", "Ship the report"},
                                                            {"next_task", "Draft the summary"}}));
    EXPECT_TRUE(r.logged.has("idle_return: prev_app=code.exe idle_min=17"));
    EXPECT_TRUE(r.checkins().empty());
    r.clock.advance(600);
    away_and_back(r);
    EXPECT_EQ(r.welcomes->count(), 1);

    // Not focused before the absence: nothing.
    CheckinsRig u(json{{"checkin_frequency", "normal"}});
    u.judge(states::DISTRACTED, "chrome.exe", "Cat videos");
    u.presence->set_idle(1000);
    u.judge(states::UNCLEAR);
    u.presence->set_idle(0);
    u.judge(states::ON_TASK);
    EXPECT_EQ(u.welcomes->count(), 0);

    CheckinsRig off(json{{"checkin_frequency", "normal"}, {"welcome_back_capsule", false}});
    away_and_back(off);
    EXPECT_EQ(off.welcomes->count(), 0);
    ASSERT_EQ(off.asked("idle_return").size(), 1u);
    EXPECT_NEAR(off.asked("idle_return")[0]["idle_minutes"].get<double>(), 1010.0 / 60, 1e-9);
    EXPECT_EQ(off.asked("idle_return")[0]["previously_focused_app"], "code.exe");
    // ... unless the check-in frequency holds it back.
    CheckinsRig quiet_off(json{{"welcome_back_capsule", false}});
    away_and_back(quiet_off);
    EXPECT_TRUE(quiet_off.asked("idle_return").empty());
}

// 35 minutes on one view, not idle and judged unclear: one stuck view.  On
// task, or one of our own windows: none.
TEST(DayPrompts, StuckView) {
    const std::string own = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
    struct Case {
        const char* name;
        std::string state, app, title;
        int raised;
    };
    const std::vector<Case> cases = {
        {"unclear on one document", states::UNCLEAR, "WINWORD.EXE", "Report.docx", 1},
        {"on task", states::ON_TASK, "WINWORD.EXE", "Report.docx", 0},
        {"the shipped program", states::UNCLEAR, "orvane.exe", "Settings", 0},
        {"the earlier name", states::UNCLEAR, "Zuveve.exe", "Settings", 0},
        {"this program's own executable", states::UNCLEAR, own, "Settings", 0},
        {"a script run in an editor is still a view", states::UNCLEAR, "python.exe", "report.py", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CheckinsRig r(json{{"checkin_frequency", "normal"}});
        r.judge_n(211, c.state, c.app, c.title);
        EXPECT_EQ(r.asked("stuck_view").size(), static_cast<std::size_t>(c.raised));
        if (c.raised) {
            EXPECT_NEAR(r.asked("stuck_view")[0]["view_minutes"].get<double>(), 30.0, 1e-9);
            EXPECT_EQ(r.asked("stuck_view")[0]["view_app"], to_lower_ascii(c.app));
        }
    }
    {
        // Our own process id is ours whatever the executable is called.
        CheckinsRig pid(json{{"checkin_frequency", "normal"}});
        pid.os_fake.fake.system.pid = 1000 + static_cast<std::int64_t>(std::string("notepad.exe").size());
        pid.judge_n(211, states::UNCLEAR, "notepad.exe", "notes.txt");
        EXPECT_TRUE(pid.asked("stuck_view").empty());
    }

    // Idle above 300 s holds it; a new title starts a new view.
    CheckinsRig r(json{{"checkin_frequency", "normal"}});
    r.judge_n(181, states::UNCLEAR, "winword.exe", "Report.docx");
    EXPECT_EQ(r.asked("stuck_view").size(), 1u);
    CheckinsRig idle(json{{"checkin_frequency", "normal"}});
    idle.presence->set_idle(301);
    idle.judge_n(200, states::UNCLEAR, "winword.exe", "Report.docx");
    idle.judge_n(10, states::UNCLEAR, "winword.exe", "Report v2.docx");
    EXPECT_TRUE(idle.asked("stuck_view").empty());
}

// What each check-in adds to the context it asks the engine with.
TEST(DayPrompts, ContextFieldsPerEventType) {
    const std::set<std::string> six = {"main_goal",   "no_goal_day",  "task_in_hand",
                                       "mission_why", "energy_level", "tasks"};
    auto with = [](std::set<std::string> base, std::initializer_list<const char*> add,
                   std::initializer_list<const char*> drop = {}) {
        for (const char* a : add) base.insert(a);
        for (const char* d : drop) base.erase(d);
        return base;
    };
    CheckinsRig r(json{{"checkin_frequency", "normal"}, {"welcome_back_capsule", false}});
    r.judge_n(91, states::ON_TASK);
    r.judge(states::UNCLEAR);  // the streak ends: a celebration
    r.judge(states::ON_TASK);
    r.presence->set_idle(1000);
    r.judge(states::ON_TASK);
    r.presence->set_idle(0);
    r.judge(states::ON_TASK);  // back: the idle return
    r.judge_n(200, states::UNCLEAR, "winword.exe", "Report.docx");
    r.at_local(17, 5);
    r.judge(states::ON_TASK, "code.exe", "main.cpp", 0);

    const std::map<std::string, std::set<std::string>> expected = {
        {"celebrate_focus", with(six, {"focus_minutes"})},
        {"late_day_offer", with(six, {"local_hour"}, {"no_goal_day", "task_in_hand"})},
        {"idle_return", with(six, {"idle_minutes", "previously_focused_app"}, {"tasks"})},
        {"stuck_view", with(six, {"view_app", "view_minutes"}, {"tasks"})},
    };
    for (const auto& [event, keys] : expected) {
        SCOPED_TRACE(event);
        const auto asked = r.asked(event);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(CheckinsRig::added_keys(asked[0]), keys);
        EXPECT_EQ(asked[0]["main_goal"], "Ship the report");
    }
    EXPECT_EQ(r.asked("late_day_offer")[0]["local_hour"], 17);
    EXPECT_EQ(r.asked("late_day_offer")[0]["tasks"].size(), 2u);
    EXPECT_EQ(r.asked("celebrate_focus")[0]["task_in_hand"], "Draft the summary");
    EXPECT_EQ(r.asked("celebrate_focus")[0]["energy_level"], 3);
}

// The check-in's model call stays inside the tick.  An engine that takes
// 70 s to answer leaves the application timers, the self-care counts and
// the check-in stamps as they were: the loop measures only its sleep.
TEST(DayPrompts, SlowEngineInsideTheTickResetsNothing) {
    CheckinsRig r(json{{"checkin_frequency", "normal"}});
    r.ai->reply = [&r](const json&, const std::string& event) {
        if (event == "stuck_view") r.clock.advance(70);
        return std::string("Stuck, or thinking?");
    };
    r.presence->show("winword.exe", "Report.docx");
    r.next = ClassificationResult::make(states::UNCLEAR, 0.5, "scripted");
    // The loop's own rhythm: a 10 s sleep, then an iteration.
    const auto loop = [&r](int n) {
        for (int i = 0; i < n; ++i) {
            const double slept = monotonic_now();
            r.clock.advance(10);
            r.monitor->run_iteration(slept, 10);
        }
    };
    loop(180);
    EXPECT_TRUE(r.asked("stuck_view").empty());
    const double timer = r.monitor->get_stats().at("winword.exe");
    const double posture = r.program.self_care->counted("posture");
    loop(3);  // the first of them asks the slow engine
    ASSERT_EQ(r.asked("stuck_view").size(), 1u);
    EXPECT_FALSE(r.logged.has("likely system sleep"));
    EXPECT_DOUBLE_EQ(r.monitor->get_stats().at("winword.exe"), timer + 30);
    EXPECT_DOUBLE_EQ(r.program.self_care->counted("posture"), posture + 30);
    // The stuck-view stamp holds: the same view brings no second check-in
    // before 5400 s.
    loop(500);
    EXPECT_EQ(r.asked("stuck_view").size(), 1u);
    loop(40);
    EXPECT_EQ(r.asked("stuck_view").size(), 2u);
}
