// One search panel over the main window: typing filters the index (every
// word of the query must occur in an entry's label, subtitle or hidden
// keywords) and puts the best match first, the arrows move the selection
// while the input keeps the focus, and Enter or a click runs the chosen
// entry and hides the panel.
// The index is handed over at each opening, so it reflects the stores and
// the pages as they are then.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "gui/toolkit/surfaces/panel.h"

class QLineEdit;
class QListWidget;
class QLabel;

namespace orvane::gui::palette {

inline constexpr char kPaletteTitle[] = "Search";
inline constexpr char kPalettePlaceholder[] = "Search settings, tabs, actions\u2026";
inline constexpr char kPaletteHint[] = "\u2191\u2193 to navigate \u00b7 Enter to select \u00b7 Esc to close";
// Under an empty list: the query in quotation marks, then what to try.
inline constexpr char kPaletteNoMatches[] = "No matches for \u201c%1\u201d.  Try a shorter word, or another name for it.";

struct CommandPaletteItem {
    QString label;
    QString subtitle;
    std::function<void()> action = [] {};
    QString keywords;
    // The words people use for it (palette_words.h), searched like the
    // keywords but ranked with the label.
    QString common;

    // Every word of the query (as search_words reads it) occurs somewhere
    // in the label, subtitle, keywords and common words; a blank query
    // matches everything.
    bool matches(const QString& query) const;
    // How well it answers the query: 0 when it does not match, more the
    // better each word is met (a whole word of the label or of the common
    // words first, then the start of one, then the subtitle, then the
    // keywords, then anywhere).
    int score(const QString& query) const;
};

class CommandPalette : public surfaces::PanelDialog {
    Q_OBJECT
public:
    explicit CommandPalette(QWidget* parent = nullptr);

    void set_items(std::vector<CommandPaletteItem> items);
    // Places the palette under the window's header, clears the input (the
    // whole index shows), focuses it and shows the panel.
    void show_centered();

    QLineEdit* input() const { return input_; }
    QListWidget* list() const { return list_; }
    QLabel* hint() const { return hint_; }
    // The line that says nothing matched (hidden while something does).
    QLabel* no_matches() const { return empty_; }
    const std::vector<CommandPaletteItem>& items() const { return items_; }
    // The labels of the rows showing, in order.
    QStringList shown_labels() const;

signals:
    void item_selected(const orvane::gui::palette::CommandPaletteItem& item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void move_selection(int delta);
    void choose_row(int row);

    QLineEdit* input_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* empty_ = nullptr;
    std::vector<CommandPaletteItem> items_;
};

}  // namespace orvane::gui::palette
