#include "gui/flashcards/learning/learning_view.h"

#include <algorithm>

#include "core/prose.h"
#include "core/text.h"

namespace orvane::gui::learning {

namespace {

const QString kDot = QStringLiteral("  \u00b7  ");

QString cut_with_ellipsis(const std::string& text, std::size_t keep, std::size_t limit, bool trim_right) {
    if (char_count(text) <= limit) return QString::fromStdString(text);
    QString head = QString::fromStdString(cut_chars(text, keep));
    while (trim_right && !head.isEmpty() && head.back().isSpace()) head.chop(1);
    return head + QStringLiteral("\u2026");
}

// Case-insensitive order of deck names; equal ones by their bytes, so the
// order never depends on the store's.
bool deck_before(const std::string& a, const std::string& b) {
    const int c = QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

}  // namespace

QString cards_count(std::size_t n) {
    return n == 1 ? QStringLiteral("1 card") : QStringLiteral("%1 cards").arg(static_cast<qulonglong>(n));
}

QString counts_line(const LearningCounts& c) {
    return QString::number(c.due) + QStringLiteral(" due") + kDot + cards_count(static_cast<std::size_t>(c.total)) +
           kDot + QString::number(c.fresh) + QStringLiteral(" new");
}

QString deck_title(const std::string& name) {
    const std::string label = deck_label(name);
    return label.empty() ? QString::fromLatin1(NO_DECK_TITLE) : QString::fromStdString(label);
}

QString shown_deck_title(const QString& title) {
    return cut_with_ellipsis(title.toStdString(), DECK_TITLE_CHARS - 1, DECK_TITLE_CHARS, true);
}

QString deck_detail(std::size_t cards, std::size_t due) {
    QString out = cards_count(cards);
    if (due > 0) out += kDot + QStringLiteral("%1 due").arg(due);
    return out;
}

QString newest_of_line(std::size_t shown, std::size_t total) {
    return QStringLiteral("Showing the newest %1 of %2 cards.").arg(shown).arg(total);
}

std::vector<DeckGroup> group_by_deck(std::vector<LearningItem> cards) {
    // Newest first; equal times keep the store's order.
    std::stable_sort(cards.begin(), cards.end(),
                     [](const LearningItem& a, const LearningItem& b) { return a.created_at > b.created_at; });
    std::vector<DeckGroup> named;
    DeckGroup loose;
    for (LearningItem& c : cards) {
        std::string name = trim(c.deck);
        if (name.empty()) {
            loose.cards.push_back(std::move(c));
            continue;
        }
        auto it = std::find_if(named.begin(), named.end(), [&](const DeckGroup& g) { return g.name == name; });
        if (it == named.end()) {
            named.push_back(DeckGroup{std::move(name), {}});
            it = std::prev(named.end());
        }
        it->cards.push_back(std::move(c));
    }
    std::sort(named.begin(), named.end(), [](const DeckGroup& a, const DeckGroup& b) { return deck_before(a.name, b.name); });
    if (!loose.cards.empty()) named.push_back(std::move(loose));
    return named;
}

bool card_is_due(const LearningItem& card, double now) { return !card.suspended && card.due_ts <= now; }

CardState tab_card_state(const LearningItem& card, double now) {
    if (card.suspended) return CardState::Paused;
    return card.due_ts <= now ? CardState::Due : CardState::Scheduled;
}

CardState browser_card_state(const LearningItem& card, double now) {
    if (card.suspended) return CardState::Paused;
    if (card.due_ts <= now) return card.review_count == 0 ? CardState::New : CardState::Due;
    return CardState::Scheduled;
}

QString state_name(CardState s) {
    switch (s) {
        case CardState::Paused: return QStringLiteral("paused");
        case CardState::New: return QStringLiteral("new");
        case CardState::Due: return QStringLiteral("due");
        case CardState::Scheduled: break;
    }
    return QStringLiteral("scheduled");
}

QString state_colour(CardState s) {
    switch (s) {
        case CardState::Paused: return QStringLiteral("#9aa3b2");
        case CardState::New:
        case CardState::Due: return QStringLiteral("#3DDC97");
        case CardState::Scheduled: break;
    }
    return QStringLiteral("#6a727f");
}

QString card_row_text(const std::string& text) { return cut_with_ellipsis(text, CARD_ROW_CHARS, CARD_ROW_CHARS, false); }

std::vector<LearningItem> deck_cards(const std::vector<LearningItem>& all, const std::string& deck) {
    std::vector<LearningItem> out;
    for (const LearningItem& c : all)
        if (trim(c.deck) == deck) out.push_back(c);
    std::stable_sort(out.begin(), out.end(),
                     [](const LearningItem& a, const LearningItem& b) { return a.created_at < b.created_at; });
    return out;
}

QString search_key(const QString& typed) { return typed.trimmed().toLower(); }

bool card_matches(const LearningItem& card, const QString& key) {
    if (key.isEmpty()) return true;
    return QString::fromStdString(card.front).toLower().contains(key) ||
           QString::fromStdString(card.back).toLower().contains(key);
}

QString browser_count_line(std::size_t cards, std::optional<std::size_t> matches) {
    QString out = QStringLiteral("%1 card(s)").arg(cards);
    if (matches) out += kDot + QStringLiteral("%1 match").arg(*matches);
    return out;
}

bool section_starts_open(const json& remembered, const std::string& deck, std::size_t sections) {
    if (remembered.is_object()) {
        const auto it = remembered.find(deck);
        if (it != remembered.end() && it->is_boolean()) return it->get<bool>();
    }
    return sections == 1;
}

json decks_open_after_toggle(const json& remembered, const std::string& deck, bool open,
                             const std::vector<std::string>& on_screen) {
    json out = json::object();
    if (remembered.is_object())
        for (auto it = remembered.begin(); it != remembered.end(); ++it)
            if (std::find(on_screen.begin(), on_screen.end(), it.key()) != on_screen.end()) out[it.key()] = it.value();
    out[deck] = open;
    return out;
}

std::string generated_deck_name(const QString& name_field, const QString& request) {
    const QString name = name_field.trimmed();
    if (!name.isEmpty()) return name.toStdString();
    return cut_chars(request.trimmed().toStdString(), GENERATED_DECK_CHARS);
}

std::optional<json> ambient_decks_without(const json& listed, const std::string& deck) {
    if (!listed.is_array()) return std::nullopt;
    json out = json::array();
    bool dropped = false;
    for (const json& name : listed) {
        if (name.is_string() && trim(name.get<std::string>()) == deck) {
            dropped = true;
            continue;
        }
        out.push_back(name);
    }
    if (!dropped) return std::nullopt;
    return out;
}

}  // namespace orvane::gui::learning
