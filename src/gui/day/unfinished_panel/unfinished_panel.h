// The earlier days' panel: every task left unfinished on an earlier day,
// newest day first under a heading per day, each with "Add to today" (a
// copy at the end of today's list) and "Let it go", plus "Add all to today"
// and, when given, a link that lets go of everything older than a week.
//
// The panel only draws and calls back; the main window owns the rules and
// the actions.  The Today page repaints it on every change of the day's
// counters, so set_items redraws only when what it shows changed: the
// entries' ids, the open state, the show-all state or the old count.  Titles
// are plain text.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvane::gui::unfinished_panel {

inline constexpr int FIRST_ROWS = 6;
inline constexpr char TITLE[] = "FROM EARLIER DAYS";
inline constexpr char LINE_NOTHING[] =
    "Nothing is waiting from earlier days. Anything you leave unfinished shows up here the next day, and only moves "
    "if you move it.";
inline constexpr char LINE_OPEN[] =
    "Left unfinished on earlier days. Bring any onto today's list, or let it go. Nothing moves by itself.";
inline constexpr char LINE_CLOSED_TAIL[] = " from earlier days. Nothing moves unless you move it.";
inline constexpr char ADD_ALL[] = "Add all to today";
inline constexpr char ADD_ALL_TIP[] =
    "Copies every task below onto the end of today's list. The originals stay on their own days, not done.";
inline constexpr char LET_GO_OLD_NAME[] = "Let go of everything older than a week";
inline constexpr char ROW_ADD[] = "Add to today";
inline constexpr char ROW_ADD_TIP[] = "Puts a copy at the end of today's list. This one stays on its own day, not done.";
inline constexpr char ROW_LET_GO[] = "Let it go";
inline constexpr char ROW_LET_GO_TIP[] = "Takes it off this list for good. It stays in the task log as not done.";
inline constexpr char TOGGLE_HIDE_TIP[] = "Fold this away";
inline constexpr char TOGGLE_SHOW_TIP[] = "See what is waiting from earlier days";
inline constexpr char UNTITLED[] = "(untitled)";

// "Let go of everything older than a week (3)" and its tooltip.
QString let_go_old_text(int old_count);
QString let_go_old_tip(int old_count);
// "3 unfinished tasks from earlier days. Nothing moves unless you move it."
QString closed_line(int count);

struct PanelCallbacks {
    std::function<void(const json& entry)> on_add;
    std::function<void(const json& entry)> on_let_go;
    std::function<void()> on_add_all;
    std::function<void(bool open)> on_toggle;
    // Optional: without it the let-go-older link never shows.
    std::function<void()> on_let_go_old;
    bool collapsible = true;
    bool summary_when_closed = true;

    template <class Census>
    void describe(Census& c) const {
        c.required("on_add", on_add);
        c.required("on_let_go", on_let_go);
        c.required("on_add_all", on_add_all);
        c.may_lack("on_toggle", on_toggle, "a panel nobody else folds (the day's start page)");
        c.may_lack("on_let_go_old", on_let_go_old, "no let-go-older link");
    }
};

class UnfinishedPanel : public QFrame {
    Q_OBJECT
public:
    explicit UnfinishedPanel(PanelCallbacks callbacks, QWidget* parent = nullptr);
    ~UnfinishedPanel() override;

    bool is_open() const { return open_; }
    std::vector<json> entries() const { return entries_; }
    // Redraws only when what shows changed; true when it redrew.
    bool set_items(std::vector<json> entries, bool open, int old_count);
    // "Show {rest} more": every row from now on, for the panel's life.
    void show_all_rows();

    bool showing_all() const { return show_all_; }
    int redraws() const { return redraws_; }
    QLabel* title_label() const { return title_; }
    QLabel* badge() const { return badge_; }
    QLabel* line() const { return line_; }
    QPushButton* toggle_button() const { return toggle_; }
    QPushButton* add_all_button() const { return add_all_; }
    QPushButton* let_go_old_link() const { return let_go_old_; }
    QPushButton* show_more_button() const { return more_; }
    // The rows now drawn (object name unfinishedRow), in order.
    std::vector<QFrame*> rows() const;
    // The day headings now drawn, in order.
    QStringList headings() const;

private:
    struct Signature {
        std::vector<std::string> ids;
        bool open = false;
        bool show_all = false;
        int old_count = 0;
        bool operator==(const Signature&) const = default;
    };
    void redraw();
    QFrame* make_row(const json& entry, QWidget* parent);

    PanelCallbacks callbacks_;
    std::vector<json> entries_;
    bool open_ = false;
    bool show_all_ = false;
    int old_count_ = 0;
    std::optional<Signature> drawn_;
    int redraws_ = 0;
    QLabel* title_ = nullptr;
    QLabel* badge_ = nullptr;
    QPushButton* toggle_ = nullptr;
    QLabel* line_ = nullptr;
    QPushButton* add_all_ = nullptr;
    QPushButton* let_go_old_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> rows_holder_;
    QPushButton* more_ = nullptr;
};

}  // namespace orvane::gui::unfinished_panel
