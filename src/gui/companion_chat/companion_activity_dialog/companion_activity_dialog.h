// The companion activity window: every change the companion applied for
// the person, newest first and grouped by local day, each with its
// one-press Undo where the change can be undone, so nothing it did stays
// hidden.  It reads the applied-changes log; an Undo hands the entry's
// inverse changes to the callback it was given (the main window's router,
// which sends them through the change dispatcher, so the undo is read back
// and logged as a new entry of its own).
//
// An entry whose Undo ran is marked undone in the log and never offers it
// again: a second run of the same inverse could meet another task or rule.
// Every sentence is shown as plain text.
#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

#include "core/json.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

namespace orvane::ai {
class AIActionLog;
}
namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::companion_activity {

inline constexpr int kShownMax = 200;
inline constexpr char kWindowTitle[] = "Companion activity";
inline constexpr char kHeading[] = "What the companion has changed";
inline constexpr char kLead[] =
    "Everything Orvane adjusted for you, most recent first. You're always in control: tweak anything from its tab.";
inline constexpr char kEmptyTitle[] = "No changes yet";
inline constexpr char kEmptyBody[] =
    "Ask the companion to adjust a setting, block something or set a reminder.  Every change you approve shows up "
    "here.";
inline constexpr char kClearLabel[] = "Clear history";
inline constexpr char kClearQuestion[] = "Clear the record of changes the companion has made?";
inline constexpr char kClearDetail[] = "This only clears the log.  It doesn't undo any change.";
inline constexpr char kUndoLabel[] = "Undo";
inline constexpr char kUndoTip[] = "Reverse this change";
inline constexpr char kUndoneLabel[] = "Undone";
inline constexpr char kCloseLabel[] = "Close";
inline constexpr char kNotAvailable[] = "Companion activity isn't available right now.";
inline constexpr char kCouldNotOpen[] = "Couldn't open companion activity just now.  Try again?";
inline constexpr char kGlyphColor[] = "#ACB4C2";
inline constexpr int kGlyphPx = 14;

// What marks an entry's row: an icon by its factory name, else a text.
struct Glyph {
    QString icon;  // "settings", "bell", ... (empty: the text)
    QString text;  // "＋", "✓", "－" or "•"
};
Glyph glyph_for(const std::string& action);

// The local day an epoch stamp falls on, as an ISO date ("?" when the stamp
// cannot be read).
QString day_key(const json& ts);
// "TODAY", "YESTERDAY", else "THU, JUN 11" (English whatever the system's
// language); empty when the stamp cannot be read.  A null `today` is the
// current local date.
QString day_heading(const json& ts, QDate today = {});
// The clock time in the system's form ("9:05 AM" or "09:05", clock_time);
// empty when the stamp cannot be read.
QString time_text(const json& ts);

class CompanionActivityDialog : public QDialog {
    Q_OBJECT
public:
    using UndoFn = std::function<void(const json& changes)>;

    // `log` may be null (the empty state); without `undo` no row has an
    // Undo.  Clear history asks through `ui`, which outlives the window.
    CompanionActivityDialog(controls::UiPorts& ui, ai::AIActionLog* log, QWidget* parent, UndoFn undo);
    ~CompanionActivityDialog() override;

    // Reads the log again and replaces the list.
    void rebuild();
    // Runs the Undo of the entry with that id, as its button does.
    void undo_entry(const QString& id);
    void clear_history();

    QPushButton* clear_button() const { return clear_btn_; }
    QPushButton* close_button() const { return close_btn_; }
    // Whether the empty state shows now.
    bool showing_empty() const { return showing_empty_; }
    // The day headings and rows shown now, top to bottom.
    std::vector<QLabel*> headings() const;
    std::vector<QWidget*> rows() const;

private:
    QWidget* build_row(const json& entry, QWidget* parent);

    controls::UiPorts& ui_;
    ai::AIActionLog* log_;
    UndoFn undo_;
    QScrollArea* scroll_ = nullptr;
    QPushButton* clear_btn_ = nullptr;
    QPushButton* close_btn_ = nullptr;
    bool showing_empty_ = false;
    bool undo_running_ = false;
};

}  // namespace orvane::gui::companion_activity
