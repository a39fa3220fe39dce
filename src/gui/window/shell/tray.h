// The program's icon in the system tray: always there as the way back in
// while the program runs without a window.  A click opens the Rera, a
// double click the main window; the right-click menu offers the window,
// the Rera, planning today, the brain dump, Do Not Disturb, how the
// program shows up at log-on, pausing monitoring and quitting.
//
// The tray knows nothing of the main window: it acts only through the
// operations it is given (each optional; an empty one does nothing).  Its
// balloons serve the other surfaces too (the quiet start's notice, the
// daily summaries).  The toolkit settles how an icon talks to the desktop
// (a StatusNotifierItem on the session bus or an XEmbed icon) once, when
// the first icon is made, so on a desktop with no tray yet (a panel that
// starts after the program at log-on) the icon is made only once a tray
// is there: the tray waits for the desktop to say that one appeared (the
// OS layer's watch, oslayer/tray_host.h; nothing is asked again meanwhile)
// and makes the icon then.  A tray that goes and comes back later finds
// the icon again by itself.  GUI thread only.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "oslayer/tray_host.h"

class QAction;
class QMenu;

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::shell {

inline constexpr char kTrayActive[] = "Orvane - Active";
inline constexpr char kTrayPaused[] = "Orvane - Paused";
inline constexpr char kTrayTitle[] = "Orvane";
inline constexpr char kOpenDashboard[] = "Open Dashboard";
inline constexpr char kOpenRera[] = "Open the Rera\tCtrl+Alt+H";
inline constexpr char kOpenReraTip[] =
    "Today at a glance, the things you reach for most, and a box you can talk or type into, over whatever you "
    "are working in.";
inline constexpr char kPlanToday[] = "Plan today\u2026";
inline constexpr char kBrainDump[] = "Brain Dump\u2026";
inline constexpr char kDndMenu[] = "Do Not Disturb";
inline constexpr char kLogonMenu[] = "When I log in";
inline constexpr char kPauseMonitoring[] = "Pause Monitoring";
inline constexpr char kResumeMonitoring[] = "Resume Monitoring";
inline constexpr char kQuit[] = "Quit";
inline constexpr char kQuiet30[] = "Quiet for 30 minutes";
inline constexpr char kQuiet60[] = "Quiet for 1 hour";
inline constexpr char kQuiet120[] = "Quiet for 2 hours";
inline constexpr char kQuietTomorrow[] = "Quiet until tomorrow morning";
inline constexpr char kQuietIndefinite[] = "Quiet until I turn it back on";
inline constexpr char kQuietOff[] = "Turn off Do Not Disturb";
inline constexpr char kDndUpdated[] = "Do Not Disturb updated.";
inline constexpr char kNextSignIn[] = "Next time you sign in: ";
inline constexpr char kMenuIconColour[] = "#bbbbbb";
inline constexpr int kDndBalloonMs = 2500;
inline constexpr int kModeBalloonMs = 3000;
inline constexpr char kNoTrayHost[] =
    "Tray: no system tray on this desktop yet; the icon shows up once one appears";
inline constexpr char kTrayHostFound[] = "Tray: a system tray appeared; the icon is in it now";

// How the tray learns that the desktop has a tray for its icon.  `now`: a
// quick look, asking no process but the display (true: make the icon at
// once).  `watch(found)`: otherwise, a watch that calls `found`, from any
// thread, once a tray is there; it is ended when the icon is made.  A null
// watch (nothing can be watched) makes the icon at once, as the toolkit
// alone would.
struct TrayHostLook {
    std::function<bool()> now;
    std::function<std::unique_ptr<os::TrayHostWatch>(std::function<void()> found)> watch;
};
// The desktop's (oslayer/tray_host.h): on a platform where the toolkit's
// own answer is final (Windows, the offscreen platform of the tests) there
// is always a tray; on X the display's tray manager or a StatusNotifier
// host, on Wayland only the latter.
TrayHostLook desktop_tray_host_look();
// Whether the program's icon exists and the desktop shows tray icons, the
// test of a surface that wants a balloon: the program's tray is the one
// made as a child of the application object.  Never asks the toolkit before
// the icon is made (its answer would settle the kind of icon too early).
bool tray_available();

// What the tray's entries do; the program answers them over the main
// window, the monitor and the start-up appearance.  An entry whose answer
// fails is logged and does nothing.
class TrayActions {
public:
    virtual ~TrayActions() = default;
    virtual void show_and_raise() = 0;  // Open Dashboard, a double click, Brain Dump's first half
    virtual void show_helm() = 0;       // a click, Open the Rera
    virtual void plan_today() = 0;
    virtual void focus_brain_dump() = 0;  // the cursor into the brain-dump box
    // The shared pause and quiet operations of the main window.
    virtual void dnd_minutes(int minutes) = 0;
    virtual void dnd_until_tomorrow() = 0;
    virtual void dnd_indefinite() = 0;
    virtual void clear_dnd() = 0;
    virtual bool is_paused() = 0;
    virtual bool toggle_paused() = 0;
    // fn(paused) at once and after every pause change.
    virtual void register_pause_listener(std::function<void(bool)> fn) = 0;
    // Settings' own launch-mode control follows a choice made here.
    virtual void refresh_startup_mode_combo() = 0;
    // Records the tray's exit reason, stops the monitor and quits.
    virtual void quit() = 0;
    // Saves a launch mode (the start-up appearance's writer, which also
    // rewrites the log-on entry); the mode now saved.
    virtual std::string save_mode(const std::string& mode) = 0;
    // The saved launch mode.
    virtual std::string saved_mode() = 0;
};

class Tray : public QObject {
    Q_OBJECT
public:
    // Builds the menu, and the icon once `look` (default: the desktop's)
    // finds a tray; `show` puts it in the tray.
    Tray(TrayActions& actions, QObject* parent = nullptr, TrayHostLook look = {});
    ~Tray() override;

    // Null until a tray was there (icon_made says when).
    QSystemTrayIcon* icon() const { return icon_; }
    QMenu* menu() const { return menu_; }
    QMenu* dnd_menu() const { return dnd_menu_; }
    QMenu* logon_menu() const { return logon_menu_; }
    QAction* pause_action() const { return pause_; }
    QAction* mode_action(const std::string& mode) const;
    void show();

    // A notice of the tray (surfaces/notices.h: the desktop's notification
    // service, else the program's own card); every tray notice of the
    // program goes through here.
    void balloon(const QString& title, const QString& text, int ms);
    // Where notices go instead (tests).
    std::function<void(const QString& title, const QString& text, int ms)> balloon_sink;

    // The entries' work, callable directly.
    void activated(QSystemTrayIcon::ActivationReason reason);
    // The click's action waits this long for a double click to cancel it.
    int click_delay_ms() const;
    void dnd(const std::function<void()>& operation);
    void choose_mode(const std::string& mode);
    void refresh_mode_checks();
    void refresh_pause_row(bool paused);
    void quit();
    // Whether the tray still waits for the desktop to say a tray appeared.
    bool waiting_for_host() const { return watch_ != nullptr; }

signals:
    // The icon exists now (made when a tray appeared after the start).
    void icon_made(QSystemTrayIcon* icon);

private:
    // `own_words`: the text is the tray's own (logged); otherwise it may
    // hold the person's words (a reminder) and only its length is logged.
    void show_balloon(const QString& title, const QString& text, int ms, bool own_words);

    void build_menu();
    bool host_there_now();
    void wait_for_host();
    void host_found();
    void make_icon();

    TrayActions& a_;
    TrayHostLook look_;
    std::unique_ptr<os::TrayHostWatch> watch_;
    QIcon mark_;
    QPointer<QSystemTrayIcon> icon_;
    bool shown_ = false;
    QMenu* menu_ = nullptr;
    QMenu* dnd_menu_ = nullptr;
    QMenu* logon_menu_ = nullptr;
    QAction* pause_ = nullptr;
    std::map<std::string, QAction*> modes_;
    QTimer click_;
    bool paused_shown_ = false;
    bool paused_known_ = false;
};

}  // namespace orvane::gui::shell
