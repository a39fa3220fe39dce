// The plan review card and waiting line, offscreen: what each state says
// and offers, the fold of an applied plan, and that buttons call back with
// the plan's id.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <set>

#include "fakes/outside_text.h"

#include "gui/calendar_clock/plan_review/plan_review.h"

namespace orvane::gui::plan_review {
namespace {

json review_day(const std::string& heading) {
    return json{{"heading", heading},
                {"items", {"Mission: ship it", "Task: write it"}},
                {"notes", {"This replaces the mission you had."}}};
}

json review_plan(int days, const std::string& who = "Claude", bool auto_in = false) {
    json p{{"id", "plan_1"}, {"client_name", who}, {"span", "tomorrow"}, {"note", "  Kept the morning light. "},
           {"auto", auto_in}, {"days", json::array()}};
    for (int i = 0; i < days; ++i) p["days"].push_back(review_day("Day " + std::to_string(i + 1)));
    return p;
}

QStringList review_texts(const QWidget& w) {
    QStringList out;
    for (const QLabel* l : w.findChildren<QLabel*>())
        if (!l->text().isEmpty()) out << l->text();
    return out;
}

QStringList review_buttons(const QWidget& w) {
    QStringList out;
    for (const QPushButton* b : w.findChildren<QPushButton*>()) out << b->text();
    return out;
}

TEST(PlanReview, HeadlineFillsInAnUnnamedAppAndAnEmptySpan) {
    EXPECT_EQ(headline(json{{"id", "x"}}), QStringLiteral("An app on this computer has a plan for your days"));
    EXPECT_EQ(headline(json{{"client_name", "  "}, {"span", ""}}), QStringLiteral("An app on this computer has a plan for your days"));
    EXPECT_EQ(headline(review_plan(1)), QStringLiteral("Claude has a plan for tomorrow"));
}

TEST(PlanReview, EachStateSaysWhatHappenedAndOffersItsButtons) {
    struct Case {
        const char* what;
        json proposal;
        const char* state;
        QString kicker;
        QString title;
        QStringList buttons;
        bool note_shown;
    };
    const std::vector<Case> cases = {
        {"waiting", review_plan(2), WAITING, "A PLAN FROM CLAUDE", "Claude has a plan for tomorrow",
         {"Confirm", "Not now"}, true},
        {"confirmed", review_plan(2), APPLIED, "PLAN CONFIRMED", "Your plan for tomorrow is in",
         {"Undo", "Done", "Show what went in (2 days)"}, false},
        {"without asking", review_plan(2, "Claude", true), APPLIED, "CHANGED BY CLAUDE",
         "Claude changed your plan for tomorrow", {"Undo", "Done", "Show what went in (2 days)"}, false},
        {"undone", review_plan(2), UNDONE, "PLAN UNDONE", "Claude's plan for tomorrow was taken back off your days",
         {"Close"}, false},
        {"failed", review_plan(2), FAILED, "NOT PUT IN", "Claude's plan for tomorrow could not be put in", {"Close"},
         false},
        {"an unknown state", review_plan(2), "expired", "NOT PUT IN", "Claude's plan for tomorrow could not be put in",
         {"Close"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlanReviewCard card(c.proposal, CardOptions{.state = c.state});
        const QStringList texts = review_texts(card);
        EXPECT_TRUE(texts.contains(c.kicker)) << texts.join(" | ").toStdString();
        EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("planReviewTitle"))->text(), c.title);
        EXPECT_EQ(review_buttons(card), c.buttons);
        EXPECT_EQ(texts.contains(QStringLiteral("Claude says: Kept the morning light.")), c.note_shown);
        EXPECT_EQ(card.confirm_btn() != nullptr, c.buttons.contains("Confirm"));
        EXPECT_EQ(card.undo_btn() != nullptr, c.buttons.contains("Undo"));
        for (QPushButton* b : card.findChildren<QPushButton*>()) {
            EXPECT_FALSE(b->isDefault() || b->autoDefault()) << b->text().toStdString();
            EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
        }
        // The failed and undone cards hold no days.
        const bool days_listed = texts.contains(QStringLiteral("DAY 1"));
        EXPECT_EQ(days_listed, c.buttons.contains("Confirm") || c.buttons.contains("Undo"));
    }
}

TEST(PlanReview, AnAppliedPlanFoldsBehindItsDayCount) {
    for (const auto& [days, label] : std::vector<std::pair<int, QString>>{{1, "Show what went in (1 day)"},
                                                                          {3, "Show what went in (3 days)"}}) {
        PlanReviewCard card(review_plan(days), CardOptions{.state = APPLIED});
        ASSERT_TRUE(card.details_btn());
        EXPECT_FALSE(card.details_open());
        EXPECT_EQ(card.details_btn()->text(), label);
        card.details_btn()->click();
        EXPECT_TRUE(card.details_open());
        EXPECT_EQ(card.details_btn()->text(), QStringLiteral("Hide what went in"));
        card.details_btn()->click();
        EXPECT_EQ(card.details_btn()->text(), label);
    }
    // No days: nothing to fold, and the details stay open.
    PlanReviewCard empty(review_plan(0), CardOptions{.state = APPLIED});
    EXPECT_FALSE(empty.details_btn());
    EXPECT_TRUE(empty.details_open());
    empty.set_details_open(false);
    EXPECT_TRUE(empty.details_open());
}

TEST(PlanReview, ProblemsAndNotesShowInAmberAndButtonsCallWithTheId) {
    PlanReviewCard failed(review_plan(1), CardOptions{.state = FAILED, .problems = {"Change 2: that time has passed."}});
    EXPECT_TRUE(review_texts(failed).contains(QStringLiteral("Change 2: that time has passed.")));
    PlanReviewCard undone(review_plan(1), CardOptions{.state = UNDONE, .notes = {"You had renamed one task; it stays."}});
    EXPECT_TRUE(review_texts(undone).contains(QStringLiteral("You had renamed one task; it stays.")));

    std::vector<std::string> calls;
    CardOptions o;
    o.on_confirm = [&](const std::string& id) { calls.push_back("confirm " + id); };
    o.on_decline = [&](const std::string& id) { calls.push_back("decline " + id); };
    PlanReviewCard waiting(review_plan(1), o);
    waiting.confirm_btn()->click();
    waiting.decline_btn()->click();
    o.state = APPLIED;
    o.on_undo = [&](const std::string& id) { calls.push_back("undo " + id); };
    o.on_close = [&] { calls.push_back("close"); };
    PlanReviewCard applied(review_plan(1), o);
    applied.undo_btn()->click();
    applied.done_btn()->click();
    EXPECT_EQ(calls, (std::vector<std::string>{"confirm plan_1", "decline plan_1", "undo plan_1", "close"}));

    // A missing callback does nothing.
    PlanReviewCard bare(review_plan(1));
    bare.confirm_btn()->click();

    std::string reviewed;
    WaitingLine line(review_plan(1), [&](const std::string& id) { reviewed = id; });
    EXPECT_EQ(line.findChild<QLabel*>(QStringLiteral("planWaitingText"))->text(),
              QStringLiteral("Claude has a plan for tomorrow, waiting for your yes. Nothing changes until you confirm it."));
    line.review_btn()->click();
    EXPECT_EQ(reviewed, "plan_1");
}

// A connected app's plan is its words, not the program's: its name, span,
// note, day headings, entries and the problems a write met show as written
// in every state, with the days open, and none becomes a mnemonic.
TEST(PlanReview, APlansOwnWordsShowAsWrittenInEveryState) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const test::outside::Probe probe(dir.path());
    json days = json::array();
    std::vector<std::string> words;
    for (const auto& h : probe.texts()) {
        words.push_back(h.text.toStdString());
        days.push_back(json{{"heading", h.text.toStdString()},
                            {"items", {h.text.toStdString()}},
                            {"notes", {h.text.toStdString()}}});
    }
    const json plan{{"id", "plan_1"},
                    {"client_name", probe.text("ampersand").text.toStdString()},
                    {"span", probe.text("place markers").text.toStdString()},
                    {"note", probe.text("bold tag").text.toStdString()},
                    {"days", days}};
    for (const char* state : {WAITING, APPLIED, UNDONE, FAILED}) {
        SCOPED_TRACE(state);
        PlanReviewCard card(plan, CardOptions{.state = state, .problems = words, .notes = words});
        card.set_details_open(true);
        card.resize(640, 900);
        card.show();
        QTest::qWait(20);
        std::set<QString> markers;
        const auto faults = probe.faults_under(&card, &markers);
        for (const std::string& f : faults) ADD_FAILURE() << f;
        EXPECT_EQ(markers.size(), probe.texts().size());
    }
    WaitingLine line(plan, [](const std::string&) {});
    const auto faults = probe.faults_under(&line);
    for (const std::string& f : faults) ADD_FAILURE() << f;
    EXPECT_TRUE(probe.untouched().first) << "the picture named in a plan was read";
}

}  // namespace
}  // namespace orvane::gui::plan_review
