// The Activity feed on the real mission store: runs of one label folded
// with the newest time, long labels cut with the whole as a tooltip, the
// empty state one row tall and measured again once per event-loop pass;
// the feedback note hidden for good; the NUDGES SENT card's breakdown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QResizeEvent>
#include <QTest>
#include <QVBoxLayout>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/program_ports.h"
#include "core/settings.h"
#include "core/today_note_settings.h"
#include "data/store_fixture.h"
#include "gui/toolkit/controls/empty_state.h"
#include "gui/day/stat_breakdown/stat_breakdown.h"
#include "gui/day/today/activity_feed.h"
#include "gui/day/today/mission_hero.h"
#include "gui/day/today/today_page.h"

namespace orvane::gui::today {
namespace {

class FeedTest : public StoreTest {
public:
    FeedTest() : config_(dir_.file("config.json"), default_config()) {}
    // One event a minute after the last.
    void event(const std::string& app, const std::string& kind, const std::string& notes = {}) {
        clk_.advance(60);
        ActivityEvent e;
        e.timestamp = clk_.now();
        e.app_name = app;
        e.classification = kind;
        e.notes = notes;
        store().log_event(e);
    }
    QStringList feed_texts(ActivityFeed& feed) {
        QStringList out;
        for (int i = 0; i < feed.list()->count(); ++i) out << feed.list()->item(i)->text();
        return out;
    }
    std::unique_ptr<TodayPage> make_page(TodayActions actions = {}) {
        TodayWindow w;
        w.config = &config_;
        w.missions = &store();
        w.actions = std::move(actions);
        return std::make_unique<TodayPage>(orvane::test::program_ports(), std::move(w));
    }
    ConfigManager config_;
};

TEST_F(FeedTest, RowsFoldRunsOfOneLabel) {
    ActivityFeed feed(&store());
    event("code", "on_task");                   // 09:01
    event("code", "on_task");                   // 09:02
    event("code", "on_task");                   // 09:03
    event("", "on_task");                       // 09:04
    event("news", "off_task", "Reading news");  // 09:05
    event("", "on_task");                       // 09:06
    feed.refresh();
    EXPECT_EQ(feed_texts(feed), (QStringList{QStringLiteral("  09:06    unknown - on task"),
                                             QStringLiteral("  09:05    Reading news"),
                                             QStringLiteral("  09:04    unknown - on task"),
                                             QStringLiteral("  09:03    code - on task    \u00d73")}));
    EXPECT_EQ(feed.empty_state(), nullptr);
}

// The classifier's bookkeeping for "nothing matched" never reaches the feed.
TEST(FeedLabel, NothingMatchedReadsAsASentence) {
    struct Case {
        const char* notes;
        QString label;
    };
    const std::vector<Case> cases = {
        {"no matching rule", QStringLiteral("mystery is not on any of your lists")},
        {"no mission and no productive/distracting signal", QStringLiteral("mystery is not on any of your lists")},
        {"mystery is commonly distracting", QStringLiteral("mystery is commonly distracting")},
    };
    for (const Case& c : cases) {
        ActivityEvent e;
        e.app_name = "mystery";
        e.classification = "unclear";
        e.notes = c.notes;
        EXPECT_EQ(feed_label(e), c.label) << c.notes;
    }
}

TEST(FeedItemText, LongLabelsAreCutWithTheWholeAsTooltip) {
    const QString exactly(88, QLatin1Char('a'));
    FeedItemText t = feed_item_text({QStringLiteral("10:00"), exactly, 1});
    EXPECT_EQ(t.text, QStringLiteral("  10:00    ") + exactly);
    EXPECT_TRUE(t.tooltip.isEmpty());
    // 89 characters keep 86, trailing blanks dropped; code points, not units.
    QString longer = QString(85, QLatin1Char('b')) + QStringLiteral(" ") + QString(3, QLatin1Char('c'));
    t = feed_item_text({QStringLiteral("10:00"), longer, 2});
    EXPECT_EQ(t.text, QStringLiteral("  10:00    ") + QString(85, QLatin1Char('b')) + QStringLiteral("\u2026    \u00d72"));
    EXPECT_EQ(t.tooltip, longer);
    QString emoji;
    for (int i = 0; i < 89; ++i) emoji += QString::fromUcs4(U"\U0001F600", 1);
    t = feed_item_text({QStringLiteral("10:00"), emoji, 1});
    EXPECT_EQ(t.text.mid(11).toUcs4().size(), 87);  // 86 kept and the ellipsis
}

TEST_F(FeedTest, EmptyStateIsOneRowAndMeasuredOncePerPass) {
    QWidget host;
    auto* feed = new ActivityFeed(&store(), &host);
    host.resize(500, 400);
    host.show();
    feed->refresh();
    ASSERT_NE(feed->empty_state(), nullptr);
    EXPECT_EQ(feed->empty_state()->title_label()->text(), QString::fromLatin1(FEED_EMPTY_TITLE));
    EXPECT_EQ(feed->list()->count(), 1);
    QCoreApplication::processEvents();
    const int before = feed->refits();
    for (int w = 300; w < 320; ++w) {
        QResizeEvent resize(QSize(w, 100), QSize(w - 1, 100));
        QCoreApplication::sendEvent(feed->list(), &resize);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(feed->refits(), before + 1);
    // Exactly one row tall: the list is as high as its one item and frame.
    const int row = feed->list()->sizeHintForRow(0);
    EXPECT_GE(feed->list()->height(), row);
    EXPECT_LT(feed->list()->height(), 2 * row);
    // Events replace the empty state.
    event("code", "on_task");
    feed->refresh();
    EXPECT_EQ(feed->empty_state(), nullptr);
}

TEST_F(FeedTest, EventsLoggedRefillTheFeedOnThePage) {
    auto page = make_page();
    EXPECT_NE(page->activity_feed()->empty_state(), nullptr);
    event("code", "on_task");
    QCoreApplication::processEvents();
    EXPECT_EQ(feed_texts(*page->activity_feed()), QStringList{QStringLiteral("  09:01    code - on task")});
}

// While another program is in front an event is logged at every look at
// it, and mostly it only moves the newest row's time and count: the row
// takes its new words where it stands and nothing around the feed is laid
// out again (the page under it measured and drew every wrapped label).  A
// new row still rebuilds and refits the list.
TEST_F(FeedTest, AnotherEventOfTheNewestRunRenamesItsRowAndLaysNothingOut) {
    struct Requests : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::LayoutRequest) ++n;
            return false;
        }
    };
    QWidget host;
    auto* col = new QVBoxLayout(&host);
    auto* feed = new ActivityFeed(&store(), &host);
    col->addWidget(feed);
    col->addStretch(1);
    event("code", "on_task");
    event("slack", "distracted");
    feed->refresh();
    host.resize(500, 400);
    host.show();
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
    Requests on_host, on_feed;
    host.installEventFilter(&on_host);
    feed->installEventFilter(&on_feed);
    const QListWidgetItem* newest = feed->list()->item(0);
    const QRect list = feed->list()->geometry();

    event("slack", "distracted");
    feed->refresh();
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
    EXPECT_EQ(feed_texts(*feed), (QStringList{QStringLiteral("  09:03    slack - distracted    \u00d72"),
                                             QStringLiteral("  09:01    code - on task")}));
    EXPECT_EQ(feed->list()->item(0), newest);
    EXPECT_EQ(feed->list()->geometry(), list);
    EXPECT_EQ(on_feed.n, 0);
    EXPECT_EQ(on_host.n, 0);

    event("code", "on_task");
    feed->refresh();
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
    EXPECT_EQ(feed->list()->count(), 3);
    EXPECT_GT(feed->list()->height(), list.height());
}

// Behind another program an idle person's every look reads differently
// ("idle 304s (no matching rule)", "idle 314s (...)"), so the feed grows a
// row at each look until it holds its 30 events.  The page grows at its
// foot: nothing above the feed is drawn again for it.  It was, at every
// look: the page's column squeezed the cards above into the old height and
// put them back once the page had grown, the grown page drew itself whole,
// and the mission card's selectable lines, measured again, redrew the card.
TEST_F(FeedTest, ANewRowOnAShownPageDrawsNothingAboveTheFeed) {
    struct Paints : QObject {
        QWidget* content = nullptr;
        int above = 0;  // the feed's top, in the page's column
        QStringList drawn;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() != QEvent::Paint || !o->isWidgetType()) return false;
            auto* w = static_cast<QWidget*>(o);
            if (w == content || !content->isAncestorOf(w)) return false;
            if (w->mapTo(content, QPoint(0, w->height())).y() <= above) drawn << w->objectName();
            return false;
        }
    };
    DailyMission day;
    day.date = today_str();
    day.main_goal = "Ship the quarterly report";
    for (const char* title : {"Outline the report", "Pull the sales numbers", "Draft the summary"}) {
        Task t;
        t.title = title;
        day.tasks.push_back(t);
    }
    store().set_mission(day);
    auto page = make_page();
    const auto look = [&](int idle) {
        event("xterm", "unclear", "idle " + std::to_string(idle) + "s (no matching rule)");
        QTest::qWait(100);
    };
    for (int idle = 300; idle < 340; idle += 10) look(idle);
    page->resize(900, 660);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    QTest::qWait(300);
    ActivityFeed* feed = page->activity_feed();
    const int rows = feed->list()->count();
    Paints paints;
    paints.content = feed->parentWidget();
    paints.above = feed->y();
    qApp->installEventFilter(&paints);

    look(340);
    look(350);
    QTest::qWait(200);
    EXPECT_EQ(feed->list()->count(), rows + 2);
    EXPECT_EQ(feed->y(), paints.above);
    EXPECT_EQ(paints.drawn, QStringList());
    // The count sees the cards' paints at all.
    page->mission_hero()->update();
    QTest::qWait(100);
    EXPECT_TRUE(paints.drawn.contains(QStringLiteral("missionHero")));
    qApp->removeEventFilter(&paints);
}

TEST_F(FeedTest, HideThisLastsAcrossARestartAndSendReachesTheForm) {
    int sent = 0;
    TodayActions actions;
    actions.open_feedback_dialog = [&](TodayPage&) { ++sent; };
    {
        auto page = make_page(actions);
        page->resize(900, 1400);
        page->show();
        FeedbackNote* note = page->feedback_note_card();
        page->today_scroll()->ensureWidgetVisible(note);
        EXPECT_FALSE(note->isHidden());
        EXPECT_EQ(note->findChild<QLabel*>(QStringLiteral("feedbackNoteText"))->text(), QString::fromLatin1(FEEDBACK_NOTE));
        QTest::mouseClick(note->send_button(), Qt::LeftButton);
        EXPECT_EQ(sent, 1);
        QTest::mouseClick(note->hide_button(), Qt::LeftButton);
        EXPECT_TRUE(note->isHidden()) << note->hide_button()->size().width() << "x" << note->hide_button()->size().height();
    }
    ConfigManager again(dir_.file("config.json"), default_config());
    EXPECT_TRUE(settings::today_feedback_note_hidden.get(again));
    TodayWindow w;
    w.config = &again;
    TodayPage restarted(orvane::test::program_ports(), std::move(w));
    EXPECT_TRUE(restarted.feedback_note_card()->isHidden());
    restarted.set_feedback_note_hidden(false);
    EXPECT_FALSE(restarted.feedback_note_card()->isHidden());
    EXPECT_FALSE(restarted.feedback_note_hidden());
}

TEST_F(FeedTest, NudgesCardShowsWhatEachNudgeSaid) {
    auto page = make_page();
    page->resize(900, 1200);
    page->show();
    store().record_nudge("Back to the report?", "news.example.com", "off the mission", "warn");
    store().record_nudge("", "game.exe", "", "block warning");
    QCoreApplication::processEvents();
    EXPECT_EQ(page->card_nudges_value()->text(), QStringLiteral("2"));
    QTest::mouseClick(page->card_nudges(), Qt::LeftButton, {}, QPoint(20, 12));
    auto* details = page->stat_opener()->details(QStringLiteral("nudges"));
    ASSERT_TRUE(details && details->isVisible());
    EXPECT_EQ(details->row_count(), 2);
    // The next repaint follows the day's numbers in the open card.
    store().record_nudge("Third", "x.example.com", "", "warn");
    QCoreApplication::processEvents();
    EXPECT_EQ(details->row_count(), 3);
    // The ring's panel reads the same store.
    page->mission_hero()->breakdown()->expand();
    EXPECT_TRUE(page->mission_hero()->breakdown()->is_open());
}

}  // namespace
}  // namespace orvane::gui::today
