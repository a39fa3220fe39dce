// Co-working in the companion window, offscreen on a manual clock over a
// pretend screen: the countdown past the target, the halfway signal, the
// suggestion timer, End by the completion ratio, "I'm stuck", every way of
// hiding shrinking to the pill, the pill's place, an orb user's card for
// the session, and a close by the window system ending the session once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "ai/conversation_store.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "fakes/ui_ports.h"
#include "fakes/test_util.h"
#include "gui/companion_chat/chat_widget/building_blocks.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/theme/motion.h"
#include "gui/theme/tokens.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::gui::chat {
namespace {

const QRect kCoworkScreen(0, 0, 1920, 1040);

struct CoworkTest : ::testing::Test {
    orvane::test::FakeUiPorts chat_ui;
    os::fake::ScopedFakePlatform fp;
    ManualClock clock;
    ScopedClock use{clock};
    test::TempDir dir;
    ConfigManager config{dir.file("config.json")};

    CoworkTest() {
        theme::motion::set_reduce_motion(true);
        ChatWidget::install_screen_choice([](const std::optional<QPoint>&) { return kCoworkScreen; });
    }
    ~CoworkTest() override {
        ChatWidget::install_screen_choice({});
        theme::motion::set_reduce_motion(false);
    }
    CoworkSession session(long long minutes, bool suggestions = false, bool halfway_done = false) const {
        CoworkSession s;
        s.intent = "  Finish the launch email  ";
        s.duration_minutes = minutes;
        s.started_at = clock.now();
        s.suggestions_enabled = suggestions;
        s.halfway_checkin_done = halfway_done;
        return s;
    }
    // Moves the clock and runs the ticker's step.
    void after(ChatWidget& w, double seconds) {
        clock.advance(seconds);
        w.cowork_tick_update();
    }
    // As the co-working flow answers End: the session ends, the window
    // clears it and shows itself in its mode.
    static void flow_ends_on_request(ChatWidget& w) {
        QObject::connect(&w, &ChatWidget::cowork_end_requested, &w, [&w](bool) {
            w.clear_cowork_session();
            w.show_and_raise();
        });
    }
};

TEST(CoworkTimeText, Table) {
    const std::pair<double, const char*> cases[] = {
        {3000, "50:00"}, {2999.2, "49:59"}, {59.9, "00:59"}, {0.4, "00:00"},   {0, "00:00"},
        {-0.5, "-00:00"}, {-1, "-00:01"},   {-61, "-01:01"}, {6000, "100:00"}, {-6000, "-100:00"},
    };
    for (const auto& [remaining, text] : cases)
        EXPECT_EQ(ChatWidget::cowork_time_text(remaining), QString::fromLatin1(text)) << remaining;
}

TEST_F(CoworkTest, TheCountdownOnTheBannerAndThePill) {
    ChatWidget w(chat_ui, config);
    EXPECT_FALSE(w.cowork_banner()->isVisibleTo(&w));
    w.set_cowork_session(session(50));
    EXPECT_TRUE(w.is_cowork_active());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.cowork_banner()->isVisibleTo(&w));
    EXPECT_EQ(w.cowork_time_label()->text(), QStringLiteral("50:00"));
    EXPECT_TRUE(w.cowork_ticker()->isActive());
    EXPECT_EQ(w.cowork_ticker()->interval(), 1000);
    EXPECT_EQ(w.cowork_heading()->toolTip(), QStringLiteral("Co-working: Finish the launch email"));
    after(w, 3000);
    EXPECT_EQ(w.cowork_time_label()->text(), QStringLiteral("00:00"));
    after(w, 0.5);
    EXPECT_EQ(w.cowork_time_label()->text(), QStringLiteral("-00:00"));
    after(w, 0.5);
    EXPECT_EQ(w.cowork_time_label()->text(), QStringLiteral("-00:01"));
    w.minimize_to_cowork_pill();
    ASSERT_NE(w.cowork_pill(), nullptr);
    EXPECT_EQ(w.cowork_pill()->time_text(), QStringLiteral("-00:01"));
    after(w, 60);
    EXPECT_EQ(w.cowork_pill()->time_text(), QStringLiteral("-01:01"));

    CoworkSession bare = session(25);
    bare.intent = "   ";
    w.set_cowork_session(bare);
    EXPECT_EQ(w.cowork_heading()->toolTip(), QStringLiteral("Co-working"));
    EXPECT_EQ(w.cowork_time_label()->text(), QStringLiteral("25:00"));
}

// The application's sheet gives every widget its face at 14 px; the banner's
// and the pill's time readouts keep their own monospace face and size.
TEST_F(CoworkTest, TimeReadoutsKeepTheirFaceUnderTheAppStylesheet) {
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(QStringLiteral("QWidget { font-family: 'DejaVu Sans'; font-size: 14px; font-weight: 400; }"));
    {
        ChatWidget w(chat_ui, config);
        w.set_cowork_session(session(50));
        w.minimize_to_cowork_pill();
        ASSERT_NE(w.cowork_pill(), nullptr);
        auto* pill_time = w.cowork_pill()->findChild<QLabel*>(QStringLiteral("cowork_pill_time"));
        ASSERT_NE(pill_time, nullptr);
        const std::pair<QLabel*, int> readouts[] = {{w.cowork_time_label(), 16}, {pill_time, theme::TYPE_SMALL.size}};
        for (const auto& [label, px] : readouts) {
            label->ensurePolished();
            EXPECT_EQ(label->font().pixelSize(), px) << label->objectName().toStdString();
            EXPECT_EQ(label->font().weight(), QFont::Bold) << label->objectName().toStdString();
            EXPECT_EQ(label->font().families().value(0), QString::fromLatin1(theme::FONT_MONO))
                << label->objectName().toStdString();
        }
    }
    qApp->setStyleSheet(before);
}

TEST_F(CoworkTest, TheHalfwaySignal) {
    struct Case {
        const char* name;
        long long minutes;
        bool given;  // the session's halfway check-in was already given
        bool setting;
        std::vector<double> steps;  // seconds moved before each tick
        int emitted;
        double at;  // elapsed seconds of the one signal
    };
    const Case cases[] = {
        {"50 minutes: once, at 25:00", 50, false, true, {1499, 1, 1, 600}, 1, 1500},
        {"30 minutes: once, at 15:00", 30, false, true, {899, 1}, 1, 900},
        {"25 minutes: never", 25, false, true, {750, 750, 1500}, 0, 0},
        {"already given: never again", 50, true, true, {1500, 1500}, 0, 0},
        {"the setting off: none", 50, false, false, {1500, 60}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config.set({"settings", "cowork_check_in_enabled"}, c.setting);
        ChatWidget w(chat_ui, config);
        QSignalSpy halfway(&w, &ChatWidget::cowork_halfway_reached);
        w.set_cowork_session(session(c.minutes, false, c.given));
        for (double s : c.steps) after(w, s);
        ASSERT_EQ(halfway.count(), c.emitted);
        if (c.emitted) {
            EXPECT_DOUBLE_EQ(halfway[0][0].toDouble(), c.at);
        }
    }
    // Off at the halfway point, then on: the mark was set, no late signal.
    config.set({"settings", "cowork_check_in_enabled"}, false);
    ChatWidget w(chat_ui, config);
    QSignalSpy halfway(&w, &ChatWidget::cowork_halfway_reached);
    w.set_cowork_session(session(50));
    after(w, 1600);
    EXPECT_TRUE(w.cowork_halfway_fired());
    config.set({"settings", "cowork_check_in_enabled"}, true);
    after(w, 60);
    EXPECT_EQ(halfway.count(), 0);
}

TEST_F(CoworkTest, TheSuggestionTimer) {
    struct Case {
        const char* name;
        bool suggestions;
        long long minutes;
        json interval;  // the stored setting; null: missing
        int expect_minutes;  // 0: the timer does not run
    };
    const Case cases[] = {
        {"on, 25 minutes, no setting: every 5", true, 25, nullptr, 5},
        {"on, 20 minutes: none", true, 20, nullptr, 0},
        {"off: none", false, 50, nullptr, 0},
        {"an interval of 1 is held to 3", true, 50, 1, 3},
        {"an interval of 100 is held to 60", true, 50, 100, 60},
        {"an interval of 0 reads as 5", true, 50, 0, 5},
        {"an interval that is not a number reads as 5", true, 50, "ten", 5},
        {"an interval of 12", true, 50, 12, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config.update([&](json& tree) {
            if (c.interval.is_null()) tree["settings"].erase("cowork_suggestion_interval_minutes");
            else tree["settings"]["cowork_suggestion_interval_minutes"] = c.interval;
        });
        ChatWidget w(chat_ui, config);
        w.set_cowork_session(session(c.minutes, c.suggestions));
        QTimer* t = w.cowork_suggestion_timer();
        const bool runs = t && t->isActive();
        EXPECT_EQ(runs, c.expect_minutes != 0);
        if (runs) {
            EXPECT_EQ(t->interval(), c.expect_minutes * 60 * 1000);
        }
    }
    // A session without suggestions after one with them stops the timer.
    ChatWidget w(chat_ui, config);
    w.set_cowork_session(session(50, true));
    ASSERT_TRUE(w.cowork_suggestion_timer()->isActive());
    w.set_cowork_session(session(50, false));
    EXPECT_FALSE(w.cowork_suggestion_timer()->isActive());
}

TEST_F(CoworkTest, EndReportsCompletedByTheRatio) {
    struct Case {
        const char* name;
        double elapsed;
        bool use_pill;
        bool completed;
    };
    const Case cases[] = {
        {"40:00 of 50 on the banner", 2400, false, true},
        {"39:59 of 50 on the banner", 2399, false, false},
        {"40:00 of 50 on the pill", 2400, true, true},
        {"far past the target", 9000, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChatWidget w(chat_ui, config);
        QSignalSpy ended(&w, &ChatWidget::cowork_end_requested);
        w.set_cowork_session(session(50));
        clock.advance(c.elapsed);
        if (c.use_pill) {
            w.minimize_to_cowork_pill();
            w.cowork_pill()->end_button()->click();
        } else {
            w.cowork_end_button()->click();
        }
        ASSERT_EQ(ended.count(), 1);
        EXPECT_EQ(ended[0][0].toBool(), c.completed);
        EXPECT_TRUE(w.is_cowork_active()) << "the window ends nothing itself";
    }
    ChatWidget idle(chat_ui, config);
    QSignalSpy none(&idle, &ChatWidget::cowork_end_requested);
    idle.end_cowork_from_window();
    EXPECT_EQ(none.count(), 0);
}

TEST_F(CoworkTest, StuckThinksForSixSecondsWithoutMovingTheRow) {
    ChatWidget w(chat_ui, config);
    QSignalSpy help(&w, &ChatWidget::cowork_help_requested);
    w.set_cowork_session(session(50));
    QTest::qWait(50);
    QPushButton* stuck = w.cowork_stuck_button();
    const QRect stuck_at = stuck->geometry();
    const QRect end_at = w.cowork_end_button()->geometry();
    stuck->click();
    EXPECT_EQ(help.count(), 1);
    EXPECT_FALSE(stuck->isEnabled());
    EXPECT_EQ(stuck->text(), QString::fromUtf8(COWORK_STUCK_BUSY));
    EXPECT_EQ(stuck->height(), COWORK_CONTROL_H);
    QTest::qWait(50);
    EXPECT_EQ(stuck->geometry(), stuck_at);
    EXPECT_EQ(w.cowork_end_button()->geometry(), end_at);
    stuck->click();
    EXPECT_EQ(help.count(), 1) << "no second request while it thinks";
    QTest::qWait(5500);
    EXPECT_FALSE(stuck->isEnabled()) << "still thinking before 6000 ms";
    QTRY_VERIFY_WITH_TIMEOUT(stuck->isEnabled(), 2000);
    EXPECT_EQ(stuck->text(), QStringLiteral("I'm stuck"));
}

TEST_F(CoworkTest, EveryWayOfHidingShrinksToThePill) {
    struct Case {
        const char* name;
        std::function<void(ChatWidget&)> hide;
    };
    const Case cases[] = {
        {"the close button", [](ChatWidget& w) { w.findChild<QPushButton*>(QStringLiteral("close"))->click(); }},
        {"the header's minimise button",
         [](ChatWidget& w) { w.findChild<QPushButton*>(QStringLiteral("minimize"))->click(); }},
        {"the banner's shrink button", [](ChatWidget& w) { w.cowork_shrink_button()->click(); }},
        {"the Rera's dismissal", [](ChatWidget& w) { w.hide_widget(); }},
        {"the companion hotkey", [](ChatWidget& w) { EXPECT_FALSE(w.toggle_docked()); }},
    };
    for (const char* mode : {"floating", "bubble"}) {
        config.set({"chat_widget", "mode"}, mode);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in mode " + mode);
            ChatWidget w(chat_ui, config);
            QSignalSpy ended(&w, &ChatWidget::cowork_end_requested);
            w.set_cowork_session(session(50));
            c.hide(w);
            EXPECT_FALSE(w.isVisible());
            ASSERT_NE(w.cowork_pill(), nullptr);
            EXPECT_TRUE(w.cowork_pill()->isVisible());
            EXPECT_EQ(w.bubble(), nullptr) << "no orb during a session";
            EXPECT_TRUE(w.is_cowork_active());
            EXPECT_EQ(ended.count(), 0) << "only End ends";
        }
    }
}

TEST_F(CoworkTest, ThePillsPlaceAndTheHotkeyWhileItShows) {
    ChatWidget w(chat_ui, config);
    w.set_cowork_session(session(50));
    const QRect win = w.geometry();
    w.minimize_to_cowork_pill();
    CoworkPill* pill = w.cowork_pill();
    ASSERT_NE(pill, nullptr);
    const int width = std::max(220, pill->sizeHint().width());
    const QPoint home(win.left() + win.width() - width - 12, win.top() + 12);
    EXPECT_EQ(pill->pos(), home);
    EXPECT_EQ(pill->size(), QSize(width, CoworkPill::HEIGHT + 4));
    EXPECT_TRUE(pill->windowFlags() & Qt::WindowStaysOnTopHint);

    // Dragged away, it comes back near the window's top-right next time.
    pill->move(40, 700);
    pill->restore_button()->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(pill->isVisible());
    w.hide_widget();
    EXPECT_EQ(pill->pos(), home);

    // The hotkey brings the window and leaves the pill until its restore.
    EXPECT_TRUE(w.toggle_docked());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(pill->isVisible());
    pill->restore_button()->click();
    EXPECT_FALSE(pill->isVisible());
    EXPECT_TRUE(w.isVisible());
    // ... or until the session is cleared.
    w.hide_widget();
    w.summon_docked();
    EXPECT_TRUE(w.cowork_pill()->isVisible());
    QPointer<CoworkPill> gone(w.cowork_pill());
    w.clear_cowork_session();
    EXPECT_EQ(w.cowork_pill(), nullptr);
    QTRY_VERIFY(gone.isNull());

    // The pill stays inside the screen when the window sits at its edge.
    w.set_cowork_session(session(50));
    w.move(kCoworkScreen.right() - 100, -30);
    w.minimize_to_cowork_pill();
    EXPECT_TRUE(kCoworkScreen.adjusted(8, 8, -8, -8).contains(w.cowork_pill()->geometry()));
}

TEST_F(CoworkTest, AnOrbBecomesTheCardForTheSession) {
    config.set({"chat_widget", "mode"}, "bubble");
    ChatWidget w(chat_ui, config);
    flow_ends_on_request(w);
    w.show_and_raise();
    ASSERT_NE(w.bubble(), nullptr);
    w.set_cowork_session(session(50));
    w.show_and_raise();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.bubble() == nullptr || !w.bubble()->isVisible());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.mode(), QStringLiteral("floating"));
    EXPECT_TRUE(w.cowork_banner()->isVisible());
    w.apply_theme();
    EXPECT_EQ(w.mode(), QStringLiteral("floating")) << "a theme change keeps the card during the session";
    EXPECT_EQ(config.get({"chat_widget", "mode"}), "bubble");

    w.cowork_end_button()->click();
    EXPECT_FALSE(w.is_cowork_active());
    EXPECT_EQ(w.mode(), QStringLiteral("bubble"));
    EXPECT_FALSE(w.isVisible());
    ASSERT_NE(w.bubble(), nullptr);
    EXPECT_TRUE(w.bubble()->isVisible());
    EXPECT_FALSE(w.cowork_banner()->isVisibleTo(&w));
    EXPECT_FALSE(w.cowork_ticker()->isActive());
}

TEST_F(CoworkTest, ClosingByTheWindowSystemEndsOnceAndStaysClosed) {
    ChatWidget w(chat_ui, config);
    flow_ends_on_request(w);
    QSignalSpy ended(&w, &ChatWidget::cowork_end_requested);
    w.set_cowork_session(session(50));
    clock.advance(2500);
    w.close();
    ASSERT_EQ(ended.count(), 1);
    EXPECT_TRUE(ended[0][0].toBool());
    EXPECT_FALSE(w.isVisible()) << "the flow's show_and_raise was swallowed once";
    EXPECT_FALSE(w.is_cowork_active());
    EXPECT_EQ(w.cowork_pill(), nullptr);
    // The next showing is an ordinary one.
    w.show_and_raise();
    EXPECT_TRUE(w.isVisible());
    // Outside a session a close ends nothing.
    w.close();
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(CoworkTest, TheIntroGoesIntoTheConversationOnce) {
    ai::ConversationStore store(dir.file("conversation.json"));
    ChatWidget w(chat_ui, config, &store);
    w.set_cowork_session(session(50), QStringLiteral("I'm here.  Start with the subject line."));
    ASSERT_EQ(store.all().size(), 1u);
    EXPECT_EQ(store.all()[0]["role"], "assistant");
    EXPECT_EQ(w.transcript(), QStringList{QStringLiteral("assistant: I'm here.  Start with the subject line.")});
    w.set_cowork_session(std::nullopt);
    EXPECT_FALSE(w.is_cowork_active());
}

}  // namespace
}  // namespace orvane::gui::chat
