// Per-page help over a real main window on a temporary configuration: the
// read markers on the pages and the rail, the rail's links, the help tour
// and where the card and the markers sit.
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/frame_parts.h"
#include "fakes/help_frame.h"
#include "fakes/program_ports.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/help/help_content.h"
#include "gui/window/help/tab_help.h"
#include "fakes/pretend_system.h"
#include "fakes/event_wait.h"
#include "gui/window/sidebar/help_dot.h"
#include "gui/window/sidebar/sidebar_nav.h"
#include "gui/window/sidebar/sidebar_shell.h"

using namespace orvane;
using namespace orvane::gui;
using orvane::gui::dashboard::Dashboard;

namespace {

struct HelpFrame {
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    test::WithHelp<> parts;
    std::unique_ptr<Dashboard> window;

    Dashboard& make() {
        window = std::make_unique<Dashboard>(orvane::test::program_ports(), parts, &config, false,
                                             dashboard::WindowStores{}, orvane::test::placeholder_pages());
        // Wide enough that the rail keeps its names and links.
        window->resize(1400, 820);
        window->show();
        QCoreApplication::processEvents();
        return *window;
    }
    help::TabHelp& helps() { return help::tab_help_of(*window); }
    int index_of(const QString& label) { return window->tab_labels().indexOf(label); }
    sidebar::HelpDot* rail_dot(const QString& label) {
        return window->tabs()->tabBar()->entries()[index_of(label)].help_dot;
    }
    sidebar::HelpDot* page_dot(const QString& label) { return helps().wrapper(label)->badge(); }
    QStringList stored() {
        QStringList out;
        for (const auto& v : settings::tab_help_seen.get(config)) out.append(QString::fromStdString(v.get<std::string>()));
        return out;
    }
    sidebar::SidebarNav* nav() { return window->tabs()->tabBar(); }
    bool tour_link_shows() { return nav()->tour_row()->isVisible(); }
    bool mark_all_shows() { return nav()->mark_all_link()->isVisible(); }
    // The card the help tour opens 180 ms after its page switch.
    help::HelpCard* wait_card(const QString& key) {
        for (int i = 0; i < 150; ++i) {
            QTest::qWait(20);
            if (auto* c = helps().open_card(); c && c->key() == key && c->isVisible()) return c;
        }
        return nullptr;
    }
};

}  // namespace

TEST(TabHelp, FirstRunEverythingUnreadAndTheRailOffersTheTour) {
    HelpFrame f;
    Dashboard& w = f.make();
    for (const QString& label : w.tab_help_order()) {
        SCOPED_TRACE(label.toStdString());
        ASSERT_NE(f.page_dot(label), nullptr);
        EXPECT_FALSE(f.page_dot(label)->is_seen());
        ASSERT_NE(f.rail_dot(label), nullptr);
        EXPECT_FALSE(f.rail_dot(label)->is_seen());
    }
    // Clock has no help: no marker on the page or the rail.
    EXPECT_EQ(f.helps().wrapper("Clock"), nullptr);
    EXPECT_EQ(f.rail_dot("Clock"), nullptr);
    EXPECT_TRUE(f.tour_link_shows());
    EXPECT_EQ(f.nav()->tour_link()->text(), QStringLiteral("Start app tour"));
    EXPECT_TRUE(f.mark_all_shows());
}

TEST(TabHelp, OpeningACardReadsItsPageOnceInReadingOrder) {
    HelpFrame f;
    Dashboard& w = f.make();
    f.helps().show_tab_help("Calendar");
    // Both markers grey at once, before the card is closed.
    EXPECT_TRUE(f.page_dot("Calendar")->is_seen());
    EXPECT_TRUE(f.rail_dot("Calendar")->is_seen());
    EXPECT_FALSE(f.page_dot("Today")->is_seen());
    EXPECT_EQ(f.nav()->tour_link()->text(), QStringLiteral("Continue app tour"));
    EXPECT_TRUE(f.tour_link_shows());
    // The rail's marker switches to its page and opens the card there.
    emit w.tabs()->helpRequested(f.index_of("Apps && Sites"));
    EXPECT_EQ(w.tabs()->currentIndex(), f.index_of("Apps && Sites"));
    ASSERT_NE(f.helps().open_card(), nullptr);
    EXPECT_EQ(f.helps().open_card()->windowTitle(), QStringLiteral("Apps & Sites"));
    EXPECT_EQ(f.helps().open_card()->primary()->text(), QStringLiteral("Got it"));
    EXPECT_EQ(f.helps().open_card()->link()->text(), QStringLiteral("Start App Tour"));
    // The page's own marker opens its card too; reading twice keeps one entry.
    f.page_dot("Calendar")->click();
    EXPECT_EQ(f.stored(), (QStringList{"Calendar", "Apps && Sites"}));
    // A page without help opens nothing and reads nothing.
    f.helps().show_tab_help("Clock");
    EXPECT_EQ(f.helps().open_card()->key(), QStringLiteral("Calendar"));
    EXPECT_EQ(f.stored().size(), 2);
}

TEST(TabHelp, TheHelpTourContinuesPastClockAndEndsOnAccount) {
    HelpFrame f;
    Dashboard& w = f.make();
    settings::tab_help_seen.set(f.config, json::array({"Today", "Calendar", "About me", "Apps && Sites", "Companion",
                                                        "Brain Dump", "Notes", "Learning"}));
    emit w.tabs()->tourRequested();
    help::HelpCard* settings_card = f.wait_card("Settings");
    ASSERT_NE(settings_card, nullptr);
    EXPECT_EQ(w.tabs()->currentIndex(), f.index_of("Settings"));
    EXPECT_EQ(settings_card->primary()->text(), QStringLiteral("Next  \u2192"));
    ASSERT_NE(settings_card->link(), nullptr);
    EXPECT_EQ(settings_card->link()->text(), QStringLiteral("Stop tour"));
    QPointer<help::HelpCard> first(settings_card);
    settings_card->primary()->click();
    help::HelpCard* account = f.wait_card("Account");
    ASSERT_NE(account, nullptr);
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_EQ(account->primary()->text(), QStringLiteral("Done"));
    EXPECT_EQ(account->link(), nullptr);
    account->primary()->click();
    QCoreApplication::processEvents();
    // Everything read now: neither link shows.
    EXPECT_FALSE(f.tour_link_shows());
    EXPECT_FALSE(f.mark_all_shows());

    // "Start App Tour" on any card starts at Today, whatever was read.
    f.helps().show_tab_help("Notes");
    f.helps().open_card()->link()->click();
    help::HelpCard* today = f.wait_card("Today");
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(w.tabs()->currentIndex(), 0);

    // A card opened while another is open closes the first.
    QPointer<help::HelpCard> before(f.helps().open_card());
    f.helps().show_tab_help("Learning");
    QCoreApplication::processEvents();
    EXPECT_TRUE(!before || !before->isVisible());
    EXPECT_EQ(f.helps().open_card()->key(), QStringLiteral("Learning"));
}

TEST(TabHelp, MarkAllAsReadHidesBothLinksAndGreysEveryMarker) {
    HelpFrame f;
    Dashboard& w = f.make();
    emit w.tabs()->markAllReadRequested();
    EXPECT_FALSE(f.tour_link_shows());
    EXPECT_FALSE(f.mark_all_shows());
    for (const QString& label : w.tab_help_order()) {
        EXPECT_TRUE(f.page_dot(label)->is_seen()) << label.toStdString();
        EXPECT_TRUE(f.rail_dot(label)->is_seen()) << label.toStdString();
    }
    EXPECT_EQ(f.stored(), w.tab_help_order());
    // The read state outlives the window.
    f.window.reset();
    Dashboard& again = f.make();
    EXPECT_TRUE(f.page_dot("Today")->is_seen());
    EXPECT_FALSE(f.tour_link_shows());
    // The developer reset: everything amber again and the tour from Today.
    f.helps().reset_read_state();
    EXPECT_FALSE(f.page_dot("Notes")->is_seen());
    EXPECT_FALSE(f.rail_dot("Notes")->is_seen());
    EXPECT_EQ(f.nav()->tour_link()->text(), QStringLiteral("Start app tour"));
    ASSERT_NE(f.wait_card("Today"), nullptr);
    EXPECT_EQ(again.tabs()->currentIndex(), 0);
}

TEST(TabHelp, MarkersAndTheCardSitWhereTheyBelong) {
    HelpFrame f;
    Dashboard& w = f.make();
    w.tabs()->setCurrentIndex(f.index_of("Companion"));
    QCoreApplication::processEvents();
    help::TabWithHelp* companion = f.helps().wrapper("Companion");
    ASSERT_NE(companion->gear(), nullptr);
    const QRect dot = companion->badge()->geometry();
    EXPECT_EQ(dot.top(), 12);
    EXPECT_EQ(companion->width() - (dot.x() + dot.width()), 20);
    EXPECT_EQ(dot.x() - (companion->gear()->x() + companion->gear()->width()), 8);
    EXPECT_EQ(companion->gear()->y(), 12);
    EXPECT_EQ(companion->gear()->toolTip(), QStringLiteral("Settings for this tab"));
    // About me: the marker alone.
    EXPECT_EQ(f.helps().wrapper("About me")->gear(), nullptr);
    EXPECT_NE(f.helps().wrapper("About me")->badge(), nullptr);

    f.helps().show_tab_help("Today");
    help::HelpCard* card = f.helps().open_card();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->width(), 440);
    const QRect win = w.geometry();
    EXPECT_EQ(card->x(), win.left() + win.width() - 440 - 18);
    EXPECT_EQ(card->y(), win.top() + 60);
    // The corner close only closes: nothing more is read.
    card->close_button()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.stored(), QStringList{"Today"});
}

// Nor do they sit on a card's edge: a rounded card reaching into the
// corner (the Today page's mission card) moves down clear of them; a plain
// container there, or a card already below them, keeps its place.
TEST(TabHelp, TheCornerKeepsOffACardsEdge) {
    const auto corner_of = [](help::TabWithHelp& tab) { return tab.badge()->geometry() | tab.gear()->geometry(); };
    struct Case {
        const char* name;
        const char* sheet;
        int margin;
        bool moves;
    };
    for (const Case& c : {Case{"a rounded card", "background: #1c2230; border: 1px solid #2c3a48; border-radius: 14px;", 8, true},
                          Case{"a plain container", "background: transparent;", 8, false},
                          Case{"a card below the corner", "background: #1c2230; border-radius: 14px;", 60, false}}) {
        auto* content = new QWidget;
        auto* col = new QVBoxLayout(content);
        col->setContentsMargins(c.margin, c.margin, c.margin, c.margin);
        auto* card = new QFrame(content);
        card->setObjectName(QStringLiteral("someCard"));
        card->setStyleSheet(QStringLiteral("QFrame#someCard { %1 }").arg(QLatin1String(c.sheet)));
        card->setMinimumHeight(160);
        col->addWidget(card);
        col->addStretch(1);
        help::TabWithHelp tab(content, QStringLiteral("Today"), QStringLiteral("focus"), true);
        tab.resize(600, 400);
        tab.show();
        QTest::qWait(50);
        const auto clear = [&] {
            return QRect(card->mapTo(&tab, QPoint(0, 0)), card->size()).top() > corner_of(tab).bottom();
        };
        if (c.moves) {
            EXPECT_TRUE(orvane::test::run_events_until(clear, 3000)) << c.name;
            EXPECT_GT(tab.room(), 0) << c.name;
            EXPECT_LT(tab.room(), 40) << c.name;
        } else {
            EXPECT_EQ(tab.room(), 0) << c.name;
        }
    }
}

// The corner's marker and gear never cover the page: a control under them
// at rest moves the page down just clear of them, a page with nothing
// there keeps its place, and over a scrolled page they go up with it.
TEST(TabHelp, TheCornerNeverCoversTheControlsOfItsPage) {
    const auto corner_of = [](help::TabWithHelp& tab) { return tab.badge()->geometry() | tab.gear()->geometry(); };
    const auto page_rect = [](help::TabWithHelp& tab, QWidget* w) {
        return QRect(w->mapTo(&tab, QPoint(0, 0)), w->size());
    };
    {
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(8, 8, 8, 8);
        row->addStretch(1);
        auto* button = new QPushButton(QStringLiteral("Suggest tasks"), content);
        row->addWidget(button, 0, Qt::AlignTop);
        help::TabWithHelp tab(content, QStringLiteral("Today"), QStringLiteral("focus"), true);
        tab.resize(600, 300);
        tab.show();
        QTRY_VERIFY(tab.room() > 0);
        // The new margin reaches the button with the layout's next pass.
        QTRY_VERIFY(!page_rect(tab, button).intersects(corner_of(tab)));
        EXPECT_EQ(tab.badge()->y(), 12);
        // Only just: the page keeps the rest of its height.
        EXPECT_LT(tab.room(), 40);
    }
    {
        auto* area = new QScrollArea;
        auto* inner = new QWidget;
        auto* col = new QVBoxLayout(inner);
        col->setContentsMargins(8, 8, 8, 8);
        auto* left = new QPushButton(QStringLiteral("Add"), inner);
        col->addWidget(left, 0, Qt::AlignLeft);
        col->addSpacing(150);
        auto* further = new QPushButton(QStringLiteral("Turn on"), inner);
        col->addWidget(further, 0, Qt::AlignRight);
        col->addSpacing(900);
        area->setWidget(inner);
        area->setWidgetResizable(true);
        help::TabWithHelp tab(area, QStringLiteral("Brain Dump"), QStringLiteral("focus"), true);
        tab.resize(600, 400);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        QTest::qWait(50);
        EXPECT_EQ(tab.room(), 0);
        EXPECT_EQ(tab.badge()->y(), 12);
        // The last puts the lower button where the corner rests.
        for (int scrolled : {40, 400, further->y() - 14}) {
            area->verticalScrollBar()->setValue(scrolled);
            QCoreApplication::processEvents();
            EXPECT_EQ(tab.badge()->y(), 12 - scrolled) << scrolled;
            EXPECT_EQ(tab.gear()->y(), 12 - scrolled) << scrolled;
            EXPECT_FALSE(page_rect(tab, further).intersects(corner_of(tab))) << scrolled;
        }
        area->verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        EXPECT_EQ(tab.badge()->y(), 12);
    }
}

// Where a reminder can show is the tray as this system names it.
TEST(TabHelp, TheRemindersHelpNamesTheTrayOfThisSystem) {
    for (const bool windows : {true, false}) {
        test::PretendWindows pretend(windows);
        const help::HelpText* reminders = help::help_for(QStringLiteral("Reminders"));
        ASSERT_NE(reminders, nullptr);
        const QString text = reminders->body.join(QLatin1Char('\n'));
        EXPECT_EQ(text.contains(QStringLiteral("or the Windows tray.")), windows) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("or the system tray.")), !windows) << text.toStdString();
    }
}
