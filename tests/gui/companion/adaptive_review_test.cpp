// The review of adaptive suggestions offscreen, over a temporary
// configuration and, where what the dispatcher does matters, the real one.
#include "gui/companion_chat/companion/adaptive_review.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "ai/ai_state.h"
#include "dispatch_fixture.h"
#include "fakes/ui_ports.h"
#include "gui/toolkit/controls/empty_state.h"

namespace orvane::gui::companion::test {
namespace {

json review_proposal(const std::string& key, const json& value, const char* confidence, const char* why) {
    json p = {{"action", "set_setting"}, {"key", key}, {"value", value}, {"rationale", why}};
    if (confidence) p["confidence"] = confidence;
    return p;
}

class Review : public DispatchTest {
public:
    Review() {
        services.config = &config;
        services.apply = [this](const json& changes) {
            applied.push_back(changes);
            if (throw_on_apply) throw std::runtime_error("boom");
            d.apply_ai_changes(changes, change_sources::ADAPTIVE_REVIEW);
        };
        // Each review is kept open rather than run modally.
        ui.dialog_with = [this](QDialog& review) {
            opened.emplace_back(qobject_cast<AdaptiveReviewDialog*>(&review));
            return int(QDialog::Rejected);
        };
    }
    void open() { open_adaptive_review(ui, services); }
    ~Review() override {
        for (auto& p : opened)
            if (p) delete p.data();
    }
    void pend(const json& proposals) {
        settings::pending_adaptations.set(
            config, {{"generated_at", 1781000000.5}, {"summary", "  You focus best before noon.  "},
                     {"proposals", proposals}});
    }
    AdaptiveReviewDialog* latest() { return opened.empty() ? nullptr : opened.back().data(); }
    QPushButton* card_button(QFrame* card, const char* name) {
        return card->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    json pending() const { return config.get({"state", "pending_adaptations"}, json()); }

    ReviewServices services;
    std::vector<QPointer<AdaptiveReviewDialog>> opened;
    std::vector<json> applied;
    bool throw_on_apply = false;
};

TEST_F(Review, NothingPendingShowsTheEmptyStateAndCloseKeepsTheState) {
    open();
    AdaptiveReviewDialog* r = latest();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->windowTitle(), "Review Orvane's suggestions");
    auto* empty = r->findChild<controls::EmptyState*>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->title_label()->text(), "No suggestions right now");
    EXPECT_TRUE(r->cards().empty());
    ASSERT_NE(r->close_button(), nullptr);
    QTest::mouseClick(r->close_button(), Qt::LeftButton);
    EXPECT_EQ(pending(), json());  // never written
    EXPECT_TRUE(applied.empty());
}

TEST_F(Review, ApplyOnOneCardDispatchesItAloneAndReopensWithTheRest) {
    const json a = review_proposal("nudge_style", "gentle", "high", "You dismiss firm nudges.");
    const json b = review_proposal("min_seconds_between_nudges", 90, "medium", "Nudges come too often.");
    const json c = review_proposal("sounds_enabled", true, nullptr, "You like sounds.");
    pend(json::array({a, b, c}));
    open();
    AdaptiveReviewDialog* first = latest();
    ASSERT_EQ(first->cards().size(), 3u);
    // The summary, trimmed, under the header.
    auto* summary = first->findChild<QLabel*>(QStringLiteral("reviewSummary"));
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->text(), "You focus best before noon.");
    EXPECT_EQ(first->cards()[1]->findChild<QLabel*>(QStringLiteral("reviewChange"))->text(),
              "<b>set_setting</b> key=min_seconds_between_nudges, value=90");

    QTest::mouseClick(card_button(first->cards()[1], "reviewApply"), Qt::LeftButton);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], json::array({{{"action", "set_setting"}, {"key", "min_seconds_between_nudges"}, {"value", 90}}}));
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(pending()["proposals"], json::array({a, c}));
    EXPECT_EQ(pending()["generated_at"], 1781000000.5);
    EXPECT_EQ(opened.size(), 1u);  // not yet: 50 ms later
    EXPECT_EQ(ui.timer_delays(), std::vector<int>{kReviewReopenMs});
    ui.run_timers();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(latest()->cards().size(), 2u);

    // Dismiss the two left, one after the other: the last leaves an empty
    // list and no review after it.
    QTest::mouseClick(card_button(latest()->cards()[0], "reviewDismiss"), Qt::LeftButton);
    ui.run_timers();
    ASSERT_EQ(opened.size(), 3u);
    ASSERT_EQ(latest()->cards().size(), 1u);
    QTest::mouseClick(card_button(latest()->cards()[0], "reviewDismiss"), Qt::LeftButton);
    EXPECT_EQ(ui.run_timers(), 0) << "nothing left: no review after it";
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_EQ(pending()["proposals"], json::array());
    EXPECT_EQ(pending()["generated_at"], 1781000000.5);
    EXPECT_EQ(applied.size(), 1u);
}

// A refused setting is the dispatcher's to refuse and report; the review
// empties its list all the same.
TEST_F(Review, ApplyAllEmptiesTheListEvenWhenASettingIsRefused) {
    pend(json::array({review_proposal("pause_until", 9999999999.0, "high", "Sneaky."),
                      review_proposal("nudge_style", "gentle", "low", "You dismiss firm nudges.")}));
    open();
    QTest::mouseClick(latest()->apply_all_button(), Qt::LeftButton);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].size(), 2u);
    EXPECT_FALSE(applied[0][0].contains("rationale"));
    EXPECT_FALSE(applied[0][1].contains("confidence"));
    EXPECT_FALSE(d.last_ai_apply_missed().empty());
    EXPECT_NE(settings::pause_until.get(config), 9999999999.0);
    EXPECT_EQ(pending()["proposals"], json::array());
    EXPECT_EQ(ui.run_timers(), 0);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(Review, AFailingApplyWarnsAndKeepsEverything) {
    pend(json::array({review_proposal("nudge_style", "gentle", "high", "x")}));
    const json before = pending();
    open();
    throw_on_apply = true;
    QTest::mouseClick(card_button(latest()->cards()[0], "reviewApply"), Qt::LeftButton);
    EXPECT_EQ(ui.boxes, std::vector<std::string>{"alert: Apply failed | Couldn't apply that suggestion: boom"});
    EXPECT_TRUE(latest() != nullptr);
    QTest::mouseClick(latest()->apply_all_button(), Qt::LeftButton);
    EXPECT_EQ(ui.boxes.back(), "alert: Apply failed | Couldn't apply some of those suggestions just now.  Try again?");
    EXPECT_EQ(pending(), before);
    QTest::mouseClick(latest()->close_button(), Qt::LeftButton);
    EXPECT_EQ(pending(), before);
}

TEST_F(Review, BadgeColoursByConfidence) {
    EXPECT_EQ(confidence_color(json("high")), "#3ddc97");
    EXPECT_EQ(confidence_color(json("medium")), "#F2C230");
    EXPECT_EQ(confidence_color(json("low")), "#9aa3b2");
    EXPECT_EQ(confidence_color(json()), "#9aa3b2");
    EXPECT_EQ(confidence_color(json("certain")), "#9aa3b2");
    pend(json::array({review_proposal("a", 1, "high", "x"), review_proposal("b", 2, nullptr, "y")}));
    open();
    const auto cards = latest()->cards();
    auto badge = [](QFrame* f) { return f->findChild<QLabel*>(QStringLiteral("reviewBadge")); };
    EXPECT_EQ(badge(cards[0])->text(), "HIGH");
    EXPECT_EQ(badge(cards[0])->property("badgeColor").toString(), "#3ddc97");
    EXPECT_EQ(badge(cards[1])->text(), "LOW");
    EXPECT_EQ(badge(cards[1])->property("badgeColor").toString(), "#9aa3b2");
}

}  // namespace
}  // namespace orvane::gui::companion::test
