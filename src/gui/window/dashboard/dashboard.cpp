#include "gui/window/dashboard/dashboard.h"

#include "gui/nudges/learned_rules/learned_rules.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QApplication>
#include <QCloseEvent>
#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QShowEvent>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstddef>
#include <exception>
#include <iterator>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/run_marker.h"
#include "oslayer/process.h"
#include "core/settings.h"
#include "core/slot_census.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/window/dashboard/header.h"
#include "gui/window/dashboard/pause_controls.h"
#include "gui/window/dashboard/tab_names.h"
#include "gui/window_api/undo.h"
#include "gui/preferences/account/account_page.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/window/sidebar/later_page.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/theme/backdrop.h"
#include "gui/theme/badges.h"
#include "gui/theme/icons.h"
#include "gui/theme/look_apply.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/tokens.h"
#include "monitor/ai_seam.h"
#include "monitor/browser_seam.h"
#include "monitor/monitor_thread.h"
#include "monitor/window_monitor.h"

namespace orvane::gui::dashboard {

namespace {

// The labels whose help a stored list says was read, kept in add order and
// without duplicates; anything that is not a list of texts gives none.
QStringList help_seen_from(const json& stored) {
    QStringList seen;
    if (!stored.is_array()) return seen;
    for (const auto& v : stored)
        if (v.is_string()) {
            const QString label = QString::fromStdString(v.get<std::string>());
            if (!seen.contains(label)) seen.append(label);
        }
    return seen;
}

std::optional<int> whole_number(const json& v) {
    if (v.is_number_integer()) {
        const auto n = v.get<long long>();
        if (n < -1000000 || n > 1000000) return std::nullopt;
        return static_cast<int>(n);
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!(d > -1e6 && d < 1e6)) return std::nullopt;
        return static_cast<int>(d);
    }
    return std::nullopt;
}

}  // namespace

const std::vector<PageEntry>& page_entries() {
    static const std::vector<PageEntry> entries = {
        {QStringLiteral("Today"), QStringLiteral("overview"), true, QStringLiteral("companion")},
        {QStringLiteral("Calendar"), QStringLiteral("calendar"), true, QString()},
        {QStringLiteral("About me"), QStringLiteral("goals"), true, QString()},
        {QStringLiteral("Apps && Sites"), QStringLiteral("apps"), true, QStringLiteral("companion")},
        {QStringLiteral("Companion"), QStringLiteral("companion"), true, QStringLiteral("companion")},
        {QStringLiteral("Brain Dump"), QStringLiteral("chat"), true, QStringLiteral("focus")},
        {QStringLiteral("Notes"), QStringLiteral("notes"), true, QString()},
        {QStringLiteral("Learning"), QStringLiteral("learning"), true, QString()},
        {QStringLiteral("Clock"), QStringLiteral("history"), false, QString()},
        {QStringLiteral("Settings"), QStringLiteral("settings"), true, QString()},
        {QStringLiteral("Account"), QStringLiteral("account"), true, QString()},
    };
    return entries;
}

namespace {
// The window manager's frame, allowed for before the first show.
constexpr int kFrameSides = 4;
constexpr int kFrameTop = 32;
}  // namespace

Placement placement_from(const json& saved) {
    Placement p;
    if (!saved.is_array() || saved.size() != 4) return p;
    const auto x = whole_number(saved[0]), y = whole_number(saved[1]);
    const auto w = whole_number(saved[2]), h = whole_number(saved[3]);
    if (!x || !y || !w || !h) return p;
    if (*w < 600 || *w > 4000 || *h < 400 || *h > 3000) return p;
    p.width = *w;
    p.height = *h;
    if (*x >= -50 && *x <= 6000 && *y >= -50 && *y <= 4000) p.position = std::make_pair(*x, *y);
    return p;
}

Dashboard::Dashboard(controls::UiPorts& ui, FrameParts& frame, ConfigManager* config, bool admin, WindowStores stores,
                     PageBuilders pages, QWidget* parent)
    : QMainWindow(parent),
      ui_(ui),
      frame_(frame),
      config_(config),
      admin_(admin),
      stores_(stores),
      pages_(std::move(pages)) {
    pause_ = new PauseControls(*this);
    pause_->monitor = [this]() -> std::shared_ptr<monitor::WindowMonitor> {
        return monitor_ ? monitor::window_monitor_of(monitor_) : nullptr;
    };
    wiring::note("PauseControls", *pause_);
    make_setting_notes();
    make_account_area();
    qRegisterMetaType<std::function<void()>>();
    // Automatic: direct on the GUI thread, queued from a worker.
    connect(this, &Dashboard::run_on_main_requested, this, &Dashboard::exec_on_main);
    make_dispatcher();

    setWindowTitle(QStringLiteral("Orvane"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    restore_geometry();
    apply_theme(config_ ? QString::fromStdString(settings::theme.get(*config_)) : QStringLiteral("dark"));
    // Before the pages: reopening the last tab fires sync's tab-open hook.
    frame_.sync().init_sync_state(*this);

    auto* central = new QWidget(this);
    central_root_ = new QVBoxLayout(central);
    central_root_->setContentsMargins(0, 0, 0, 0);
    central_root_->setSpacing(0);
    setCentralWidget(central);
    header_ = build_app_header(*this);
    if (header_) central_root_->addWidget(header_);
    build_pages();

    refresh_timer_ = new QTimer(this);
    refresh_timer_->setInterval(kRefreshMs);
    connect(refresh_timer_, &QTimer::timeout, this, [this] {
        refresh_now();
        // Controls follow what the companion or an agent changed meanwhile.
        if (settings_page_) settings_page_->refresh_controls();
    });
    // The refresh runs only while the window is on screen: the first show
    // starts it (and refreshes at once), each hide stops it.  A start into
    // the tray leaves it stopped, as a window shown and closed does: what
    // hangs on it (the planned blocks' start check, the quiet check-in)
    // waits for the next show.
    // Runs while the window is hidden too: the heartbeat shows a live run.
    sync_timer_ = new QTimer(this);
    sync_timer_->setInterval(kSyncCadenceMs);
    connect(sync_timer_, &QTimer::timeout, this, [] { run_marker().touch(); });
    sync_timer_->start();
    refresh_setting_conflicts();
    frame_.sync().setup_sync_timer(*this);
    frame_.setup_brain_dump_topic_timer(*this);
    if (DayWatchLink* watch = day_watch_link()) watch->setup_day_watch();
    // Only now: an entry pushed while the pages were built is dropped.
    undo_ = new UndoManager(kUndoLimit, this);
    frame_.bind_shortcuts(*this);
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            // The quit ends the loops without closing the windows: what a
            // close of the window on screen keeps is kept here.
            if (isVisible()) {
                try {
                    save_geometry();
                } catch (const std::exception& e) {
                    log::debug(std::string("geometry save skipped: ") + e.what());
                }
                remember_last_tab();
            }
            frame_.sync().shutdown_sync(*this);
        });
}

Dashboard::~Dashboard() = default;

const BrowserServices& Dashboard::browsers() const { return stores_.browsers ? *stores_.browsers : no_browsers(); }

void Dashboard::make_dispatcher() {
    dispatcher_ = std::make_unique<companion::ChangeDispatcher>(ui_, config_, browsers(), this);
    dispatcher_->set_action_log(stores_.ai_actions_log);
    dispatcher_->set_mission_store(stores_.mission_store);
    companion::WindowParts parts;
    parts.refresh_all_lists = [this] { refresh_all_lists(); };
    parts.refresh_dnd_button = [this] { pause_->_refresh_dnd_button(); };
    parts.live_apply_setting = [this](const std::string& key) { live_apply_setting(QString::fromStdString(key)); };
    parts.toast_success = [this](const QString& t) { ui_.toast(this, QStringLiteral("success"), t); };
    parts.toast_info = [this](const QString& t) { ui_.toast(this, QStringLiteral("info"), t); };
    parts.toast_error = [this](const QString& t) { ui_.toast(this, QStringLiteral("error"), t); };
    dispatcher_->set_window_parts(std::move(parts));
    applier_ = dispatcher_.get();
}

QWidget* Dashboard::make_page(std::size_t index) {
    using PB = PageBuilder PageBuilders::*;
    static const PB builders[] = {&PageBuilders::today,      &PageBuilders::calendar,  &PageBuilders::goals,
                                  &PageBuilders::apps_sites, &PageBuilders::assistant, &PageBuilders::brain_dump,
                                  &PageBuilders::notes,      &PageBuilders::learning,  &PageBuilders::clock};
    constexpr std::size_t areas = std::size(builders);
    // The last two are the window's own: Settings (the category calls reach
    // it, false / "" until it exists) and Account.
    if (index < areas) return (pages_.*builders[index])(*this);
    if (index == areas) return make_settings_page();
    return account_->make_account_tab();
}

void Dashboard::build_pages() {
    const auto& entries = page_entries();
    // The shell is made inside the central widget and takes its place in
    // the layout at once: moving a built tree to a new parent re-polishes
    // every styled widget in it, which for every page at once cost about a
    // quarter of a second of the start.
    tabs_ = new sidebar::SidebarShell(centralWidget());
    central_root_->addWidget(tabs_, 1);
    // Every page exists before the first is added, but for those that are
    // built later: each of them is a stand-in until it is first needed.
    std::vector<QWidget*> built;
    bool building = true;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (pages_.built_later.contains(entries[i].label)) {
            auto* later = new sidebar::LaterPage([this, i, label = entries[i].label]() -> QWidget* {
                // A program being quit builds no more: the stand-in stays.
                QWidget* page = pages_.go_on() ? make_page(i) : nullptr;
                return page ? page : placeholder_page(label);
            });
            connect(later, &sidebar::LaterPage::page_built, this, &Dashboard::on_late_page_built);
            later_pages_.push_back(later);
            built.push_back(later);
            continue;
        }
        building = building && pages_.go_on();
        QWidget* page = building ? make_page(i) : nullptr;
        if (!page) page = placeholder_page(entries[i].label);
        built.push_back(page);
    }

    if (config_) {
        // Read markers saved under an old page name count for its new one;
        // the list is written back only when that changed it.
        const json stored = settings::tab_help_seen.get(*config_);
        tab_help_seen_ = tab_names::current_names(help_seen_from(stored));
        json migrated = json::array();
        for (const QString& label : tab_help_seen_) migrated.push_back(label.toStdString());
        if (migrated != stored) {
            try {
                settings::tab_help_seen.set(*config_, migrated);
            } catch (const std::exception&) {
                log_caught("read help markers migration");
            }
        }
    }
    tab_help_order_.clear();
    for (const auto& entry : entries)
        if (entry.help) tab_help_order_.append(entry.label);

    const QString muted = QString::fromLatin1(theme::TEXT_MUTED);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        QWidget* page = built[i];
        if (entry.help || !entry.gear.isEmpty()) {
            if (QWidget* wrapped = frame_.wrap_page(*this, page, entry.label, entry.gear, entry.help)) page = wrapped;
        }
        const QIcon icon = theme::icons::icon_by_name(entry.icon, muted).value_or(QIcon());
        const int index = tabs_->addTab(page, icon, entry.label);
        if (entry.help) {
            tabs_->set_tab_help(index, tab_help_seen_.contains(entry.label));
            if (entry.label == QStringLiteral("Learning") && theme::badges::is_beta(QStringLiteral("ambient_learning")))
                tabs_->set_tab_beta(index);
        }
    }
    connect(tabs_, &sidebar::SidebarShell::currentChanged, this,
            [this](int index) { frame_.sync().on_tab_changed_for_sync(*this, index); });
    connect(tabs_, &sidebar::SidebarShell::helpRequested, this,
            [this](int index) { frame_.show_tab_help(*this, tabs_->tabText(index)); });
    connect(tabs_, &sidebar::SidebarShell::markAllReadRequested, this, [this] { frame_.mark_all_tab_help_read(*this); });
    connect(tabs_, &sidebar::SidebarShell::tourRequested, this, [this] { frame_.on_tour_link(*this); });
    // The remembered fold, before the fold handler listens: restoring it
    // writes nothing.
    if (config_ && settings::sidebar_folded.get(*config_)) tabs_->set_nav_folded(true);
    connect(tabs_, &sidebar::SidebarShell::foldChanged, this, &Dashboard::on_sidebar_fold_changed);
    frame_.refresh_help_links(*this);
    reopen_last_tab();
    forbid_horizontal_scroll();
    pause_->_refresh_dnd_button();
}

// ------------------------------------------------------- pages built later

bool Dashboard::pages_waiting() const {
    return std::any_of(later_pages_.begin(), later_pages_.end(),
                       [](const QPointer<sidebar::LaterPage>& p) { return p && !p->is_built(); });
}

QStringList Dashboard::waiting_pages() const {
    QStringList out;
    if (!tabs_) return out;
    const QStringList labels = tab_labels();
    for (int i = 0; i < tabs_->count() && i < labels.size(); ++i)
        if (sidebar::LaterPage* later = sidebar::later_page_in(tabs_->widget(i)); later && !later->is_built())
            out << labels[i];
    return out;
}

bool Dashboard::build_page(const QString& label) {
    if (!tabs_) return false;
    const int index = tab_labels().indexOf(label.trimmed());
    sidebar::LaterPage* later = index >= 0 ? sidebar::later_page_in(tabs_->widget(index)) : nullptr;
    if (!later || later->is_built()) return false;
    later->build();
    return true;
}

void Dashboard::build_waiting_pages() {
    for (const QPointer<sidebar::LaterPage>& p : later_pages_)
        if (p && !p->is_built()) p->build();
}

void Dashboard::on_late_page_built() {
    // The new page's lists and scroll areas scroll as every other page's.
    forbid_horizontal_scroll();
}

int Dashboard::forbid_horizontal_scroll() {
    int changed = 0;
    for (auto* area : findChildren<QAbstractScrollArea*>()) {
        // Lists and scroll areas only: text editors keep their own bars.
        const bool list = qobject_cast<QAbstractItemView*>(area) != nullptr;
        const bool scroll = area->inherits("QScrollArea");
        if (!list && !scroll) continue;
        if (area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) continue;
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        ++changed;
    }
    return changed;
}

// ---------------------------------------------------------------- geometry

OnScreen place_on_screen(const Placement& p, int ax, int ay, int aw, int ah, int sides, int top, int bottom) {
    OnScreen out;
    out.width = p.width;
    out.height = p.height;
    const int fw = out.width + 2 * sides;
    const int fh = out.height + top + bottom;
    // Along each axis the frame lies inside the area, or, where it is larger
    // than the area, it starts inside it (so its title bar can be reached).
    const auto inside = [](int at, int length, int area_at, int area_length) {
        if (at < area_at) return false;
        return length <= area_length ? at + length <= area_at + area_length : at < area_at + area_length;
    };
    if (p.position && inside(p.position->first, fw, ax, aw) && inside(p.position->second, fh, ay, ah)) {
        out.x = p.position->first;
        out.y = p.position->second;
        return out;
    }
    out.x = ax + std::max(0, (aw - fw) / 2);
    out.y = ay + std::max(0, (ah - fh) / 2);
    return out;
}

void Dashboard::restore_geometry() {
    const Placement p = placement_from(config_ ? settings::window_geometry.get(*config_) : json());
    // The screen it starts on: the one under the pointer, else the first.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect a = screen ? screen->availableGeometry() : QRect();
    if (a.width() <= 0 || a.height() <= 0) {
        // No screen to measure by: the saved geometry as it is.
        resize(p.width, p.height);
        if (p.position) move(p.position->first, p.position->second);
        return;
    }
    // The frame the window manager adds is not known before the first show;
    // a title bar and thin borders are allowed for.
    const OnScreen at = place_on_screen(p, a.x(), a.y(), a.width(), a.height(), kFrameSides, kFrameTop, kFrameSides);
    resize(at.width, at.height);
    move(at.x, at.y);
}

void Dashboard::save_geometry() {
    if (!config_) return;
    // The frame's top-left with the client size: move() places the frame,
    // resize() sizes the client, so a restore lands where the window was.
    const QPoint at = frameGeometry().topLeft();
    const QSize size = geometry().size();
    settings::window_geometry.set(*config_, json::array({at.x(), at.y(), size.width(), size.height()}));
}

// ---------------------------------------------------------- show and hide

void Dashboard::show_and_raise() {
    const bool first_show = !isVisible();
    const bool was_in_front = isVisible() && !isMinimized() && isActiveWindow();
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
    after_show(first_show);
    if (!was_in_front)
        if (DayWatchLink* watch = day_watch_link()) watch->day_watch_window_shown();
}

void Dashboard::after_show(bool first_show) {
    if (!first_show) return;
    fade_in();
    try {
        const bool dark = !config_ || settings::theme.get(*config_) == "dark";
        theme::backdrop::apply_mica(this, QStringLiteral("mica"), dark);
    } catch (const std::exception& e) {
        log::debug(std::string("backdrop skipped: ") + e.what());
    }
    // A window kept out of screen captures is kept out from its first show.
    if (config_ && settings::hide_from_screen_capture.get(*config_)) refresh_capture_protection();
}

void Dashboard::fade_in() {
    auto* anim = new QPropertyAnimation(this, "windowOpacity", this);
    if (!anim) {
        setWindowOpacity(1.0);
        return;
    }
    setWindowOpacity(0.0);
    anim->setDuration(kFadeInMs);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    fade_ = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void Dashboard::refresh_today() {
    if (TodayLink* today = today_link()) today->refresh_today();
}

void Dashboard::show_over_window(QWidget& page) {
    if (header_) header_->hide();
    if (tabs_) tabs_->hide();
    central_root_->addWidget(&page, 1);
}

void Dashboard::end_over_window(QWidget& page) {
    try {
        central_root_->removeWidget(&page);
    } catch (...) {
        log_caught("page over the window: remove");
    }
    page.hide();
    if (header_) header_->show();
    if (tabs_) tabs_->show();
}

void Dashboard::rules_changed() {
    try {
        dispatcher_->monitor().sync_blocked_sites();
    } catch (...) {
        log_caught("rules changed: hosts reconcile");
    }
    refresh_all_lists();
}

void Dashboard::timer_push_ring(const json& timer) { frame_.sync().timer_push_ring(*this, timer); }

QWidget* Dashboard::make_tab_sync_line(const QString& align) { return frame_.sync().make_tab_sync_line(*this, align); }

void Dashboard::open_sync_settings_from_tab() { frame_.sync().open_sync_settings_from_tab(*this); }

void Dashboard::track_usage(const QString& event) { frame_.outreach().track_usage(*this, event); }

void Dashboard::refresh_overview() {
    if (TodayLink* today = today_link()) today->refresh_overview();
}

void Dashboard::refresh_all_lists() {
    if (RulesLink* rules = rules_link()) rules->refresh_all_lists();
}

bool Dashboard::show_clock_page(const QString& page) {
    ClockLink* clock = clock_link();
    return clock && clock->show_page(page);
}

void Dashboard::refresh_now() {
    try {
        refresh_overview();
    } catch (const std::exception& e) {
        log::debug(std::string("refresh skipped: ") + e.what());
    }
    // After the overview: the Focus pill (which also polls the setting
    // conflict notes) and the honesty check-in.
    pause_->on_refresh();
}

void Dashboard::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    resume_refresh();
    if (DayWatchLink* watch = day_watch_link()) watch->day_watch_window_shown();
}

void Dashboard::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    // Hidden, minimised or on another desktop: nothing of the refresh can
    // be seen, so it waits for the next show, which refreshes at once.
    if (refresh_timer_) refresh_timer_->stop();
}

void Dashboard::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !refresh_timer_) return;
    if (isMinimized()) refresh_timer_->stop();
    else if (isVisible() && !refresh_timer_->isActive()) resume_refresh();
}

void Dashboard::resume_refresh() {
    if (!refresh_timer_ || isMinimized()) return;
    if (!refresh_timer_->isActive()) refresh_timer_->start(kRefreshMs);
    refresh_now();
}

void Dashboard::closeEvent(QCloseEvent* event) {
    try {
        save_geometry();
    } catch (const std::exception& e) {
        log::debug(std::string("geometry save skipped: ") + e.what());
    }
    remember_last_tab();
    // Only the person's own close (through the window system) explains the
    // tray: the program quitting closes its windows too, and that close
    // must not use up the one notice.
    if (event->spontaneous()) tray_notice();
    QMainWindow::closeEvent(event);
}

void Dashboard::set_tray(TrayMessage tray) { tray_ = std::move(tray); }

void Dashboard::tray_notice() {
    if (!config_ || !tray_) return;
    try {
        if (settings::tray_notice_shown.get(*config_)) return;
        tray_(QString::fromLatin1(kTrayNoticeTitle), QString::fromLatin1(kTrayNoticeText), kTrayNoticeMs);
        settings::tray_notice_shown.set(*config_, true);
    } catch (const std::exception& e) {
        log::debug(std::string("tray notice skipped: ") + e.what());
    }
}

// ------------------------------------------------------------ the sidebar

void Dashboard::on_sidebar_fold_changed(bool folded) {
    // Only a fold the person made is remembered; a narrow window never is.
    if (config_) {
        try {
            settings::sidebar_folded.set(*config_, folded);
        } catch (const std::exception&) {
            log_caught("sidebar fold save");
        }
    }
    log::infof("sidebar %s", folded ? "folded" : "unfolded");
}

// ---------------------------------------------------------------- undo

void Dashboard::push_undo(const QString& label, std::function<void()> undo_fn, std::function<void()> redo_fn,
                          const QString& toast_msg) {
    if (!undo_) return;
    if (!undo_->push(label, std::move(undo_fn), std::move(redo_fn))) return;
    const QString shown = label.isEmpty() ? QString::fromLatin1(kDefaultUndoLabel) : label;
    ui_.toast(this, QStringLiteral("info"), toast_msg.isEmpty() ? QString::fromUtf8(kUndoHint).arg(shown) : toast_msg);
}

void Dashboard::dashboard_undo() {
    const auto r = undo_ ? undo_->undo() : UndoManager::Result{};
    switch (r.outcome) {
    case UndoManager::Outcome::Done:
        ui_.toast(this, QStringLiteral("success"), QString::fromLatin1(kUndone).arg(r.label));
        break;
    case UndoManager::Outcome::Failed:
        ui_.toast(this, QStringLiteral("warning"), QString::fromLatin1(kUndoFailed).arg(r.label));
        break;
    case UndoManager::Outcome::Empty:
        ui_.toast(this, QStringLiteral("info"), QString::fromLatin1(kNothingToUndo));
        break;
    }
}

void Dashboard::dashboard_redo() {
    const auto r = undo_ ? undo_->redo() : UndoManager::Result{};
    switch (r.outcome) {
    case UndoManager::Outcome::Done:
        ui_.toast(this, QStringLiteral("success"), QString::fromLatin1(kRedone).arg(r.label));
        break;
    case UndoManager::Outcome::Failed:
        ui_.toast(this, QStringLiteral("warning"), QString::fromLatin1(kRedoFailed).arg(r.label));
        break;
    case UndoManager::Outcome::Empty:
        ui_.toast(this, QStringLiteral("info"), QString::fromLatin1(kNothingToRedo));
        break;
    }
}

// ------------------------------------------------------------ tab names

QStringList Dashboard::tab_labels() const {
    QStringList labels;
    if (!tabs_) return labels;
    for (int i = 0; i < tabs_->count(); ++i) labels.append(tabs_->tabText(i).trimmed());
    return labels;
}

bool Dashboard::switch_to_tab(const QString& label) {
    const QStringList labels = tab_labels();
    const tab_names::Target t = tab_names::resolve(label, labels);
    if (!t.category.isEmpty() && t.page == QStringLiteral("Settings"))
        return open_settings_category(t.category);
    const int index = labels.indexOf(t.page);
    if (index < 0 || t.page.isEmpty()) return false;
    tabs_->setCurrentIndex(index);
    return true;
}

void Dashboard::remember_last_tab() {
    if (!tabs_ || !config_) return;
    const QString label = tabs_->tabText(tabs_->currentIndex()).trimmed();
    if (label.isEmpty()) return;
    const QString category =
        label == QStringLiteral("Settings") ? settings_active_category() : QString();
    try {
        config_->update([&](json& tree) {
            settings::last_tab.put(tree, label.toStdString());
            settings::last_tab_category.put(tree, category.toStdString());
        });
    } catch (const std::exception&) {
        // The next start reopens what was saved before.
        log_caught("last tab save");
    }
}

void Dashboard::reopen_last_tab() {
    if (!config_ || !tabs_ || !settings::reopen_last_tab.get(*config_)) return;
    try {
        json state = json::object();
        for (const auto* s : {&settings::last_tab, &settings::last_tab_category, &settings::last_tab_index})
            if (s->is_stored(*config_)) state[std::string(s->key())] = s->get(*config_);
        const tab_names::Target t = tab_names::saved_tab(state, tab_labels());
        if (t.page.isEmpty()) return;
        if (t.page == QStringLiteral("Settings") && !t.category.isEmpty()) open_settings_category(t.category);
        else switch_to_tab(t.page);
    } catch (const std::exception&) {
        log_caught("last tab reopen");
    }
}

// ------------------------------------------------------------- the engine

void Dashboard::set_monitor(MonitorThread* monitor) { monitor_ = monitor; }

bool Dashboard::_dnd_is_active() const { return pause_->_dnd_is_active(); }
void Dashboard::set_monitoring_paused(bool paused) { pause_->set_monitoring_paused(paused); }
bool Dashboard::toggle_monitoring_paused() { return pause_->toggle_monitoring_paused(); }
void Dashboard::register_pause_listener(std::function<void(bool)> fn) {
    pause_->register_pause_listener(std::move(fn));
}

std::shared_ptr<AIEngine> Dashboard::get_ai() {
    if (monitor_) {
        if (auto engine = monitor_->ai_ptr()) return engine;
    }
    if (!ai_ && config_) ai_ = make_ai_engine(engine_factory_, *config_);
    return ai_;
}

// ------------------------------------------------------------- stylesheet

void Dashboard::apply_theme(const QString&) {
    // Every stored name draws the dark theme ("light" included); the
    // composition reads the high-contrast switch and installs only a change.
    theme::stylesheets::compose_app_stylesheet(config_, qobject_cast<QApplication*>(QCoreApplication::instance()));
}

// ------------------------------------------------------------ run on main

void Dashboard::run_on_main(std::function<void()> fn) { emit run_on_main_requested(std::move(fn)); }

void Dashboard::exec_on_main(const std::function<void()>& fn) {
    if (!fn) return;
    try {
        fn();
    } catch (const std::exception& e) {
        log::warningf(kExecRaised, e.what());
    } catch (...) {
        log::warningf(kExecRaised, "unknown exception");
    }
}

// ---------------------------------------------------------------- actions

void Dashboard::toggle_teleprompter() {
    try {
        frame_.toggle_teleprompter(*this);
        frame_.outreach().track_usage(*this, QStringLiteral("teleprompter_toggled"));
    } catch (const std::exception& e) {
        log::warningf("Teleprompter toggle failed: %s", e.what());
    }
}

void Dashboard::open_phone_app_card() {
    try {
        frame_.open_phone_app(*this);
    } catch (const std::exception& e) {
        log::infof("phone app card failed: %s", e.what());
    }
}

void Dashboard::open_features_directory() {
    try {
        frame_.open_features_directory(*this);
    } catch (const std::exception& e) {
        log::infof("features directory failed: %s", e.what());
    }
}

void Dashboard::start_dashboard_tour() { frame_.start_dashboard_tour(*this); }

bool Dashboard::draft_my_goals_from_onboarding(bool force, bool replace, bool announce_failure, bool show_me) {
    GoalDraftsLink* drafts = goal_drafts();
    return drafts && drafts->start_page_draft(PageDraftAsk{force, replace, announce_failure, show_me});
}

bool Dashboard::draft_calendar_goals(bool announce_failure) {
    GoalDraftsLink* drafts = goal_drafts();
    return drafts && drafts->start_draft(announce_failure);
}

QString Dashboard::goal_draft_state() {
    try {
        GoalDraftsLink* drafts = goal_drafts();
        return drafts ? drafts->offer_state() : QString();
    } catch (...) {
        return {};
    }
}

void Dashboard::refresh_calendar() {
    try {
        if (CalendarLink* calendar = calendar_link()) calendar->refresh();
    } catch (...) {
    }
}

void Dashboard::refresh_history() {
    try {
        frame_.refresh_history(*this);
    } catch (...) {
    }
}

bool Dashboard::can_relaunch_elevated() { return os::can_relaunch_elevated(); }

void Dashboard::restart_as_admin() {
    // Elsewhere the rights come from how the program was started; no
    // caller offers the restart there.
    if (!can_relaunch_elevated()) return;
    if (!ui_.confirm(this, QStringLiteral("Restart as administrator"),
                     QStringLiteral("Orvane will close and reopen with administrator rights so it can apply "
                                    "your website blocks.<br><br>You'll see a Windows permission prompt.  "
                                    "Continue?"),
                     QStringLiteral("Yes"), QStringLiteral("No")))
        return;
    const os::ElevatedLaunch launched = os::relaunch_elevated("--elevated");
    if (launched == os::ElevatedLaunch::Started) {
        run_marker().record_exit(exit_reason::RESTART_AS_ADMIN);
        QCoreApplication::quit();
        return;
    }
    if (launched == os::ElevatedLaunch::Declined) {
        ui_.alert(this, QStringLiteral("Still running without admin"),
                  QStringLiteral("Orvane couldn't restart elevated (the permission prompt may have been "
                                 "declined).  You can try again, or quit Orvane and right-click it \u2192 Run "
                                 "as administrator."));
        return;
    }
    ui_.alert(this, QStringLiteral("Couldn't restart"),
              QStringLiteral("Couldn't restart with administrator rights.<br><br>You can quit and right-click "
                             "Orvane \u2192 Run as administrator instead."));
}

void Dashboard::run_dev_action(const std::string& name) {
    const DeveloperSection::Action* action = developer() ? developer()->action(name) : nullptr;
    if (!action || !*action) {
        log::infof("Developer action %s is not available", name);
        return;
    }
    (*action)(*this);
}

void Dashboard::on_rule_learned(const QString& scope, const QString& pattern, const QString& rationale) {
    if (learned_) learned_->on_rule_learned(scope, pattern, rationale);
}

void Dashboard::refresh_custom_rules_list() {
    if (learned_) learned_->refresh_custom_rules_list();
}

void Dashboard::show_learned_today_popup() {
    if (learned_) learned_->show_learned_today_popup();
}

bool Dashboard::open_clock_tab(const QString& page) {
    if (!tabs_) return false;
    int index = -1;
    for (int i = 0; i < tabs_->count(); ++i)
        if (tabs_->tabText(i).contains(QStringLiteral("clock"), Qt::CaseInsensitive)) {
            index = i;
            break;
        }
    if (index < 0) return false;
    tabs_->setCurrentIndex(index);
    if (!page.trimmed().isEmpty()) {
        try {
            show_clock_page(page);
        } catch (...) {
            log_caught("open the Clock tab: page");
        }
    }
    show_and_raise();
    return true;
}

void Dashboard::show_apps_sites_page(bool schedules) {
    try {
        if (!tabs_) return;
        for (int i = 0; i < tabs_->count(); ++i)
            if (tabs_->tabText(i).contains(QStringLiteral("apps"), Qt::CaseInsensitive)) {
                tabs_->setCurrentIndex(i);
                if (RulesLink* rules = rules_link()) rules->show_tab(schedules);
                return;
            }
    } catch (...) {
        log_caught("show the Apps & Sites page");
    }
}

void Dashboard::on_timer_changed_locally() {
    try {
        frame_.sync().on_timer_changed_locally(*this);
    } catch (...) {
        log_caught("local timer change");
    }
}

void Dashboard::on_timer_finished(const json& timer) {
    try {
        if (CoworkLink* link = coworking()) link->on_timer_finished_here(timer);
    } catch (...) {
        log_caught("finished timer");
    }
}

}  // namespace orvane::gui::dashboard
