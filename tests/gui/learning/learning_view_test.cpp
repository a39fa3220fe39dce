#include "gui/flashcards/learning/learning_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::gui::learning {
namespace {

LearningItem card(const std::string& front, const std::string& back = {}, const std::string& deck = {},
                  double created = 0.0) {
    LearningItem c;
    c.front = front;
    c.back = back;
    c.deck = deck;
    c.created_at = created;
    c.due_ts = created;
    return c;
}

TEST(LearningView, CountsLineAndDeckHeaders) {
    EXPECT_EQ(counts_line(LearningCounts{10, 3, 2}), QStringLiteral("3 due  \u00b7  10 cards  \u00b7  2 new"));
    EXPECT_EQ(counts_line(LearningCounts{1, 0, 1}), QStringLiteral("0 due  \u00b7  1 card  \u00b7  1 new"));

    struct Case {
        std::string name;
        QString shown;
    };
    const std::string sixty(60, 'x');
    const std::vector<Case> titles = {
        {"manual", "Added by hand"},
        {"  Spanish  ", "Spanish"},
        {"", "No deck"},
        {std::string(48, 'y'), QString(48, 'y')},
        {sixty, QString(47, 'x') + QStringLiteral("\u2026")},
        // The cut keeps characters, not bytes, and drops blanks before "…".
        {std::string(46, 'a') + " \xc3\xa9\xc3\xa9", QString(46, 'a') + QStringLiteral("\u2026")},
    };
    for (const Case& c : titles) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown_deck_title(deck_title(c.name)), c.shown);
    }

    EXPECT_EQ(deck_detail(1, 0), QStringLiteral("1 card"));
    EXPECT_EQ(deck_detail(12, 0), QStringLiteral("12 cards"));
    EXPECT_EQ(deck_detail(12, 3), QStringLiteral("12 cards  \u00b7  3 due"));
    EXPECT_EQ(newest_of_line(300, 301), QStringLiteral("Showing the newest 300 of 301 cards."));
    EXPECT_EQ(card_row_text(std::string(140, 'q')), QString(140, 'q'));
    EXPECT_EQ(card_row_text(std::string(141, 'q')), QString(140, 'q') + QStringLiteral("\u2026"));
}

TEST(LearningView, GroupsNamedDecksCaseInsensitivelyThenTheLooseCardsNewestFirst) {
    const std::vector<LearningItem> cards = {
        card("b1", {}, "beta", 1),  card("l1", {}, "", 2),  card("A1", {}, "Alpha", 3),
        card("b2", {}, " beta ", 4), card("l2", {}, "  ", 5), card("c1", {}, "Charlie", 6),
    };
    const auto groups = group_by_deck(cards);
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].name, "Alpha");
    EXPECT_EQ(groups[1].name, "beta");
    EXPECT_EQ(groups[2].name, "Charlie");
    EXPECT_EQ(groups[3].name, "");
    ASSERT_EQ(groups[1].cards.size(), 2u);
    EXPECT_EQ(groups[1].cards[0].front, "b2");
    EXPECT_EQ(groups[3].cards[0].front, "l2");
    EXPECT_TRUE(group_by_deck({}).empty());
}

TEST(LearningView, CardStatesOnTheTabAndInTheBrowser) {
    const double now = 1000.0;
    struct Case {
        const char* what;
        double due;
        long long reviews;
        bool paused;
        const char* tab;
        const char* browser;
    };
    const std::vector<Case> cases = {
        {"never reviewed, due in the past", 900, 0, false, "due", "new"},
        {"never reviewed, due right now", 1000, 0, false, "due", "new"},
        {"reviewed once, due again", 900, 1, false, "due", "due"},
        {"reviewed, due later", 1001, 3, false, "scheduled", "scheduled"},
        {"never reviewed, due later", 5000, 0, false, "scheduled", "scheduled"},
        {"paused and due", 900, 2, true, "paused", "paused"},
        {"paused and new", 900, 0, true, "paused", "paused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LearningItem item = card("q");
        item.due_ts = c.due;
        item.review_count = c.reviews;
        item.suspended = c.paused;
        EXPECT_EQ(state_name(tab_card_state(item, now)), QString::fromLatin1(c.tab));
        EXPECT_EQ(state_name(browser_card_state(item, now)), QString::fromLatin1(c.browser));
        EXPECT_EQ(card_is_due(item, now), QString::fromLatin1(c.tab) == QStringLiteral("due"));
    }
    EXPECT_EQ(state_colour(CardState::New), QStringLiteral("#3DDC97"));
    EXPECT_EQ(state_colour(CardState::Paused), QStringLiteral("#9aa3b2"));
    EXPECT_EQ(state_colour(CardState::Scheduled), QStringLiteral("#6a727f"));
}

TEST(LearningView, TheBrowserTakesOneDeckOldestFirstAndSearchesBothSides) {
    std::vector<LearningItem> all;
    for (int i = 0; i < 12; ++i) all.push_back(card("card " + std::to_string(i), "plain", "Words", 100 - i));
    all[2].front = "Verbs of motion";
    all[5].back = "an adverb of time";
    all[7].front = "VERB";
    all.push_back(card("verb elsewhere", "", "Words extra", 1));
    all.push_back(card("verb loose", "", "", 1));

    const auto deck = deck_cards(all, "Words");
    ASSERT_EQ(deck.size(), 12u);
    EXPECT_EQ(deck.front().front, "card 11");  // created first
    const QString key = search_key(QStringLiteral("  Verb "));
    EXPECT_EQ(key, QStringLiteral("verb"));
    std::size_t matches = 0;
    for (const LearningItem& c : deck) matches += card_matches(c, key) ? 1 : 0;
    EXPECT_EQ(matches, 3u);
    EXPECT_EQ(browser_count_line(deck.size(), matches), QStringLiteral("12 card(s)  \u00b7  3 match"));
    EXPECT_EQ(browser_count_line(12, std::nullopt), QStringLiteral("12 card(s)"));
    EXPECT_TRUE(card_matches(deck[0], search_key(QStringLiteral("   "))));
    EXPECT_TRUE(deck_cards(all, "Nope").empty());
}

TEST(LearningView, RememberedSectionsAndTheToggleKeepOnlyDecksOnScreen) {
    const json remembered = {{"French", true}, {"Gone", false}, {"Odd", "yes"}};
    EXPECT_TRUE(section_starts_open(remembered, "French", 3));
    EXPECT_FALSE(section_starts_open(json::object(), "French", 2));
    EXPECT_TRUE(section_starts_open(json::object(), "French", 1));
    EXPECT_TRUE(section_starts_open(remembered, "Odd", 1));  // not a flag: as if not remembered
    EXPECT_TRUE(section_starts_open("not a mapping", "", 1));

    const json after = decks_open_after_toggle(remembered, "Words", false, {"French", "Words", ""});
    EXPECT_EQ(after, (json{{"French", true}, {"Words", false}}));
    EXPECT_EQ(decks_open_after_toggle(nullptr, "", true, {""}), (json{{"", true}}));
}

TEST(LearningView, GeneratedDeckNameAndAmbientListAfterADelete) {
    const QString long_request = QString(90, QChar(0x00e9));
    EXPECT_EQ(generated_deck_name(QStringLiteral("  My deck "), QStringLiteral("x")), "My deck");
    EXPECT_EQ(generated_deck_name(QStringLiteral("   "), QStringLiteral("  Spanish travel ")), "Spanish travel");
    EXPECT_EQ(QString::fromStdString(generated_deck_name({}, long_request)), QString(80, QChar(0x00e9)));

    EXPECT_EQ(ambient_decks_without(json{"French", "Words"}, "French"), json{"Words"});
    EXPECT_EQ(ambient_decks_without(json{"French"}, "Words"), std::nullopt);
    EXPECT_EQ(ambient_decks_without(json::object(), "Words"), std::nullopt);
}

}  // namespace
}  // namespace orvane::gui::learning
