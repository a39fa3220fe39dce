// The developer section's test suite: the search box over every button,
// the family subheaders and their button grids, and the search registry
// that the search and the column count work on.  Nothing here knows what a
// button does: each comes with its press.
//
// The registry is an ordered list of groups (one per subheader); a group's
// grids hold their buttons in build order, each with its haystack (label,
// one blank and tooltip, lower-cased), and the list the last re-pack put
// into the grid.  A search shows the buttons whose haystack holds every
// word, re-packs each grid with them from the top left, and hides the
// subheaders left without one; a change of width changes the column count
// between one and two, re-packing only when the count changes.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QGridLayout;
class QPushButton;
class QVBoxLayout;

namespace orvane::gui::dev_tools {

inline constexpr int DEV_SEARCH_DEBOUNCE_MS = 120;
inline constexpr int DEV_GRID_COLUMNS = 2;
inline constexpr int kGridHSpacing = 8;
inline constexpr int kGridVSpacing = 6;

inline constexpr char kSearchPlaceholder[] = "Search the developer menu";
inline constexpr char kSearchTooltip[] =
    "Type to narrow the buttons below. Words can come in any order and match the button's name or its "
    "description. Escape empties the field.";
inline constexpr char kNothingMatches[] = "Nothing matches that";
inline constexpr char kSearchRefitSkipped[] = "dev search refit skipped: %s";

// One button of a grid: what it shows and what a press does.  A disabled
// button is still counted and searched.
struct DevButtonItem {
    QString label;
    QString tooltip;
    std::function<void()> press;
    bool enabled = true;
};

// The search field: Escape empties it when it holds text and goes no
// further; on an empty field Escape reaches the window as usual.
class DevSearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit DevSearchField(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class DevPage : public QObject {
    Q_OBJECT
public:
    using Entry = std::pair<QPushButton*, QString>;  // a button and its haystack
    struct GridRecord {
        QGridLayout* grid = nullptr;
        std::vector<Entry> buttons;
        std::optional<std::vector<QPushButton*>> placed;
    };
    struct GroupRecord {
        QPointer<QLabel> header;  // null for a group made without one
        QString text;
        std::vector<GridRecord> grids;
    };

    explicit DevPage(QObject* parent = nullptr);

    // The search field over its count line (spacing 4).
    QVBoxLayout* build_search_box(QWidget* parent);
    // A subheader label; starts a new group with it.
    QLabel* subheader(const QString& text, QWidget* parent);
    // A grid of secondary buttons under the current group.
    QGridLayout* button_grid(const std::vector<DevButtonItem>& items, QWidget* parent);

    // Restarts the debounce timer (made on the first call).
    void search_text_changed(const QString& text);
    // Applies the field's text now: (buttons shown, buttons counted).
    std::pair<int, int> apply_search();
    // The column count for a usable width (unchanged for 0 or less).
    int reflow_columns(int avail);
    int grid_columns() const { return columns_.value_or(DEV_GRID_COLUMNS); }
    // The widest preferred width of any registered button, 0 for none.
    int widest_button() const;
    void reflow_grid(GridRecord& record, const std::vector<QPushButton*>& keep);

    std::vector<GroupRecord>& search_groups() { return groups_; }
    void search_reset();
    void search_register_grid(QGridLayout* grid, std::vector<Entry> entries);
    std::vector<Entry> search_entries() const;

    // Asked to re-measure the section after a search (may throw; logged).
    void set_refit(std::function<void()> refit) { refit_ = std::move(refit); }
    // The widget holding the subheaders and grids (never the search box):
    // a search or a re-pack takes it off screen while it moves the buttons,
    // so the window shows and lays out the result once.
    void set_suite(QWidget* suite) { suite_ = suite; }

    DevSearchField* search_field() const { return field_; }
    QLabel* count_line() const { return count_; }
    QTimer* debounce_timer() const { return debounce_; }
    // How many times a search was applied (the debounce's measure).
    int applied() const { return applied_; }
    // How many grids the last search or column change re-packed.
    int repacked() const { return repacked_; }

private:
    void place(GridRecord& record, const std::vector<QPushButton*>& keep, int columns);

    std::vector<GroupRecord> groups_;
    std::optional<int> columns_;
    QPointer<DevSearchField> field_;
    QPointer<QLabel> count_;
    QPointer<QTimer> debounce_;
    std::function<void()> refit_;
    QPointer<QWidget> suite_;
    int applied_ = 0;
    int repacked_ = 0;
};

}  // namespace orvane::gui::dev_tools
