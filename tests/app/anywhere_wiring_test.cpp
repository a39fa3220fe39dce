// The anywhere tools as the start-up assembles them over a bare main window
// and a real chat window, with the global hotkeys on the fake hotkeys
// through the real hotkey manager: every tool of this build bound in the
// table's order, the Rera's key and the window's member reaching the one
// Rera, a switch turned off leaving its chord free while the same flow is
// still reached another way.
#include "anywhere_wiring.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "clipboard_watch.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "core/shell_services.h"
#include "data/clipboard_history.h"
#include "fakes/test_util.h"
#include "gui/anywhere_flows/anywhere_flows.h"
#include "gui/anywhere_flows/window_members.h"
#include "gui/anywhere_lists/clipboard_popup.h"
#include "gui/chat_widget/chat_widget.h"
#include "gui/dashboard/dashboard.h"
#include "gui/helm/helm_overlay.h"
#include "gui/shortcuts/hotkey_manager.h"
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

    // The start-up's order: the flows fill the tools, then the keys bind.
    HotkeysWired start() {
        AnywhereWiring in;
        in.config = &config_;
        in.window = &window_;
        in.chat = &chat_;
        in.clipboard_history = &clips_;
        flows_ = wire_anywhere(in, tools_);
        HotkeyWiring keys;
        keys.config = &config_;
        keys.hotkeys = &manager_;
        keys.tools = tools_;
        keys.dictation_toggle = [] {};
        keys.teleprompter = [] {};
        keys.after_screenshot_assist = [this] { watch_ = watch_clipboard(clips_, config_); };
        keys.single_shot = [](int, std::function<void()>) {};
        add_anywhere_keys(keys, flows_);
        return wire_hotkeys(keys);
    }
    bool helm_up() const { return flows_ && flows_->helm() && flows_->helm()->isVisible(); }
    flows::WindowMembers& members() { return *flows::WindowMembers::of(&window_); }

    test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json"), default_config()};
    gui::dashboard::Dashboard window_{&config_, false, gui::dashboard::WindowStores{}};
    gui::chat::ChatWidget chat_{config_};
    ClipboardHistory clips_;
    os::fake::FakeHotkeys fake_;
    gui::shortcuts::HotkeyManager manager_{&config_, &fake_};
    AnywhereTools tools_;
    flows::AnywhereFlows* flows_ = nullptr;
    std::unique_ptr<QObject> watch_;
};

TEST_F(AnywhereWiringTest, EveryToolOfThisBuildIsBoundInTheTablesOrder) {
    const HotkeysWired wired = start();
    const std::vector<std::pair<std::string, bool>> all = {
        {"Quick-capture", bool(tools_.show_quick_capture)},
        {"Quick-add", bool(tools_.show_quick_add)},
        {"Screenshot-assist", bool(tools_.start_screenshot_assist)},
        {"Clipboard", bool(tools_.show_clipboard)},
        {"Text-transform", bool(tools_.show_text_transform)},
        {"Write-into-field", bool(tools_.start_write_into_field)},
        {"Rewrite-selection", bool(tools_.start_rewrite_selection)},
        {"Selection-actions", bool(tools_.start_selection_actions)},
        {"Smart-paste", bool(tools_.smart_paste)},
        {"Snippet-picker", bool(tools_.show_snippet_picker)},
        {"Dictation-anywhere", true},
        {"Rera", true},
        {"Teleprompter", true},
        {"Companion", true},
    };
    std::vector<std::string> want;
    for (const auto& [name, present] : all)
        if (present) want.push_back(name);
    std::vector<std::string> got;
    for (const auto& [name, ok] : wired.registered) {
        got.push_back(name);
        EXPECT_TRUE(ok) << name;
    }
    EXPECT_EQ(got, want);
    // The entry tools of the table are all here.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(all[i].second) << all[i].first;

    // The window's members reach the same flows as the keys.
    for (const auto* member : {&members()._show_quick_capture, &members()._show_quick_add, &members()._show_helm,
                               &members()._start_screenshot_assist, &members()._show_clipboard,
                               &members()._show_text_transform, &members()._show_dictation_history,
                               &members()._toggle_companion})
        EXPECT_TRUE(bool(*member));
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

}  // namespace
}  // namespace orvane::app
