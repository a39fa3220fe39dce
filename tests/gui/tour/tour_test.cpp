// The guided tour over a real main window, offscreen: its stops, the chip,
// the dim with its lit hole, moving on, skipping, and clicks through the
// dim.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "fakes/pretend_system.h"
#include "gui/toolkit/controls/header_chrome.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/sidebar/sidebar_nav.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/window/tour/tour.h"

using namespace orvane;
using namespace orvane::gui;
using orvane::gui::dashboard::Dashboard;
using orvane::gui::tour::TourChipController;

namespace {

// The real tour; the palette only counted.
struct TourParts : test::BareFrame {
    void start_dashboard_tour(Dashboard& w) override { tour::start_dashboard_tour(w); }
};

struct TourFrame {
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    TourParts parts;
    int& palette_opens = parts.palette_opens;
    // The program's ports, the explanations answered by the test.
    orvane::test::AnsweredDialogs ports;
    std::unique_ptr<Dashboard> window;

    Dashboard& make() {
        window = std::make_unique<Dashboard>(ports, parts, &config, false,
                                             dashboard::WindowStores{}, orvane::test::placeholder_pages());
        window->move(10, 10);
        window->resize(1400, 820);
        window->show();
        QCoreApplication::processEvents();
        // Both header controls of the tour showing.
        window->header_parts().cowork_main_btn->show();
        window->header_parts().feedback_btn->show();
        QCoreApplication::processEvents();
        return *window;
    }
    TourChipController& start() {
        window->start_dashboard_tour();
        QCoreApplication::processEvents();
        return *tour::tour_of(*window);
    }
    // Where the chip of a page stop belongs: under the page's rail entry.
    QRect entry_in_window(int index) {
        sidebar::SidebarNav* nav = window->tabs()->tabBar();
        const QRect r = nav->tabRect(index);
        return QRect(nav->mapTo(window.get(), r.topLeft()), r.size());
    }
    void settle(int ms = 0) {
        QTest::qWait(ms);
        QCoreApplication::processEvents();
    }
};

// Whether a pixel near (x, y) is the outline's teal.
bool teal_near(const QImage& image, int x, int y) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const QColor c = image.pixelColor(x + dx, y + dy);
            if (std::abs(c.red() - 0x18) < 40 && std::abs(c.green() - 0xC8) < 40 && std::abs(c.blue() - 0xC8) < 40)
                return true;
        }
    return false;
}

}  // namespace

TEST(GuidedTour, NineStopsWhenEverythingShowsAndHiddenControlsAreLeftOut) {
    TourFrame f;
    Dashboard& w = f.make();
    TourChipController& t = f.start();
    ASSERT_TRUE(t.running());
    EXPECT_EQ(t.stop_count(), 9);
    EXPECT_EQ(t.progress_label()->text(), QStringLiteral("1 of 9"));
    ASSERT_NE(t.chip(), nullptr);
    EXPECT_EQ(t.chip()->label()->text(), QStringLiteral("Click: Today"));
    EXPECT_TRUE(t.overlay()->isVisible());
    EXPECT_TRUE(t.skip_button()->isVisible());
    EXPECT_EQ(t.chip()->pulse()->state(), QAbstractAnimation::Running);
    std::vector<QString> titles;
    for (const auto& s : tour::dashboard_stops(w)) titles.push_back(s.popup_title);
    EXPECT_EQ(titles, (std::vector<QString>{"Today", "Co-working sessions", "Calendar", "About me", "Apps & Sites",
                                            "Companion", "Brain Dump", "Settings", "Feedback"}));
    // The Apps & Sites stop names the hosts file as this system has it.
    for (const bool windows : {true, false}) {
        test::PretendWindows pretend(windows);
        QString apps;
        for (const auto& s : tour::dashboard_stops(w))
            if (s.popup_title == QStringLiteral("Apps & Sites")) apps = s.popup_body;
        EXPECT_EQ(apps.contains(QStringLiteral("edits your Windows hosts file,")), windows) << apps.toStdString();
        EXPECT_EQ(apps.contains(QStringLiteral("edits this computer's hosts file,")), !windows) << apps.toStdString();
    }

    // A second start ends the running tour first: one controller, from the top.
    w.header_parts().feedback_btn->hide();
    QCoreApplication::processEvents();
    TourChipController& again = f.start();
    EXPECT_EQ(&again, &t);
    EXPECT_EQ(w.findChildren<TourChipController*>().size(), 1);
    EXPECT_EQ(again.stop_count(), 8);
    EXPECT_EQ(again.progress_label()->text(), QStringLiteral("1 of 8"));
    f.settle(20);
    EXPECT_EQ(w.findChildren<tour::TourOverlay*>().size(), 1);
}

TEST(GuidedTour, AChipAnswersOnlyItsFirstClick) {
    TourFrame f;
    Dashboard& w = f.make();
    w.tabs()->setCurrentIndex(3);
    TourChipController& t = f.start();
    QPointer<tour::TourChip> chip(t.chip());
    int explanations = 0, switches = 0;
    QObject::connect(w.tabs(), &sidebar::SidebarShell::currentChanged, [&] { ++switches; });
    f.ports.answer = [&](QDialog&) {
        ++explanations;
        // A second click while the explanation is open.
        QTest::mouseClick(chip.data(), Qt::LeftButton);
        return static_cast<int>(QDialog::Accepted);
    };
    QTest::mouseClick(chip.data(), Qt::LeftButton);
    QTest::mouseClick(chip.data(), Qt::LeftButton);
    EXPECT_EQ(explanations, 1);
    EXPECT_EQ(switches, 1);
    EXPECT_EQ(w.tabs()->currentIndex(), 0);
    // A right click is not the chip's.
    f.settle(300);
    ASSERT_NE(t.chip(), nullptr);
    f.ports.answer = [&](QDialog&) {
        ++explanations;
        return static_cast<int>(QDialog::Accepted);
    };
    QTest::mouseClick(t.chip(), Qt::RightButton);
    EXPECT_EQ(explanations, 1);
}

TEST(GuidedTour, ClosingTheExplanationByItsCloseButtonMovesOn) {
    TourFrame f;
    f.make();
    TourChipController& t = f.start();
    f.ports.answer = [](QDialog& explanation) {
        explanation.show();
        explanation.close();  // what the window's close button does
        return explanation.result();
    };
    QTest::mouseClick(t.chip(), Qt::LeftButton);
    EXPECT_EQ(f.ports.titles, QStringList{QStringLiteral("Today")});
    f.settle(300);
    EXPECT_EQ(t.position(), 1);
    ASSERT_NE(t.chip(), nullptr);
    EXPECT_EQ(t.chip()->label()->text(), QStringLiteral("Click: Body-doubling"));
    EXPECT_EQ(t.progress_label()->text(), QStringLiteral("2 of 9"));
    // The header control is lit: the spotlight is the Co-work pill.
    QWidget* pill = f.window->header_parts().cowork_main_btn;
    EXPECT_EQ(t.overlay()->spotlight(), QRect(pill->mapTo(f.window.get(), QPoint(0, 0)), pill->size()));
}

TEST(GuidedTour, SkipRemovesEverythingAtOnce) {
    TourFrame f;
    f.make();
    TourChipController& t = f.start();
    QPointer<QWidget> chip(t.chip()), dim(t.overlay()), skip(t.skip_button()), progress(t.progress_label());
    int finished = 0;
    QObject::connect(&t, &TourChipController::tour_finished, [&] { ++finished; });
    QTest::mouseClick(t.skip_button(), Qt::LeftButton);
    EXPECT_FALSE(t.running());
    EXPECT_EQ(finished, 1);
    for (QWidget* piece : {chip.data(), dim.data(), skip.data(), progress.data()}) EXPECT_TRUE(!piece || !piece->isVisible());
    f.settle(300);
    EXPECT_TRUE(!chip && !dim && !skip && !progress);
    EXPECT_EQ(t.position(), -1);
}

TEST(GuidedTour, TheChipAndTheSpotlightFollowTheWindow) {
    TourFrame f;
    Dashboard& w = f.make();
    TourChipController& t = f.start();
    for (const QSize size : {QSize(1400, 820), QSize(1100, 700), QSize(1600, 900)}) {
        w.resize(size);
        w.move(40, 30);
        f.settle(50);
        const QRect entry = f.entry_in_window(0);
        SCOPED_TRACE(size.width());
        ASSERT_EQ(t.overlay()->spotlight(), entry);
        EXPECT_EQ(t.overlay()->geometry(), w.rect());
        EXPECT_EQ(t.chip()->pos(), QPoint(std::max(4, entry.left()), entry.top() + entry.height() + 8));
        EXPECT_EQ(t.skip_button()->geometry().right(), w.width() - 20 - 1);
        EXPECT_EQ(t.skip_button()->geometry().bottom(), w.height() - 20 - 1);
        EXPECT_EQ(t.progress_label()->geometry().bottom(), w.height() - 64 - 1);
        // The 2 px outline round the lit hole, and the dim outside it.
        const QImage shot = w.grab().toImage().scaled(w.size());
        const QRect hole = entry.adjusted(-6, -6, 6, 6);
        EXPECT_TRUE(teal_near(shot, hole.right(), hole.center().y())) << hole.right();
        EXPECT_TRUE(teal_near(shot, hole.center().x(), hole.top()));
        EXPECT_TRUE(teal_near(shot, hole.center().x(), hole.bottom()));
        // Inside the hole the page shows undimmed; outside it is dimmed.
        EXPECT_FALSE(teal_near(shot, hole.right() + 12, hole.center().y()));
    }
}

TEST(GuidedTour, ClicksUnderTheDimReachTheWindow) {
    TourFrame f;
    Dashboard& w = f.make();
    f.start();
    QWidget* search = w.header_parts().search_btn;
    ASSERT_TRUE(search && search->isVisible());
    const QPoint at = search->mapTo(&w, search->rect().center());
    // What is under the point is the button (or a part of it), not the dim.
    QWidget* hit = w.childAt(at);
    while (hit && hit != search) hit = hit->parentWidget();
    EXPECT_EQ(hit, search);
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    f.settle();
    EXPECT_EQ(f.palette_opens, 1);
}
