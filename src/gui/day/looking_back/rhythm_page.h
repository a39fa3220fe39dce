// The Rhythm page ("Your real rhythm": when focus peaks, the best and the
// drift-prone weekday, the mission completion, where drift goes and the
// insights the engine wrote) and the Insights page holding it beside the
// History page.  The shipped window shows neither; the developer section
// builds them on request.
//
// The page keeps no data: it draws the rhythm store's latest report and
// draws again on every rhythm_changed.  Refresh runs the rhythm pass on a
// worker that holds the engine by shared ownership (the day form's live
// set, so a quit waits for it within a bound) and stamps
// state.last_rhythm_refresh_at whatever came of it.  Only one pass runs at
// a time over the store, whoever started it: while one runs (the weekly
// job's too) every Refresh button is disabled and a press does nothing.
// Insight sentences and app names are plain text.
#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <functional>
#include <memory>

class QVBoxLayout;
class QWidget;

namespace orvane {
class ConfigManager;
class MissionStore;
class ProfileStore;
class RhythmStore;
}  // namespace orvane
namespace orvane::ai {
class GoalEngine;
}

namespace orvane::gui::looking_back {

inline constexpr char kRhythmTitle[] = "Your real rhythm";
inline constexpr char kRhythmExplainer[] =
    "Patterns Orvane has noticed in the last few weeks.  Skim for things worth changing - when to schedule deep "
    "work, which apps to mute, which days to plan lighter on.";
inline constexpr char kNoRhythmTitle[] = "No rhythm yet";
inline constexpr char kNoRhythmBody[] =
    "After a few days of using Orvane, this panel fills with your peak focus window, your best weekdays, your top "
    "distractions, all derived from your local activity.";
inline constexpr char kNeverRefreshed[] = "Never refreshed";
inline constexpr char kNotEnoughData[] =
    "Not enough activity data yet to find reliable patterns.  Orvane keeps watching; check back after a few more "
    "days of regular use.";
inline constexpr char kRefreshing[] = "Refreshing\u2026";
inline constexpr char kEngineNotReady[] = "AI engine not ready";

struct RhythmSources {
    RhythmStore* rhythm = nullptr;
    MissionStore* missions = nullptr;
    ::orvane::ProfileStore* profiles = nullptr;
    ConfigManager* config = nullptr;
    // The activity monitor's engine now; null without a monitor or engine.
    std::function<std::shared_ptr<ai::GoalEngine>()> engine;
    // The developer section's status line (message, error).
    std::function<void(const QString&, bool)> dev_toast;

    template <class Census>
    void describe(Census& c) const {
        c.required("engine", engine);
        c.required("dev_toast", dev_toast);
    }
};

class RhythmPage : public QObject {
    Q_OBJECT
public:
    explicit RhythmPage(RhythmSources sources, QObject* parent = nullptr);

    // Builds the page, follows the store and draws it once.
    QWidget* make_rhythm_tab();
    // Clears the content column and draws it from the latest report.
    void render_rhythm();
    void clear_rhythm_content();
    // The Refresh button: the rhythm pass on a worker, then a new drawing.
    void refresh_rhythm_now();

    // For tests and the screenshot program.
    QWidget* page() const { return page_; }
    QPushButton* refresh_button() const { return refresh_; }
    QLabel* meta_label() const { return meta_; }
    QWidget* content() const { return content_; }
    // The empty state's "Refresh now" (null unless the empty state shows).
    QPushButton* refresh_now_button() const { return refresh_now_; }

private:
    void show_pass_running(bool running);

    RhythmSources sources_;
    QPointer<QWidget> page_;
    QPointer<QPushButton> refresh_;
    QPointer<QLabel> meta_;
    QPointer<QWidget> content_;
    QVBoxLayout* column_ = nullptr;
    QPointer<QPushButton> refresh_now_;
};

// The Insights page: "Rhythm" and "History" as two inner tabs.
QWidget* make_insights_tab(QWidget* rhythm, QWidget* history);

}  // namespace orvane::gui::looking_back
