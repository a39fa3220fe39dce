#include <gtest/gtest.h>

#include <QSignalSpy>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "core/config_manager.h"
#include "core/settings.h"
#include "data/triggered_nudges.h"
#include "monitor/monitor_fixture.h"
#include "monitor/monitor_thread.h"
#include "monitor/presence.h"
#include "monitor/quieting.h"
#include "monitor/steps/program_steps.h"
#include "monitor/steps/triggered.h"

using namespace orvane;

namespace {

// An engine whose screen readings the test scripts: yes, no, cannot tell
// (nullopt) or a failure; `hold` keeps a reading waiting until released.
class PinEngine final : public NullAIEngine {
public:
    enum class Answer { Yes, No, CannotTell, Throws };
    std::optional<bool> screen_matches(const std::string& description, const std::optional<json>&) override {
        std::unique_lock lock(mu_);
        descriptions.push_back(description);
        cv_.wait(lock, [&] { return !hold_; });
        const Answer a = script_.empty() ? Answer::No : script_.front();
        if (script_.size() > 1) script_.pop_front();
        if (a == Answer::Throws) throw std::runtime_error("model down");
        if (a == Answer::CannotTell) return std::nullopt;
        return a == Answer::Yes;
    }
    void script(std::deque<Answer> answers) {
        std::lock_guard lock(mu_);
        script_ = std::move(answers);
    }
    void hold(bool on) {
        {
            std::lock_guard lock(mu_);
            hold_ = on;
        }
        cv_.notify_all();
    }
    std::vector<std::string> asked() {
        std::lock_guard lock(mu_);
        return descriptions;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<Answer> script_;
    bool hold_ = false;
    std::vector<std::string> descriptions;
};

// The monitor with the program's steps and no mission store; a receiver
// stamps the shared nudge time as the interface does when it shows one.
struct TriggeredRig : test::MonitorRig {
    monitor_steps::ProgramSteps program;
    std::shared_ptr<PinEngine> engine = std::make_shared<PinEngine>();
    std::unique_ptr<QSignalSpy> cards, notes;

    TriggeredRig() {
        nudge_cooldown::reset();
        quiet::reset_gate_memory();
        build(engine);
        program = monitor_steps::install_program_steps(*monitor);
        monitor->install_steps([](TickHost&, TickSteps& steps) { steps.reconcile_sites = nullptr; });
        cards = std::make_unique<QSignalSpy>(monitor.get(), &MonitorThread::show_overlay);
        notes = std::make_unique<QSignalSpy>(monitor.get(), &MonitorThread::triggered_nudge_fired);
        QObject::connect(monitor.get(), &MonitorThread::triggered_nudge_fired, [](const QString&) {
            nudge_cooldown::note_fired();
        });
        QObject::connect(monitor.get(), &MonitorThread::show_overlay, [](const QString&, const QString&, const json&) {
            nudge_cooldown::note_fired();
        });
    }
    ~TriggeredRig() { engine->hold(false); }

    std::string arm(triggered_nudges::NewTrigger t) { return triggered_nudges::add(config, t)["id"].get<std::string>(); }
    // One tick `advance` seconds on, with the window in front, then waits
    // for a lock-on check it started.
    void on(const std::string& app, const std::string& title = {}, double advance = 10, std::uint64_t hwnd = 77) {
        presence->show(app, title, false, hwnd);
        tick(advance);
        ASSERT_TRUE(program.triggered->wait_for_checks(5));
    }
    int fired() const { return cards->count() + notes->count(); }
    std::string note(int i) const { return notes->at(i).at(0).toString().toStdString(); }
    std::string pin_state(const std::string& id) const {
        const auto p = program.triggered->pin(id);
        return p ? p->pin_state : "none";
    }
};

triggered_nudges::NewTrigger keyword(const std::string& match, bool once = true, const std::string& type = "any") {
    triggered_nudges::NewTrigger t;
    t.match = match;
    t.message = "Back to the report";
    t.once = once;
    t.match_type = type;
    return t;
}

}  // namespace

// An enter entry fires on the first tick on target; with once it is gone
// from the configuration afterwards, without it fires again only after a
// tick off target.
TEST(TriggeredNudgesTick, EnterOnceAndEveryTime) {
    TriggeredRig r;
    r.arm(keyword("discord"));
    r.on("notepad.exe");
    EXPECT_EQ(r.fired(), 0);
    r.on("Discord.exe", "general");
    ASSERT_EQ(r.notes->count(), 1);
    EXPECT_EQ(r.note(0), "Back to the report");
    EXPECT_TRUE(triggered_nudges::load(r.config).empty());
    r.on("notepad.exe");
    r.on("discord.exe");
    EXPECT_EQ(r.fired(), 1);

    TriggeredRig again;
    again.arm(keyword("discord", false));
    again.on("discord.exe");
    again.on("discord.exe");
    EXPECT_EQ(again.notes->count(), 1) << "staying on target never fires again";
    again.on("notepad.exe");
    again.on("discord.exe");
    EXPECT_EQ(again.notes->count(), 2);
    EXPECT_EQ(triggered_nudges::load(again.config).size(), 1u);
}

// match_type app watches the process name, title the window title, any both.
TEST(TriggeredNudgesTick, WhatEachMatchTypeWatches) {
    struct Case {
        const char* type;
        bool recorder, tab;
    };
    for (const Case& c : {Case{"app", true, false}, Case{"title", false, true}, Case{"any", true, true}}) {
        TriggeredRig r;
        r.arm(keyword("obs", false, c.type));
        r.on("obs64.exe", "Scene 1");
        EXPECT_EQ(r.notes->count(), c.recorder ? 1 : 0) << c.type;
        r.on("notepad.exe");
        r.on("chrome.exe", "How to set up OBS - YouTube");
        EXPECT_EQ(r.notes->count(), (c.recorder ? 1 : 0) + (c.tab ? 1 : 0)) << c.type;
    }
}

// Every 30 minutes on the site: 29 minutes, an hour elsewhere, then 1
// minute more fires it; 30 further minutes fire it again.  Leaving never
// resets the clock.
TEST(TriggeredNudgesTick, EveryThirtyMinutesOnTheMatch) {
    TriggeredRig r;
    r.settings({{"check_interval_seconds", 60}});
    triggered_nudges::NewTrigger t = keyword("reddit");
    t.every = 30;
    const std::string id = r.arm(t);
    for (int i = 0; i < 29; ++i) r.on("firefox", "reddit - front page", 60);
    for (int i = 0; i < 60; ++i) r.on("code.exe", "main.cpp", 60);
    EXPECT_EQ(r.fired(), 0);
    EXPECT_EQ(r.program.triggered->every_seconds(id), 29 * 60.0);
    r.on("firefox", "reddit - front page", 60);
    ASSERT_EQ(r.notes->count(), 1);
    for (int i = 0; i < 29; ++i) r.on("firefox", "reddit - front page", 60);
    EXPECT_EQ(r.notes->count(), 1);
    r.on("firefox", "reddit - front page", 60);
    EXPECT_EQ(r.notes->count(), 2);
    EXPECT_EQ(triggered_nudges::load(r.config).size(), 1u) << "an interval entry is never used up";
}

// Stay on task never fires before the person was on target; off target it
// fires at most once per 45-second gap.
TEST(TriggeredNudgesTick, StayOnTaskWaitsUntilSeenAndKeepsTheGap) {
    TriggeredRig r;
    triggered_nudges::NewTrigger t = keyword("report");
    t.when = "leave";
    r.arm(t);
    for (int i = 0; i < 6; ++i) r.on("chrome.exe", "news");
    EXPECT_EQ(r.fired(), 0);
    r.on("winword.exe", "Quarterly report");
    r.on("chrome.exe", "news");
    EXPECT_EQ(r.notes->count(), 1);
    for (int i = 0; i < 4; ++i) r.on("chrome.exe", "news");  // 40 s after it
    EXPECT_EQ(r.notes->count(), 1);
    r.on("chrome.exe", "news");  // 50 s after it
    EXPECT_EQ(r.notes->count(), 2);
    EXPECT_EQ(triggered_nudges::load(r.config).size(), 1u);
}

// A card carries kind triggered, force and the entry's lock with the
// headline for its kind; the log line keeps the id, when and show_as only.
TEST(TriggeredNudgesTick, AFiredCard) {
    TriggeredRig r;
    triggered_nudges::NewTrigger t = keyword("steam");
    t.show_as = "nudge";
    t.lock = 20;
    t.message = "  Not now: the thesis ";
    const std::string id = r.arm(t);
    r.on("steam.exe", "Library");
    ASSERT_EQ(r.cards->count(), 1);
    EXPECT_EQ(r.notes->count(), 0);
    const QList<QVariant> args = r.cards->at(0);
    EXPECT_EQ(args.at(0).toString().toStdString(), "Not now: the thesis");
    EXPECT_EQ(args.at(1).toString().toStdString(), "warn");
    const json reason = args.at(2).value<json>();
    EXPECT_EQ(reason["kind"], "triggered");
    EXPECT_EQ(reason["force"], true);
    EXPECT_EQ(reason["lock"], 20);
    EXPECT_EQ(reason["headline"], "You asked me to stop you here");
    EXPECT_EQ(reason["note"], "you asked me to catch you here.");
    EXPECT_EQ(reason["pattern"], "steam");
    EXPECT_EQ(reason["app"], "steam.exe");
    EXPECT_TRUE(r.logged.has("triggered nudge fired (id=" + id + " when=enter show_as=nudge)"));
    EXPECT_FALSE(r.logged.has("thesis"));

    EXPECT_EQ(triggered::headline_for({{"every", 30}, {"when", "leave"}}), "A reminder you set for this place");
    EXPECT_EQ(triggered::headline_for({{"when", "leave"}, {"mode", "pin"}}), "Keep going on what you set out to do");

    // An empty message shows the fallback; a legacy entry reads by its style.
    settings::triggered_nudges.set(r.config, json::array({{{"id", "0000abcd"}, {"match", "slack"}, {"style", "nudge"}}}));
    r.on("slack.exe");
    ASSERT_EQ(r.notes->count(), 1);
    EXPECT_EQ(r.note(0), "Back to it.");
}

TEST(TriggeredNudgesTick, TheLenientTitleTest) {
    using triggered::TriggeredNudges;
    EXPECT_TRUE(TriggeredNudges::title_matches("anything at all", ""));
    EXPECT_TRUE(TriggeredNudges::title_matches("  Budget.xlsx - Excel ", "budget.xlsx - excel"));
    EXPECT_TRUE(TriggeredNudges::title_matches("(3) Inbox - Mail", "Inbox - Mail"));
    EXPECT_TRUE(TriggeredNudges::title_matches("Inbox", "(2) Inbox - Mail"));
    EXPECT_FALSE(TriggeredNudges::title_matches("YouTube", "Budget.xlsx - Excel"));
    // A blank title (titles not tracked) on the pinned window is still on it.
    EXPECT_TRUE(TriggeredNudges::title_matches("", "Budget.xlsx - Excel"));
}

// A pinned entry locks on at a yes and logs only the title's length; the
// same window with a changed unread count is still on target; another
// window fires; a closed window goes back to locking.
TEST(TriggeredNudgesTick, APinLocksOnFiresWhenLeftAndRelocksOnClose) {
    TriggeredRig r;
    triggered_nudges::NewTrigger t;
    t.mode = "pin";
    t.description = "the budget spreadsheet";
    const std::string id = r.arm(t);
    r.engine->script({PinEngine::Answer::No, PinEngine::Answer::Yes});
    r.on("excel.exe", "Budget.xlsx - Excel", 10, 501);
    EXPECT_EQ(r.pin_state(id), "locking");
    r.on("excel.exe", "Budget.xlsx - Excel", 10, 501);
    EXPECT_EQ(r.pin_state(id), "locked");
    EXPECT_EQ(r.engine->asked(), (std::vector<std::string>{"the budget spreadsheet", "the budget spreadsheet"}));
    EXPECT_TRUE(r.logged.has("pin trigger " + id + ": locked onto a window (19 chars)"));
    EXPECT_FALSE(r.logged.has("Budget.xlsx"));

    r.on("excel.exe", "Budget.xlsx - Excel (Saving)", 10, 501);
    EXPECT_EQ(r.fired(), 0);
    r.on("chrome.exe", "news", 10, 900);
    ASSERT_EQ(r.notes->count(), 1);

    // A failing window-alive test counts as still there.
    r.presence->set_alive_test_fails(true);
    r.on("excel.exe", "Budget.xlsx - Excel", 60, 501);
    EXPECT_EQ(r.pin_state(id), "locked");
    r.presence->set_alive_test_fails(false);

    r.presence->close_window(501);
    r.on("chrome.exe", "news", 60, 900);
    EXPECT_EQ(r.pin_state(id), "locking");
    EXPECT_EQ(r.program.triggered->pin(id)->checks, 0);
    EXPECT_EQ(r.notes->count(), 1) << "closing the window is no leaving";
}

// 30 checks that find nothing (no, cannot tell, a failing engine) give
// failed and the notice exactly once; the entry stays armed and silent.
TEST(TriggeredNudgesTick, ThirtyChecksWithoutAYesGiveUp) {
    TriggeredRig r;
    triggered_nudges::NewTrigger t;
    t.mode = "pin";
    t.description = "the essay";
    const std::string id = r.arm(t);
    r.engine->script({PinEngine::Answer::No, PinEngine::Answer::CannotTell, PinEngine::Answer::Throws,
                      PinEngine::Answer::No});
    for (int i = 0; i < 30; ++i) r.on("chrome.exe", "news");
    EXPECT_EQ(r.program.triggered->pin(id)->checks, 30);
    EXPECT_EQ(r.pin_state(id), "locking");
    EXPECT_EQ(r.notes->count(), 0);
    for (int i = 0; i < 5; ++i) r.on("chrome.exe", "news");
    EXPECT_EQ(r.pin_state(id), "failed");
    ASSERT_EQ(r.notes->count(), 1);
    EXPECT_EQ(r.note(0), "Couldn't spot \"the essay\" to lock onto. Re-arm it while you're on it.");
    EXPECT_EQ(r.engine->asked().size(), 30u);
    EXPECT_EQ(triggered_nudges::load(r.config).size(), 1u);
}

// While everything is quiet a locking pin spends no check; a locked one
// still fires when left.
TEST(TriggeredNudgesTick, QuietSpendsNoCheckButALockedPinStillFires) {
    TriggeredRig r;
    triggered_nudges::NewTrigger t;
    t.mode = "pin";
    const std::string id = r.arm(t);
    quiet::set_all(r.config, true);
    for (int i = 0; i < 5; ++i) r.on("excel.exe", "Budget.xlsx", 10, 501);
    EXPECT_EQ(r.program.triggered->pin(id)->checks, 0);
    EXPECT_TRUE(r.engine->asked().empty());

    quiet::set_all(r.config, false);
    r.engine->script({PinEngine::Answer::Yes});
    r.on("excel.exe", "Budget.xlsx", 10, 501);
    ASSERT_EQ(r.pin_state(id), "locked");
    EXPECT_EQ(r.engine->asked(), std::vector<std::string>{"your task"});
    quiet::set_all(r.config, true);
    r.on("chrome.exe", "news", 10, 900);
    EXPECT_EQ(r.notes->count(), 1);
}

// A check that answers after its entry was cleared finds no record and
// changes nothing; the stop of the monitor waits for the checks in flight.
TEST(TriggeredNudgesTick, ALateAnswerForAClearedEntryChangesNothing) {
    TriggeredRig r;
    triggered_nudges::NewTrigger t;
    t.mode = "pin";
    const std::string id = r.arm(t);
    r.engine->script({PinEngine::Answer::Yes});
    r.engine->hold(true);
    r.presence->show("excel.exe", "Budget.xlsx", false, 501);
    r.tick();
    EXPECT_TRUE(r.program.triggered->pin(id)->vision_inflight);
    triggered_nudges::clear(r.config);
    r.tick();
    EXPECT_FALSE(r.program.triggered->pin(id));
    r.engine->hold(false);
    ASSERT_TRUE(r.program.triggered->wait_for_checks(5));
    EXPECT_FALSE(r.program.triggered->pin(id));
    EXPECT_FALSE(r.logged.has("locked onto a window"));
}
