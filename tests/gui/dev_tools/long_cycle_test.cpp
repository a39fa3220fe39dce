// The long-cycle AI buttons of the developer section against a scripted
// engine over a real main window and real stores: each job on its worker
// with its pulse, the text posted to chat and shown, the empty and failing
// answers under their own titles, no engine and no thread, the rhythm
// stamp only after a report, the adaptive and consolidation readouts, the
// co-working drivers, and the search palette's developer entries.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "ai/ai_state.h"
#include "ai/conversation_store.h"
#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "data/brain_dump_store.h"
#include "data/cowork.h"
#include "data/mission_store.h"
#include "data/rhythm.h"
#include "fakes/dev_results.h"
#include "fakes/ui_ports.h"
#include "fakes/developer_frame.h"
#include "fakes/program_ports.h"
#include "fakes/scripted_engine.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/companion_chat/cowork_flow/cowork_flow.h"
#include "gui/companion_chat/cowork_forms/cowork_start_dialog.h"
#include "gui/companion_chat/cowork_forms/duration_picker.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/long_cycle.h"
#include "gui/developer/dev_tools/result_dialog.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui::dev_tools;
using orvane::gui::dashboard::Dashboard;

namespace {

using orvane::test::ShownResult;

// The scripted engine, noting the thread each long-cycle job runs on.
struct ThreadNotingEngine : test::ScriptedEngine {
    mutable std::mutex mu;
    std::vector<std::string> threads;
    void note() {
        std::lock_guard lk(mu);
        threads.push_back(QThread::currentThread()->objectName().toStdString());
    }
    std::optional<std::string> generate_daily_reflection_message(const ai::DayStores& s) override {
        note();
        return ScriptedEngine::generate_daily_reflection_message(s);
    }
    std::optional<std::string> generate_compassion_message_now(const ::orvane::ProfileStore* p,
                                                               const MissionStore* m) override {
        note();
        return ScriptedEngine::generate_compassion_message_now(p, m);
    }
    std::optional<std::string> generate_weekly_retrospective_now(const ai::DayStores& s) override {
        note();
        return ScriptedEngine::generate_weekly_retrospective_now(s);
    }
    std::optional<json> refresh_rhythm_now(const MissionStore& m, RhythmStore& r,
                                           const ::orvane::ProfileStore* p) override {
        note();
        return ScriptedEngine::refresh_rhythm_now(m, r, p);
    }
    std::optional<json> run_adaptive_tuning_now(const ::orvane::ProfileStore* p, const MissionStore* m,
                                                const std::function<void(const json&)>& apply) override {
        note();
        return ScriptedEngine::run_adaptive_tuning_now(p, m, apply);
    }
    std::optional<json> consolidate_memories_now(ai::ProfileStore& p, const MissionStore* m) override {
        note();
        return ScriptedEngine::consolidate_memories_now(p, m);
    }
    std::optional<std::string> summarize_day(const json& context) override {
        note();
        return ScriptedEngine::summarize_day(context);
    }
};

// The program's own ports with the window's forms answered by the test and
// its boxes noted by title instead of shown.
struct CycleDialogs : orvane::test::AnsweredDialogs {
    QStringList alerts;
    void alert(QWidget*, const QString& title, const QString&, const QString&) override { alerts << title; }
};

struct LongCycle : ::testing::Test {
    os::fake::ScopedFakePlatform platform;
    test::ScopedEnv no_env{"ZUVEVE_DEV", std::nullopt};
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    MissionStore missions{dir.file("data/missions.json")};
    ai::ProfileStore profiles{dir.file("data/profile.json")};
    ai::ConversationStore conversation{dir.file("conversation.json")};
    RhythmStore rhythm{dir.file("data/rhythm.json")};
    CoworkStore cowork{dir.file("data/cowork.json")};
    BrainDumpStore brain{dir.file("data/brain_dump.json")};
    std::shared_ptr<ThreadNotingEngine> engine = std::make_shared<ThreadNotingEngine>();
    orvane::test::DeveloperFrame frame;
    CycleDialogs ports;
    std::unique_ptr<Dashboard> window;
    DevTools* tools = nullptr;
    test::DevResults results{ports.answer};
    // What make() hands its DevTools: the scripted engine and the real post
    // to the chat history.
    DevTools::ForcingSources forcing{[this]() -> std::shared_ptr<ai::ForcingEngine> { return engine; }, {}};

    ~LongCycle() override { window.reset(); }
    Dashboard& make(bool with_rhythm = true) {
        gui::dashboard::WindowStores stores;
        stores.mission_store = &missions;
        stores.profile_store = &profiles;
        stores.conversation = &conversation;
        stores.rhythm_store = with_rhythm ? &rhythm : nullptr;
        stores.cowork_store = &cowork;
        stores.brain_dump_store = &brain;
        // Out of developer mode the settings page builds no section of its
        // own; this one is built as the page would, on the DevTools made here.
        window = std::make_unique<Dashboard>(ports, frame, &config, false, stores, orvane::test::placeholder_pages());
        tools = new DevTools(*window, {}, forcing);
        tools->build_developer_section(QStringLiteral("#8A8F98"), window.get());
        return *window;
    }
    DevTools& dev() {
        if (!window) make();
        return *tools;
    }
    QString pulse() { return dev().backend_status()->text(); }
    // Presses and waits for the one result the press ends in.
    const ShownResult& press(const char* name) {
        const std::size_t before = results.shown().size();
        EXPECT_TRUE(dev().run_handler(name));
        EXPECT_TRUE(dev().wait_for_workers(5000));
        for (int i = 0; i < 200 && results.shown().size() == before; ++i) QTest::qWait(10);
        EXPECT_EQ(results.shown().size(), before + 1) << name;
        return results.last();
    }
    std::vector<json> chat_messages() const { return conversation.all(); }
};

struct TextJob {
    const char* handler;
    const char* op;
    const char* posted_title;
    const char* empty_title;
    const char* empty_start;
    const char* pulse;
};

const TextJob kTextJobs[] = {
    {"_dev_force_reflection", "reflection", "Daily Reflection (posted to chat)", "Daily Reflection - nothing returned",
     "No reflection produced.\n\nLikely reason:\n  ", "Generating reflection\u2026"},
    {"_dev_force_compassion", "compassion", "Compassion Message (posted to chat)",
     "Compassion Message - nothing returned",
     "No compassion message produced.\n\nLikely reasons: ", "Generating compassion message\u2026"},
    {"_dev_force_weekly_retro", "retrospective", "Weekly Retrospective (posted to chat)",
     "Weekly Retrospective - nothing returned",
     "No retrospective produced.\n\nLikely reasons: ", "Generating weekly retrospective\u2026"},
};

TEST_F(LongCycle, ATextComesBackPostedToChatAndShown) {
    QWidget chat;
    make().set_chat_widget(&chat);
    for (const TextJob& job : kTextJobs) {
        SCOPED_TRACE(job.handler);
        chat.hide();
        const std::string text = std::string("From the ") + job.op + ".";
        engine->answer(job.op, text);
        ASSERT_TRUE(dev().run_handler(job.handler));
        // The pulse shows while the worker runs.
        EXPECT_EQ(pulse(), QString::fromUtf8(job.pulse));
        ASSERT_TRUE(dev().wait_for_workers(5000));
        QTRY_COMPARE_WITH_TIMEOUT(results.last().title, QString::fromUtf8(job.posted_title), 2000);
        EXPECT_EQ(results.last().message, QString::fromStdString(text));
        EXPECT_FALSE(results.last().error);
        ASSERT_FALSE(chat_messages().empty());
        EXPECT_EQ(chat_messages().back()["role"], "assistant");
        EXPECT_EQ(chat_messages().back()["content"], text);
        EXPECT_TRUE(chat.isVisible());
    }
}

TEST_F(LongCycle, AnEmptyAnswerOrAThrowEndsInTheJobsErrorTitle) {
    for (const TextJob& job : kTextJobs) {
        SCOPED_TRACE(job.handler);
        engine->answer(job.op, "   ");
        const ShownResult empty = press(job.handler);
        EXPECT_EQ(empty.title, QString::fromUtf8(job.empty_title));
        EXPECT_TRUE(empty.message.startsWith(QString::fromUtf8(job.empty_start))) << empty.message.toStdString();
        EXPECT_FALSE(empty.message.contains(QStringLiteral("Exception:")));
        EXPECT_TRUE(empty.error);

        engine->fail(job.op, "model down");
        const ShownResult thrown = press(job.handler);
        EXPECT_EQ(thrown.title, QString::fromUtf8(job.empty_title));
        EXPECT_TRUE(thrown.message.endsWith(QStringLiteral("\n\nException: model down")));
        EXPECT_TRUE(thrown.error);
    }
    EXPECT_TRUE(chat_messages().empty());

    engine->fail("summary", "no provider");
    const ShownResult summary = press("_dev_force_summary");
    EXPECT_EQ(summary.title, QStringLiteral("Daily Summary - empty"));
    EXPECT_EQ(summary.message, QStringLiteral("Provider returned empty.\n\nException: no provider"));
    engine->empty("consolidation");
    EXPECT_EQ(press("_dev_force_consolidation").title, QStringLiteral("Memory Consolidation - no result"));
}

TEST_F(LongCycle, EachJobRunsOnItsNamedThread) {
    const std::pair<const char*, const char*> jobs[] = {
        {"_dev_force_reflection", "dev-force-reflection"}, {"_dev_force_compassion", "dev-force-compassion"},
        {"_dev_force_rhythm", "dev-force-rhythm"},         {"_dev_force_weekly_retro", "dev-force-weekly-retro"},
        {"_dev_force_adaptive", "dev-force-adaptive"},     {"_dev_force_consolidation", "dev-force-consolidation"},
        {"_dev_force_summary", "dev-force-summary"}};
    std::vector<std::string> expected;
    for (const auto& [handler, thread] : jobs) {
        press(handler);
        expected.emplace_back(thread);
    }
    std::lock_guard lk(engine->mu);
    EXPECT_EQ(engine->threads, expected);
}

TEST_F(LongCycle, WithoutAnEngineEveryJobSaysSoAndStartsNoThread) {
    struct Case {
        const char* handler;
        const char* title;
    };
    const Case cases[] = {
        {"_dev_force_reflection", "Daily Reflection"}, {"_dev_force_compassion", "Compassion Message"},
        {"_dev_force_rhythm", "Rhythm Refresh"},       {"_dev_force_weekly_retro", "Weekly Retrospective"},
        {"_dev_force_adaptive", "Adaptive Tuning"},    {"_dev_force_consolidation", "Memory Consolidation"},
        {"_dev_force_summary", "Daily Summary"}};
    // The real source: a window without a monitor has no engine.
    forcing = {};
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        const std::size_t before = results.shown().size();
        ASSERT_TRUE(dev().run_handler(c.handler));
        EXPECT_EQ(dev().live_workers(), 0);
        ASSERT_EQ(results.shown().size(), before + 1);
        EXPECT_EQ(results.last().title, QString::fromUtf8(c.title));
        EXPECT_EQ(results.last().message, QStringLiteral("AI engine not available."));
        EXPECT_TRUE(results.last().error);
    }
    EXPECT_TRUE(engine->calls().empty());
}

TEST_F(LongCycle, AReflectionWhosePostFailsIsShownAsAnErrorAndTheChatStaysDown) {
    forcing.post = [](const std::string&) { throw std::runtime_error("disk full"); };
    QWidget chat;
    make().set_chat_widget(&chat);
    engine->answer("reflection", "A good day.");
    const ShownResult r = press("_dev_force_reflection");
    EXPECT_EQ(r.title, QStringLiteral("Daily Reflection (generated, but post failed)"));
    EXPECT_EQ(r.message, QStringLiteral("A good day.\n\nChat-post failed: disk full"));
    EXPECT_TRUE(r.error);
    EXPECT_FALSE(chat.isVisible());

    // The compassion message goes on as if posted.
    engine->answer("compassion", "Be kind to yourself.");
    const ShownResult c = press("_dev_force_compassion");
    EXPECT_EQ(c.title, QStringLiteral("Compassion Message (posted to chat)"));
    EXPECT_FALSE(c.error);
    EXPECT_TRUE(chat.isVisible());
}

TEST_F(LongCycle, TheRhythmStampFollowsOnlyAReport) {
    engine->empty("rhythm");
    const ShownResult none = press("_dev_force_rhythm");
    EXPECT_EQ(none.title, QStringLiteral("Rhythm Refresh - nothing returned"));
    EXPECT_TRUE(none.message.startsWith(QStringLiteral("Rhythm refresh returned nothing.\n\nLikely reasons: ")));
    EXPECT_FALSE(settings::last_rhythm_refresh_at.is_stored(config));

    engine->answer("rhythm", json{{"window_days", 14},
                                  {"has_enough_data", true},
                                  {"insights", {"Mornings carry you.", "Fridays drift."}},
                                  {"peak_focus_hours", {9, 10, 14}},
                                  {"missions_set", 5},
                                  {"missions_completed", 3}});
    const ShownResult done = press("_dev_force_rhythm");
    EXPECT_EQ(done.title, QStringLiteral("Rhythm Refresh (complete)"));
    EXPECT_EQ(done.message, QStringLiteral("Window: 14 days\nHas enough data: True\nInsights produced: 2\n"
                                           "Missions set: 5\nMissions completed: 3\nPeak focus hours: [9, 10, 14]"));
    EXPECT_GT(settings::last_rhythm_refresh_at.get(config), 0.0);
    ASSERT_TRUE(rhythm.latest());
    EXPECT_EQ(rhythm.latest()->peak_focus_hours, (std::vector<int>{9, 10, 14}));
}

TEST_F(LongCycle, RhythmWithoutItsStoreStopsBeforeTheEngine) {
    make(false);
    const std::size_t before = results.shown().size();
    ASSERT_TRUE(dev().run_handler("_dev_force_rhythm"));
    ASSERT_EQ(results.shown().size(), before + 1);
    EXPECT_EQ(results.last().title, QStringLiteral("Rhythm Refresh"));
    EXPECT_EQ(results.last().message, QStringLiteral("The rhythm store was never constructed."));
    EXPECT_EQ(dev().live_workers(), 0);
}

TEST_F(LongCycle, AdaptiveTuningListsItsProposalsAndNamesTheModeWhenEmpty) {
    settings::adaptive_mode.set(config, "off");
    engine->empty("adaptive");
    const ShownResult empty = press("_dev_force_adaptive");
    EXPECT_EQ(empty.title, QStringLiteral("Adaptive Tuning - empty result"));
    EXPECT_TRUE(empty.message.endsWith(QStringLiteral("`adaptive_mode` is set to 'off' (current: off).")))
        << empty.message.toStdString();

    engine->answer("adaptive", json{{"summary", "Nudges land late."},
                                    {"proposals",
                                     {{{"action", "set_setting"},
                                       {"key", "nudge_gap"},
                                       {"value", 5},
                                       {"confidence", "high"},
                                       {"rationale", "You answer within five minutes."}},
                                      {{"action", "add_allowlist"}, {"pattern", "docs"}}}}});
    const ShownResult got = press("_dev_force_adaptive");
    EXPECT_EQ(got.title, QStringLiteral("Adaptive Tuning - proposals"));
    const QStringList lines = got.message.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("Generated 2 proposal(s)."));
    EXPECT_EQ(lines[2], QStringLiteral("Summary: Nudges land late."));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("  [HIGH] {"))) << lines[4].toStdString();
    EXPECT_TRUE(lines[4].contains(QStringLiteral("key: nudge_gap")));
    EXPECT_TRUE(lines[4].contains(QStringLiteral("value: 5")));
    EXPECT_FALSE(lines[4].contains(QStringLiteral("rationale")));
    EXPECT_EQ(lines[5], QStringLiteral("      \u2192 You answer within five minutes."));
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("  [?] {"))) << lines[6].toStdString();
    EXPECT_EQ(lines.last(),
              QStringLiteral("Open Settings, Companion, AI behavior, Review Orvane's suggestions to apply."));
}

TEST_F(LongCycle, ConsolidationAndSummaryShowWhatCameBack) {
    engine->answer("consolidation", json{{"merged", 3}, {"retired", 1}, {"approved", 2}});
    const ShownResult done = press("_dev_force_consolidation");
    EXPECT_EQ(done.title, QStringLiteral("Memory Consolidation - done"));
    EXPECT_EQ(done.message, QStringLiteral("Merged:    3\nRetired:   1\nRefreshed: 0\nApproved:  2\nErrors:    0\n\n"
                                           "Check the Memory tab to see the updated bank."));

    DailyMission day;
    day.date = today_str();
    day.main_goal = "Ship the beta";
    missions.set_mission(day);
    profiles.add_memory("preference", "Likes mornings", "user_input", "user_confirmed");
    engine->answer("summary", "A steady day.");
    const ShownResult summary = press("_dev_force_summary");
    EXPECT_EQ(summary.title, QStringLiteral("Daily Summary"));
    EXPECT_EQ(summary.message, QStringLiteral("A steady day."));
    EXPECT_TRUE(chat_messages().empty());  // the summary is not posted
    const json context = engine->calls().back().summary_context;
    EXPECT_EQ(context["app"], "");
    EXPECT_EQ(context["main_goal"], "Ship the beta");
    EXPECT_EQ(context["relevant_memories"], json::array({"Likes mornings"}));
    EXPECT_TRUE(context["today_stats"].is_object());
}

TEST_F(LongCycle, CoworkingDriversGuardTheirSession) {
    orvane::test::FakeUiPorts chat_ui;
    gui::chat::ChatWidget chat(chat_ui, config);
    make().set_chat_widget(&chat);

    // Nothing running: the banner is cleared all the same.
    chat.set_cowork_session(CoworkSession{});
    ASSERT_TRUE(chat.is_cowork_active());
    ASSERT_TRUE(dev().run_handler("_dev_clear_stale_cowork"));
    EXPECT_EQ(pulse(), QStringLiteral("No active session to clear"));
    EXPECT_FALSE(chat.is_cowork_active());

    const std::size_t before = results.shown().size();
    ASSERT_TRUE(dev().run_handler("_dev_force_cowork_halfway"));
    ASSERT_EQ(results.shown().size(), before + 1);
    EXPECT_EQ(results.last().title, QStringLiteral("Cowork Halfway"));
    EXPECT_TRUE(results.last().message.startsWith(QStringLiteral("No active co-working session - start one first")));

    const CoworkSession session = cowork.start("Write the report", 25, false);
    ASSERT_TRUE(dev().run_handler("_dev_force_cowork_suggestion"));
    EXPECT_EQ(results.last().title, QStringLiteral("Cowork Suggestion"));
    EXPECT_TRUE(results.last().message.startsWith(QStringLiteral("This session was started with suggestions OFF.")));
    EXPECT_TRUE(results.last().error);

    ASSERT_TRUE(dev().run_handler("_dev_clear_stale_cowork"));
    EXPECT_EQ(pulse(), QStringLiteral("Cleared active session (%1, status=abandoned)")
                           .arg(QString::fromStdString(session.id.substr(0, 8))));
    EXPECT_FALSE(cowork.active());
    chat.hide_widget();
}

TEST_F(LongCycle, CoworkingDriversGoThroughTheWindowsCoworkingFlow) {
    make();
    int asked = 0;
    results.others = [&](QDialog& d) {
        auto* form = qobject_cast<gui::cowork_forms::CoworkStartDialog*>(&d);
        if (!form) return int(QDialog::Rejected);
        ++asked;
        form->intent_input()->setText(QStringLiteral("Write the report"));
        form->duration()->spin_box()->setValue(25);
        form->suggestions_box()->setChecked(true);
        return int(QDialog::Accepted);
    };
    gui::cowork_flow::install_cowork_flow(*window, gui::cowork_flow::monitor_reads(*window));

    // Start opens the same form as the header's pill.
    ASSERT_TRUE(dev().run_handler("_dev_force_cowork"));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ports.alerts, QStringList{QString::fromLatin1(gui::cowork_flow::kNotReadyTitle)})
        << "no companion window: the session runs and the box says so";
    const auto running = cowork.active();
    ASSERT_TRUE(running);
    EXPECT_TRUE(running->suggestions_enabled);
    EXPECT_TRUE(results.shown().empty());

    ASSERT_TRUE(dev().run_handler("_dev_force_cowork_halfway"));
    EXPECT_EQ(pulse(), QStringLiteral("Halfway check-in posted to chat"));
    EXPECT_TRUE(cowork.active()->halfway_checkin_done);

    ASSERT_TRUE(dev().run_handler("_dev_force_cowork_suggestion"));
    EXPECT_EQ(pulse(), QStringLiteral("Suggestion request fired"));
    EXPECT_TRUE(results.shown().empty());
    ASSERT_TRUE(dev().run_handler("_dev_clear_stale_cowork"));
    EXPECT_FALSE(cowork.active());
}

TEST_F(LongCycle, ThePalettesDeveloperEntriesRunTheHandlers) {
    make();
    for (const char* name : {"_dev_force_reflection", "_dev_force_compassion", "_dev_force_rhythm",
                             "_dev_force_weekly_retro", "_dev_run_health_check", "_dev_backup_data_now"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(window->developer()->action(name));
        EXPECT_TRUE(dev().has_handler(name));
    }
    const std::size_t before = results.shown().size();
    window->run_dev_action("_dev_run_health_check");
    ASSERT_EQ(results.shown().size(), before + 1);
    EXPECT_EQ(results.last().title, QStringLiteral("Health check"));
}

}  // namespace
