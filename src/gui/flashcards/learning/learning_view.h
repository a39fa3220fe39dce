// What the Learning tab and the deck browser work out before they build a
// widget: the counts line, the deck groups and their headers, a card's
// state chip, the browser's deck, search and count line, the deck sections
// remembered open, and the generated deck's name.  Plain functions over
// copies of the cards, so tables of cases test them without a window.
#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "data/learning_store.h"

namespace orvane::gui::learning {

// The most card rows one deck section of the tab builds.
inline constexpr std::size_t LEARNING_DECK_CAP = 300;
// A section title longer than this shows one character less and "…".
inline constexpr std::size_t DECK_TITLE_CHARS = 48;
// A card row of the tab cuts each side to this many characters and "…".
inline constexpr std::size_t CARD_ROW_CHARS = 140;
// The generated deck's name when the name field is empty: the request cut.
inline constexpr std::size_t GENERATED_DECK_CHARS = 80;

inline constexpr char NO_DECK_TITLE[] = "No deck";
inline constexpr char SEE_EVERY_CARD[] = "See every card in this deck";

// "1 card", "2 cards": a count of cards in words.
QString cards_count(std::size_t n);

// "{due} due  ·  {total} cards  ·  {new} new" ("1 card" for one).
QString counts_line(const LearningCounts& counts);

// The section title of a deck: its label, or "No deck" for the cards
// without one; and the title as the header shows it (cut past 48).
QString deck_title(const std::string& name);
QString shown_deck_title(const QString& title);

// "%d card%s", then "  ·  %d due" when any is due.
QString deck_detail(std::size_t cards, std::size_t due);
// "Showing the newest %d of %d cards."
QString newest_of_line(std::size_t shown, std::size_t total);

// One deck section's cards: the trimmed deck name (empty: no deck) and its
// cards, newest first.
struct DeckGroup {
    std::string name;
    std::vector<LearningItem> cards;
};
// Named decks first in case-insensitive name order, then the cards without
// a deck; in each group the newest card first.
std::vector<DeckGroup> group_by_deck(std::vector<LearningItem> cards);

// A card is due: not paused and due at or before now.
bool card_is_due(const LearningItem& card, double now);

enum class CardState { Paused, New, Due, Scheduled };
// The tab's chip: paused, due or scheduled.
CardState tab_card_state(const LearningItem& card, double now);
// The browser's chip: paused, new (due and never reviewed), due or
// scheduled.
CardState browser_card_state(const LearningItem& card, double now);
QString state_name(CardState state);
QString state_colour(CardState state);

// A side of a card row: cut to 140 characters with "…" when longer.
QString card_row_text(const std::string& text);

// The deck browser's cards: every card whose trimmed deck is exactly the
// name, oldest first.
std::vector<LearningItem> deck_cards(const std::vector<LearningItem>& all, const std::string& deck);
// The search as the browser reads it: trimmed and lower-cased.
QString search_key(const QString& typed);
// Front or back, lower-cased, holds the key (an empty key keeps all).
bool card_matches(const LearningItem& card, const QString& key);
// "{n} card(s)", then "  ·  {m} match" while searching.
QString browser_count_line(std::size_t cards, std::optional<std::size_t> matches);

// The remembered open sections (`state.learning_decks_open`).
// A section starts open when remembered so, else when it is the only one.
bool section_starts_open(const json& remembered, const std::string& deck, std::size_t sections);
// After a section opened or folded: this deck's state set, and only the
// decks on screen kept.
json decks_open_after_toggle(const json& remembered, const std::string& deck, bool open,
                             const std::vector<std::string>& on_screen);

// The deck the generated cards go into: the name field trimmed, or the
// request trimmed and cut to 80 characters.
std::string generated_deck_name(const QString& name_field, const QString& request);

// The ambient deck list after a deck was deleted: that name gone.  Nothing
// when the list did not hold it.
std::optional<json> ambient_decks_without(const json& listed, const std::string& deck);

}  // namespace orvane::gui::learning
