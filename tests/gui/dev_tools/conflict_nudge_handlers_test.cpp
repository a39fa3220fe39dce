// The rule and setting conflict buttons over the real finders and the real
// setting notes of a main window, and the nudge and enforcement buttons over
// a real (not started) monitor: what each writes into the configuration,
// what it leaves alone, and what it reports.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QSignalSpy>
#include <memory>
#include <set>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "data/triggered_nudges.h"
#include "fakes/dev_results.h"
#include "fakes/frame_parts.h"
#include "fakes/page_links.h"
#include "fakes/program_ports.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "fakes/ui_ports.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/conflict_probes.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/enforcement_probes.h"
#include "gui/developer/dev_tools/result_dialog.h"
#include "gui/nudges/interventions/interventions.h"
#include "gui/nudges/overlay/overlay_window.h"
#include "gui/preferences/settings/companion_settings.h"
#include "gui/preferences/settings/setting_conflict_notes.h"
#include "monitor/day_state.h"
#include "monitor/enforce_reprieve.h"
#include "monitor/enforcer.h"
#include "monitor/monitor_thread.h"
#include "monitor/quieting.h"
#include "monitor/setting_conflicts.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui::dev_tools;
namespace st = orvane::settings;
namespace sc = orvane::setting_conflicts;

namespace {

using orvane::test::ShownResult;

class InertEnforcer final : public Enforcer {
public:
    HostsState blocked_domains() override { return {}; }
    bool block_website(const std::string&) override { return false; }
    bool unblock_website(const std::string&) override { return false; }
    KillResult kill_app(const std::string&) override { return {}; }
    std::optional<bool> is_managed_machine() override { return false; }
};

QByteArray file_bytes(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct DevRig : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    test::TempDir dir;
    std::string path = dir.file("config.json");
    ConfigManager config{path, default_config()};
    test::BareDeveloperFrame frame;
    test::ScriptedPreviews previews;
    // The window's ports: the questions answered from `ui.confirms` (none
    // left: No), the boxes recorded.
    test::FakeUiPorts ui;
    std::unique_ptr<gui::dashboard::Dashboard> window = std::make_unique<gui::dashboard::Dashboard>(
        ui, frame, &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    DevTools* dev = new DevTools(*window);
    test::DevResults results{ui};
    struct Box {
        QString title, body;
    };
    // The boxes of one kind ("confirm", "alert") asked of the ports, the
    // buttons of a confirm left out.
    std::vector<Box> boxes_of(const std::string& kind) const {
        std::vector<Box> out;
        for (const std::string& b : ui.boxes) {
            if (!b.starts_with(kind + ": ")) continue;
            const std::string rest = b.substr(kind.size() + 2);
            const std::size_t bar = rest.find(" | ");
            std::string body = bar == std::string::npos ? std::string() : rest.substr(bar + 3);
            if (kind == "confirm") body = body.substr(0, body.rfind(" ["));
            out.push_back({QString::fromStdString(rest.substr(0, bar)), QString::fromStdString(body)});
        }
        return out;
    }

    const ShownResult& press(const char* name, const json& arg = {}) {
        results.clear();
        EXPECT_TRUE(dev->run_handler(name, arg)) << name;
        static const ShownResult none;
        return results.shown().empty() ? none : results.last();
    }
    gui::settings_page::SettingConflictNotes& notes() { return *window->setting_notes(); }
};

// ------------------------------------------------------------------ rules

TEST_F(DevRig, TheRuleClashIsWrittenOnceAndReadBackFromTheRealLists) {
    test::CountingRules rules;
    rules.attach(*window);
    const int& repaints = rules.list_refreshes;
    st::apps_blocked.set(config, json::array({"steam"}));

    const ShownResult first = press("_dev_make_rule_conflict");
    EXPECT_EQ(first.title, "Rule conflict written");
    EXPECT_FALSE(first.error);
    EXPECT_EQ(st::apps_blocked.get(config), json::array({"steam", "questforge"}));
    EXPECT_EQ(st::never_block_apps.get(config), json::array({"questforge"}));
    EXPECT_EQ(repaints, 1);
    const QString m = first.message;
    EXPECT_TRUE(m.startsWith("1 rule here fights another one.\n\nWhat this wrote:\n")) << m.toStdString();
    EXPECT_TRUE(m.contains("  added \"questforge\" to apps.blocked\n  added \"questforge\" to never_block.apps\n"));
    EXPECT_TRUE(m.contains(
        "[conflict] the never block list for apps vs Blocked Apps\n  You asked for Questforge never to be blocked"))
        << m.toStdString();
    EXPECT_TRUE(m.endsWith("then do the same in Never block me for. Nothing else was changed."));

    // The second press finds it in both lists and writes nothing at all.
    const QByteArray before = file_bytes(path);
    const ShownResult second = press("_dev_make_rule_conflict");
    EXPECT_TRUE(
        second.message.contains("  \"questforge\" was already in apps.blocked, left alone\n"
                                "  \"questforge\" was already in never_block.apps, left alone\n"));
    EXPECT_FALSE(second.message.contains("added"));
    EXPECT_EQ(file_bytes(path), before);
}

// --------------------------------------------------------- setting notes

TEST(DevSettingPreview, TheMadeUpSettingsShowEveryKindOnceWorstFirst) {
    const auto list = preview_conflicts();
    ASSERT_EQ(list.size(), sc::KINDS.size());
    std::set<std::string> kinds;
    for (const auto& c : list) kinds.insert(c.kind);
    EXPECT_EQ(kinds.size(), sc::KINDS.size());
    // Conflicts before warnings, each run in the finder's order.
    bool warned = false;
    int last = -1;
    for (const auto& c : list) {
        const bool conflict = c.severity == sc::CONFLICT;
        if (!conflict && !warned) {
            warned = true;
            last = -1;
        }
        EXPECT_FALSE(conflict && warned) << c.kind;
        const int at = static_cast<int>(std::find(sc::KINDS.begin(), sc::KINDS.end(), c.kind) - sc::KINDS.begin());
        EXPECT_GT(at, last) << c.kind;
        last = at;
    }
    // Each set alone: the first trips eleven kinds, the second two, the third one.
    const auto sets = dev_setting_conflict_fixtures();
    ASSERT_EQ(sets.size(), 3u);
    const std::size_t expected[] = {11, 2, 1};
    for (std::size_t i = 0; i < sets.size(); ++i)
        EXPECT_EQ(sc::find_setting_conflicts(*lookup_only(sets[i])).size(), expected[i]) << "set " << i;
}

TEST_F(DevRig, ThePreviewPaintsEveryNoteAndLeavesTheFileAlone) {
    const QByteArray before = file_bytes(path);
    const ShownResult r = press("_dev_preview_setting_conflicts");
    EXPECT_EQ(r.title, "Every settings note, previewed");
    EXPECT_FALSE(r.error);
    EXPECT_TRUE(
        r.message.startsWith("Showing 14 notes from made up settings. Your real settings were not read or "
                             "changed.\n\nWhere to look:\n  "));
    EXPECT_FALSE(r.message.contains("Not shown"));
    EXPECT_TRUE(r.message.endsWith("End it with \"Settings that disagree: end the preview\"."));
    EXPECT_EQ(file_bytes(path), before);
    ASSERT_TRUE(notes().sc_preview.has_value());
    EXPECT_EQ(notes().sc_preview->size(), 14u);
    EXPECT_EQ(notes().current_setting_conflicts().size(), 14u);
    // The listing reads the real settings, never the preview.
    EXPECT_EQ(press("_dev_list_setting_conflicts").message, "Nothing disagrees right now.");

    const ShownResult end = press("_dev_end_setting_conflict_preview");
    EXPECT_EQ(end.title, "Preview ended");
    EXPECT_EQ(end.message, "The notes show what your real settings say again. Nothing was changed.");
    EXPECT_FALSE(notes().sc_preview.has_value());
    EXPECT_EQ(file_bytes(path), before);
}

TEST_F(DevRig, EndingAPreviewThatIsNotRunningStillRepaints) {
    notes().refresh_setting_conflicts();
    ASSERT_TRUE(notes().last_signature().has_value());
    EXPECT_TRUE(notes().last_signature()->empty());
    // A clash written behind the notes' back shows at the next repaint.
    st::auto_enforce_enabled.set(config, true);
    st::block_behavior.set(config, "never_close");
    press("_dev_end_setting_conflict_preview");
    ASSERT_TRUE(notes().last_signature().has_value());
    ASSERT_FALSE(notes().last_signature()->empty());
    EXPECT_EQ(notes().last_signature()->front().first, "auto_enforce_vs_never_close");
}

TEST_F(DevRig, TheSeedWriteReportsWhatItReplacedAndTheListingShowsTheClash) {
    auto* companion = window->companion_settings();
    ASSERT_TRUE(companion);
    QCheckBox* box = companion->controls().auto_enforce;
    ASSERT_TRUE(box);
    ASSERT_FALSE(box->isChecked());
    QSignalSpy toggled(box, &QCheckBox::toggled);
    press("_dev_preview_setting_conflicts");

    const ShownResult r = press("_dev_write_setting_conflict");
    EXPECT_EQ(r.title, "Settings clash written");
    EXPECT_TRUE(
        r.message.startsWith("What this wrote to your settings:\n"
                             "  settings.auto_enforce_enabled: False -> True\n"
                             "  settings.block_behavior: 'warn_first' -> 'never_close'\n"))
        << r.message.toStdString();
    EXPECT_TRUE(r.message.contains("\n  wins: settings.auto_enforce_enabled\n"));
    EXPECT_TRUE(st::auto_enforce_enabled.get(config));
    EXPECT_EQ(st::block_behavior.get(config), "never_close");
    // The preview ended; the check box follows without saving anything itself.
    EXPECT_FALSE(notes().sc_preview.has_value());
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(toggled.count(), 0);

    const ShownResult list = press("_dev_list_setting_conflicts");
    EXPECT_EQ(list.title, "Settings that disagree");
    EXPECT_TRUE(list.message.startsWith("1 right now, worst first.\n\n[conflict] auto_enforce_vs_never_close\n  "))
        << list.message.toStdString();
    EXPECT_TRUE(list.message.contains("\n  wins: settings.auto_enforce_enabled\n    settings.auto_enforce_enabled = "));
}

TEST_F(DevRig, TheUndoPutsBackWhatTheFirstWriteReplaced) {
    st::auto_enforce_enabled.set(config, false);
    st::block_behavior.set(config, "close_now");
    press("_dev_write_setting_conflict");
    // Changed in between, then written again: the first record stands.
    st::block_behavior.set(config, "warn_first");
    press("_dev_write_setting_conflict");

    const ShownResult r = press("_dev_undo_setting_conflict");
    EXPECT_EQ(r.title, "Put back");
    EXPECT_EQ(r.message, "settings.auto_enforce_enabled: back to False\nsettings.block_behavior: back to 'close_now'");
    EXPECT_FALSE(st::auto_enforce_enabled.get(config));
    EXPECT_EQ(config.setting("block_behavior"), json("close_now"));
    EXPECT_TRUE(config.get({"state", SC_RECORD_KEY}).is_null());

    const ShownResult again = press("_dev_undo_setting_conflict");
    EXPECT_EQ(again.title, "Nothing to put back");
    EXPECT_EQ(again.message, "The write button has not run since Orvane started, so nothing was changed.");
}

TEST_F(DevRig, AKeyUnsetBeforeTheWriteComesBackAsItsDefault) {
    config.update([](json& t) { t["settings"].erase("block_behavior"); });
    const ShownResult w = press("_dev_write_setting_conflict");
    EXPECT_TRUE(w.message.contains("  settings.block_behavior: None -> 'never_close'\n")) << w.message.toStdString();
    const ShownResult r = press("_dev_undo_setting_conflict");
    EXPECT_TRUE(r.message.endsWith("settings.block_behavior: back to None")) << r.message.toStdString();
    EXPECT_EQ(config.setting("block_behavior"), default_config()["settings"]["block_behavior"]);
    EXPECT_EQ(config.setting("block_behavior"), json("warn_first"));
}

TEST_F(DevRig, TheUndoRecordOutlivesARestart) {
    press("_dev_write_setting_conflict");
    window.reset();
    ConfigManager reloaded{path, default_config()};
    gui::dashboard::Dashboard again(ui, orvane::test::bare_frame(), &reloaded, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    auto* dev2 = new DevTools(again);
    results.clear();
    ASSERT_TRUE(dev2->run_handler("_dev_undo_setting_conflict"));
    EXPECT_EQ(results.last().title, "Put back");
    EXPECT_FALSE(st::auto_enforce_enabled.get(reloaded));
    EXPECT_EQ(st::block_behavior.get(reloaded), "warn_first");
}

TEST(DevValueWords, StoredValuesAreWrittenAsTheReportsSayThem) {
    const std::pair<json, std::string> rows[] = {
        {json(true), "True"},
        {json(false), "False"},
        {json("warn_first"), "'warn_first'"},
        {json(), "None"},
        {json(15), "15"},
        {json(2.0), "2"},
        {json(2.5), "2.5"},
        {json::array({"a"}), "[\"a\"]"},
    };
    for (const auto& [v, words] : rows) EXPECT_EQ(value_words(v), words) << v.dump();
}

// --------------------------------------------------------- nudges

struct NudgeRig : DevRig {
    MonitorThread::Options options() {
        MonitorThread::Options o;
        o.enforcer = std::make_shared<InertEnforcer>();
        o.stats_path = dir.file("stats.json");
        return o;
    }
    MonitorThread monitor{config, options()};
    NudgeRig() { window->set_monitor(&monitor); }
    ~NudgeRig() override {
        window.reset();
        monitor.stop(false);
    }
    std::vector<json> triggers() { return triggered_nudges::load(config); }
};

TEST_F(NudgeRig, TheNotepadTriggersAreStoredAsTheMonitorReadsThem) {
    const ShownResult n = press("_dev_arm_test_triggered_nudge", json("nudge"));
    EXPECT_EQ(n.title, "Nudge armed");
    EXPECT_EQ(n.message, "Open Notepad and you should get a nudge, the full card that dims the screen. It fires once.");
    const ShownResult note = press("_dev_arm_test_triggered_nudge", json("notification"));
    EXPECT_EQ(note.title, "Notification armed");
    EXPECT_TRUE(note.message.contains("a notification, the small card at the top of the screen. It fires once."));
    EXPECT_EQ(press("_dev_arm_interval_trigger").title, "Interval reminder armed");
    EXPECT_EQ(press("_dev_arm_pin_trigger").title, "Pin trigger armed");

    const auto t = triggers();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0]["match"], "notepad");
    EXPECT_EQ(t[0]["show_as"], "nudge");
    EXPECT_EQ(t[0]["once"], true);
    EXPECT_EQ(t[0]["message"], "Test nudge: you opened Notepad, so the trigger works.");
    EXPECT_EQ(t[1]["show_as"], "notification");
    EXPECT_EQ(t[1]["message"], "Test notification: you opened Notepad, so the trigger works.");
    EXPECT_EQ(t[2]["every"], 1);
    EXPECT_EQ(t[2]["once"], false);
    EXPECT_EQ(t[2]["show_as"], "notification");
    EXPECT_EQ(t[2]["match_type"], "any");
    EXPECT_EQ(t[3]["when"], "leave");
    EXPECT_EQ(t[3]["match"], "");
    EXPECT_EQ(t[3]["mode"], "pin");
    EXPECT_EQ(t[3]["show_as"], "nudge");
    EXPECT_EQ(t[3]["description"], PIN_DESCRIPTION);
    for (const auto& e : t) {
        EXPECT_EQ(e["id"].get<std::string>().size(), 8u);
        EXPECT_EQ(e[triggered_nudges::SAMPLE_MARK], true);
    }
    // The monitor's matcher sees the keyword ones on Notepad's window.
    EXPECT_TRUE(triggered_nudges::matches(t[0], "notepad.exe", "Untitled - Notepad"));
    EXPECT_FALSE(triggered_nudges::matches(t[3], "notepad.exe", "Untitled - Notepad"));
}

TEST_F(NudgeRig, ClearingAsksFirstAndTakesOnlyWhatTheButtonsArmed) {
    // Nothing armed: nothing to ask about.
    EXPECT_EQ(press("_dev_clear_triggered_nudges").message, "Cleared 0.");
    EXPECT_TRUE(ui.boxes.empty());

    triggered_nudges::NewTrigger own;
    own.match = "reddit";
    own.message = "mine";
    triggered_nudges::add(config, own);
    press("_dev_arm_test_triggered_nudge", json("nudge"));
    press("_dev_arm_interval_trigger");
    ASSERT_EQ(triggers().size(), 3u);

    ui.confirms = {false};
    const ShownResult no = press("_dev_clear_triggered_nudges");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0], std::string("confirm: ") + CLEAR_TITLE + " | " + CLEAR_QUESTION + " [Remove/Cancel]");
    EXPECT_EQ(no.message, "Nothing has been changed.");
    EXPECT_EQ(triggers().size(), 3u);

    ui.confirms = {true};
    const ShownResult yes = press("_dev_clear_triggered_nudges");
    EXPECT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(yes.title, "Notifications and nudges on apps");
    EXPECT_EQ(yes.message, "Cleared 2.");
    const auto left = triggers();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["message"], "mine");
}

TEST_F(NudgeRig, WindDownAndTimeBlocksRunOnTheMonitor) {
    EXPECT_EQ(press("_dev_wind_down_status").message, "No budget armed.");
    const ShownResult armed = press("_dev_start_wind_down_test");
    EXPECT_EQ(armed.title, "Wind-down armed");
    EXPECT_TRUE(armed.message.startsWith("2 minute test budget. Stay active"));
    const ShownResult status = press("_dev_wind_down_status");
    EXPECT_EQ(status.title, "Wind-down status");
    EXPECT_EQ(status.message, "2 of 2 min left (2 snoozes available).");
    EXPECT_EQ(press("_dev_cancel_wind_down").message, "Cancelled (if one was armed).");
    EXPECT_FALSE(st::wind_down_active.get(config));
    EXPECT_EQ(press("_dev_wind_down_status").message, "No budget armed.");

    EXPECT_EQ(press("_dev_time_blocks_status").message, "No plan running.");
    QSignalSpy announced(&monitor, &MonitorThread::triggered_nudge_fired);
    const ShownResult plan = press("_dev_start_time_blocks_test");
    EXPECT_EQ(plan.title, "Day plan armed");
    EXPECT_TRUE(plan.message.startsWith("3 one-minute blocks."));
    EXPECT_EQ(announced.count(), 1);
    const ShownResult tb = press("_dev_time_blocks_status");
    EXPECT_EQ(tb.title, "Time blocks status");
    EXPECT_EQ(tb.message, "Block 1/3: Test work block A (1 min left; next: Test break).");
    // Into the break: marked as one, with the last block next.
    monitor.skip_time_block();
    EXPECT_EQ(press("_dev_time_blocks_status").message,
              "Block 2/3: Test break (1 min left, break; next: Test work block B).");
    monitor.skip_time_block();
    EXPECT_EQ(press("_dev_time_blocks_status").message, "Block 3/3: Test work block B (1 min left; last block).");
    EXPECT_EQ(press("_dev_cancel_time_blocks").message, "Cancelled (if one was running).");
    EXPECT_EQ(press("_dev_time_blocks_status").message, "No plan running.");
}

TEST_F(NudgeRig, TheDriftBumpMakesAHeavyDay) {
    ManualClock clock;
    ScopedClock scoped(clock);
    clock.set_local(QDateTime(QDate(2026, 3, 4), QTime(11, 0)));
    const ShownResult r = press("_dev_bump_drift");
    EXPECT_EQ(r.title, "Drift bumped");
    EXPECT_TRUE(r.message.startsWith("Recorded a heavy drift day. drift_level = 2.\n\nNow set a Nudge personality"));

    // A drift day yesterday as well: the heaviest level there is.
    clock.set_local(QDateTime(QDate(2026, 3, 5), QTime(11, 0)));
    EXPECT_TRUE(press("_dev_bump_drift").message.contains("drift_level = 3."));
}

TEST_F(NudgeRig, TheReprieveResetShowsTheCaps) {
    reprieve::record(config, "game");
    EXPECT_FALSE(reprieve::allowed(config, "game"));
    const ShownResult r = press("_dev_reset_enforce_reprieve");
    EXPECT_EQ(r.title, "Auto-enforce");
    EXPECT_EQ(r.message, "Allowance reset. Caps now: 1 a day, 2 per app per task (-1 means no cap).");
    EXPECT_TRUE(reprieve::allowed(config, "game"));
    st::auto_enforce_reprieves_per_day.set(config, -5);
    st::auto_enforce_reprieves_per_task.set(config, 0);
    EXPECT_EQ(press("_dev_reset_enforce_reprieve").message,
              "Allowance reset. Caps now: -1 a day, -1 per app per task (-1 means no cap).");
}

TEST_F(NudgeRig, TheSignalsAndHooksGoWhereTheShellListens) {
    QSignalSpy churn(&monitor, &MonitorThread::churn_detected);
    EXPECT_EQ(press("_dev_fire_churn_nudge").title, "Churn nudge fired");
    ASSERT_EQ(churn.count(), 1);
    EXPECT_EQ(churn.at(0).at(0).toInt(), 6);
    EXPECT_EQ(churn.at(0).at(1).toInt(), 8);

    // Without the program's nudge handlers the samples say so on the pulse
    // and send nothing; the countdown preview says so in a result.
    QWidget host;
    ASSERT_TRUE(dev->build_developer_section(QStringLiteral("#8A8F98"), &host));
    QSignalSpy warned(window.get(), &gui::dashboard::Dashboard::manual_warning);
    for (const char* name : {"_dev_test_sticky_overlay", "_dev_test_triggered_nudge"}) {
        SCOPED_TRACE(name);
        dev->backend_status()->clear();
        results.clear();
        ASSERT_TRUE(dev->run_handler(name));
        EXPECT_TRUE(results.shown().empty());
        EXPECT_EQ(dev->backend_status()->text(), NO_NUDGE_HANDLERS);
    }
    EXPECT_EQ(warned.count(), 0);
    const ShownResult none = press("_dev_preview_enforce");
    EXPECT_EQ(none.title, "Auto-enforce");
    EXPECT_EQ(none.message, "No monitor available.");
    EXPECT_TRUE(none.error);

    QStringList heard;
    previews.nudge = [&heard](const QString& m) { heard << m; };
    previews.countdown = [&heard](const QString& app, const QString& process, const QString& message) {
        heard << app << process << message;
    };
    frame.bare_developer.previews = &previews;
    results.clear();
    for (const char* name : {"_dev_test_sticky_overlay", "_dev_test_triggered_nudge", "_dev_preview_enforce"})
        ASSERT_TRUE(dev->run_handler(name)) << name;
    EXPECT_TRUE(results.shown().empty());
    ASSERT_EQ(warned.count(), 1);
    EXPECT_EQ(warned.at(0).at(0).toString(), STICKY_MESSAGE);
    EXPECT_EQ(warned.at(0).at(1).toString(), "warn");
    EXPECT_EQ(warned.at(0).at(2).value<json>(), sticky_reason());
    EXPECT_EQ(sticky_reason(), (json{{"force", true}, {"lock", 10}, {"headline", "Sticky warning (dev test)"}}));
    EXPECT_EQ(heard, (QStringList{SAMPLE_NOTIFICATION, FAKE_APP, FAKE_PROCESS, ENFORCE_PREVIEW_MESSAGE}));
}

TEST_F(DevRig, TheStickyWarningShowsWhileNudgesAreQuietAndHoldsForTenSeconds) {
    quiet::set_muted(config, quiet::NUDGES, true);
    gui::interventions::Inputs in;
    in.config = &config;
    in.window = window.get();
    in.surfaces.make_card = gui::interventions::real_nudge_card;
    in.surfaces.make_self_care = gui::interventions::real_self_care;
    gui::interventions::Interventions iv(orvane::test::program_ports(), in);
    // Wired as the program wires its handlers to the window.
    QObject::connect(window.get(), &gui::dashboard::Dashboard::manual_warning, &iv,
                     [&iv](const QString& m, const QString& s, const json& r) { iv.show_overlay(m, s, r); });
    previews.nudge = [&iv](const QString& m) { iv.on_triggered_nudge(m); };
    frame.bare_developer.previews = &previews;
    emit window->manual_warning(QStringLiteral("An ordinary warning"), QStringLiteral("warn"));
    EXPECT_TRUE(iv.active_overlays().empty());

    ASSERT_TRUE(dev->run_handler("_dev_test_sticky_overlay"));
    ASSERT_EQ(iv.active_overlays().size(), 1u);
    gui::overlay::OverlayWindow* card = iv.active_overlays().front();
    EXPECT_EQ(card->message_text(), STICKY_MESSAGE);
    EXPECT_TRUE(card->locked());
    EXPECT_EQ(card->lock_left(), STICKY_LOCK_SECONDS);
    for (int second = 1; second < STICKY_LOCK_SECONDS; ++second) {
        card->answer(QStringLiteral("dismiss"));
        card->lock_tick();
        ASSERT_EQ(iv.active_overlays().size(), 1u) << "gone after " << second << " s";
    }
    EXPECT_TRUE(card->locked());
    card->lock_tick();
    EXPECT_FALSE(card->locked());
    card->answer(QStringLiteral("dismiss"));
    EXPECT_TRUE(iv.active_overlays().empty());
}

TEST_F(NudgeRig, TheAdministratorWarningIsOnlyAPreview) {
    const ShownResult r = press("_dev_preview_admin_warning");
    const std::vector<Box> shown = boxes_of("alert");
    ASSERT_EQ(ui.boxes.size(), 1u);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Website blocking needs administrator");
    EXPECT_TRUE(shown[0].body.endsWith("(Preview only. The real prompt offers Restart as administrator.)"));
    EXPECT_TRUE(shown[0].body.startsWith("Your website blocks aren't taking effect"));
    EXPECT_EQ(r.title, "Admin warning");
    EXPECT_TRUE(r.message.startsWith("Previewed the non-admin blocking popup."));
    EXPECT_FALSE(r.error);
}

TEST_F(DevRig, WithoutAMonitorTheMonitorRowsSaySo) {
    struct Row {
        const char* handler;
        const char* title;
        const char* message;
        bool error;
    };
    const Row rows[] = {
        {"_dev_start_wind_down_test", "Wind-down", "No monitor wired.", true},
        {"_dev_wind_down_status", "Wind-down", "No monitor wired.", true},
        {"_dev_start_time_blocks_test", "Time blocks", "No monitor wired.", true},
        {"_dev_time_blocks_status", "Time blocks", "No monitor wired.", true},
        {"_dev_fire_churn_nudge", "Churn", "No monitor wired.", true},
        {"_dev_preview_enforce", "Auto-enforce", "No monitor available.", true},
        {"_dev_cancel_wind_down", "Wind-down", "Cancelled (if one was armed).", false},
        {"_dev_cancel_time_blocks", "Time blocks", "Cancelled (if one was running).", false},
    };
    previews.countdown = [](const QString&, const QString&, const QString&) {
        FAIL() << "previewed without a monitor";
    };
    frame.bare_developer.previews = &previews;
    const QByteArray before = file_bytes(path);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.handler);
        const ShownResult r = press(row.handler);
        EXPECT_EQ(r.title, row.title);
        EXPECT_EQ(r.message, row.message);
        EXPECT_EQ(r.error, row.error);
    }
    EXPECT_EQ(file_bytes(path), before);
}

}  // namespace
