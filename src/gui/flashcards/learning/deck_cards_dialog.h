// The deck browser: every card of one deck, oldest first, each with its
// state chip (paused, new, due, scheduled), a search over both sides and,
// per card, Pause or Resume and Delete.
//
// A deck may hold all 5000 cards of the store and the list is rebuilt on
// every keystroke of the search, so the rows are painted, not widgets
// (card_rows.h).  Card texts are plain text.  GUI thread only.
#pragma once

#include <QDialog>
#include <QRect>
#include <QString>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace orvane {
class LearningStore;
}

namespace orvane::gui::learning {

class CardRowList;

inline constexpr char BROWSER_SEARCH_PLACEHOLDER[] = "Search this deck\u2026";
inline constexpr char BROWSER_NO_MATCH[] = "No cards match that search";
inline constexpr char BROWSER_NO_MATCH_BODY[] = "Try different keywords, or clear the search to see every card.";
inline constexpr char BROWSER_EMPTY[] = "This deck has no cards yet";
inline constexpr char BROWSER_EMPTY_BODY[] = "Add cards from the Learning tab, or import an Anki deck to fill it.";

class DeckCardsDialog : public QDialog {
    Q_OBJECT
public:
    DeckCardsDialog(LearningStore* store, const std::string& deck_name, QWidget* parent = nullptr);
    ~DeckCardsDialog() override;

    // Rebuilds the rows from the store with the search as it stands.
    void refresh();
    // A row's actions (the drawn links call these); each repaints.
    void toggle_paused(const std::string& id);
    void delete_card(const std::string& id);

    enum class Link { Pause, Delete };
    // Where a row's link is drawn, in the list's viewport; empty when the
    // row is not laid out.
    QRect link_rect(int row, Link link) const;

    // What a test reads.
    std::vector<std::string> shown_ids() const;
    QString state_at(int row) const;
    QString pause_text_at(int row) const;
    QLabel* heading() const { return heading_; }
    QLabel* count_label() const { return count_; }
    QLineEdit* search_field() const { return search_; }
    CardRowList* list_view() const { return view_; }
    // The empty state showing now, or null while rows show.
    QWidget* empty_state() const;
    QPushButton* close_button() const { return close_; }

private:
    LearningStore* store_;
    std::string deck_;
    QLabel* heading_ = nullptr;
    QLabel* count_ = nullptr;
    QLineEdit* search_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    CardRowList* view_ = nullptr;
    QWidget* empty_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace orvane::gui::learning
