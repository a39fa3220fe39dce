#include "dictation_wiring.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <memory>
#include <vector>

#include "core/config_manager.h"
#include "core/settings.h"
#include "core/shell_services.h"
#include "data/dictation_dictionary.h"
#include "data/dictation_history.h"
#include "dictation/cloud_fallback.h"
#include "dictation/speech_engine.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/event_wait.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/anywhere/anywhere_flows/anywhere_flows.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/anywhere/dictation/dictation_anywhere.h"
#include "gui/anywhere/dictation/dictation_pill.h"
#include "gui/anywhere/dictation/window_handles.h"
#include "gui/anywhere/shortcuts/tap_hold.h"
#include "fakes/ui_ports.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "oslayer/fake/fake_audio_input.h"
#include "oslayer/fake/fake_injection.h"

namespace orvane::app {
namespace {

TEST(DictationNotices, ThreeCloudFailuresInARowAskForOneCapsuleOnTheGuiThread) {
    dictation::set_speech_engine(nullptr);
    dictation::reset_cloud_fallback_state();
    test::FakeUiPorts ui;
    QObject window;
    const dictation::NoticeSink notices = fallback_notices(ui, window);
    for (int i = 0; i < 3; ++i) {
        const auto outcome =
            dictation::note_cloud_transcribe_failed("network", 0, "connection refused", nullptr, notices);
        EXPECT_EQ(outcome.delivered, i == 0) << i;
    }
    EXPECT_TRUE(ui.capsules.empty()) << "the capsule waits for the GUI thread's turn";
    QElapsedTimer t;
    t.start();
    while (ui.capsules.empty() && t.elapsed() < 3000) orvane::test::run_events_once();
    QApplication::processEvents();
    ASSERT_EQ(ui.capsules.size(), 1u);
    EXPECT_EQ(ui.capsules[0].first, QString::fromStdString(dictation::cloud_fallback_message("offline")));
    EXPECT_EQ(ui.capsules[0].second.duration_ms, 9000);
    EXPECT_EQ(dictation::cloud_fallback_state().notices_shown, 1);
    // Nothing lent: the notice cannot go up, and no cooldown starts.
    dictation::reset_cloud_fallback_state();
    EXPECT_FALSE(dictation::note_cloud_transcribe_failed("network", 0, "refused", nullptr, {}).delivered);
    EXPECT_EQ(dictation::cloud_fallback_state().last_notice_at, 0.0);
    dictation::reset_cloud_fallback_state();
}

TEST(DictationNotices, ANoticeStillQueuedWhenTheWindowGoesShowsNothing) {
    test::FakeUiPorts ui;
    auto window = std::make_unique<QObject>();
    const dictation::NoticeSink notices = fallback_notices(ui, *window);
    EXPECT_TRUE(notices("Dictation went to this computer's model.", "#e0a030", 5000));
    window.reset();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_TRUE(ui.capsules.empty());
}

// Dictation anywhere as the start-up wires it: the shell's callbacks drive
// the one controller, the window holds its toggle, gesture and latest pill,
// and a tap on the key shows the one-time tip.  The callbacks do nothing
// once the controller is gone.
TEST(DictationAnywhereWiring, TheKeyTheWindowAndTheShellReachTheOneController) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    settings::privacy_mode.set(config, "fully_local");  // no cloud is dialled
    os::fake::FakeKeyInjector injector;
    os::fake::FakeAudioInput audio;
    os::fake::ScopedAudioInput scoped_audio(&audio);
    audio.hold_reads();  // the recording stays open
    gui::dashboard::WindowStores stores;
    gui::dashboard::Dashboard window(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, stores, orvane::test::placeholder_pages());
    ShellServices shell;
    auto controller = make_dictation_anywhere(window, &config, shell);
    const DictationCallbacks& callbacks = shell.dictation;
    ASSERT_TRUE(callbacks.is_active && callbacks.start && callbacks.stop && callbacks.cancel && callbacks.toggle);
    gui::shortcuts::TapOrHold key({.is_active = callbacks.is_active,
                                   .start = callbacks.start,
                                   .stop = callbacks.stop,
                                   .cancel = callbacks.cancel},
                                  gui::shortcuts::HOLD_THRESHOLD_S, false);
    attach_dictation_key(*controller, key, window, &config);
    auto* handles = gui::dictation::DictationHandles::of(&window);
    ASSERT_TRUE(handles);
    EXPECT_EQ(handles->gesture, &key);
    ASSERT_TRUE(handles->toggle);

    key.pressed();
    key.released(0.1);  // a tap: it keeps listening
    EXPECT_TRUE(callbacks.is_active());
    ASSERT_TRUE(controller->active_pill());
    EXPECT_EQ(handles->indicator.data(), controller->active_pill());
    EXPECT_TRUE(controller->active_pill()->hands_free_bubble()) << "the first tap shows the tip";
    handles->toggle();  // the window's toggle stops it
    EXPECT_FALSE(callbacks.is_active());
    callbacks.cancel();
    audio.release_reads();

    controller.reset();
    EXPECT_FALSE(callbacks.is_active());
    callbacks.start();  // nothing to start any more
    EXPECT_FALSE(callbacks.is_active());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &window) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The pill's and the cards' history opener is the program's own (the
// anywhere flows', which put the Rera away first), also when the flows are
// made after the controller; "My words..." opens the window's dictionary
// over the main window, and every dictation is lent the window's stores.
TEST(DictationAnywhereWiring, TheHistoryIsTheProgramsAndMyWordsOpensOverTheWindow) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    DictationDictionary words(dir.file("dictation_dictionary.json"), &config);
    DictationHistory history(dir.file("dictation_history.json"), &config);
    gui::dashboard::WindowStores stores;
    stores.dictation_dictionary = &words;
    stores.dictation_history = &history;
    gui::dashboard::Dashboard window(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, stores, orvane::test::placeholder_pages());
    ShellServices shell;
    auto controller = make_dictation_anywhere(window, &config, shell);
    words.add("my address", "12 Orchid Lane");
    EXPECT_EQ(controller->apply_dictation_dictionary(QStringLiteral("send it to my address")).hits, 1);
    EXPECT_FALSE(controller->remember_dictation(QStringLiteral("call the dentist")).isEmpty());
    EXPECT_EQ(history.count(), 1u);
    int opened = 0;
    QWidget popup;
    gui::anywhere_flows::FlowServices s;
    s.open_dictation_history = [&](DictationHistory*) -> QWidget* {
        ++opened;
        return &popup;
    };
    auto* flows = new gui::anywhere_flows::AnywhereFlows(orvane::test::program_ports(), std::move(s), &window);
    controller->show_history();
    EXPECT_EQ(opened, 1);
    controller->open_history_from_pill();
    EXPECT_EQ(opened, 2);

    QWidget* parent = nullptr;
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            parent = modal->parentWidget();
            modal->close();
        }
    });
    controller->open_dictionary_from_pill();
    EXPECT_EQ(parent, &window);
    delete flows;
    controller.reset();
}

}  // namespace
}  // namespace orvane::app
