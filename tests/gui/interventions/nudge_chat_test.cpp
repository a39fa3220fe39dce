// The chat on a nudge card over the scripted engine and a recording apply.
#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include "ai/ai_engine.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "fakes/scripted_engine.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/nudges/overlay/nudge_chat.h"
#include "gui/nudges/overlay/overlay_window.h"
#include "gui/nudges/takeover/overlay_fit.h"
#include "gui/theme/motion.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::overlay {
namespace {

class NudgeChatTest : public ::testing::Test {
public:
    NudgeChatTest() {
        theme::motion::set_reduce_motion(true);
    }
    ~NudgeChatTest() override {
        theme::motion::set_reduce_motion(false);
        for (auto& c : cards_)
            if (c) delete c.data();
    }

    OverlayWindow* card(json record = json{{"v", 2}, {"kind", "distraction"}}, bool wired = true) {
        CardInputs in;
        in.message = QStringLiteral("Twenty minutes of Steam so far.");
        in.severity = QStringLiteral("warn");
        in.read_reply = [](const json&) { return std::optional<json>(); };
        in.config = &config_;
        in.reason = record;
        if (wired) {
            in.apply_changes = [this](const json& c) { applied_.push_back(c); };
            in.last_apply_ok = [this] { return apply_ok_; };
        }
        auto* c = new OverlayWindow(ui_, in);
        cards_.emplace_back(c);
        c->show();
        return c;
    }
    NudgeChat* chat(OverlayWindow* c) {
        NudgeChat* n = NudgeChat::enter(c, engine_);
        EXPECT_NE(n, nullptr);
        return n;
    }
    // One turn: the answer the fake gives, then the text sent.
    void turn(NudgeChat* n, const QString& text, json answer) {
        engine_->answer("chat", std::move(answer));
        const int before = n->transcript().size();
        n->field()->setText(text);
        n->send();
        QTRY_VERIFY(!n->busy());
        QTRY_VERIFY(n->transcript().size() > before);
    }

    test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json")};
    std::shared_ptr<test::ScriptedEngine> engine_ = std::make_shared<test::ScriptedEngine>();
    std::vector<test::ScriptedEngine::Call> requests() const { return engine_->calls(); }
    std::vector<json> applied_;
    bool apply_ok_ = true;
    test::FakeUiPorts ui_;
    std::vector<QPointer<OverlayWindow>> cards_;
};

template <class W>
W* c_find(NudgeChat* n, const char* name) {
    return n->scroll()->findChild<W*>(QString::fromLatin1(name));
}
template <class W>
W* c_find_last(NudgeChat* n, const char* name) {
    auto all = n->scroll()->findChildren<W*>(QString::fromLatin1(name));
    return all.isEmpty() ? nullptr : all.back();
}

json tasks(int n) {
    json out = json::array();
    for (int i = 1; i <= n; ++i) out.push_back(json{{"action", "add_task"}, {"title", "t" + std::to_string(i)}});
    return out;
}

TEST_F(NudgeChatTest, WithoutAStoreTheHistoryIsTheCardAndTheText) {
    OverlayWindow* c = card();
    NudgeChat* n = chat(c);
    EXPECT_EQ(NudgeChat::enter(c, engine_), nullptr);  // one way, once
    EXPECT_EQ(n->transcript(), QStringList{QStringLiteral("assistant: Twenty minutes of Steam so far.")});
    turn(n, QStringLiteral("  it's research  "), json{{"reply", "  <b>Fair</b> "}});
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].history,
              json::array({json{{"role", "assistant"}, {"content", "Twenty minutes of Steam so far."}},
                           json{{"role", "user"}, {"content", "it's research"}}}));
    EXPECT_TRUE(requests()[0].config.is_object());
    EXPECT_EQ(n->transcript().back(), QStringLiteral("assistant: <b>Fair</b>"));
    turn(n, QStringLiteral("again"), json::object());
    EXPECT_EQ(n->transcript().back(), QStringLiteral("assistant: (no reply)"));
}

TEST_F(NudgeChatTest, ChatAreaFollowsTheCardBudget) {
    // (screen height, the chat area's cap): a 400 px card leaves the chat
    // 200 px; a tall screen stops at 380.
    for (const auto& [screen_h, cap] : {std::pair{448, 200}, std::pair{1200, 380}}) {
        gui::overlay_fit::force_height(screen_h);
        OverlayWindow* c = card();
        ASSERT_EQ(c->card_budget().max_card_h, screen_h - 48);
        NudgeChat* n = chat(c);
        EXPECT_EQ(n->scroll()->maximumHeight(), cap) << screen_h;
        EXPECT_EQ(n->scroll()->minimumHeight(), std::min(300, cap)) << screen_h;
    }
    gui::overlay_fit::force_height(0);
}

// The conversation's look: bubbles at most three quarters of its width,
// the newest one wholly in view after each turn, no badge left behind in
// the header, and the dismissal buttons in the card's own button look.
TEST_F(NudgeChatTest, BubblesFitAndTheNewestShowsWhole) {
    OverlayWindow* c = card();
    NudgeChat* n = chat(c);
    QTest::qWait(50);
    EXPECT_TRUE(c->badge()->isHidden());
    EXPECT_TRUE(c->badge_dot()->isHidden());
    const QString long_reply = QStringLiteral("That sounds like part of the report. ").repeated(4);
    for (int i = 0; i < 3; ++i)
        turn(n, QStringLiteral("It is research for the report, honestly"), json{{"reply", long_reply.toStdString()}});
    QTest::qWait(100);
    QWidget* viewport = n->scroll()->viewport();
    const auto bubbles = n->scroll()->findChildren<QFrame*>(QStringLiteral("chatBubble"));
    ASSERT_GE(bubbles.size(), 7);
    const int inner = viewport->width() - 28;  // the column's side margins
    for (QFrame* b : bubbles) EXPECT_LE(b->width(), static_cast<int>(inner * BUBBLE_SHARE) + 1);
    EXPECT_GT(bubbles.back()->width(), static_cast<int>(inner * 0.6));  // a long reply takes the room it may
    const QRect newest(bubbles.back()->mapTo(viewport, QPoint(0, 0)), bubbles.back()->size());
    EXPECT_TRUE(viewport->rect().contains(newest)) << newest.y() << "+" << newest.height() << " in "
                                                   << viewport->height();

    // The card's button look: the same font and the dark ink on the accent.
    const std::unique_ptr<QPushButton> card_button(c->make_button(QStringLiteral("x"), theme::BRAND_TEAL(), QString()));
    EXPECT_EQ(n->back_to_work()->font(), card_button->font());
    EXPECT_TRUE(n->back_to_work()->styleSheet().contains(QLatin1String(theme::TEXT_ON_BRAND)));
    EXPECT_FALSE(n->back_to_work()->styleSheet().contains(QLatin1String("white")));
}

TEST_F(NudgeChatTest, ConfirmListsSixAndAppliesAll) {
    NudgeChat* n = chat(card());
    turn(n, QStringLiteral("plan my day"), json{{"reply", "Here you go"}, {"changes", tasks(8)}});
    const QString ask = n->transcript().back();
    EXPECT_TRUE(ask.startsWith(QStringLiteral("assistant: I can apply this now:\n\u2022 add task: t1")));
    EXPECT_EQ(ask.count(QStringLiteral("\u2022 ")), 6);
    EXPECT_TRUE(applied_.empty());
    auto* apply = c_find<QPushButton>(n, "chatApply");
    ASSERT_NE(apply, nullptr);
    apply->click();
    ASSERT_EQ(applied_.size(), 1u);
    EXPECT_EQ(applied_[0].size(), 8u);
    EXPECT_TRUE(n->transcript().back().startsWith(QString::fromUtf8("assistant: \u2713 Applied:")));
}

TEST_F(NudgeChatTest, AutoModeAppliesAtOnceButStillAsksBeforeLoosening) {
    settings::ai_action_mode.set(config_, "Auto");
    NudgeChat* n = chat(card());
    turn(n, QStringLiteral("add it"), json{{"reply", "Done"}, {"changes", tasks(1)}});
    ASSERT_EQ(applied_.size(), 1u);
    EXPECT_TRUE(n->transcript().back().startsWith(QString::fromUtf8("assistant: \u2713 Applied:")));

    turn(n, QStringLiteral("unblock steam"),
         json{{"reply", "Sure"}, {"changes", json::array({json{{"action", "remove_blocked_app"}, {"app", "steam"}}})}});
    EXPECT_EQ(applied_.size(), 1u);
    EXPECT_TRUE(n->transcript().back().startsWith(QStringLiteral("assistant: I can apply this now:")));

    turn(n, QStringLiteral("lock me"),
         json{{"reply", "Sure"},
              {"changes", json::array({json{{"action", "add_triggered_nudge"}, {"lock", 300}, {"when", "x"}}})}});
    EXPECT_EQ(applied_.size(), 1u);  // a lock is asked about too
    c_find_last<QPushButton>(n, "chatApply")->click();
    ASSERT_EQ(applied_.size(), 2u);
    EXPECT_EQ(applied_[1][0]["lock"], 60);

    // A turn that read the screen may have been steered by it: asked first.
    turn(n, QStringLiteral("add it too"),
         json{{"reply", "Sure"}, {"changes", tasks(1)}, {"changes_need_confirmation", true}});
    EXPECT_EQ(applied_.size(), 2u);
    EXPECT_TRUE(n->transcript().back().startsWith(QStringLiteral("assistant: I can apply this now:")));
}

TEST_F(NudgeChatTest, FailedOrUnwiredApplies) {
    apply_ok_ = false;
    settings::ai_action_mode.set(config_, "auto");
    NudgeChat* n = chat(card());
    turn(n, QStringLiteral("x"), json{{"reply", "Done"}, {"changes", tasks(1)}});
    EXPECT_EQ(n->transcript().back(), QStringLiteral("assistant: That couldn't be applied - nothing was changed."));

    NudgeChat* unwired = chat(card(json{{"kind", "distraction"}}, false));
    turn(unwired, QStringLiteral("x"), json{{"reply", "Done"}, {"changes", tasks(1)}});
    EXPECT_EQ(unwired->transcript().back(), QStringLiteral("assistant: ") + QString::fromLatin1(CHAT_NOT_WIRED));
}

TEST_F(NudgeChatTest, QuoteAndRegenerate) {
    NudgeChat* n = chat(card());
    n->field()->setText(QStringLiteral("mine"));
    const QString long_text(200, QLatin1Char('a'));
    n->quote(long_text);
    EXPECT_EQ(n->field()->text(),
              QStringLiteral("> ") + QString(117, QLatin1Char('a')) + QStringLiteral("\u2026\n\nmine"));

    // The first bubble has no user message before it: nothing happens.
    n->field()->clear();
    auto* first = n->scroll()->findChild<QFrame*>(QStringLiteral("chatBubble"));
    n->regenerate(first);
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(n->transcript().size(), 1);

    turn(n, QStringLiteral("why?"), json{{"reply", "Because"}});
    auto bubbles = n->scroll()->findChildren<QFrame*>(QStringLiteral("chatBubble"));
    n->regenerate(bubbles.back());
    QTRY_VERIFY(!n->busy());
    QTRY_COMPARE(requests().size(), 2u);
    QTRY_COMPARE(n->transcript().size(), 3);
    EXPECT_EQ(n->transcript()[1], QStringLiteral("user: why?"));
}

TEST_F(NudgeChatTest, ABlockWarningHasNoSnoozeAndBackToWorkIsStop) {
    OverlayWindow* c = card(json{{"kind", "blocked_app"}, {"block_countdown", {{"key", "steam"}, {"phase", "warning"}}}});
    NudgeChat* n = chat(c);
    EXPECT_EQ(n->snooze_button(), nullptr);
    QSignalSpy spy(c, &OverlayWindow::dismissed);
    n->back_to_work()->click();
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toString(), QStringLiteral("stop"));

    NudgeChat* plain = chat(card());
    ASSERT_NE(plain->snooze_button(), nullptr);
    EXPECT_EQ(plain->snooze_button()->text(), QStringLiteral("Snooze 5m"));
}

TEST_F(NudgeChatTest, AReplyAfterTheCardClosedIsDroppedAndTheWorkerOutlivesIt) {
    engine_->hold();
    QPointer<OverlayWindow> c = card();
    QPointer<NudgeChat> n = chat(c);
    n->field()->setText(QStringLiteral("hello"));
    n->send();
    EXPECT_EQ(live_chat_workers(), 1);
    delete c.data();
    EXPECT_FALSE(n);
    engine_->release();
    QTRY_COMPARE(live_chat_workers(), 0);
    QTest::qWait(20);  // the queued answer arrives and finds nobody
}

}  // namespace
}  // namespace orvane::gui::overlay
