// The main window's keyboard shortcuts, pressed with QTest key clicks on
// an active window offscreen.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/frame_parts.h"
#include "fakes/page_links.h"
#include "fakes/program_ports.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/palette/command_palette.h"
#include "gui/window/palette/palette_index.h"
#include "gui/window/palette/window_keys.h"
#include "gui/preferences/settings/export_options.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/toolkit/surfaces/toast.h"

using namespace orvane;
using namespace orvane::gui;
using orvane::gui::dashboard::Dashboard;

namespace {

// The real palette and the window's keys; the rest of the frame bare.
struct WindowKeysParts : test::BareFrame {
    void open_command_palette(Dashboard& w) override { palette::open_command_palette(w); }
    void bind_shortcuts(Dashboard& w) override { palette::bind_shortcuts(w); }
};


struct KeysFrame {
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    // A Clock page without the Reminders sub-page: it answers no.
    test::ClockPages clock;
    std::vector<QString>& clock_pages = clock.asked;
    // Ctrl+E runs the window's own Download my data, whose first step is
    // the question about dictations (answered as a cancel here).
    orvane::test::AnsweredDialogs ports;
    QStringList& dialogs = ports.titles;
    QPointer<QLineEdit> brain_input;
    WindowKeysParts parts;
    std::unique_ptr<Dashboard> window;

    Dashboard& make() {
        dashboard::PageBuilders pages = orvane::test::placeholder_pages();
        pages.brain_dump = [this](Dashboard&) {
            auto* page = new QWidget;
            auto* col = new QVBoxLayout(page);
            col->addWidget(new QLineEdit(page));
            brain_input = new QLineEdit(page);
            brain_input->setObjectName(QString::fromLatin1(dashboard::kBrainDumpInputName));
            col->addWidget(brain_input);
            return page;
        };
        window = std::make_unique<Dashboard>(ports, parts, &config, false, dashboard::WindowStores{}, pages);
        clock.answer = false;
        clock.attach(*window);
        window->resize(1200, 800);
        window->show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }
    int current() const { return window->tabs()->currentIndex(); }
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
        // A closed modal card leaves no window active offscreen.
        if (QApplication::activeWindow() != window.get()) {
            QApplication::setActiveWindow(window.get());
            EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
        QTest::keyClick(window.get(), key, mods);
        QCoreApplication::processEvents();
    }
    QString toast() const {
        auto* t = surfaces::current_toast(window.get());
        return t && !t->dismissed() ? t->message_label()->text() : QString();
    }
};

}  // namespace

TEST(WindowKeys, PageJumpsFollowTheAddOrderAndCycleWraps) {
    KeysFrame f;
    Dashboard& w = f.make();
    struct Case {
        int from;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int to;
    };
    const Case cases[] = {
        {0, Qt::Key_3, Qt::ControlModifier, 2},                     // About me, drawn seventh
        {0, Qt::Key_9, Qt::ControlModifier, 8},                     // Clock
        {10, Qt::Key_Tab, Qt::ControlModifier, 0},                  // past Account to Today
        {0, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 10},
        {4, Qt::Key_Comma, Qt::ControlModifier, 9},                 // Settings
    };
    for (const Case& c : cases) {
        w.tabs()->setCurrentIndex(c.from);
        f.press(c.key, c.mods);
        EXPECT_EQ(f.current(), c.to) << "from " << c.from << " key " << c.key;
    }
    EXPECT_EQ(w.tabs()->tabText(2), QStringLiteral("About me"));
    EXPECT_EQ(w.tabs()->tabText(8), QStringLiteral("Clock"));
}

TEST(WindowKeys, BrainDumpRemindersAndExport) {
    KeysFrame f;
    Dashboard& w = f.make();
    f.press(Qt::Key_B);
    EXPECT_EQ(w.tabs()->tabText(f.current()), QStringLiteral("Brain Dump"));
    ASSERT_TRUE(f.brain_input);
    EXPECT_TRUE(f.brain_input->hasFocus());
    // Without the Reminders sub-page Ctrl+R only selects the Clock page.
    f.press(Qt::Key_R);
    EXPECT_EQ(f.current(), 8);
    EXPECT_EQ(f.clock_pages, std::vector<QString>{QStringLiteral("reminders")});
    f.press(Qt::Key_E);
    EXPECT_EQ(f.dialogs, QStringList({QString::fromLatin1(settings_page::kExportOptionsTitle)}));
}

TEST(WindowKeys, UndoAndRedoThroughTheKeys) {
    KeysFrame f;
    Dashboard& w = f.make();
    f.press(Qt::Key_Z);
    EXPECT_EQ(f.toast(), QStringLiteral("Nothing to undo"));
    int rules = 1;
    w.push_undo(QStringLiteral("removed a rule"), [&] { ++rules; }, [&] { --rules; });
    rules = 0;
    f.press(Qt::Key_Z);
    EXPECT_EQ(rules, 1);
    EXPECT_EQ(f.toast(), QStringLiteral("Undone: removed a rule"));
    f.press(Qt::Key_Y);
    EXPECT_EQ(rules, 0);
    EXPECT_EQ(f.toast(), QStringLiteral("Redone: removed a rule"));
}

TEST(WindowKeys, NothingActsWhileTheWindowIsHidden) {
    KeysFrame f;
    Dashboard& w = f.make();
    w.hide();
    QCoreApplication::processEvents();
    for (Qt::Key key : {Qt::Key_3, Qt::Key_9, Qt::Key_Tab, Qt::Key_B, Qt::Key_K}) {
        QTest::keyClick(&w, key, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(f.current(), 0);
    EXPECT_FALSE(palette::palette_of(w)->isVisible());
}

TEST(WindowKeys, CtrlKOpensThePaletteAndTheCardListsTheKeys) {
    KeysFrame f;
    Dashboard& w = f.make();
    for (const auto& [key, mods] : {std::pair{Qt::Key_F1, Qt::KeyboardModifiers(Qt::NoModifier)},
                                    std::pair{Qt::Key_Slash, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        int rows = 0;
        bool closed_by_escape = false;
        f.ports.titles.clear();
        f.ports.answer = [&](QDialog& card) {
            rows = static_cast<int>(card.findChildren<QLabel*>(QStringLiteral("shortcutKey")).size());
            QObject::connect(&card, &QDialog::rejected, [&] { closed_by_escape = true; });
            QTest::keyClick(&card, Qt::Key_Escape);
            return card.result();
        };
        // The card runs modally through the window's ports.
        f.press(key, mods);
        EXPECT_EQ(f.ports.titles, QStringList{QStringLiteral("Keyboard shortcuts")});
        EXPECT_EQ(rows, 11);
        EXPECT_TRUE(closed_by_escape);
    }
    f.ports.answer = {};
    EXPECT_EQ(palette::shortcut_rows().size(), 11u);
    f.press(Qt::Key_K);
    EXPECT_TRUE(palette::palette_of(w)->isVisible());
}
