// Change proposals in the companion window against the real dispatcher on
// a temporary configuration (the fake OS layer's hosts file behind the
// real enforcer): cards in confirm mode, chips in auto mode, the cards that
// auto mode still shows, what did not land, a retry after a failed apply,
// the offer counts, and the two tables (the line for each change and the
// pause synthesis).
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ai/action_log.h"
#include "ai/change_words.h"
#include "ai/companion_rules.h"
#include "ai/conversation_store.h"
#include "fakes/ui_ports.h"
#include "fakes/scripted_engine.h"
#include "gui/companion_chat/chat_widget/chat_text.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/companion/dispatch_fixture.h"
#include "gui/theme/motion.h"

namespace orvane::gui::chat {
namespace {

struct ProposalTest : companion::test::DispatchTest {
    orvane::test::FakeUiPorts chat_ui;
    ai::ConversationStore store{dir.file("conversation.json")};
    ai::ProposalFeedbackStore feedback{dir.file("proposal_feedback.json")};
    std::shared_ptr<test::ScriptedEngine> engine = std::make_shared<test::ScriptedEngine>();
    std::unique_ptr<ChatWidget> w;
    json remaining = json::array();

    ProposalTest() {
        theme::motion::set_reduce_motion(true);
        ChatWidget::install_screen_choice([](const std::optional<QPoint>&) { return QRect(0, 0, 1600, 1000); });
        companion::add_rule_handlers(d);
        w = std::make_unique<ChatWidget>(chat_ui, config, &store, nullptr, nullptr, &feedback);
        w->set_ai(engine);
        // As the application wires it: direct, so the result checks read this apply.
        QObject::connect(
            w.get(), &ChatWidget::config_changed, w.get(),
            [this](const json& changes, const QString& source) {
                const ApplyResult r = d.apply_ai_changes(changes, source.toStdString());
                remaining = r.ok ? json::array() : r.remaining;
            },
            Qt::DirectConnection);
        w->apply_result_check = [this] { return d.last_ai_apply_ok(); };
        w->apply_missed_check = [this] {
            QStringList out;
            for (const json& m : d.last_ai_apply_missed()) out << QString::fromStdString(m.get<std::string>());
            return out;
        };
        w->apply_remaining_check = [this] { return remaining; };
    }
    ~ProposalTest() override {
        w.reset();
        ChatWidget::install_screen_choice({});
        theme::motion::set_reduce_motion(false);
    }
    json list_of_blocked() const { return list("apps", "blocked"); }
    void mode(const char* m) { config.set({"settings", "ai_action_mode"}, m); }
    // Runs one turn whose answer is `answer` and waits for it to be drawn.
    void turn(const json& answer) {
        const auto before = w->bubbles().size();
        engine->answer("chat", answer);
        w->send_text(QStringLiteral("please"));
        QTRY_VERIFY(!w->busy());
        QTRY_VERIFY(w->bubbles().size() >= before + 3);
    }
    static QStringList texts(QWidget* in, const char* name) {
        QStringList out;
        for (QLabel* l : in->findChildren<QLabel*>(QString::fromLatin1(name))) out << l->text();
        return out;
    }
    static QString header(QWidget* card) {
        return card->findChild<QLabel*>(QStringLiteral("proposalHeader"))->text();
    }
    static QPushButton* button(QWidget* card, const char* name) {
        return card->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QWidget* last_card() const {
        const auto cards = w->findChildren<QFrame*>(QStringLiteral("changeProposalCard"));
        return cards.isEmpty() ? nullptr : cards.last();
    }
};

const json kTwo = json::array({{{"action", "add_blocked_app"}, {"value", "steam"}},
                               {{"action", "add_blocked_website"}, {"value", "reddit.com"}}});

TEST_F(ProposalTest, ConfirmModeShowsACardAndChangesNothingUntilApply) {
    turn(json{{"reply", "I can block both."}, {"changes", kTwo}});
    const QList<QFrame*> b = w->bubbles();
    // The reply's row, then a row that holds only the card.
    EXPECT_EQ(ChatWidget::extract_message_text(b[b.size() - 2]), QStringLiteral("I can block both."));
    QFrame* changes_row = b.last();
    EXPECT_EQ(ChatWidget::extract_message_text(changes_row), QString());
    QWidget* card = changes_row->findChild<QFrame*>(QStringLiteral("changeProposalCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(changes_row->findChild<QFrame*>(QStringLiteral("changesDivider")), nullptr);
    EXPECT_EQ(header(card), QStringLiteral("Apply this?"));
    EXPECT_EQ(texts(card, "changeLine").size(), 2);
    EXPECT_EQ(list("apps", "blocked"), json::array());
    EXPECT_TRUE(entries().empty());

    button(card, "applyButton")->click();
    EXPECT_EQ(list("apps", "blocked"), json::array({"steam"}));
    EXPECT_EQ(list("websites", "blocked"), json::array({"reddit.com"}));
    EXPECT_EQ(header(card), QStringLiteral("\u2713 Applied"));
    EXPECT_TRUE(button(card, "applyButton")->isHidden());
    EXPECT_TRUE(button(card, "dismissButton")->isHidden());
    // Each action of the list counted once as taken.
    EXPECT_EQ(feedback.stats(), json({{"add_blocked_app", {{"applied", 1}, {"dismissed", 0}}},
                                      {"add_blocked_website", {{"applied", 1}, {"dismissed", 0}}}}));
    // The card is not stored: the history holds the two messages only.
    EXPECT_EQ(store.size(), 2u);
}

TEST_F(ProposalTest, AutoModeAppliesAtOnceWithAChipAndCountsNoOffer) {
    mode("Auto");
    turn(json{{"reply", "Blocked both."}, {"changes", kTwo}});
    QFrame* row = w->bubbles().last();
    EXPECT_EQ(row->findChild<QFrame*>(QStringLiteral("changeProposalCard")), nullptr);
    EXPECT_EQ(texts(row, "appliedChip"), QStringList{QStringLiteral("\u2713 Applied")});
    EXPECT_EQ(texts(row, "changeLine").size(), 2);
    EXPECT_EQ(list("apps", "blocked"), json::array({"steam"}));
    EXPECT_EQ(feedback.stats(), json::object());

    // Still on a card in auto mode: a turn that carried screen data, a list
    // that loosens a rule, a pause read from the reply's words, a check-in.
    turn(json{{"reply", "From your screen."}, {"changes", json::array({{{"action", "add_blocked_app"}, {"value", "x"}}})},
              {"changes_need_confirmation", true}});
    EXPECT_NE(w->bubbles().last()->findChild<QFrame*>(QStringLiteral("changeProposalCard")), nullptr);
    turn(json{{"reply", "Unblocked."}, {"changes", json::array({{{"action", "remove_blocked_app"}, {"value", "steam"}}})}});
    EXPECT_NE(w->bubbles().last()->findChild<QFrame*>(QStringLiteral("changeProposalCard")), nullptr);
    EXPECT_EQ(list("apps", "blocked"), json::array({"steam"}));
    turn(json{{"reply", "Done - nudges are paused for 45 minutes."}, {"changes", json::array()}});
    QWidget* pause_card = w->bubbles().last()->findChild<QFrame*>(QStringLiteral("changeProposalCard"));
    ASSERT_NE(pause_card, nullptr);
    EXPECT_EQ(texts(pause_card, "changeLine"),
              QStringList{QStringLiteral("  \u2022 {'action': 'pause_monitoring', 'minutes': 45, 'reason': 'user "
                                         "requested a break'}")});
    EXPECT_TRUE(asked.empty());

    QFrame* checkin = w->add_bubble(QStringLiteral("Time for a stretch?"), false,
                                    json::array({{{"action", "add_blocked_app"}, {"value", "y"}}}), std::nullopt, true);
    EXPECT_EQ(ChatWidget::extract_message_text(checkin), QStringLiteral("Time for a stretch?"));
    EXPECT_NE(checkin->findChild<QFrame*>(QStringLiteral("changesDivider")), nullptr);
    EXPECT_NE(checkin->findChild<QFrame*>(QStringLiteral("changeProposalCard")), nullptr);
    EXPECT_EQ(list("apps", "blocked"), json::array({"steam"}));
}

TEST_F(ProposalTest, WhatDidNotLandIsToldOnTheCard) {
    struct Case {
        json changes;
        const char* header;
        int missed_lines;
    };
    const std::vector<Case> cases = {
        {json::array({{{"action", "remove_blocked_website"}, {"value", "nowhere.example"}}}), "That didn't land", 1},
        {json::array({{{"action", "add_blocked_app"}, {"value", "steam"}},
                      {{"action", "remove_blocked_website"}, {"value", "elsewhere.example"}}}),
         "Applied, except what's below", 1},
    };
    for (const Case& c : cases) {
        QFrame* row = w->add_bubble(QString(), false, c.changes);
        QWidget* card = row->findChild<QFrame*>(QStringLiteral("changeProposalCard"));
        button(card, "applyButton")->click();
        EXPECT_EQ(header(card), QString::fromUtf8(c.header)) << c.changes.dump();
        const QStringList missed = texts(card, "missedLine");
        ASSERT_EQ(missed.size(), c.missed_lines);
        EXPECT_TRUE(missed[0].startsWith(QStringLiteral("  \u2022 ")));
        EXPECT_EQ(missed[0].mid(4).toStdString(), d.last_ai_apply_missed()[0].get<std::string>());
    }
    EXPECT_EQ(applied_chip_text(false, {}, kTwo), QStringLiteral("Couldn't apply - nothing was changed"));
}

TEST_F(ProposalTest, ARetryAfterAFailedApplySendsOnlyWhatDidNotRun) {
    int wins = 0, goal_tries = 0;
    d.set_handler("log_win", [&](json&, companion::Dispatch&) { ++wins; });
    d.set_handler("add_goal", [&](json&, companion::Dispatch&) {
        if (++goal_tries == 1) throw std::runtime_error("store busy");
    });
    const json list = json::array({{{"action", "log_win"}, {"text", "Shipped"}},
                                   {{"action", "add_goal"}, {"title", "Run a 10k"}},
                                   {{"action", "add_blocked_app"}, {"value", "arena"}}});
    QWidget* card = w->add_bubble(QString(), false, list)->findChild<QFrame*>(QStringLiteral("changeProposalCard"));
    button(card, "applyButton")->click();
    EXPECT_EQ(header(card), QStringLiteral("Couldn't apply - tap Apply to retry"));
    EXPECT_FALSE(button(card, "applyButton")->isHidden());
    EXPECT_FALSE(button(card, "dismissButton")->isHidden());
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(list_of_blocked(), json::array());
    EXPECT_EQ(feedback.stats(), json::object());

    button(card, "applyButton")->click();
    EXPECT_EQ(wins, 1);  // the win that ran is not logged again
    EXPECT_EQ(goal_tries, 2);
    EXPECT_EQ(list_of_blocked(), json::array({"arena"}));
    EXPECT_EQ(header(card), QStringLiteral("\u2713 Applied"));
    const json stats = feedback.stats();
    EXPECT_EQ(stats.size(), 3u);
    for (auto it = stats.begin(); it != stats.end(); ++it) EXPECT_EQ(it.value()["applied"], 1) << it.key();
}

TEST_F(ProposalTest, DismissCountsTheOfferAndAppliesNothing) {
    QWidget* card = w->add_bubble(QString(), false, kTwo)->findChild<QFrame*>(QStringLiteral("changeProposalCard"));
    button(card, "dismissButton")->click();
    EXPECT_EQ(header(card), QStringLiteral("Dismissed"));
    EXPECT_TRUE(button(card, "applyButton")->isHidden());
    EXPECT_EQ(list("apps", "blocked"), json::array());
    EXPECT_EQ(feedback.stats()["add_blocked_app"], json({{"applied", 0}, {"dismissed", 1}}));
}

TEST(ChangeLines, OneLinePerAction) {
    struct Case {
        json change;
        const char* line;
    };
    const std::vector<Case> cases = {
        {{{"action", "set_setting"}, {"key", "check_interval_seconds"}, {"value", 20}}, "Set check interval seconds: 20"},
        {{{"action", "set_setting"}, {"key", "sounds_enabled"}, {"value", true}}, "Set sounds enabled: True"},
        // The settings both pages name read in their shared words.
        {{{"action", "set_setting"}, {"key", "hard_block_after_minutes"}, {"value", 20}}, "Set Close it after: 20 min"},
        {{{"action", "set_setting"}, {"key", "immersion_aware_nudges"}, {"value", false}},
         "Set Wait for a pause in a game before nudging me: off"},
        {{{"action", "set_chat_widget"}, {"key", "always_on_top"}, {"value", false}}, "Chat widget always on top: False"},
        {{{"action", "clear_triggered_nudges"}}, "Clear my notifications and nudges on apps and sites"},
        {{{"action", "send_browser_nudge"}, {"text", "  Back to the report.  "}, {"browser", "me"}},
         "Say in the browser I'm in: Back to the report."},
        {{{"action", "send_browser_nudge"}, {"message", std::string(80, 'a')}, {"target", " Firefox "}},
         "Say in Firefox: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {{{"action", "add_schedule"},
          {"schedule", {{"name", "Deep work"}, {"days", {"monday", "TUESDAY"}}, {"start_time", "09:00"}}}},
         "Add schedule 'Deep work' (Mon, Tue, 09:00 to ?)"},
        {{{"action", "add_schedule"}, {"schedule", json::object()}}, "Add schedule 'Unnamed' (, ? to ?)"},
        {{{"action", "remove_schedule"}, {"name", "Deep work"}}, "Remove schedule: Deep work"},
        {{{"action", "add_task"}, {"title", "Write"}, {"estimated_minutes", 25}}, "Add task: Write (25 min)"},
        {{{"action", "add_task"}, {"title", "Write"}}, "Add task: Write"},
        {{{"action", "complete_task"}, {"title", "Write"}}, "Mark complete: Write"},
        {{{"action", "remove_task"}, {"title", "Write"}}, "Remove task: Write"},
        {{{"action", "set_reminder"}, {"text", "Stretch"}, {"in_minutes", 0}}, "Set reminder: Stretch in 0 min"},
        {{{"action", "set_reminder"}, {"content", "Call"}, {"at", "15:00"}}, "Set reminder: Call at 15:00"},
        {{{"action", "log_win"}, {"value", "Shipped"}}, "Log win: Shipped"},
        {{{"action", "apply_focus_profile"}, {"name", "Writing"}}, "Apply focus profile: Writing"},
        {{{"action", "start_cowork"}, {"intent", "Essay"}, {"duration_minutes", 30}}, "Start co-working: Essay (30 min)"},
        {{{"action", "add_goal"}, {"title", "Run a 10k"}, {"horizon", "quarter"}}, "Add a goal: Run a 10k (quarter)"},
        {{{"action", "update_main_goal"}, {"value", "Finish the draft"}}, "Update mission to: Finish the draft"},
        {{{"action", "add_learning_card"}, {"front", std::string(50, 'q')}, {"deck", "Spanish"}},
         "Add card: qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq  ->  Spanish"},
        {{{"action", "add_learning_deck"}, {"deck", "Spanish"}, {"cards", json::array({json::object(), json::object(), json::object()})}},
         "Create deck \"Spanish\" with 3 card(s)"},
        {{{"action", "delete_learning_deck"}, {"value", "Spanish"}}, "Delete deck: Spanish"},
        {{{"action", "block_category"}, {"value", "games"}}, "Block category: games"},
        {{{"action", "unblock_category"}, {"value", "games"}}, "Unblock category: games"},
        {{{"action", "resume_monitoring"}}, "{'action': 'resume_monitoring'}"},
        {{{"action", "start_away"}, {"minutes", 1.5}, {"until", nullptr}}, "{'action': 'start_away', 'minutes': 1.5, 'until': None}"},
    };
    for (const Case& c : cases) EXPECT_EQ(fmt_change(c.change), c.line) << c.change.dump();
    // The rule actions and the hours on rules take their own sentences.
    const json block{{"action", "add_blocked_app"}, {"value", "steam"}};
    EXPECT_EQ(fmt_change(block), change_words::rule_change(block));
    const json hours{{"action", "set_rule_window"}, {"rule", "app"}, {"value", "steam"}, {"start", "09:00"}, {"end", "17:00"}};
    EXPECT_EQ(fmt_change(hours), companion_rules::window_label(hours));
}

TEST(PauseSynthesis, OneTable) {
    struct Case {
        const char* reply;
        json changes;
        json added;  // null: nothing appended
    };
    const json hold = json::array({{{"action", "hold_block"}, {"app", "steam"}}});
    const json paused = json::array({{{"action", "pause_monitoring"}, {"minutes", 10}}});
    const std::vector<Case> cases = {
        {"Done - nudges are paused for 45 minutes.", json::array(),
         {{"action", "pause_monitoring"}, {"minutes", 45}, {"reason", "user requested a break"}}},
        {"Welcome back! Ready when you are.", json::array(), {{"action", "resume_monitoring"}}},
        {"Okay, back to it.", json::array(), {{"action", "resume_monitoring"}}},
        {"I'll pause nudges for 45 minutes.", hold, nullptr},
        {"Welcome back.", paused, nullptr},
        {"Nice work on the draft.", json::array(), nullptr},
    };
    for (const Case& c : cases) {
        const Synthesized s = synthesize_pause_actions(c.reply, c.changes);
        EXPECT_EQ(s.added, !c.added.is_null()) << c.reply;
        json want = c.changes;
        if (!c.added.is_null()) want.push_back(c.added);
        EXPECT_EQ(s.changes, want) << c.reply;
    }
}

}  // namespace
}  // namespace orvane::gui::chat
