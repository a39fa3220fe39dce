// The main window's header: its controls in order with their gaps, names and
// clicks, the controls that start hidden, and how the row gives up words as
// the window narrows and takes them back as it widens.
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTest>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "data/timers.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/dashboard/header.h"
#include "gui/calendar_clock/timer_pill/timer_pill.h"

using namespace orvane;
using namespace orvane::gui;
using namespace orvane::gui::dashboard;

namespace {

struct HeaderRig {
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    TimerStore timers{""};
    test::BareFrame parts;
    std::unique_ptr<Dashboard> make(bool with_timers) {
        WindowStores stores;
        if (with_timers) stores.timer_store = &timers;
        return std::make_unique<Dashboard>(orvane::test::program_ports(), parts, &config, false, stores, orvane::test::placeholder_pages());
    }
};

// The row as widget names and gap widths, in order ("|" for the stretch).
QStringList header_row(QWidget* bar) {
    QStringList out;
    auto* row = qobject_cast<QHBoxLayout*>(bar->layout());
    for (int i = 0; row && i < row->count(); ++i) {
        QLayoutItem* item = row->itemAt(i);
        if (QWidget* w = item->widget()) {
            QString name = w->objectName();
            if (name.isEmpty()) {
                if (w->findChild<timer_pill::TimerPill*>()) name = QStringLiteral("timer");
                else if (auto* b = qobject_cast<QPushButton*>(w)) name = b->accessibleName();
            }
            out << name;
        } else if (QSpacerItem* s = item->spacerItem()) {
            out << (s->sizeHint().width() == 0 ? QStringLiteral("|") : QString::number(s->sizeHint().width()));
        }
    }
    return out;
}

}  // namespace

TEST(AppHeader, ControlsInOrderWithTheirGaps) {
    HeaderRig rig;
    auto w = rig.make(true);
    const QStringList with_timer = {"wordmark", "14", "ratingCapsule", "|", "10", "Search", "16", "_feedback_btn", "20",
                                    "_features_btn", "20", "coworkHeaderBtn", "20", "timer", "20", "dndBtn", "20",
                                    "_notif_btn", "20", "offlinePill", "10", "callPill", "10", "signedOutPill",
                                    "10", "statusDot"};
    EXPECT_EQ(header_row(w->app_header()), with_timer);

    // No timer store: no pill and no gap for it.
    auto bare = rig.make(false);
    QStringList without = with_timer;
    without.removeAt(without.indexOf("timer") + 1);
    without.removeAt(without.indexOf("timer"));
    EXPECT_EQ(header_row(bare->app_header()), without);
    EXPECT_EQ(bare->header_parts().timer_pill, nullptr);

    const HeaderParts& p = w->header_parts();
    EXPECT_EQ(p.search_btn->accessibleName(), QStringLiteral("Search"));
    EXPECT_EQ(p.feedback_btn->accessibleName(), QStringLiteral("Send feedback"));
    EXPECT_EQ(p.cowork_main_btn->accessibleName(), QStringLiteral("Start a co-working (body doubling) session"));
    EXPECT_EQ(p.dnd_btn->accessibleName(), QStringLiteral("Do Not Disturb"));
    EXPECT_EQ(p.notif_btn->accessibleName(), QStringLiteral("Notifications"));
    EXPECT_EQ(p.status_dot->accessibleName(), QStringLiteral("App status"));
    EXPECT_EQ(p.wordmark->accessibleName(), QStringLiteral("Orvane"));
    EXPECT_EQ(w->app_header()->height(), HEADER_HEIGHT);
    // Hidden at build: only their owners' refreshes show them.
    EXPECT_TRUE(p.offline_pill->isHidden());
    EXPECT_TRUE(p.call_pill->isHidden());
    EXPECT_TRUE(p.signed_out_pill->isHidden());
    EXPECT_TRUE(p.rating_capsule->isHidden());
    EXPECT_EQ(p.status_dot->text(), QStringLiteral("\u25cf  Active"));

    // The collapse order.
    const auto order = p.header_chrome->controls();
    const std::vector<QWidget*> want = {p.rating_capsule, p.features_btn, p.feedback_btn, p.cowork_main_btn,
                                        p.timer_pill,     p.search_btn,   p.dnd_btn,      p.status_dot};
    EXPECT_EQ(order, want);

    // Clicks reach the window's frame parts.
    p.search_btn->click();
    p.features_btn->click();
    EXPECT_EQ(rig.parts.palette_opens, 1);
    EXPECT_EQ(rig.parts.directory_opens, 1);
}

TEST(AppHeader, CoworkSwitchedOffHidesThePillAndKeepsItsGap) {
    HeaderRig rig;
    settings::cowork_enabled.set(rig.config, false);
    auto w = rig.make(false);
    EXPECT_TRUE(w->header_parts().cowork_main_btn->isHidden());
    const QStringList row = header_row(w->app_header());
    const int at = row.indexOf("coworkHeaderBtn");
    ASSERT_GE(at, 0);
    EXPECT_EQ(row.value(at + 1), QStringLiteral("20"));
}

TEST(AppHeader, NarrowingCollapsesALeadingRunAndWideningRestoresIt) {
    HeaderRig rig;
    auto w = rig.make(true);
    w->show();
    const HeaderParts& p = w->header_parts();
    const auto collapsed_run = [&] {
        const auto order = p.header_chrome->controls();
        int k = 0;
        while (k < static_cast<int>(order.size()) && dynamic_cast<controls::Collapsible*>(order[k])->is_collapsed())
            ++k;
        for (std::size_t i = k; i < order.size(); ++i)
            EXPECT_FALSE(dynamic_cast<controls::Collapsible*>(order[i])->is_collapsed()) << i;
        return k;
    };
    const auto at_width = [&](int width) {
        w->resize(width, 660);
        QApplication::processEvents();
        p.header_chrome->reflow();
        EXPECT_EQ(p.wordmark->width(), WORDMARK_WIDTH) << width;
        return collapsed_run();
    };
    const int wide = at_width(1600);
    EXPECT_EQ(wide, 0);
    const int narrow = at_width(800);
    EXPECT_GT(narrow, 0);
    EXPECT_TRUE(p.features_btn->is_collapsed());
    EXPECT_TRUE(p.features_btn->toolTip().startsWith(QStringLiteral("All features")));
    EXPECT_EQ(at_width(1600), 0);
    EXPECT_FALSE(p.features_btn->is_collapsed());
}

// The real header, shown at a width where some words are collapsed: once
// settled it neither measures nor draws again by itself, a tick of the
// timer pill that changes only its digits asks for nothing, and a timer
// started (the pill grows) measures once and settles again.
TEST(AppHeader, ASettledHeaderStaysStillAndATimerStartMeasuresOnce) {
    HeaderRig rig;
    auto w = rig.make(true);
    w->resize(1000, 660);
    w->show();
    const HeaderParts& p = w->header_parts();
    // Settled: no reflow over a quiet stretch (a loaded machine may take a
    // while to lay the first frames out).
    const auto settle = [&] {
        int last = -1;
        for (int i = 0; i < 60 && last != p.header_chrome->reflows(); ++i) {
            last = p.header_chrome->reflows();
            QTest::qWait(80);
        }
    };
    settle();
    ASSERT_GT(p.header_chrome->collapsed_count(), 0);

    struct Count : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } count;
    for (QWidget* c : p.header_chrome->controls())
        if (c) c->installEventFilter(&count);
    const int settled = p.header_chrome->reflows();
    QTest::qWait(300);
    auto* pill = w->app_header()->findChild<timer_pill::TimerPill*>();
    ASSERT_NE(pill, nullptr);
    pill->tick();
    QTest::qWait(50);
    EXPECT_EQ(p.header_chrome->reflows(), settled);
    EXPECT_EQ(count.paints, 0);

    ASSERT_TRUE(pill->start(QStringLiteral("custom"), QStringLiteral("countdown"), QStringLiteral("Tea"), 300));
    settle();
    const int started = p.header_chrome->reflows();
    EXPECT_GT(started, settled);
    QTest::qWait(300);
    pill->tick();
    QTest::qWait(50);
    EXPECT_EQ(p.header_chrome->reflows(), started);
}
