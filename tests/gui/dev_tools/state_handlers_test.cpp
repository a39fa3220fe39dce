// The state helpers, the phone and brain dump rows and the window
// operations pressed through a real window's developer section, on a
// temporary data root with the fake OS layer and the fake backend: what
// each reports, what it writes and, as much, what it leaves alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRadioButton>
#include <QStringList>
#include <QThread>
#include <set>

#include "ai/ai_state.h"
#include "ai/profile_store.h"
#include "ai/topic_assigner.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/heard_from.h"
#include "core/session.h"
#include "core/settings.h"
#include "data/brain_dump_store.h"
#include "data/learning_store.h"
#include "data/mission_store.h"
#include "data/preset_stores.h"
#include "fakes/dev_results.h"
#include "fakes/developer_frame.h"
#include "fakes/event_wait.h"
#include "fakes/fake_backend.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "fakes/ui_ports.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/result_dialog.h"
#include "gui/developer/dev_tools/state_probes.h"
#include "gui/nudges/rules/dialogs.h"
#include "monitor/quieting.h"
#include "oslayer/fake/fake_os.h"
#include "safety/encrypted_backup.h"

using namespace orvane;
using namespace orvane::gui::dashboard;
using orvane::gui::dev_tools::DevTools;

namespace dev_state_test {

struct StateWindow {
    os::fake::ScopedFakePlatform platform;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    MissionStore missions{dir.file("data/missions.json")};
    BrainDumpStore brain_dump{dir.file("data/brain_dump.json")};
    ai::ProfileStore profiles{dir.file("data/profile.json")};
    LearningStore learning{dir.file("data/learning.json")};
    FocusProfileStore focus{dir.file("data/focus_profiles.json")};
    orvane::test::DeveloperFrame frame;
    // The window's ports: the toasts and dialogs the rows ask of it.
    orvane::test::FakeUiPorts ui;
    std::unique_ptr<Dashboard> window;
    orvane::test::DevResults results{ui};

    explicit StateWindow(bool with_stores = true) {
        settings::dev_mode.set(config, true);
        WindowStores stores;
        if (with_stores) {
            stores.mission_store = &missions;
            stores.brain_dump_store = &brain_dump;
            stores.profile_store = &profiles;
            stores.learning_store = &learning;
            stores.focus_profile_store = &focus;
        }
        window = std::make_unique<Dashboard>(ui, frame, &config, false, stores, orvane::test::placeholder_pages());
    }
    DevTools& dev() const { return *DevTools::of(*window); }
    // Presses the row's handler and answers the report it made.
    orvane::test::ShownResult press(const std::string& handler, const json& arg = {}) {
        const std::size_t before = results.shown().size();
        EXPECT_TRUE(dev().run_handler(handler, arg)) << handler;
        dev().wait_for_workers(10000);
        // Some reports come from threads of their owners (the heard-from
        // sender): run the events until one arrives.
        QElapsedTimer waited;
        waited.start();
        while (results.shown().size() == before && waited.elapsed() < 10000) {
            orvane::test::run_events_once();
            QThread::msleep(5);
        }
        EXPECT_GT(results.shown().size(), before) << handler << " reported nothing";
        return results.last();
    }
    std::vector<BrainDumpItem> captures() const { return brain_dump.all(std::nullopt); }
};

bool is_sample(const BrainDumpItem& item) { return item.content.rfind("[sample] ", 0) == 0; }

// ------------------------------------------------------------ dumps

TEST(DevStateDumps, TodaysRecordStatsAndMemoriesReadBackAsTheyAre) {
    StateWindow w;
    EXPECT_EQ(w.press("_dev_dump_mission").message, "No mission set for today.");
    const auto& zeros = w.press("_dev_dump_stats");
    EXPECT_EQ(zeros.title, "Today's stats");
    const json stats = parse_or_discarded(zeros.message.toStdString());
    EXPECT_EQ(stats["focused_minutes"], 0.0);
    EXPECT_EQ(stats["tasks_completed"], 0);
    EXPECT_EQ(stats["date"], today_str());
    EXPECT_TRUE(w.missions.all_stats().empty()) << "reading a day's counters writes none";

    DailyMission day;
    day.main_goal = "Ship the export";
    w.missions.set_mission(day);
    const auto& dumped = w.press("_dev_dump_mission");
    EXPECT_EQ(dumped.title, "Today's mission");
    EXPECT_TRUE(dumped.message.contains("\n  \"main_goal\": \"Ship the export\"")) << "indented by two";
    EXPECT_EQ(parse_or_discarded(dumped.message.toStdString())["main_goal"], "Ship the export");

    EXPECT_EQ(w.press("_dev_dump_memories").message, "No active memories on file.");
    const auto memory = w.profiles.add_memory("preference", "Works best before noon");
    const auto& listed = w.press("_dev_dump_memories");
    EXPECT_EQ(listed.message, QStringLiteral("[user_confirmed] preference: Works best before noon  (id=%1)")
                                  .arg(QString::fromStdString(memory.id)));
}

TEST(DevStateDumps, AMissingStoreIsAnErrorNeverACrash) {
    StateWindow w(false);
    const struct {
        const char* handler;
        const char* message;
    } cases[] = {
        {"_dev_dump_mission", "No mission store."},
        {"_dev_dump_stats", "No mission store."},
        {"_dev_dump_memories", "No profile store."},
        {"_dev_brain_dump_archive_stale", "Brain-dump store not available."},
        {"_dev_seed_mission_history", "Mission store not available."},
        {"_dev_seed_focus_profile", "Focus-profile store not available."},
        {"_dev_seed_learning_cards", "Learning store not available."},
        {"_dev_seed_brain_dump_month", "There is no brain dump store on this window."},
        {"_dev_clear_brain_dump_samples", "There is no brain dump store on this window."},
        {"_dev_calm_down_suggestion", "Monitor not available."},
        {"_dev_open_reminder_tester",
         "AI engine not ready \u2014 make sure you're signed in and the cloud AI provider is active."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        const auto& r = w.press(c.handler);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_TRUE(r.error);
    }
}

// ------------------------------------------------------------ pause readout

TEST(DevStatePause, TheMinutesLeftCountTheStartedMinute) {
    const double now = 1'800'000'000;
    EXPECT_EQ(gui::dev_tools::pause_until_text(now + 30, now), "in 1 min");
    EXPECT_EQ(gui::dev_tools::pause_until_text(now + 61, now), "in 2 min");
    EXPECT_EQ(gui::dev_tools::pause_until_text(now + 3600, now), "in 61 min");
    EXPECT_EQ(gui::dev_tools::pause_until_text(now, now), "not set");
    EXPECT_EQ(gui::dev_tools::pause_until_text(0, now), "not set");

    StateWindow w;
    w.config.set({"settings", "pause_until"}, orvane::now() + 30);
    w.config.set({"settings", "pause_reason"}, "lunch");
    const QStringList lines = w.press("_dev_pause_state_across_surfaces").message.split('\n');
    EXPECT_EQ(lines.value(0), "Shared state (_dnd_is_active): PAUSED");
    EXPECT_EQ(lines.value(1), "  config monitoring_paused: False");
    EXPECT_EQ(lines.value(2), "  config pause_until: in 1 min");
    EXPECT_EQ(lines.value(3), "  config pause_reason: lunch");
    EXPECT_EQ(lines.value(5), "Monitor thread paused flag: no monitor");

    w.config.set({"settings", "pause_until"}, "not a number");
    const QStringList after = w.press("_dev_pause_state_across_surfaces").message.split('\n');
    EXPECT_EQ(after.value(0), "Shared state (_dnd_is_active): running");
    EXPECT_EQ(after.value(2), "  config pause_until: not set");
}

// ------------------------------------------------------------ resets

TEST(DevStateResets, EachResetWritesOnlyItsOwnStateKey) {
    StateWindow w;
    const struct {
        const char* handler;
        const char* key;
        json cleared;
    } cases[] = {
        {"_dev_reset_reflection_flag", "last_daily_reflection_date", ""},
        {"_dev_reset_adaptive_cooldown", "last_adaptive_run_at", 0.0},
        {"_dev_reset_consolidation_cooldown", "last_memory_consolidation_at", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        w.config.set({"state", "last_daily_reflection_date"}, "2026-01-02");
        w.config.set({"state", "last_adaptive_run_at"}, 1234.0);
        w.config.set({"state", "last_memory_consolidation_at"}, 5678.0);
        json before = w.config.get({});
        ASSERT_TRUE(w.dev().run_handler(c.handler));
        json after = w.config.get({});
        EXPECT_EQ(after["state"][c.key], c.cleared);
        after["state"][c.key] = before["state"][c.key];
        EXPECT_EQ(after, before) << "nothing else moved";
    }
}

// ------------------------------------------------------------ seeds

TEST(DevStateSeeds, MissionHistoryFillsOnlyEmptyDaysAndASecondPressSeedsNone) {
    StateWindow w;
    const QDate today = QDate::currentDate();
    const std::string two_ago = today.addDays(-2).toString(Qt::ISODate).toStdString();
    DailyMission mine;
    mine.date = two_ago;
    mine.main_goal = "My own day";
    w.missions.set_mission(mine);

    EXPECT_EQ(w.press("_dev_seed_mission_history").message,
              "Seeded 4 past day(s) of missions.\nOpen the History tab \u2192 'Your missions' to see them.");
    EXPECT_EQ(w.missions.mission_for(two_ago)->main_goal, "My own day");
    const auto one_ago = w.missions.mission_for(today.addDays(-1).toString(Qt::ISODate).toStdString());
    ASSERT_TRUE(one_ago);
    EXPECT_EQ(one_ago->main_goal, "Finish the quarterly report draft");
    ASSERT_EQ(one_ago->tasks.size(), 3u);
    EXPECT_EQ(one_ago->tasks[2].title, "Task 3");
    const auto six_ago = w.missions.mission_for(today.addDays(-6).toString(Qt::ISODate).toStdString());
    ASSERT_TRUE(six_ago);
    EXPECT_EQ(six_ago->tasks[0].status, "completed");
    EXPECT_EQ(six_ago->tasks[1].status, "pending");
    EXPECT_EQ(w.missions.get_stats(today.addDays(-4).toString(Qt::ISODate).toStdString()).focused_minutes, 130);
    EXPECT_FALSE(w.missions.mission_for(today.addDays(-5).toString(Qt::ISODate).toStdString()));

    EXPECT_TRUE(w.press("_dev_seed_mission_history").message.startsWith("Seeded 0 past day(s)"));
}

TEST(DevStateSeeds, TheFocusProfileAndTheCardsAreAddedOnceAndSaySoAfter) {
    StateWindow w;
    EXPECT_TRUE(w.press("_dev_seed_focus_profile").message.startsWith("Created \"Deep work (sample)\"."));
    const auto& again = w.press("_dev_seed_focus_profile");
    EXPECT_TRUE(again.message.contains("already in your focus profiles")) << again.message.toStdString();
    ASSERT_EQ(w.focus.all().size(), 1u);
    const FocusProfile p = w.focus.all().front();
    EXPECT_EQ(p.strictness, "high");
    EXPECT_EQ(p.suggested_focus_minutes, 120);
    EXPECT_EQ(p.blocked_categories.size(), 2u);

    EXPECT_TRUE(w.press("_dev_seed_learning_cards").message.startsWith("Added 5 sample card(s), all due now."));
    EXPECT_TRUE(w.press("_dev_seed_learning_cards").message.contains("already in the \"sample\" deck"));
    EXPECT_EQ(w.learning.all().size(), 5u);
    EXPECT_EQ(w.learning.due().size(), 5u);
    for (const auto& card : w.learning.all()) EXPECT_EQ(card.deck, "sample");
}

// ------------------------------------------------------------ stale archive, disk, last run

TEST(DevStateChecks, TheStaleArchiveHonoursTheSettingAndNeverTakesAPinnedCapture) {
    StateWindow w;
    const double long_ago = orvane::now() - 90 * 86400.0;
    BrainDumpItem old_open, old_pinned;
    old_open.content = "an old thought";
    old_pinned.content = "keep this one";
    old_pinned.pinned = true;
    for (BrainDumpItem* i : {&old_open, &old_pinned}) i->created_at = i->updated_at = long_ago;
    w.brain_dump.restore(std::vector<BrainDumpItem>{old_open, old_pinned});

    w.config.set({"settings", "brain_dump_auto_archive_days"}, 0);
    EXPECT_EQ(w.press("_dev_brain_dump_archive_stale").message,
              "Auto-archive is disabled (brain_dump_auto_archive_days <= 0).  Nothing to do.");
    EXPECT_EQ(w.brain_dump.all().size(), 2u);

    w.config.set({"settings", "brain_dump_auto_archive_days"}, 30);
    EXPECT_EQ(w.press("_dev_brain_dump_archive_stale").message,
              "Threshold: 30 day(s).\nArchived 1 stale, unpinned item(s).\nPinned items were left untouched.");
    const auto open = w.brain_dump.all();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open.front().content, "keep this one");
}

TEST(DevStateChecks, AnUnreadableDriveReadsAsPlentyAndNeverLow) {
    StateWindow w;
    w.platform.fake.system.free_bytes = std::nullopt;
    const auto& r = w.press("_dev_check_disk_space");
    EXPECT_EQ(r.title, "Disk space");
    EXPECT_TRUE(
        r.message.startsWith("Data drive free: 1000000000000 MB\nWarning threshold: 200 MB\n"
                             "Currently below threshold: no"))
        << r.message.toStdString();

    w.platform.fake.system.free_bytes = std::uint64_t{150} * 1024 * 1024;
    EXPECT_TRUE(w.press("_dev_check_disk_space").message.contains("Data drive free: 150 MB"));
    EXPECT_TRUE(w.results.last().message.contains("Currently below threshold: YES"));
    w.config.set({"settings", "low_disk_warn_mb"}, 0);
    EXPECT_TRUE(w.press("_dev_check_disk_space").message.contains("Currently below threshold: no"));
    // The warning toast fires on every press, low or not.
    ASSERT_EQ(w.ui.toasts.size(), 3u);
    for (const auto& [kind, text] : w.ui.toasts) EXPECT_EQ(kind, "warning");
    EXPECT_EQ(w.ui.toasts[1].second,
              "Low disk space (150 MB free).  Your data is saved locally. Free up some room so nothing is lost.");
}

TEST(DevStateChecks, TheCrashRecoveryToastIsTheWindowsInfoToast) {
    StateWindow w;
    EXPECT_TRUE(w.dev().run_handler("_dev_crash_recovery_toast"));
    EXPECT_EQ(w.ui.toasts, (std::vector<std::pair<std::string, std::string>>{
                               {"info", "Welcome back. Orvane didn't close cleanly last time, but your data's safe."}}));
    EXPECT_TRUE(w.results.shown().empty());
}

TEST(DevStateChecks, TheBlockHoursPreviewReadsBackTheDialogsRuleAndWritesNothing) {
    StateWindow w;
    const json before = w.config.get({});
    // Cancelled: said so.
    const auto& cancelled = w.press("_dev_preview_block_hours_dialog");
    ASSERT_EQ(w.ui.dialogs.size(), 2u);  // the preview's dialog, then the result
    EXPECT_EQ(cancelled.title, "Block hours preview");
    EXPECT_EQ(cancelled.message, "Cancelled. Nothing was shown or saved.");

    // Accepted on every day: the rule it would have made, read back.
    w.results.others = [](QDialog& d) {
        auto* hours = qobject_cast<gui::rules::BlockHoursDialog*>(&d);
        if (!hours) return int(QDialog::Rejected);
        hours->every_day->setChecked(true);
        return int(QDialog::Accepted);
    };
    const auto& made = w.press("_dev_preview_block_hours_dialog");
    EXPECT_EQ(w.ui.dialogs.size(), 4u);
    EXPECT_FALSE(made.error);
    EXPECT_TRUE(made.message.startsWith("Nothing was written to config. This is the rule 'dev-preview.exe' would "
                                        "have gotten:"))
        << made.message.toStdString();
    EXPECT_TRUE(made.message.contains("\"start\": \"09:00\"")) << made.message.toStdString();
    EXPECT_EQ(w.config.get({}), before);
}

TEST(DevStateChecks, TheLastRunReadoutNeverWorksTheVerdictOutAgain) {
    StateWindow w;
    const auto& r = w.press("_dev_last_run_end");
    EXPECT_EQ(r.title, "How the last run ended");
    EXPECT_TRUE(r.message.startsWith("Previous run: not checked in this process")) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains("\nMarker folder: "));
    EXPECT_TRUE(r.message.contains("\nrun.marker: "));
    EXPECT_TRUE(r.message.contains("\nlast_exit.json: "));
    EXPECT_TRUE(r.message.contains("\ncrash.log: "));
}

TEST(DevStateChecks, TheSelfCareTallyReadsTodaysCount) {
    StateWindow w;
    w.config.set({"state", "self_care_breaks"}, json{{"date", today_str()}, {"count", 3}});
    EXPECT_EQ(w.press("_dev_dump_self_care_breaks").message,
              QStringLiteral("Breaks marked Done today (%1): 3\n\nFire a self-care break above and click the green "
                             "Done button to watch this climb.")
                  .arg(QString::fromStdString(today_str())));
}

TEST(DevStateChecks, TheCompanionHoursPreviewWritesNothing) {
    StateWindow w;
    const json before = w.config.get({});
    const auto& r = w.press("_dev_preview_companion_hours");
    EXPECT_FALSE(r.error) << r.message.toStdString();
    EXPECT_TRUE(r.message.startsWith("Nothing was written to config."));
    EXPECT_TRUE(r.message.contains("Refused: ")) << "the date gone by is refused";
    EXPECT_EQ(w.config.get({}), before);
}

// ------------------------------------------------------------ backup and pushes

TEST(DevStatePushes, TheForcedBackupWritesAnArchiveWithScheduledBackupsOff) {
    StateWindow w;
    w.missions.save();
    w.config.set({"settings", "encrypted_backup_enabled"}, false);
    ASSERT_TRUE(safety::set_backup_password("correct horse"));
    safety::encrypted_backup_detail::force_available(true);
    const auto& r = w.press("_dev_force_encrypted_backup");
    safety::encrypted_backup_detail::force_available(std::nullopt);
    EXPECT_FALSE(r.error) << r.message.toStdString();
    const QStringList lines = r.message.split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "Available: yes");
    EXPECT_EQ(lines[1], "Password: set");
    const QString path = lines[2].mid(QStringLiteral("Wrote: ").size());
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(path.startsWith(QString::fromStdString(w.dir.path()))) << "inside the window's data root";

    ASSERT_TRUE(safety::clear_backup_password());
    const auto& none = w.press("_dev_force_encrypted_backup");
    EXPECT_TRUE(none.error);
    EXPECT_TRUE(none.message.startsWith("No backup password set."));
}

TEST(DevStatePushes, TheUsagePingGoesOnlyWithTheOptInOn) {
    test::FakeBackend backend;
    StateWindow w;
    w.config.set({"zuveve_backend_url"}, backend.base_url() + "/");
    const auto& off = w.press("_dev_send_test_usage_ping");
    EXPECT_TRUE(off.error);
    EXPECT_TRUE(off.message.startsWith("Opt-in is OFF, so track() is a no-op (by design)."));
    EXPECT_TRUE(off.message.endsWith(
        QString::fromStdString("Endpoint that WOULD be used: " + backend.base_url() + "/v1/usage")));
    EXPECT_TRUE(backend.requests("POST /v1/usage").empty());

    w.config.set({"settings", "usage_analytics_opt_in"}, true);
    const auto& on = w.press("_dev_send_test_usage_ping");
    EXPECT_FALSE(on.error);
    EXPECT_TRUE(on.message.startsWith("Sent a 'dev_test' event (fire-and-forget, anonymous)."));
    const auto sent = backend.requests("POST /v1/usage");
    ASSERT_EQ(sent.size(), 1u) << "the report comes after the send";
    const json body = sent[0].json_body();
    EXPECT_EQ(body["events"], json::array({"dev_test"}));
    EXPECT_EQ(body["install_id"], settings::usage_install_id.get(w.config));
    EXPECT_TRUE(on.message.contains(QString::fromStdString("Install id: " + body["install_id"].get<std::string>())));
}

TEST(DevStatePushes, TheOsShareSaysWhatReallyGoes) {
    test::FakeBackend backend;
    StateWindow w;
    w.config.set({"zuveve_backend_url"}, backend.base_url());
    const auto& out = w.press("_dev_push_os_share");
    EXPECT_TRUE(out.error);
    EXPECT_TRUE(
        out.message.startsWith("Nobody is signed in, so there is no account to put it on and nothing was sent."));
    EXPECT_TRUE(out.message.contains("Would send x-orvane-os: clear"));

    ASSERT_TRUE(save_session(w.config, "me@example.com", "tok-123"));
    const auto& in = w.press("_dev_push_os_share");
    EXPECT_FALSE(in.error);
    EXPECT_TRUE(in.message.contains("Header x-orvane-os: clear"));
    EXPECT_TRUE(in.message.endsWith("from the admin dashboard and from the data export."));
    ASSERT_TRUE(backend.wait_for("GET /v1/auth/me", 1));
    EXPECT_EQ(backend.requests("GET /v1/auth/me")[0].header("x-orvane-os"), "clear");
}

// ------------------------------------------------------------ brain dump

TEST(DevBrainDump, SeedingTwiceMakesSixtyAndOneRemovalTakesThemAllWithATypedLookalike) {
    StateWindow w;
    const double now = orvane::now();
    const auto month = gui::dev_tools::brain_dump_month(now);
    ASSERT_EQ(month.size(), 30u);
    int done = 0;
    for (std::size_t n = 0; n < month.size(); ++n) {
        EXPECT_TRUE(is_sample(month[n]));
        EXPECT_EQ(month[n].created_at, month[n].updated_at);
        EXPECT_LE(month[n].created_at, now);
        EXPECT_GT(month[n].created_at, now - 32 * 86400.0) << n;
        if (month[n].status == "done") ++done;
    }
    EXPECT_EQ(done, 4);
    EXPECT_EQ(month[1].created_at - month[0].created_at, 3600.0 + 37.0) << "hour 10 against hour 9, 37 s apart";

    w.brain_dump.add("my own thought");
    w.brain_dump.add("[sample] typed by me, but it starts like one");
    EXPECT_TRUE(w.press("_dev_seed_brain_dump_month").message.startsWith("Seeded 30 sample captures"));
    EXPECT_TRUE(w.press("_dev_seed_brain_dump_month").message.startsWith("Seeded 30 sample captures"));
    std::set<std::string> ids;
    int samples = 0;
    for (const auto& item : w.captures()) {
        ids.insert(item.id);
        if (is_sample(item)) ++samples;
    }
    EXPECT_EQ(samples, 61);
    EXPECT_EQ(ids.size(), 62u) << "every seeded capture has a fresh id";

    // The namer never asks about a sample: with only samples untopiced there
    // is nothing to name, and no provider is even looked for.
    EXPECT_EQ(ai::TopicAssigner(&w.brain_dump, nullptr).pending_count(), 1) << "only my own thought waits";

    const auto& removed = w.press("_dev_clear_brain_dump_samples");
    EXPECT_EQ(removed.message,
              "Removed 61 sample captures.\n\nNothing else was touched: only captures whose text "
              "starts with \"[sample] \" were deleted.");
    const auto left = w.captures();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].content, "my own thought");
}

TEST(DevBrainDump, TheNamerWithNothingToNameChangesNothingAndTheStateSaysSo) {
    StateWindow w;
    ASSERT_TRUE(w.press("_dev_seed_brain_dump_month").message.startsWith("Seeded 30"));
    const auto& run = w.press("_dev_assign_brain_dump_topics");
    EXPECT_EQ(run.title, "Brain dump topics");
    EXPECT_TRUE(run.message.contains("\nNothing changed: nothing to name.")) << run.message.toStdString();
    EXPECT_TRUE(run.message.startsWith("Asked about: 0 captures\nNamed: 0\nTopics used: none\nStill waiting: 0"));

    const QStringList state = w.press("_dev_brain_dump_topics_state").message.split('\n');
    EXPECT_EQ(state.value(0), "Topics in play: 6 of 12");
    EXPECT_EQ(state.value(1), "  Health: 4") << "most used first, then by name";
    EXPECT_EQ(state.value(5), "  Orvane Money: 3");
    EXPECT_EQ(state.value(6), "  Reading: 2");
    EXPECT_TRUE(state.contains("Waiting on a topic: 0"));
    EXPECT_TRUE(state.contains("Next batch would be: 0 (cap 40)"));
    EXPECT_TRUE(state.contains("A run going right now: no"));
    EXPECT_TRUE(state.contains("Provider: none on this window"));
}

// ------------------------------------------------------------ phone and heard from

TEST(DevPhoneAndHeardFrom, TheForcedCapsuleStampsNothingAndTheResetsClearOneKey) {
    StateWindow w;
    settings::phone_app_intro_at.set(w.config, 1234.0);
    w.config.set({"state", "heard_from_sent_at"}, 99.0);
    ASSERT_TRUE(w.dev().run_handler("_dev_preview_phone_app_intro"));
    EXPECT_EQ(settings::phone_app_intro_at.get(w.config), 1234.0) << "a forced capsule stamps nothing";

    json before = w.config.get({});
    EXPECT_TRUE(w.press("_dev_reset_phone_app_intro").message.startsWith("Cleared: phone_app_intro_at."));
    json after = w.config.get({});
    EXPECT_EQ(after["state"]["phone_app_intro_at"], 0.0);
    after["state"]["phone_app_intro_at"] = before["state"]["phone_app_intro_at"];
    EXPECT_EQ(after, before);

    // With an answer on file but without a session the forced send says so
    // and leaves the stamp.
    w.profiles.update_profile(json{{"heard_from", heard_from::sources().front()}});
    const auto& heard = w.press("_dev_send_heard_from_now");
    EXPECT_EQ(heard.title, "Heard from");
    EXPECT_EQ(heard.message, QString::fromStdString(heard_from::describe("no_session")));
    EXPECT_TRUE(heard.error);
    EXPECT_EQ(w.config.get({"state", "heard_from_sent_at"}), 99.0);

    EXPECT_TRUE(w.press("_dev_reset_heard_from_stamp").message.startsWith("Cleared state.heard_from_sent_at."));
    EXPECT_EQ(heard_from::sent_at(w.config), 0.0);
}

// ------------------------------------------------------------ window operations

TEST(DevWindowOperations, TheQuietRowsMuteForTheirTimeOrUntilTurnedOn) {
    StateWindow w;
    const double now = orvane::now();
    ASSERT_TRUE(w.dev().run_handler("_quiet_set", json{{"category", "learning"}, {"minutes", 2}}));
    EXPECT_TRUE(quiet::is_muted(w.config, "learning", now));
    EXPECT_NEAR(quiet::timer_until(w.config, "learning", now), now + 120, 5);
    EXPECT_FALSE(quiet::is_muted(w.config, "learning", now + 180)) << "back on by itself";

    ASSERT_TRUE(w.dev().run_handler("_quiet_set", json{{"category", "reminders"}, {"minutes", "off"}}));
    EXPECT_TRUE(quiet::is_muted(w.config, "reminders", now + 86400));

    ASSERT_TRUE(w.dev().run_handler("_dnd_clear_mutes"));
    EXPECT_FALSE(quiet::any_muted(w.config, now));
}

// The teleprompter is one overlay per process, holding the configuration
// of the window that first made it: each test that makes one lets it go.
std::vector<QWidget*> teleprompters() {
    std::vector<QWidget*> out;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("orvane::gui::teleprompter::TeleprompterOverlay")) out.push_back(top);
    return out;
}

TEST(DevWindowOperations, TheTeleprompterRowShowsAndHidesTheOverlay) {
    for (QWidget* stale : teleprompters()) delete stale;
    StateWindow w;
    ASSERT_TRUE(w.dev().run_handler("toggle_teleprompter"));
    ASSERT_EQ(teleprompters().size(), 1u) << "made even where the start-up installed no teleprompter";
    QWidget* overlay = teleprompters().front();
    EXPECT_TRUE(overlay->isVisible());
    ASSERT_TRUE(w.dev().run_handler("toggle_teleprompter"));
    EXPECT_FALSE(overlay->isVisible());
    delete overlay;
}

TEST(DevWindowOperations, AnOperationWithoutItsOwnerHereSaysSo) {
    StateWindow w;
    for (const char* handler : {"_open_calm_down_dialog", "_offer_post_mission_choice", "_preview_ambient_card"}) {
        SCOPED_TRACE(handler);
        const auto& r = w.press(handler);
        EXPECT_TRUE(r.error);
        EXPECT_TRUE(r.message.endsWith("is not on this window, so there is nothing to show."));
    }
    const auto& wins = w.press("_open_wins", json{{"focus_input", true}});
    EXPECT_TRUE(wins.error);
    if (!Dashboard::can_relaunch_elevated()) {
        const auto& admin = w.press("_restart_as_admin");
        EXPECT_TRUE(admin.error);
        EXPECT_EQ(admin.title, "Restart as administrator");
    }
}

}  // namespace dev_state_test
