// The two ways of quietening the program, as the main window offers them.
// The light one mutes single kinds of pop-up (until turned back on, or for a
// while) while monitoring goes on; the heavy one pauses all monitoring for a
// number of minutes, until tomorrow morning or until turned back on.
//
// Every surface that pauses or resumes (the Quiet panel, the tray, Settings,
// the search palette, the companion) goes through the operations here, so
// the configuration, the monitor and every pause label stay in step.  The
// object also paints the header's Focus pill, gives the status word its
// pause forms, and asks, after hours of full quiet, whether the quiet is
// chosen (the honesty check-in).
//
// The rules of muting and of when to ask live in the quiet module; the
// monitor honours the pause on its own tick.  GUI thread only.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/window_api/pause_status.h"


namespace orvane::monitor {
class WindowMonitor;
}

namespace orvane::gui::dashboard {

class Dashboard;

inline constexpr char DND_REASON[] = "Do Not Disturb";
inline constexpr char QUIET_CHECKIN_TIP[] =
    "If every nudge and reminder stays silenced for ~3 hours straight, Orvane gently checks whether the quiet is "
    "on purpose or avoidance. One capsule, easy to dismiss.";
inline constexpr char ALLOW_IN_CALL_TIP[] =
    "Orvane normally stays quiet while your mic is in use (calls, voice chat, OBS recording).  Turn this on to let "
    "nudges fire on camera for a demo.";
inline constexpr int QUIET_IDLE_LIMIT_SEC = 300;
inline constexpr int QUIET_CHECKIN_MS = 20000;

// A row of the Quiet panel: the type's toggle, its sub-label and its kebab.
struct QuietRow {
    QPointer<QPushButton> toggle;
    QPointer<QLabel> sub;
    QPointer<QPushButton> kebab;
};

// What a type's kebab menu may choose.
enum class QuietChoice { TurnOn, Minutes30, Minutes60, Minutes120, TomorrowMorning, UntilTurnedOn };

class PauseControls : public QObject, public PauseStatus {
    Q_OBJECT
public:
    explicit PauseControls(Dashboard& window);
    ~PauseControls() override;

    // The monitor the operations tell to pause and resume; empty, or
    // answering null, while none is attached.
    std::function<std::shared_ptr<monitor::WindowMonitor>()> monitor;
    // The Settings page's pause button and quiet-during-calls checkbox,
    // relabelled here once that page has built them.
    QPointer<QAbstractButton> pause_monitor_btn;
    QPointer<QCheckBox> auto_quiet_call_cb;

    // ------------------------------------------------------------ pausing
    bool _dnd_is_active() const;
    void _set_dnd_minutes(int minutes);
    void _set_dnd_until_tomorrow();
    void _set_dnd_indefinite();
    void _clear_dnd();
    void set_monitoring_paused(bool paused);
    // Flips and answers the new state; a running timed pause counts as
    // paused, so the flip resumes.
    bool toggle_monitoring_paused();
    // fn(paused) is called at once with the current state and after every
    // pause change.
    void register_pause_listener(std::function<void(bool)> fn);
    std::size_t pause_listener_count() const { return pause_listeners_.size(); }
    // Points every pause label at the state given, else at the stored one.
    void _sync_pause_button(std::optional<bool> paused = std::nullopt);

    // ----------------------------------------------------- the Quiet panel
    // Builds the panel afresh and opens it, modally, under the Focus pill.
    void _open_dnd_menu();
    // The panel as a click builds it, held as quiet_menu() (the caller
    // owns it); `_open_dnd_menu` is this and its opening.
    QMenu* build_quiet_menu();
    QMenu* quiet_menu() const { return quiet_menu_; }
    const std::map<std::string, QuietRow>& quiet_rows() const { return quiet_rows_; }
    void _quiet_toggle(const std::string& type, bool on);
    // The type's kebab menu as a click builds it (the caller owns it).
    QMenu* build_quiet_kebab_menu(const std::string& type, QWidget* parent = nullptr);
    void _quiet_kebab(const std::string& type);
    void _quiet_set(const std::string& type, QuietChoice what);
    // Mutes the type for that many minutes, then it comes back by itself.
    void _quiet_set_minutes(const std::string& type, double minutes);
    void _dnd_clear_mutes();
    void _set_allow_nudges_in_call(bool allow);

    // ------------------------------------------ the pill and status word
    void _refresh_dnd_button();
    bool _everything_quiet() const override;
    bool _dnd_button_says_paused() const override;
    void _status_word_as_resume(const QString& why) override;
    void _show_status_word(bool on) override;
    // What a left click on the status word does now (empty: nothing); the
    // resume form sets it.  Another form that sets its own clears
    // disarm_resume_click() first.
    std::function<void()> status_left_click;

    template <class Census>
    void describe(Census& c) const {
        c.required("monitor", monitor);
        c.may_lack("status_left_click", status_left_click, "armed only while a break can be ended");
    }

    void disarm_resume_click() override { resume_click_armed_ = false; status_left_click = nullptr; }
    std::shared_ptr<monitor::WindowMonitor> attached_monitor() const override;

    // ------------------------------------------------ the honesty check-in
    void _maybe_quiet_checkin();
    void _show_quiet_checkin(int hours);
    void _quiet_checkin_do_nothing();
    void _quiet_checkin_resume();

    // The window's 3000 ms refresh, after the overview refresh: the Focus
    // pill and the check-in.
    void on_refresh();

    // "Monitoring is paused until {when}{ (reason)}: ..." (see the .cpp).
    static QString paused_till_tip(const QString& when, const QString& reason);
    // 45 -> "45m", 60 -> "1h", 90 -> "1h 30m".
    static QString _fmt_dur(int minutes);
    // "4:15 PM", "12:05 AM": the local time of an epoch second.
    static QString clock_12h(double epoch);
    // The next local 07:00:00 after `now`.
    static double next_seven_am(double now);

    // Widget setters called by the pill and status word painting (a repaint
    // that changes nothing adds none).
    int widget_sets() const { return widget_sets_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lift_pause();
    void after_dnd_change();
    void toast(const QString& text);
    void track(const char* event);
    void sync_quiet_row(const std::string& type);
    void watch_status_word();

    Dashboard& window_;
    std::vector<std::function<void(bool)>> pause_listeners_;
    QPointer<QMenu> quiet_menu_;
    std::map<std::string, QuietRow> quiet_rows_;
    // What the Focus pill shows now, so a repaint touches only a change.
    int pill_icon_kind_ = -1;
    QString pill_tip_;
    QString pill_text_;
    QPointer<QWidget> painted_pill_;
    bool everything_quiet_ = false;
    // The status word's resume form as last set.
    QString status_tip_;
    QString status_style_;
    QPointer<QWidget> watched_status_;
    bool resume_click_armed_ = false;
    int widget_sets_ = 0;
};

}  // namespace orvane::gui::dashboard
