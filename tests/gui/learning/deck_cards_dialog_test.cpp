#include "gui/flashcards/learning/deck_cards_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include "gui/flashcards/learning/card_rows.h"
#include <QTest>

#include "learning_fixture.h"

namespace orvane::gui::learning {
namespace {

using DeckCardsTest = test::LearningFixture;

QString empty_title(DeckCardsDialog& d) {
    if (!d.empty_state()) return {};
    for (QLabel* l : d.empty_state()->findChildren<QLabel*>())
        if (l->text() == QString::fromUtf8(BROWSER_EMPTY) || l->text() == QString::fromUtf8(BROWSER_NO_MATCH))
            return l->text();
    return QStringLiteral("?");
}

TEST_F(DeckCardsTest, TitleSearchAndCountLine) {
    add("by hand", "", "manual");
    DeckCardsDialog manual(&store_, "manual");
    EXPECT_EQ(manual.windowTitle(), QStringLiteral("Deck: Added by hand"));
    EXPECT_EQ(manual.heading()->text(), QStringLiteral("Added by hand"));

    std::vector<std::string> ids;
    for (int i = 0; i < 12; ++i) {
        ids.push_back(add("word " + std::to_string(i), "meaning", i == 11 ? " Words " : "Words").id);
        clock_.advance(1);
    }
    add("verb in another deck", "", "Words 2");
    store_.update_text(ids[3], "Verbs of motion", "meaning");
    store_.update_text(ids[6], "quickly", "an adverb");
    store_.update_text(ids[9], "VERB", "");
    DeckCardsDialog d(&store_, "Words");
    EXPECT_EQ(d.count_label()->text(), QStringLiteral("12 card(s)"));
    ASSERT_EQ(d.shown_ids().size(), 12u);
    EXPECT_EQ(d.shown_ids().front(), ids[0]);  // oldest first

    d.search_field()->setText(QStringLiteral("verb"));
    EXPECT_EQ(d.count_label()->text(), QStringLiteral("12 card(s)  \u00b7  3 match"));
    EXPECT_EQ(d.shown_ids(), (std::vector<std::string>{ids[3], ids[6], ids[9]}));

    d.search_field()->setText(QStringLiteral("zebra"));
    EXPECT_EQ(d.count_label()->text(), QStringLiteral("12 card(s)  \u00b7  0 match"));
    EXPECT_EQ(empty_title(d), QString::fromUtf8(BROWSER_NO_MATCH));
    d.search_field()->clear();
    EXPECT_EQ(d.shown_ids().size(), 12u);
    EXPECT_EQ(empty_title(d), QString());
}

TEST_F(DeckCardsTest, StateChipsOnAManualClock) {
    const auto fresh = add("fresh", "", "D");
    const auto reviewed = add("reviewed", "", "D");
    const auto paused = add("paused", "", "D");
    store_.grade(reviewed.id, GRADE_GOOD);  // due in a day
    store_.set_suspended(paused.id, true);
    {
        DeckCardsDialog d(&store_, "D");
        EXPECT_EQ(d.state_at(0), QStringLiteral("new"));
        EXPECT_EQ(d.state_at(1), QStringLiteral("scheduled"));
        EXPECT_EQ(d.state_at(2), QStringLiteral("paused"));
        EXPECT_EQ(d.pause_text_at(2), QStringLiteral("Resume"));
    }
    clock_.advance(2 * LEARNING_DAY_SECONDS);
    DeckCardsDialog d(&store_, "D");
    EXPECT_EQ(d.state_at(0), QStringLiteral("new"));
    EXPECT_EQ(d.state_at(1), QStringLiteral("due"));
    EXPECT_EQ(d.state_at(2), QStringLiteral("paused"));
    d.toggle_paused(paused.id);
    EXPECT_EQ(d.state_at(2), QStringLiteral("new"));  // resumed, never reviewed
    EXPECT_FALSE(store_.get(paused.id)->suspended);
}

TEST_F(DeckCardsTest, TheDrawnLinksPauseAndDeleteAndTheLastCardLeavesTheEmptyState) {
    const auto a = add("alpha", "first", "D");
    clock_.advance(1);
    const auto b = add("beta", "", "D");
    DeckCardsDialog d(&store_, "D");
    d.resize(640, 520);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    d.search_field()->setText(QStringLiteral("ALPHA"));
    ASSERT_EQ(d.shown_ids(), std::vector<std::string>{a.id});

    const QRect pause = d.link_rect(0, DeckCardsDialog::Link::Pause);
    ASSERT_FALSE(pause.isEmpty());
    QTest::mouseClick(d.list_view()->viewport(), Qt::LeftButton, {}, pause.center());
    QTRY_VERIFY(store_.get(a.id)->suspended);
    EXPECT_EQ(d.search_field()->text(), QStringLiteral("ALPHA"));  // the search stays
    EXPECT_EQ(d.state_at(0), QStringLiteral("paused"));

    QTest::mouseClick(d.list_view()->viewport(), Qt::LeftButton, {}, d.link_rect(0, DeckCardsDialog::Link::Delete).center());
    QTRY_VERIFY(!store_.get(a.id));
    EXPECT_EQ(empty_title(d), QString::fromUtf8(BROWSER_NO_MATCH));
    EXPECT_EQ(store_.tombstones().size(), 1u);

    d.search_field()->clear();
    d.delete_card(b.id);
    EXPECT_EQ(d.count_label()->text(), QStringLiteral("0 card(s)"));
    EXPECT_EQ(empty_title(d), QString::fromUtf8(BROWSER_EMPTY));
}

// Rows whose text must be laid out to be measured start with a guessed
// height and are measured as they come into view; a click still finds its
// card after the rows below moved.
TEST_F(DeckCardsTest, GuessedRowsAreMeasuredInViewAndClicksFindTheirCard) {
    std::string long_text;
    for (int i = 0; i < 30; ++i) long_text += "\u0645\u0631\u062d\u0628\u0627 \u0628\u0643\u0645 ";
    std::vector<json> cards;
    for (int i = 0; i < 200; ++i) cards.push_back({{"front", "card" + std::to_string(i) + " " + long_text}, {"back", "b"}});
    store_.add_many(cards, "Long");
    DeckCardsDialog d(&store_, "Long");
    d.resize(640, 520);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    CardRowList* list = d.list_view();
    QScrollBar* bar = list->verticalScrollBar();
    for (int i = 0; i < 50 && bar->value() != bar->maximum(); ++i) {
        bar->setValue(bar->maximum());
        list->viewport()->repaint();
    }
    for (int i = 0; i < 5; ++i) {  // measuring the last rows may move the end again
        bar->setValue(bar->maximum());
        list->viewport()->repaint();
    }
    const QRect last = list->row_rect(199);
    EXPECT_LE(last.bottom(), list->viewport()->height() + 1);
    EXPECT_GT(last.height(), 60);  // several wrapped lines
    const QRect del = list->link_rect(199, CardRowList::Link::Delete);
    ASSERT_TRUE(list->viewport()->rect().contains(del.center()));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, del.center());
    QTRY_COMPARE(store_.all().size(), 199u);
    for (const auto& c : store_.all()) EXPECT_NE(c.front.rfind("card199 ", 0), 0u);
}

TEST(DeckCardsNoStore, AnEmptyDeck) {
    DeckCardsDialog d(nullptr, "D");
    EXPECT_EQ(d.count_label()->text(), QStringLiteral("0 card(s)"));
    EXPECT_TRUE(d.empty_state());
}

}  // namespace
}  // namespace orvane::gui::learning
