// The Learning page of the main window: the ambient review's settings card
// (whose deck rows this page fills), today's counts with the ways to
// review, generate, find and import decks, a form to add a card by hand,
// and every card grouped into collapsible deck sections with per-card
// Pause and Delete.
//
// Every store signal ends in one debounced repaint (120 ms), so an import
// of thousands of cards repaints once.  A deck section builds its rows only
// once it is opened, and never more than 300 (painted rows, card_rows.h):
// the deck browser shows the rest.  Card texts and deck names are plain
// text.  GUI thread only.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/json.h"
#include "data/learning_store.h"

class QCheckBox;
class QDialog;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace orvane {
class ConfigManager;
namespace ai {
class CaptureEngine;
}
namespace settings {
class Entry;
}
}  // namespace orvane
namespace orvane::gui::surfaces {
class CollapsibleSection;
}

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::learning {

class AmbientSettingsCard;
class CardRowList;

inline constexpr int LEARNING_REPAINT_MS = 120;
inline constexpr char LEARNING_INTRO[] =
    "Flashcards Orvane surfaces between work: a verse, a word, a concept.  Spaced repetition (SM-2) schedules each "
    "card so you see it right as you're about to forget it.";
inline constexpr char LEARNING_EMPTY_TITLE[] = "No learning cards yet";
inline constexpr char LEARNING_EMPTY_BODY[] =
    "Create one above, or import an Anki deck, and Orvane will quiz you at the right moments.";
inline constexpr char GENERATOR_OPEN_FAILED[] = "Couldn't open the deck generator just now.  Try again?";
inline constexpr char FINDER_OPEN_FAILED[] = "Couldn't open the deck finder just now.  Try again?";
inline constexpr char DECK_OPEN_FAILED[] = "Couldn't open that deck just now.  Try again?";

struct LearningTabServices {
    LearningStore* store = nullptr;
    ConfigManager* config = nullptr;
    // The ambient review's settings card (null or empty: none on the page).
    std::function<AmbientSettingsCard*(QWidget* parent)> make_settings_card;
    // Writes one setting as the Settings area does (its "saved" pill and
    // the notes beside disagreeing settings); always given: the tab refuses
    // services without it.
    std::function<bool(const settings::Entry& entry, const json& value)> autosave;
    // "Review now": the review when a card is due, else the "nothing due"
    // line (the ambient review's opener).
    std::function<void()> open_review;
    // "Import Anki deck…".
    std::function<void()> import_deck;
    // The activity monitor's AI engine now, or null.
    std::function<std::shared_ptr<ai::CaptureEngine>()> engine;

    // The window gives every one of them (a test leaves out what it does
    // not watch).
    template <class Census>
    void describe(Census& c) const {
        c.required("store", store);
        c.required("config", config);
        c.required("make_settings_card", make_settings_card);
        c.required("autosave", autosave);
        c.required("open_review", open_review);
        c.required("import_deck", import_deck);
        c.required("engine", engine);
    }
};

class LearningTab : public QWidget {
    Q_OBJECT
public:
    // Its dialogs, the delete-deck question and its toasts go through `ui`,
    // which outlives the tab.
    LearningTab(controls::UiPorts& ui, LearningTabServices services, QWidget* parent = nullptr);
    ~LearningTab() override;

    // The debounced repaint every store signal and opener ends in.
    void refresh_learning();
    // The repaint itself.
    void refresh_learning_now();

    void add_card();
    void delete_deck(const std::string& name, std::size_t count);
    void open_deck_cards(const std::string& name);
    void open_deck_generator();
    void open_find_deck();
    void open_review();
    void import_deck();

    // What a test reads.
    int repaints() const { return repaints_; }
    const LearningTabServices& services() const { return s_; }
    QLabel* counts_label() const { return counts_; }
    QPlainTextEdit* front_box() const { return front_; }
    QPlainTextEdit* back_box() const { return back_; }
    QPushButton* add_button() const { return add_button_; }
    QPushButton* review_button() const { return review_button_; }
    QPushButton* generate_button() const { return generate_button_; }
    QPushButton* find_button() const { return find_button_; }
    QPushButton* import_button() const { return import_button_; }
    AmbientSettingsCard* settings_card() const { return settings_card_; }
    // The deck sections in page order, and the empty state (null while
    // sections show).
    std::vector<surfaces::CollapsibleSection*> sections() const;
    QWidget* empty_state() const { return empty_; }
    // The ambient deck rows' boxes, in row order.
    std::vector<QCheckBox*> ambient_deck_boxes() const;
    // A section's card rows built so far, and their list (null before).
    static int card_rows(const surfaces::CollapsibleSection* section);
    static CardRowList* card_list(const surfaces::CollapsibleSection* section);

private:
    struct Section;

    void build();
    surfaces::CollapsibleSection* deck_section(Section& s, std::size_t total_sections);
    void fill_deck(Section& s);
    void card_action(const std::string& id, const QString& action);
    void on_deck_toggled(const std::string& name, bool open);
    void refresh_ambient_decks();
    void on_ambient_deck_toggled();
    void toast(const QString& message, const QString& kind);
    int run(QDialog& dialog);

    controls::UiPorts& ui_;
    LearningTabServices s_;
    QTimer* debounce_ = nullptr;
    int repaints_ = 0;
    AmbientSettingsCard* settings_card_ = nullptr;
    QLabel* counts_ = nullptr;
    QPushButton* review_button_ = nullptr;
    QPushButton* generate_button_ = nullptr;
    QPushButton* find_button_ = nullptr;
    QPushButton* import_button_ = nullptr;
    QPlainTextEdit* front_ = nullptr;
    QPlainTextEdit* back_ = nullptr;
    QPushButton* add_button_ = nullptr;
    QWidget* list_host_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QWidget* empty_ = nullptr;
    std::vector<std::unique_ptr<Section>> sections_;
    std::vector<QWidget*> deck_rows_;
};

}  // namespace orvane::gui::learning
