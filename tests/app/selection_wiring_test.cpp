// The selection flows as the start-up assembles them over a bare main
// window, with the global hotkeys on the fake hotkeys through the real
// hotkey manager and keys on the fake injector: the five selection keys
// bound, smart paste's chord cleaning the application's clipboard and
// pasting into the window in front, the window's members reaching the same
// flows, and the expansion handler erasing a typed shortcut and pasting its
// snippet.
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "selection_wiring.h"
#include "fakes/event_wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "core/shell_services.h"
#include "data/snippet_store.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "fakes/placeholder_pages.h"
#include "gui/anywhere/anywhere_flows/window_members.h"
#include "gui/anywhere/anywhere_lists/snippet_picker.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/anywhere/selection_flows/selection_flows.h"
#include "gui/anywhere/shortcuts/hotkey_manager.h"
#include "gui/anywhere/shortcuts/snippet_expander.h"
#include "hotkey_wiring.h"
#include "oslayer/fake/fake_hotkeys.h"
#include "oslayer/fake/fake_injection.h"

namespace orvane::app {
namespace {

template <class Pred>
bool run_until(Pred done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) orvane::test::run_events_once();
    return done();
}

// Whether the batch is the Ctrl chord of `key`.
bool chord(const std::vector<os::KeyStroke>& b, std::uint16_t key) { return b.size() == 4 && b[1].code == key; }

class SelectionWiringTest : public ::testing::Test {
protected:
    ~SelectionWiringTest() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != &window_) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    gui::selection_flows::SelectionFlows* wire() {
        SelectionWiring in;
        in.config = &config_;
        in.window = &window_;
        in.snippets = &snippets_;
        in.tools = &tools_;
        in.expand_snippet = &expand_;
        return wire_selection_flows(in);
    }

    test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json"), default_config()};
    SnippetStore snippets_{dir_.file("snippets.json")};
    gui::dashboard::Dashboard window_{orvane::test::program_ports(), orvane::test::bare_frame(), &config_, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages()};
    os::fake::FakeHotkeys fake_;
    gui::shortcuts::HotkeyManager manager_{&config_, &fake_};
    os::fake::FakeKeyInjector keys_;
    AnywhereTools tools_;
    std::function<void(const std::string&)> expand_;
};

TEST_F(SelectionWiringTest, TheSelectionKeysReachTheFlowsAndSmartPasteCleansThePersonsClipboard) {
    auto* flows = wire();
    ASSERT_NE(flows, nullptr);
    EXPECT_EQ(gui::selection_flows::selection_flows_of(window_), flows);
    HotkeyWiring keys;
    keys.config = &config_;
    keys.hotkeys = &manager_;
    keys.tools = tools_;
    keys.dictation_toggle = [] {};
    keys.teleprompter = [] {};
    test::FakeUiPorts ui;
    const HotkeysWired wired = wire_hotkeys(ui, keys);
    for (const char* name : {"Write-into-field", "Rewrite-selection", "Selection-actions", "Smart-paste",
                             "Snippet-picker"}) {
        const auto it = std::find_if(wired.registered.begin(), wired.registered.end(),
                                     [&](const auto& r) { return r.first == name; });
        ASSERT_NE(it, wired.registered.end()) << name;
        EXPECT_TRUE(it->second) << name;
    }

    QGuiApplication::clipboard()->setText(QStringLiteral("broken\nline"));
    ASSERT_TRUE(fake_.tap("<ctrl>+<alt>+<shift>+v"));
    ASSERT_TRUE(run_until([] { return QGuiApplication::clipboard()->text() == QStringLiteral("broken line"); }));
    ASSERT_TRUE(run_until([&] { return !keys_.batches().empty() && chord(keys_.batches().back(), 0x56); }));
    EXPECT_EQ(keys_.focus_requests().size(), 1u);

    // The window's members are the same flows.
    auto* m = gui::anywhere_flows::WindowMembers::of(&window_);
    ASSERT_NE(m, nullptr);
    for (const auto* member : {&m->_start_write_into_field, &m->_start_rewrite_selection, &m->_start_selection_actions,
                               &m->_smart_paste, &m->_show_snippet_picker, &m->_open_snippet_manager})
        EXPECT_TRUE(static_cast<bool>(*member));
    m->_show_snippet_picker();
    ASSERT_NE(flows->snippet_picker(), nullptr);
    EXPECT_TRUE(flows->snippet_picker()->isVisible());
}

TEST_F(SelectionWiringTest, TheExpansionHandlerErasesTheShortcutAndPastesItsSnippet) {
    snippets_.add(";sig", "Best regards, Ann", "");
    wire();
    ASSERT_TRUE(expand_);
    expand_(";sig");
    ASSERT_FALSE(keys_.batches().empty());
    EXPECT_EQ(keys_.batches()[0].size(), 8u);  // four Backspaces, down and up
    ASSERT_TRUE(run_until([&] { return keys_.batches().size() == 2; }));
    EXPECT_TRUE(chord(keys_.batches()[1], 0x56));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Best regards, Ann"));

    // Switched off: no snippet watch.
    settings::snippet_expansion_enabled.set(config_, false);
    EXPECT_EQ(start_snippet_watch(config_, ShellServices{}, {}), nullptr);
}

}  // namespace
}  // namespace orvane::app
