// Two pieces at the bottom of the Today page: the Activity feed of today's
// events (runs of one label folded into one row with a count) and the
// standing feedback note.
#pragma once

#include <QFrame>
#include <QGroupBox>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "data/day_records.h"

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace orvane {
class ConfigManager;
class MissionStore;
}  // namespace orvane

namespace orvane::gui::controls {
class EmptyState;
}

namespace orvane::gui::today {

inline constexpr int kFeedEvents = 30;
inline constexpr int kFeedLabelMax = 88;
inline constexpr int kFeedLabelKept = 86;
inline constexpr char FEED_EMPTY_TITLE[] = "Watching for activity";
inline constexpr char FEED_EMPTY_BODY[] =
    "As you switch apps and windows, Orvane tracks what you're working on here.  Give it a moment.";
inline constexpr char FEEDBACK_NOTE[] =
    "Say when something is off. Even the smallest thing, even \"this felt weird\" with nothing after it. Quennet "
    "builds Orvane on his own and reads every message himself.";
inline constexpr char FEEDBACK_HIDE_TIP[] = "Hides this note. The Feedback button in the header stays where it is.";

// One row of the feed: a run of events with one label, newest first.
struct FeedRow {
    QString time;  // "HH:MM" of the newest event of the run
    QString label;
    int count = 1;
};
// An event's label: its notes (the classifier's "nothing matched" reasons
// as "{app} is not on any of your lists"), else the app ("unknown" when empty) and the
// classification with blanks for underscores, joined by " - ".
QString feed_label(const ActivityEvent& event);
// The rows for events given oldest first.
std::vector<FeedRow> feed_rows(const std::vector<ActivityEvent>& events);
// The item's text ("  {time}    {label}" and "    ×{n}" above 1) and, when
// the label was shortened, the whole label as its tooltip.
struct FeedItemText {
    QString text;
    QString tooltip;
};
FeedItemText feed_item_text(const FeedRow& row);

class ActivityFeed : public QGroupBox {
    Q_OBJECT
public:
    explicit ActivityFeed(MissionStore* missions, QWidget* parent = nullptr);

    // Refills the feed from today's 30 most recent events.
    void refresh();
    // Measures the empty-state row again.
    void refit_empty();
    QListWidget* list() const { return list_; }
    // The empty-state row's widget while it is shown.
    controls::EmptyState* empty_state() const;
    // How often the empty-state row was measured again (tests, benchmarks).
    int refits() const { return refits_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MissionStore* missions_;
    QListWidget* list_;
    QListWidgetItem* empty_item_ = nullptr;
    QPointer<controls::EmptyState> empty_widget_;
    bool refit_pending_ = false;
    int refits_ = 0;
};

// The note that asks for feedback, hidden for good by "Hide this".
class FeedbackNote : public QFrame {
    Q_OBJECT
public:
    FeedbackNote(ConfigManager* config, std::function<void()> send_feedback, QWidget* parent = nullptr);
    QPushButton* send_button() const { return send_; }
    QPushButton* hide_button() const { return hide_; }

private:
    QPushButton* send_;
    QPushButton* hide_;
};

// state.today_feedback_note_hidden: false on any failure to read.
bool feedback_note_hidden(const ConfigManager* config);
// Writes the flag (a failed save is ignored).
void store_feedback_note_hidden(ConfigManager* config, bool hidden);

}  // namespace orvane::gui::today
