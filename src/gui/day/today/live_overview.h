// What the Today page and the window's header show of the running moment,
// which only the activity monitor knows: the application in front and how
// long it has been counted, the other applications open, the time-block
// plan that runs or the blocks planned for today, whether monitoring is
// active, quiet, paused or on a break, and whether the program is offline
// or holding back in a call.
//
// One tick, LiveOverview::refresh_overview, fills all of it; the window's
// 3000 ms refresh runs it (only while the window is shown) through the
// Today link the Today tab hands the window.  The monitor
// is read only through WindowMonitor's copies taken under its lock.
#pragma once

#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvane {
class ConfigManager;
}
namespace orvane::monitor {
class WindowMonitor;
}
namespace orvane::gui::dashboard {
class PageHost;
}

namespace orvane::gui::today {

inline constexpr int OPEN_APPS_COMPACT = 5;
// The window listing enumerates every window on the GUI thread: at most
// once in this many seconds (every second tick of the 3 s refresh).
inline constexpr double OPEN_APPS_EVERY_S = 4.0;
// Where the window system tells what changed on screen, the windows are
// listed again only after a change, and at least once in this many seconds
// for what it does not tell (a program that became another).
inline constexpr double OPEN_APPS_RELIST_S = 60.0;
inline constexpr char NOTHING_FOCUSED[] = "Nothing in focus right now.";
inline constexpr char NOTHING_ELSE_OPEN[] = "Nothing else open, nice and focused";
inline constexpr char STATUS_ACTIVE[] = "\u25cf Active";
inline constexpr char STATUS_PAUSED[] = "\u25cf Paused";
inline constexpr char STATUS_QUIET[] = "\u25cf Quiet";
inline constexpr char STATUS_AMBER[] = "#F2C230";
inline constexpr char STATUS_GREEN[] = "#3ddc97";
inline constexpr char BREAK_TIP[] =
    "Monitoring is paused.  Click here, the tray icon, or say 'resume' in chat to come back early.";
inline constexpr char PAUSED_WORD_TIP[] =
    "Monitoring is paused.  Orvane isn't tracking your activity or taking any screenshots right now.  Resume from "
    "the moon (Do Not Disturb) menu or the tray icon.";
inline constexpr char ACTIVE_TIP[] = "Watching for distractions.";
inline constexpr char PAUSED_RESUME_WHY[] =
    "Monitoring is paused. Orvane isn't tracking your activity or taking any screenshots right now.";

// Minutes left of a break as the status word says them: rounded, halves
// to even, at least 1.
long long break_minutes_left(double pause_until, double now);
// "2m 5s on this app".
QString seconds_on_app(double seconds);
// A label put into rich text, quotes included.
QString escape_label(const QString& label);
// The time-blocks card's line for a running plan (the monitor's status).
QString running_blocks_line(const json& status);
// The offer for blocks planned today and not started ("" for none):
// the first four, how many more, and the set start time.
QString blocks_offer_line(const json& blocks, const std::string& start_hhmm);

// "On your screen": the application in front and its counted time.
// Holds a label whose words change often, with the label's size hints:
// the label's new words repaint it and lay nothing out, and the layouts
// around are asked again only when the line needs more room than it has
// had (a label's new text otherwise re-lays out every layout up to the
// scroll area).
class LineHolder : public QWidget {
public:
    using QWidget::QWidget;
    void hold(QLabel* label);
    // After the label's text changed.  The line keeps the widest room it
    // has had until released.
    void refit();
    // The next refit takes the room the label's words need now.
    void release() { released_ = true; }
    QSize sizeHint() const override { return hint_; }
    QSize minimumSizeHint() const override { return minimum_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // How much wider the label's words would be with every digit at its
    // widest (each written as the one digit that makes the line widest).
    int room_for_digits();

    QLabel* label_ = nullptr;
    bool released_ = false;
    QSize hint_, minimum_;
    QString widest_shape_;  // the words with every digit a 0
    QFont widest_font_;
    int widest_ = 0;
};

class OnYourScreenCard : public QGroupBox {
    Q_OBJECT
public:
    explicit OnYourScreenCard(QWidget* parent = nullptr);
    // An empty name shows the nothing-in-focus state.
    void show_focused_app(const QString& process, double seconds = 0);
    QLabel* app_label() const { return app_; }
    QLabel* time_label() const { return time_; }

private:
    QLabel* app_;
    QLabel* time_;
    LineHolder* time_holder_ = nullptr;
    QString shown_app_;  // the process whose time the line shows
};

// "Open apps": the visible applications, five while folded.
class OpenAppsCard : public QGroupBox {
    Q_OBJECT
public:
    explicit OpenAppsCard(QWidget* parent = nullptr);
    // Rebuilds the rows from sorted lower-case names; `focused` is the
    // name in front, lower case.
    void rebuild(const std::vector<std::string>& names, const std::string& focused);
    void apply_cap();
    void toggle();
    bool expanded() const { return expanded_; }
    QLabel* count_label() const { return count_; }
    QPushButton* more_button() const { return more_; }
    const std::vector<QPointer<QLabel>>& rows() const { return rows_; }
    // The muted line shown when nothing is open (null otherwise).
    QLabel* nothing_line() const { return nothing_.data(); }

private:
    QLabel* count_;
    QVBoxLayout* rows_layout_;
    QPushButton* more_;
    std::vector<QPointer<QLabel>> rows_;
    QPointer<QLabel> nothing_;
    bool expanded_ = false;
    // What the rows show now: the same list again builds nothing.
    std::optional<std::pair<std::vector<std::string>, std::string>> shown_;
};

// The running time-block plan, or the offer of today's planned blocks.
class TimeBlocksCard : public QFrame {
    Q_OBJECT
public:
    explicit TimeBlocksCard(QWidget* parent = nullptr);
    QLabel* line() const { return label_; }
    QPushButton* skip_button() const { return skip_; }
    QPushButton* end_button() const { return end_; }
    QPushButton* start_button() const { return start_; }

private:
    QLabel* label_;
    QPushButton* skip_;
    QPushButton* end_;
    QPushButton* start_;
};

// The tick and the cards' handlers.  Made by the Today tab over the window.
class LiveOverview : public QObject {
    Q_OBJECT
public:
    LiveOverview(dashboard::PageHost& window, OnYourScreenCard* screen, OpenAppsCard* apps, TimeBlocksCard* blocks);

    // The planned-blocks start check (step 2 of the tick; a throw is logged
    // once a run) and the Start blocks press; the day's wiring fills them.
    std::function<void()> start_check;
    std::function<void()> start_planned_blocks;

    template <class Census>
    void describe(Census& c) const {
        c.required("start_check", start_check);
        c.required("start_planned_blocks", start_planned_blocks);
    }

    // The tick.
    void refresh_overview();
    void refresh_time_blocks_card();
    QString planned_blocks_offer() const;
    void tb_skip_clicked();
    void tb_end_clicked();
    void refresh_on_your_screen();
    void refresh_open_apps();
    void update_offline_pill();
    // A left click on the status word while it offers to end a break.
    void cancel_break_clicked();

    // How often the windows were listed (tests, benchmarks).
    int listings() const { return listings_; }
    bool start_check_failed() const { return start_check_failed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<monitor::WindowMonitor> monitor() const;
    // The names of the last listing, again when nothing on screen changed
    // since; otherwise a new listing.
    std::vector<std::string> open_app_names(const std::shared_ptr<monitor::WindowMonitor>& m, double now);
    void forget_listing();
    void set_status_word();
    void paint_word(const QString& text, const char* colour, const QString& tip, bool pointing);

    dashboard::PageHost& window_;
    QPointer<OnYourScreenCard> screen_;
    QPointer<OpenAppsCard> apps_;
    QPointer<TimeBlocksCard> blocks_;
    double open_apps_last_ts_ = 0.0;
    bool start_check_failed_ = false;
    int listings_ = 0;
    // The last listing: its names, when, and the window system's change
    // count read just before it (none: it could not say).
    struct Listing {
        std::vector<std::string> names;
        double at = 0.0;
        std::optional<std::uint64_t> changes;
    };
    std::optional<Listing> listed_;
    bool counting_changes_ = false;
    // What this tick last painted on the status word, so a repaint touches
    // only a change; the break click while it offers one.
    QString word_text_;
    QString word_label_;
    QString word_tip_;
    QString word_style_;
    QPointer<QWidget> watched_word_;
    bool break_click_armed_ = false;
};

// The window's overview, when its Today tab made one.
LiveOverview* live_overview_of(dashboard::PageHost& window);

}  // namespace orvane::gui::today
