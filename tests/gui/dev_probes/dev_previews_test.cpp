// The surface previews over the program's hooks (the anywhere tools, the
// change dispatcher, the celebration, the export question, the start-up
// routine), their edge cases as one table, and the test tone's WAV file
// checked sample by sample and reused by a second press.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include <QtEndian>
#include <cmath>

#include "core/config_manager.h"
#include "data/day_records.h"
#include "data/dictation_history.h"
#include "data/mission_store.h"
#include "dev_outlets_rig.h"
#include "fakes/log_watch.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/developer/dev_probes/dev_previews.h"
#include "gui/preferences/feedback/feedback_dialog.h"
#include "gui/toolkit/surfaces/capsule.h"

namespace orvane::test {
namespace {

using namespace gui::dev_probes;

struct Previews : ::testing::Test {
    OutletRecorder rec;
    TempDir dir;
    ConfigManager config{std::string(), json::object()};
    test::FakeUiPorts ui;
    PreviewSources sources;
    std::unique_ptr<SurfacePreviews> previews;

    Previews() { sources.config = &config; }
    SurfacePreviews& make() {
        previews = std::make_unique<SurfacePreviews>(ui, sources, rec.outlets());
        return *previews;
    }
    // The floating card's messages (said with the default options), and the
    // ones said at the top with their button labels.
    std::vector<QString> floating() const {
        std::vector<QString> out;
        for (const auto& [message, o] : ui.said)
            if (o.position != QStringLiteral("top")) out.push_back(message);
        return out;
    }
    std::vector<std::pair<QString, QString>> said() const {
        std::vector<std::pair<QString, QString>> out;
        for (const auto& [message, o] : ui.said)
            if (o.position == QStringLiteral("top")) out.emplace_back(message, o.action_label);
        return out;
    }
    // Presses the button of the last message said with one.
    void press_last_button() {
        for (auto it = ui.said.rbegin(); it != ui.said.rend(); ++it)
            if (it->second.action_callback) return it->second.action_callback();
        ADD_FAILURE() << "no message with a button";
    }
    // The alerts as (title, body).
    std::vector<std::pair<QString, QString>> alerts() const {
        std::vector<std::pair<QString, QString>> out;
        for (const std::string& b : ui.boxes) {
            if (b.rfind("alert: ", 0) != 0) continue;
            const std::string rest = b.substr(7);
            const auto bar = rest.find(" | ");
            out.emplace_back(QString::fromStdString(rest.substr(0, bar)), QString::fromStdString(rest.substr(bar + 3)));
        }
        return out;
    }
};

TEST_F(Previews, EachHookPreviewCallsItsHookAndAnAbsentOneShowsNothing) {
    LogWatch log;
    std::vector<std::string> called;
    const auto hook = [&](const char* name) { return [&called, name] { called.push_back(name); }; };
    sources.show_quick_add = hook("quick add");
    sources.start_screenshot_assist = hook("screenshot");
    sources.show_clipboard = hook("clipboard");
    sources.show_text_transform = hook("transform");
    sources.start_write_into_field = []() { throw std::runtime_error("the field is gone"); };
    sources.celebrate = hook("celebrate");
    make();
    previews->preview_quick_add();
    previews->preview_screenshot_assist();
    previews->preview_clipboard();
    previews->preview_text_transform();
    previews->preview_write_into_field();  // a failing hook is swallowed
    previews->preview_celebrations();
    previews->open_snippet_manager();  // absent
    previews->preview_helm();          // absent
    EXPECT_EQ(called, (std::vector<std::string>{"quick add", "screenshot", "clipboard", "transform", "celebrate"}));
    // The two absent ones show nothing and the log says which; the failing
    // hook is only logged.
    EXPECT_TRUE(rec.seen.empty());
    int absent = 0;
    for (const std::string& line : log.lines())
        absent += line.find("this window has no hook for it, so nothing is shown") != std::string::npos;
    EXPECT_EQ(absent, 2);
}

TEST_F(Previews, TheCompanionChangesGoThroughTheDispatcher) {
    json handed;
    sources.apply_ai_changes = [&](const json& changes) { handed = changes; };
    make().test_companion_changes();
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0], (json{{"action", "set_palette"}, {"value", "rose"}}));
    EXPECT_EQ(handed[1], (json{{"action", "quiet_category"}, {"category", "nudges"}, {"minutes", 5}}));
    EXPECT_EQ(rec.last().text, "Companion test applied: accent \u2192 rose, focus nudges quiet 5 min.");
    EXPECT_EQ(rec.last().title, "info");
    sources.apply_ai_changes = [](const json&) { throw std::runtime_error("no dispatcher"); };
    make().test_companion_changes();
    EXPECT_EQ(rec.last().text, "Companion test failed: no dispatcher");
    EXPECT_EQ(rec.last().title, "warning");
}

TEST_F(Previews, TheExportQuestionSaysWhatTheExporterWouldGet) {
    std::optional<bool> answer;
    sources.ask_export = [&] { return answer; };
    make();
    for (const std::optional<bool> a : {std::optional<bool>(), std::optional<bool>(true), std::optional<bool>(false)}) {
        answer = a;
        previews->preview_export_choice();
        ASSERT_FALSE(alerts().empty());
        EXPECT_EQ(alerts().back().first, "That's what the exporter would get");
        EXPECT_EQ(alerts().back().second, export_choice_text(a));
    }
    EXPECT_TRUE(alerts()[0].second.startsWith("You cancelled"));
    EXPECT_TRUE(alerts()[1].second.contains("<code>data/dictation_history.json</code>"));
    EXPECT_TRUE(alerts()[2].second.startsWith("Leave the transcripts out.  "));
}

// One press (or a few) and what it must leave behind.
TEST_F(Previews, TheEdgeCases) {
    struct Asked {
        QString id, title;
        std::function<void(const QString&)> yes, opt_out;
    };
    std::vector<Asked> asked;
    sources.ask_autocomplete = [&](const QString& id, const QString& title, std::function<void(const QString&)> yes,
                                   std::function<void(const QString&)> opt_out) {
        asked.push_back({id, title, yes, opt_out});
    };
    MissionStore missions(dir.file("missions.json"));
    sources.missions = &missions;
    QWidget window;
    int planned = 0;
    test::FakeUiPorts ports;
    ports.capsule_appears = false;  // noted, never shown
    const auto& capsules = ports.capsules;
    sources.hide_windows = [&] { window.hide(); };
    sources.plan_today = [&] { ++planned; };
    sources.startup_surfaces = [&] {
        gui::startup_appearance::Surfaces s;
        s.window = &window;
        s.show_and_raise = [&] { window.show(); };
        s.foreground_fullscreen = [] { return false; };
        s.ui = &ports;
        return s;
    };
    sources.weekday = [] { return 2; };  // a Wednesday
    make();

    // The auto-complete preview with no day at all: the sample, no answers wired.
    previews->preview_autocomplete_confirm();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].id, "dev-sample");
    EXPECT_EQ(asked[0].title, "Sample task (no pending task today)");
    EXPECT_FALSE(asked[0].yes);
    EXPECT_FALSE(asked[0].opt_out);

    // Only completed tasks: the sample again.
    DailyMission day;
    day.main_goal = "Sample goal";
    Task done;
    done.title = "Already done";
    done.status = "COMPLETED";
    day.tasks = {done};
    missions.set_mission(day);
    previews->preview_autocomplete_confirm();
    EXPECT_EQ(asked.back().id, "dev-sample");

    // Four long-toast presses alternate.
    for (int i = 0; i < 4; ++i) previews->show_long_toast();
    ASSERT_EQ(rec.seen.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rec.seen[i].text, i % 2 == 0 ? QString::fromLatin1(DEV_LONG_TOAST) : QStringLiteral("Saved"));
        EXPECT_EQ(rec.seen[i].title, i % 2 == 0 ? "info" : "success");
    }

    // The floating message steps through its two samples and wraps.
    for (int i = 0; i < 3; ++i) previews->show_floating_message();
    EXPECT_EQ(floating(),
              (std::vector<QString>{DEV_FLOATING_MESSAGES[0], DEV_FLOATING_MESSAGES[1], DEV_FLOATING_MESSAGES[0]}));

    // The three messages wherever the person looks, 3 s after the press:
    // no button, then Review, then Yes; a button says its label was pressed.
    for (int i = 0; i < 3; ++i) {
        const std::size_t before = said().size();
        previews->say_wherever();
        EXPECT_EQ(rec.last().text, "Coming in 3 seconds. Switch to another app to see it there.");
        EXPECT_EQ(ui.timer_delays(), std::vector<int>{3000});
        EXPECT_EQ(said().size(), before) << "nothing is said before the delay";
        EXPECT_EQ(ui.run_timers(), 1);
        ASSERT_EQ(said().size(), before + 1);
        EXPECT_EQ(said().back(), DEV_ANYWHERE_MESSAGES[i]);
        if (i == 1) {
            press_last_button();
            EXPECT_EQ(said().back(), std::make_pair(QStringLiteral("Review was pressed."), QString()));
        }
    }
    EXPECT_EQ(said()[0].second, QString());
    EXPECT_EQ(said()[1].second, "Review");
    EXPECT_EQ(said()[3].second, "Yes");

    // A log-on replay in tray mode with no tray icon would leave no way back
    // to the window: it comes back and says why.
    window.show();
    const std::size_t toasts = rec.seen.size();
    previews->sim_logon_start("tray");
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(rec.seen.size(), toasts + 1);
    EXPECT_EQ(rec.last().text, "That's a sign-in that waits in the tray; this window has no tray icon.");
    // An unknown mode is the window mode: the window comes up, with the toast.
    previews->sim_logon_start("banana");
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(rec.last().text,
              "That's a sign-in with \"Open the Orvane window\": visible, but it didn't take your focus.");
    EXPECT_EQ(planned, 0);
    EXPECT_TRUE(capsules.empty());
    // Hello mode: the window stays hidden, the hello capsule's button plans the day.
    previews->sim_logon_start("hello");
    EXPECT_FALSE(window.isVisible());
    ASSERT_EQ(capsules.size(), 1u);
    ASSERT_TRUE(capsules[0].second.on_action);
    capsules[0].second.on_action();
    EXPECT_EQ(planned, 1);

    // Days stored as numbers read as names, and the stored form shows the numbers.
    config.set({"chat_widget", "days"}, json::array({0, 2, 4}));
    previews->companion_schedule_today();
    EXPECT_EQ(rec.last().title, "Companion schedule today");
    QStringList lines = rec.last().text.split('\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "Today: wednesday, one of the companion's days");
    EXPECT_EQ(lines[1], "Saved days: monday, wednesday, friday  (stored as list [0, 2, 4])");
    EXPECT_EQ(lines[2], "Hours: 09:00 to 21:00");
    EXPECT_EQ(lines[3], "May speak first at all: yes");
    EXPECT_EQ(lines[4], "Daily reflection: on, set for 21:00, due 21:00 until 21:15");
    EXPECT_EQ(lines[5], "Check-ins: off, every 30 min when on");
    config.set({"chat_widget", "days"}, json::array({"tuesday"}));
    config.set({"chat_widget", "end_time"}, "20:00");
    previews->companion_schedule_today();
    lines = rec.last().text.split('\n');
    EXPECT_EQ(lines[0], "Today: wednesday, NOT one of its days");
    EXPECT_EQ(lines[1], "Saved days: tuesday  (stored as list [\"tuesday\"])");
    EXPECT_EQ(lines[4], "Daily reflection: on, set for 21:00, due 20:00 until 20:15");
}

TEST_F(Previews, YesAndTheOptOutChangeOnlyTheirTaskInTheStoredDay) {
    std::function<void(const QString&)> yes, opt_out;
    QString asked_id;
    sources.ask_autocomplete = [&](const QString& id, const QString&, std::function<void(const QString&)> y,
                                   std::function<void(const QString&)> o) {
        asked_id = id;
        yes = y;
        opt_out = o;
    };
    MissionStore missions(dir.file("missions.json"));
    sources.missions = &missions;
    DailyMission day;
    Task a, b;
    a.title = "Write the hero copy";
    a.status = "completed";
    b.title = "Record the demo GIF";
    Task c;
    c.title = "Morning review";
    day.tasks = {a, b, c};
    missions.set_mission(day);
    make().preview_autocomplete_confirm();
    ASSERT_EQ(asked_id.toStdString(), b.id);
    ASSERT_TRUE(yes && opt_out);
    opt_out(asked_id);
    auto stored = missions.today_mission();
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->tasks[1].status, "completed");
    EXPECT_TRUE(stored->tasks[1].no_auto_complete);
    yes(asked_id);
    stored = missions.today_mission();
    EXPECT_EQ(stored->tasks[1].status, "completed");
    EXPECT_NE(stored->tasks[2].status, "completed");
    EXPECT_FALSE(stored->tasks[2].no_auto_complete);
}

TEST_F(Previews, TheToneIsTheFormulaSampleBySampleAndASecondPressReusesTheFile) {
    const QString media = QString::fromStdString(dir.file("learning_media"));
    std::vector<json> shown;
    sources.media_dir = [&] { return media; };
    sources.show_ambient_card = [&](const json& card) {
        shown.push_back(card);
        return true;
    };
    make().preview_audio_card();
    const QString path = media + "/_dev_tone_a4.wav";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll();
    file.close();
    ASSERT_EQ(wav.size(), 44 + 57330 * 2);
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(u32(4), 36u + 57330u * 2u);
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(u16(20), 1u);      // PCM
    EXPECT_EQ(u16(22), 1u);      // mono
    EXPECT_EQ(u32(24), 44100u);  // rate
    EXPECT_EQ(u16(34), 16u);     // bits
    EXPECT_EQ(wav.mid(36, 4), "data");
    EXPECT_EQ(u32(40), 57330u * 2u);
    int mismatches = 0;
    for (int i = 0; i < 57330; ++i) {
        const double envelope = std::min({1.0, i / 2205.0, (57330 - i) / 2205.0});
        const auto want =
            static_cast<std::int16_t>(std::trunc(0.4 * envelope * 32767 * std::sin(2 * M_PI * 440 * i / 44100.0)));
        if (static_cast<std::int16_t>(u16(44 + 2 * i)) != want) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(static_cast<std::int16_t>(u16(44)), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (json{{"front", ""},
                              {"audio_front", "_dev_tone_a4.wav"},
                              {"back", "A4: the A above middle C (440 Hz)."},
                              {"deck", "Audio demo"}}));

    // A second press finds the file and leaves it as it is.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    file.write("marker");
    file.close();
    previews->preview_audio_card();
    EXPECT_EQ(QFileInfo(path).size(), 44 + 57330 * 2 + 6);
    EXPECT_EQ(shown.size(), 2u);

    // A media folder that cannot be made: the toast at the top, no card.
    QFile blocker(QString::fromStdString(dir.file("not_a_folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    sources.media_dir = [&] { return QString::fromStdString(dir.file("not_a_folder")) + "/media"; };
    make().preview_audio_card();
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(rec.last().text, "I couldn't build the audio demo card.");
    EXPECT_EQ(rec.last().title, "top");
}

TEST_F(Previews, WithoutAWorkingRerasHookThePreviewBuildsItsOwn) {
    int made = 0;
    std::vector<std::unique_ptr<QWidget>> reras;
    sources.show_helm = []() { throw std::runtime_error("the hook failed"); };
    sources.make_helm = [&]() -> QWidget* {
        ++made;
        reras.push_back(std::make_unique<QWidget>());
        return reras.back().get();
    };
    std::vector<QWidget*> dismissed;
    sources.dismiss_own_helm = [&](QWidget* rera) { dismissed.push_back(rera); };
    make().preview_helm();
    EXPECT_EQ(made, 1);
    QPointer<QWidget> first = previews->own_helm();
    ASSERT_TRUE(first);
    previews->preview_helm();  // the next replaces the first
    EXPECT_EQ(made, 2);
    EXPECT_NE(previews->own_helm(), first.data());
    // The showcase dismisses the Rera it holds.
    previews->showcase_motion();
    ui.run_timers();
    EXPECT_EQ(made, 3);
    ASSERT_EQ(dismissed.size(), 1u);
    EXPECT_EQ(dismissed[0], previews->own_helm());
}

TEST_F(Previews, TheDictationHistorySamplesAreRealEntriesAndRespectTheSwitch) {
    DictationHistory history(dir.file("dictation_history.json"), &config);
    int opened = 0;
    sources.dictation_history = [&] { return &history; };
    sources.open_dictation_history = [&] { ++opened; };
    make().preview_dictation_history();
    previews->preview_dictation_history();
    EXPECT_EQ(history.count(), 6u) << "backdated, so no sample counts as a repeat";
    const auto items = history.items();
    EXPECT_NE(items[0].text.find("beta invites"), std::string::npos);
    EXPECT_EQ(opened, 2);
    config.set({"settings", "dictation_history_enabled"}, false);
    previews->preview_dictation_history();
    EXPECT_EQ(history.count(), 6u);
    EXPECT_EQ(opened, 3);
    sources.dictation_history = [] { return nullptr; };
    make().preview_dictation_history();
    EXPECT_EQ(opened, 4);
}

TEST_F(Previews, TheMotionShowcaseRunsItsFourStepsOnTimersEvenWhenOneFails) {
    std::vector<std::string> steps;
    sources.show_helm = [&] { steps.push_back("helm"); };
    sources.dismiss_helm = [&]() { throw std::runtime_error("no Rera"); };
    sources.show_chat_bubble = [&] { steps.push_back("bubble"); };
    sources.show_sample_nudge = [&](const QString& message) -> QWidget* {
        steps.push_back(message.toStdString());
        return nullptr;
    };
    make().showcase_motion();
    EXPECT_EQ(ui.timer_delays(), (std::vector<int>{0, 4500, 5000, 6000}));
    EXPECT_TRUE(steps.empty()) << "nothing happens before the event loop turns";
    ui.run_timers();
    EXPECT_EQ(steps, (std::vector<std::string>{"helm", "bubble", SHOWCASE_NUDGE}));
}

TEST_F(Previews, EveryPanelOpensInOrderAndAFailureDoesNotStopTheNext) {
    std::vector<std::string> opened;
    sources.open_feedback = [&] { opened.push_back("feedback"); };
    sources.open_features = [&]() { throw std::runtime_error("closed at once"); };
    sources.open_palette = [&] { opened.push_back("palette"); };
    sources.open_inbox = [&] { opened.push_back("inbox"); };
    make().open_every_panel();
    EXPECT_EQ(opened, (std::vector<std::string>{"feedback", "palette", "inbox"}));
}

// The thank-you preview: the form comes up with nothing sent and switches
// to its thank-you once the form's own loop turns.
TEST_F(Previews, TheFeedbackThanksShowsOnceTheFormRuns) {
    bool thanked_at_start = true, thanked = false;
    sources.run_feedback_form = [&](std::function<void(QWidget*)> after_start) {
        gui::feedback::FeedbackDialog form(ui, gui::feedback::FeedbackSetup{});
        after_start(&form);
        thanked_at_start = form.thanked();
        ui.run_timers();
        thanked = form.thanked();
    };
    make().feedback_thanks();
    EXPECT_FALSE(thanked_at_start);
    EXPECT_TRUE(thanked);
    EXPECT_TRUE(rec.seen.empty());
}

}  // namespace
}  // namespace orvane::test
