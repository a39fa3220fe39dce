#include "gui/window/shell/tray.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>

#include "core/caught.h"
#include "core/log.h"
#include "gui/day/startup_appearance/startup_appearance.h"
#include "gui/toolkit/surfaces/notices.h"
#include "gui/toolkit/surfaces/panel.h"
#include "gui/theme/icons.h"
#include "gui/theme/tokens.h"
#include "oslayer/tray_host.h"

namespace orvane::gui::shell {

namespace {

// Runs one entry's work; a failure is logged and shows nothing.
template <class F>
bool guarded(const char* what, F&& fn) {
    try {
        fn();
        return true;
    } catch (...) {
        log_caught(what);
        return false;
    }
}

}  // namespace

TrayHostLook desktop_tray_host_look() {
    const QString platform = QGuiApplication::platformName();
    const bool xcb = platform == QLatin1String("xcb");
    const bool wayland = platform.startsWith(QLatin1String("wayland"));
    TrayHostLook look;
    // Elsewhere the toolkit's own choice is the only one there is.
    if (!xcb && !wayland) {
        look.now = [] { return true; };
        return look;
    }
    look.now = [xcb] { return xcb && os::tray_hosts().xembed; };
    look.watch = [xcb](std::function<void()> found) {
        return os::watch_tray_hosts([xcb, found = std::move(found)](const os::TrayHosts& hosts) {
            if (hosts.status_notifier || (xcb && hosts.xembed)) found();
        });
    };
    return look;
}

bool tray_available() {
    // The program's tray is a child of the application object (GUI thread
    // only), so the answer needs no count of its own.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    for (const Tray* tray : app->findChildren<Tray*>(Qt::FindDirectChildrenOnly))
        if (tray->icon()) return QSystemTrayIcon::isSystemTrayAvailable();
    return false;
}

Tray::Tray(TrayActions& actions, QObject* parent, TrayHostLook look)
    : QObject(parent), a_(actions), look_(look.now ? std::move(look) : desktop_tray_host_look()) {
    mark_ = theme::icons::icon_zuveve(64);
    QApplication::setWindowIcon(mark_);
    build_menu();
    // Qt reports the first press of a double click as a click: the click's
    // action waits out the double-click time, and a double click cancels it.
    click_.setSingleShot(true);
    connect(&click_, &QTimer::timeout, this, [this] {
        try {
            a_.show_helm();
        } catch (const std::exception& e) {
            log::infof("tray activation failed: %s", std::string(e.what()));
        }
    });
    if (host_there_now()) make_icon();
    else wait_for_host();
}

Tray::~Tray() {
    watch_.reset();  // its thread ends before anything it could call goes
    if (icon_) icon_->setContextMenu(nullptr);
    delete menu_;
}

bool Tray::host_there_now() {
    try {
        return look_.now();
    } catch (...) {
        // A look that fails makes the icon as the toolkit would have.
        log_caught("tray: look for a system tray");
        return true;
    }
}

void Tray::wait_for_host() {
    try {
        // From the watch's thread, which ends before this tray goes: the
        // icon is made on the tray's own thread (a posted call the tray's
        // end drops).
        if (look_.watch)
            watch_ = look_.watch([this] { QMetaObject::invokeMethod(this, [this] { host_found(); }, Qt::QueuedConnection); });
    } catch (...) {
        log_caught("tray: watch for a system tray");
    }
    // Nothing to wait on: the icon as the toolkit alone would make it.
    if (!watch_) make_icon();
}

void Tray::host_found() {
    if (icon_ || !watch_) return;
    watch_.reset();
    make_icon();
    log::info(kTrayHostFound);
}

void Tray::make_icon() {
    icon_ = new QSystemTrayIcon(this);
    icon_->setIcon(mark_);
    icon_->setToolTip(paused_shown_ ? QString::fromLatin1(kTrayPaused) : QString::fromLatin1(kTrayActive));
    icon_->setContextMenu(menu_);
    connect(icon_, &QSystemTrayIcon::activated, this, &Tray::activated);
    if (shown_) icon_->show();
    emit icon_made(icon_);
}

void Tray::build_menu() {
    namespace icons = theme::icons;
    const QString grey = QString::fromLatin1(kMenuIconColour);
    menu_ = surfaces::style_menu(new QMenu());

    QAction* open = menu_->addAction(icons::icon_open_window(grey), QString::fromLatin1(kOpenDashboard));
    connect(open, &QAction::triggered, this, [this] {
        guarded("tray: open dashboard", [this] {
            a_.show_and_raise();
        });
    });
    QAction* rera = menu_->addAction(QString::fromUtf8(kOpenRera));
    rera->setToolTip(QString::fromLatin1(kOpenReraTip));
    menu_->setToolTipsVisible(true);
    connect(rera, &QAction::triggered, this, [this] {
        guarded("tray: open the Rera", [this] {
            a_.show_helm();
        });
    });
    menu_->addSeparator();
    connect(menu_->addAction(QString::fromUtf8(kPlanToday)), &QAction::triggered, this, [this] {
        guarded("tray: plan today", [this] {
            a_.plan_today();
        });
    });
    connect(menu_->addAction(QString::fromUtf8(kBrainDump)), &QAction::triggered, this, [this] {
        guarded("tray: brain dump", [this] {
            a_.show_and_raise();
            a_.focus_brain_dump();
        });
    });

    dnd_menu_ = surfaces::style_menu(menu_->addMenu(QString::fromLatin1(kDndMenu)));
    const auto dnd_entry = [this](const char* text, std::function<void()> op) {
        connect(dnd_menu_->addAction(QString::fromLatin1(text)), &QAction::triggered, this,
                [this, op = std::move(op)] { dnd(op); });
    };
    dnd_entry(kQuiet30, [this] { a_.dnd_minutes(30); });
    dnd_entry(kQuiet60, [this] { a_.dnd_minutes(60); });
    dnd_entry(kQuiet120, [this] { a_.dnd_minutes(120); });
    dnd_entry(kQuietTomorrow, [this] { a_.dnd_until_tomorrow(); });
    dnd_entry(kQuietIndefinite, [this] { a_.dnd_indefinite(); });
    dnd_menu_->addSeparator();
    dnd_entry(kQuietOff, [this] { a_.clear_dnd(); });

    logon_menu_ = surfaces::style_menu(menu_->addMenu(QString::fromLatin1(kLogonMenu)));
    for (const std::string& mode : startup_appearance::mode_order()) {
        QAction* entry = logon_menu_->addAction(startup_appearance::label_for(mode));
        entry->setCheckable(true);
        modes_[mode] = entry;
        connect(entry, &QAction::triggered, this, [this, mode] { choose_mode(mode); });
    }
    refresh_mode_checks();
    // A choice made in Settings shows the next time the submenu opens.
    connect(logon_menu_, &QMenu::aboutToShow, this, &Tray::refresh_mode_checks);

    menu_->addSeparator();
    pause_ = menu_->addAction(icons::icon_pause(grey), QString::fromLatin1(kPauseMonitoring));
    connect(pause_, &QAction::triggered, this, [this] {
        guarded("tray: pause", [this] {
            a_.toggle_paused();
        });
    });
    {
        QPointer<Tray> self(this);
        guarded("tray: pause listener", [&] {
            a_.register_pause_listener([self](bool paused) {
                if (self) self->refresh_pause_row(paused);
            });
        });
    }
    connect(menu_, &QMenu::aboutToShow, this,
            [this] { guarded("tray: pause state", [this] { refresh_pause_row(a_.is_paused()); }); });
    menu_->addSeparator();
    connect(menu_->addAction(icons::icon_quit(grey), QString::fromLatin1(kQuit)), &QAction::triggered, this,
            &Tray::quit);
}

QAction* Tray::mode_action(const std::string& mode) const {
    const auto it = modes_.find(mode);
    return it == modes_.end() ? nullptr : it->second;
}

void Tray::show() {
    shown_ = true;
    if (!icon_) {
        log::info(kNoTrayHost);
        return;
    }
    if (!QSystemTrayIcon::isSystemTrayAvailable()) log::info(kNoTrayHost);
    icon_->show();
}

int Tray::click_delay_ms() const { return QApplication::doubleClickInterval(); }

void Tray::activated(QSystemTrayIcon::ActivationReason reason) {
    try {
        if (reason == QSystemTrayIcon::Trigger) {
            click_.start(click_delay_ms());
        } else if (reason == QSystemTrayIcon::DoubleClick) {
            click_.stop();
            a_.show_and_raise();
        }
    } catch (const std::exception& e) {
        log::infof("tray activation failed: %s", std::string(e.what()));
    }
}

void Tray::balloon(const QString& title, const QString& text, int ms) { show_balloon(title, text, ms, false); }

void Tray::show_balloon(const QString& title, const QString& text, int ms, bool own_words) {
    // The log carries only the program's own words, never the person's:
    // a balloon asked for from elsewhere can be a reminder's.
    if (own_words)
        log::infof("Tray balloon: %s", text.toStdString());
    else
        log::infof("Tray balloon of %s characters", std::to_string(text.size()));
    if (balloon_sink) {
        balloon_sink(title, text, ms);
        return;
    }
    // The desktop's notification service, else the program's own card:
    // never the toolkit's stock balloon, which draws in a look of its own.
    surfaces::show_notice(title, text, ms);
}

void Tray::dnd(const std::function<void()>& operation) {
    if (!guarded("tray: do not disturb", operation)) return;
    show_balloon(QString::fromLatin1(kTrayTitle), QString::fromLatin1(kDndUpdated), kDndBalloonMs, true);
}

void Tray::choose_mode(const std::string& mode) {
    std::string saved = mode;
    const bool ok = guarded("tray: launch mode", [&] { saved = a_.save_mode(mode); });
    if (!ok) return;
    refresh_mode_checks();
    guarded("tray: launch mode control", [this] { a_.refresh_startup_mode_combo(); });
    log::infof("Tray: launch mode %s checked", saved);
    guarded("tray: launch mode balloon", [&] {
        show_balloon(QString::fromLatin1(kTrayTitle),
                     QString::fromLatin1(kNextSignIn) + startup_appearance::label_for(saved) + QLatin1Char('.'),
                     kModeBalloonMs, true);
    });
}

void Tray::refresh_mode_checks() {
    std::string saved;
    guarded("tray: saved mode", [&] { saved = a_.saved_mode(); });
    for (auto& [mode, entry] : modes_) entry->setChecked(mode == saved);
}

void Tray::refresh_pause_row(bool paused) {
    if (paused_known_ && paused == paused_shown_) return;
    const bool first = !paused_known_;
    paused_known_ = true;
    paused_shown_ = paused;
    const QString grey = QString::fromLatin1(kMenuIconColour);
    pause_->setText(QString::fromLatin1(paused ? kResumeMonitoring : kPauseMonitoring));
    pause_->setIcon(paused ? theme::icons::icon_resume(grey) : theme::icons::icon_pause(grey));
    const QString tip = QString::fromLatin1(paused ? kTrayPaused : kTrayActive);
    if (icon_) icon_->setToolTip(tip);
    if (!first || paused) log::infof("Tray: %s", tip.toStdString());
}

void Tray::quit() {
    guarded("tray: quit", [this] { a_.quit(); });
}

}  // namespace orvane::gui::shell
