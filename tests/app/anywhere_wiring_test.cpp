// The anywhere tools as the start-up assembles them over a bare main window
// and a real chat window, with the global hotkeys on the fake hotkeys
// through the real hotkey manager: all fourteen keys bound in the table's
// order, the window's members, the Rera's key and the window's member reaching the one
// Rera, a switch turned off leaving its chord free while the same flow is
// still reached another way.
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "anywhere_wiring.h"

#include "selection_wiring.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "clipboard_watch.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "core/shell_services.h"
#include "data/clipboard_history.h"
#include "data/snippet_store.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "fakes/placeholder_pages.h"
#include "gui/anywhere/anywhere_flows/anywhere_flows.h"
#include "gui/anywhere/anywhere_flows/window_members.h"
#include "gui/anywhere/anywhere_lists/clipboard_popup.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/anywhere/helm/helm_overlay.h"
#include "gui/anywhere/text_tools/text_tools.h"
#include "gui/anywhere/shortcuts/hotkey_manager.h"
#include "hotkey_wiring.h"
#include "oslayer/fake/fake_hotkeys.h"

namespace orvane::app {
namespace {

namespace flows = gui::anywhere_flows;

class AnywhereWiringTest : public ::testing::Test {
protected:
    ~AnywhereWiringTest() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != &window_) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The start-up's order: the entry flows and the selection flows fill
    // the tools, then the keys bind.
    HotkeysWired start() {
        AnywhereWiring in;
        in.config = &config_;
        in.window = &window_;
        in.chat = &chat_;
        in.clipboard_history = &clips_;
        flows_ = wire_anywhere(in, tools_);
        SelectionWiring selection;
        selection.config = &config_;
        selection.window = &window_;
        selection.snippets = &snippets_;
        selection.tools = &tools_;
        selection.expand_snippet = &expand_;
        wire_selection_flows(selection);
        HotkeyWiring keys;
        keys.config = &config_;
        keys.hotkeys = &manager_;
        keys.tools = tools_;
        keys.dictation_toggle = [] {};
        keys.teleprompter = [] {};
        keys.after_screenshot_assist = [this] { watch_ = watch_clipboard(clips_, config_); };
        add_anywhere_keys(keys, flows_);
        return wire_hotkeys(ui_, keys);
    }
    bool helm_up() const { return flows_ && flows_->helm() && flows_->helm()->isVisible(); }
    flows::WindowMembers& members() { return *flows::WindowMembers::of(&window_); }

    test::FakeUiPorts ui_;
    test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json"), default_config()};
    gui::dashboard::Dashboard window_{orvane::test::program_ports(), orvane::test::bare_frame(), &config_, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages()};
    orvane::test::FakeUiPorts chat_ui_;
    gui::chat::ChatWidget chat_{chat_ui_, config_};
    ClipboardHistory clips_;
    SnippetStore snippets_{dir_.file("snippets.json")};
    std::function<void(const std::string&)> expand_;
    os::fake::FakeHotkeys fake_;
    gui::shortcuts::HotkeyManager manager_{&config_, &fake_};
    AnywhereTools tools_;
    flows::AnywhereFlows* flows_ = nullptr;
    std::unique_ptr<QObject> watch_;
};

TEST_F(AnywhereWiringTest, AllFourteenAreBoundInTheTablesOrderAndTheWindowHasTheMembers) {
    const HotkeysWired wired = start();
    const std::vector<std::string> order = {
        "Quick-capture",    "Quick-add",          "Screenshot-assist", "Clipboard",   "Text-transform",
        "Write-into-field", "Rewrite-selection",  "Selection-actions", "Smart-paste", "Snippet-picker",
        "Dictation-anywhere", "Rera",             "Teleprompter",      "Companion"};
    std::vector<std::string> got;
    for (const auto& [name, ok] : wired.registered) {
        got.push_back(name);
        EXPECT_TRUE(ok) << name;
    }
    EXPECT_EQ(got, order);

    // The window's members reach the same flows as the keys.
    flows::WindowMembers& m = members();
    for (const auto* member : {&m._show_quick_capture, &m._show_quick_add, &m._show_helm, &m._start_screenshot_assist,
                               &m._show_clipboard, &m._show_text_transform, &m._show_dictation_history,
                               &m._toggle_companion, &m._start_write_into_field, &m._start_rewrite_selection,
                               &m._start_selection_actions, &m._smart_paste, &m._show_snippet_picker,
                               &m._open_snippet_manager})
        EXPECT_TRUE(bool(*member));
    m._show_text_transform();
    EXPECT_TRUE(flows_->text_transform_popup() && flows_->text_transform_popup()->isVisible());
}

TEST_F(AnywhereWiringTest, TheReraKeyOpensTheReraWithTheChatCentredAndClosesBoth) {
    start();
    ASSERT_TRUE(fake_.tap("<ctrl>+<alt>+h"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return helm_up(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat_.isVisible() && chat_.centred(); }, 5000));
    ASSERT_TRUE(fake_.tap("<ctrl>+<alt>+h"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !helm_up(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !chat_.isVisible(); }, 5000));
}

TEST_F(AnywhereWiringTest, WithTheReraSwitchedOffItsKeyIsFreeButTheWindowStillOpensIt) {
    settings::helm_enabled.set(config_, false);
    start();
    EXPECT_FALSE(fake_.tap("<ctrl>+<alt>+h"));
    QApplication::processEvents();
    EXPECT_FALSE(helm_up());
    helm_member(&window_)();
    EXPECT_TRUE(helm_up());
}

TEST_F(AnywhereWiringTest, WithTheClipboardListSwitchedOffNothingIsKeptAndTheChipOpensTheEmptyPopup) {
    settings::clipboard_history_enabled.set(config_, false);
    start();
    EXPECT_FALSE(watch_);
    EXPECT_FALSE(fake_.tap("<ctrl>+<alt>+v"));
    members()._show_helm();
    ASSERT_TRUE(helm_up());
    QTest::mouseClick(flows_->helm()->chip(QStringLiteral("clipboard")), Qt::LeftButton);
    EXPECT_FALSE(helm_up());
    ASSERT_TRUE(flows_->clipboard_popup());
    EXPECT_TRUE(flows_->clipboard_popup()->isVisible());
    EXPECT_TRUE(clips_.items().empty());
}

// A bare window on the fake ports, whose flows' side the tests read.
struct AnywhereWindowSide : ::testing::Test {
    test::FakeUiPorts ui;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    std::unique_ptr<gui::dashboard::Dashboard> window = std::make_unique<gui::dashboard::Dashboard>(
        ui, orvane::test::bare_frame(), &config, false, gui::dashboard::WindowStores{},
        orvane::test::placeholder_pages());
};

// The flows' toasts over the window go through the window's ports, at the
// place the flow asked for; with the window gone nothing is shown.
TEST_F(AnywhereWindowSide, AToastGoesThroughTheWindowsPorts) {
    const flows::WindowSide side = window_side(window.get(), nullptr);
    ui.toasts.clear();
    ui.toast_options.clear();
    side.toast(QStringLiteral("Tip: every feature is one search away"), QStringLiteral("info"), QStringLiteral("top"));
    ASSERT_EQ(ui.toasts.size(), 1u);
    EXPECT_EQ(ui.toasts[0], (std::pair<std::string, std::string>{"info", "Tip: every feature is one search away"}));
    EXPECT_EQ(ui.toast_options[0].position, QStringLiteral("top"));
    window.reset();
    side.toast(QStringLiteral("late"), QStringLiteral("info"), QString());
    EXPECT_EQ(ui.toasts.size(), 1u);
}

// A said message goes through the window's ports with the flow's options,
// and still goes (to the floating card) once the window is gone.
TEST_F(AnywhereWindowSide, ASaidMessageGoesThroughTheWindowsPorts) {
    const flows::WindowSide side = window_side(window.get(), nullptr);
    ui.said.clear();
    gui::surfaces::SayOptions options;
    options.kind = QStringLiteral("success");
    options.duration_ms = 4000;
    side.say(QStringLiteral("Saved to your brain dump"), options);
    ASSERT_EQ(ui.said.size(), 1u);
    EXPECT_EQ(ui.said[0].first, QStringLiteral("Saved to your brain dump"));
    EXPECT_EQ(ui.said[0].second.kind, QStringLiteral("success"));
    EXPECT_EQ(ui.said[0].second.duration_ms, 4000);
    window.reset();
    side.say(QStringLiteral("late"), {});
    ASSERT_EQ(ui.said.size(), 2u);
    EXPECT_EQ(ui.said[1].first, QStringLiteral("late"));
}

}  // namespace
}  // namespace orvane::app
