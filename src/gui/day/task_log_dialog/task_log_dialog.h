// The task log window: every task the person ever added, day by day with
// the newest day first, and what became of each (done with its time, not
// done, planned, removed, brought forward, let go).  From it a copy of an
// unfinished task of an earlier day can go onto today's list, removed
// tasks can be shown crossed out, and every day before today can be
// cleared out of the log, with an Undo that lasts until the window closes.
//
// The window only reads the log; a copy goes through the main window's
// callback and a clear through the log's own operations.  The undo record
// of a clear lives in the window's memory only.  Every title is plain text.
//
// The free functions are shared with the earlier-days panel and the
// developer section.
#pragma once

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/json.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orvane {
class ConfigManager;
class TaskLog;
}  // namespace orvane

namespace orvane::gui::controls {
class MessageDialog;
class UiPorts;
}

namespace orvane::gui::task_log_dialog {

inline constexpr int PAGE_DAYS = 21;
inline constexpr char KEEP_NOTE[] =
    "The log stays on this computer and is never synced. It keeps every task until you clear it.";
inline constexpr char CLEAR_LABEL[] = "Clear earlier days";
inline constexpr char CLEAR_TITLE[] = "Clear the task log?";
inline constexpr char CLEAR_YES[] = "Clear them";
inline constexpr char CLEAR_NO[] = "Keep them";
inline constexpr char CLEAR_TIP[] =
    "Takes every task from before today out of the log. Asks first, and you can undo it until you close this window.";
inline constexpr char CLEAR_DETAIL[] =
    "Only the log changes: your days are not touched, so today's list, the days you planned ahead and the last 60 "
    "days on the Calendar stay as they are. The log was only ever on this computer, so nothing changes on your "
    "other devices.\n\nYou can undo this until you close the task log.";
inline constexpr char WINDOW_TITLE[] = "Task log";
inline constexpr char SHOW_REMOVED[] = "Show removed tasks";
inline constexpr char SHOW_REMOVED_TIP[] =
    "Tasks you deleted from a day's list. They stay in the log, crossed out, and never count towards what got done.";
inline constexpr char SHOW_OLDER[] = "Show older days";
inline constexpr char SUMMARY_NO_LOG[] = "Every task you add, day by day, and what became of it.";
inline constexpr char SUMMARY_LEAD[] = "Every task you have added, day by day, and what became of it. ";
inline constexpr char EMPTY_NO_LOG[] = "The task log is not switched on in this window.";
inline constexpr char EMPTY_ALL_REMOVED[] =
    "Every task in the log was removed from its list. Switch on \"Show removed tasks\" to see them.";
inline constexpr char EMPTY_NOTHING[] =
    "Nothing here yet. Every task you add from now on will be listed here, with the day it belonged to and whether "
    "it got done.";
inline constexpr char ADD_TO_TODAY[] = "Add to today";
inline constexpr char ADD_TO_TODAY_TIP[] = "Puts a copy on today's list. This one stays on its own day, not done.";
inline constexpr char ON_TODAYS_LIST[] = "On today's list";
inline constexpr char ADDED[] = "Added";
inline constexpr char UNTITLED[] = "(untitled)";
inline constexpr int kMinWidth = 520;
inline constexpr int kMinHeight = 460;
inline constexpr int kOpenWidth = 720;
inline constexpr int kOpenHeight = 760;

// "Today", "Yesterday" or "Tomorrow"; otherwise "Monday 7 December", with
// " 2025" added when the year is not today's.  A text that is not a date
// comes back unchanged, an empty one as "Undated".  A null `today` is the
// current date.
QString day_heading(const QString& iso, QDate today = {});
// "3 planned" for a day after today, else "2 of 3 done"; then the removed
// tasks: "   ·   1 removed, hidden" or "   ·   1 removed".
QString day_count_line(const json& group, QDate today = {});
// The clear's question for that many tasks over that many days.
QString clear_question(long long tasks, long long days);
// "Cleared 5 tasks from before today."
QString clear_done_line(long long tasks);
// The clear's confirm, built and not shown, and its "Clear them" button.
std::pair<controls::MessageDialog*, QPushButton*> clear_confirm_box(QWidget* parent, long long tasks, long long days);
// The saved removed-tasks switch (false without a configuration, or when
// it cannot be read).
bool show_removed(const ConfigManager* config);

struct TaskLogOptions {
    // Copies an entry onto today's list; true when a copy was made.  Without
    // it no row offers "Add to today".
    std::function<bool(const json& entry)> add_to_today;
    // Today's open titles, trimmed and lower-cased.
    std::function<std::set<QString>()> today_titles;
    // After a clear and after its undo.
    std::function<void()> on_changed;
    ConfigManager* config = nullptr;

    template <class Census>
    void describe(Census& c) const {
        c.required("add_to_today", add_to_today);
        c.required("today_titles", today_titles);
        c.required("on_changed", on_changed);
    }
};

class TaskLogDialog : public QDialog {
    Q_OBJECT
public:
    // `log` may be null: the window says the log is not switched on.  The
    // clear's question (`clear_confirm_box`) runs through `ui`.
    TaskLogDialog(controls::UiPorts& ui, TaskLog* log, TaskLogOptions options = {}, QWidget* parent = nullptr);
    ~TaskLogDialog() override;

    // Reads the day groups again and shows the first page.
    void rebuild();
    // The next page of up to PAGE_DAYS day groups.
    void show_more();
    void clear_earlier_days();
    void undo_clear();
    // The removed-tasks switch, as a click would set it.
    void set_show_removed(bool on);

    QLabel* summary_label() const { return summary_; }
    QLabel* empty_note() const { return empty_; }
    QCheckBox* show_removed_box() const { return removed_box_; }
    QPushButton* show_older_button() const { return older_btn_; }
    QLabel* cleared_line() const { return cleared_; }
    QPushButton* undo_button() const { return undo_btn_; }
    QPushButton* clear_button() const { return clear_btn_; }
    QPushButton* close_button() const { return close_btn_; }
    // The day cards now shown, in order.
    std::vector<QFrame*> day_cards() const;
    std::size_t groups_total() const { return groups_.size(); }
    bool has_undo() const { return undo_record_.has_value(); }

private:
    QFrame* build_card(const json& group, QDate today, const std::set<QString>& titles);
    QWidget* build_row(const json& entry, QDate today, const std::set<QString>& titles, QWidget* parent);
    void set_summary();
    void set_empty_note();

    controls::UiPorts& ui_;
    TaskLog* log_ = nullptr;
    TaskLogOptions options_;
    std::vector<json> groups_;
    std::size_t shown_ = 0;
    bool removed_on_ = false;
    std::optional<json> undo_record_;
    QLabel* summary_ = nullptr;
    QCheckBox* removed_box_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* empty_ = nullptr;
    QVBoxLayout* cards_ = nullptr;
    QPushButton* older_btn_ = nullptr;
    QWidget* cleared_row_ = nullptr;
    QLabel* cleared_ = nullptr;
    QPushButton* undo_btn_ = nullptr;
    QPushButton* clear_btn_ = nullptr;
    QPushButton* close_btn_ = nullptr;
    std::vector<QPointer<QFrame>> card_list_;
};

}  // namespace orvane::gui::task_log_dialog
