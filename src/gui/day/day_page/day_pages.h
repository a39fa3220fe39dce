// The main window's side of the day page and of the morning: opening the
// page in its modes and hosting it (in the Today tab, or over the whole
// window for a morning), what confirming, skipping, going back and setting
// a planned day aside do, when a day still needs starting, the morning
// opened or kept, and the day watch with its timer and its callbacks.
//
// One DayPages lives as a child of the main window (install_day_pages);
// the Today page's menu entries, the window (its day watch link) and the
// start-up reach it.  GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "data/apply_mission.h"
#include "data/day_records.h"
#include "gui/day/day_watch/day_watch.h"
#include "gui/window_api/page_host.h"
#include "gui/day/startup_appearance/startup_appearance.h"

class QSystemTrayIcon;
class QTimer;
class QWidget;

namespace orvane::ai {
class MissionEngine;
}
namespace orvane::gui::today {
class TodayPage;
}

namespace orvane::gui::day_page {

class DayPage;

inline constexpr char kNotReadyTitle[] = "Not ready";
inline constexpr char kNotReadyBody[] = "Mission store isn't wired up yet. Restart the app to initialize it.";
inline constexpr char kPreviewToast[] = "That was a preview. Nothing was saved.";
inline constexpr char kSaveFailedToast[] = "Couldn't save today's mission just now. Try again.";
inline constexpr char kPlanAsideLabel[] = "set today's plan aside";
inline constexpr char kPlanAsideToast[] = "Plan set aside \u00b7 Ctrl+Z to undo";
inline constexpr char kResumedToast[] = "Resumed yesterday's mission: ";
inline constexpr char kNothingToResume[] = "Nothing to resume from yesterday";

// What the window's day pages use beyond the window itself.  `engine`,
// `is_front`, `begin_day` and `save` are always given
// (window_day_pages_options has the window's; the constructor refuses
// options without them); the earlier days' panels and the tray come later.
struct DayPagesOptions {
    // The form's engine (null: the form works from the intent text alone).
    std::function<std::shared_ptr<ai::MissionEngine>()> engine;
    // A fresh earlier days' panel for a page, or nothing (empty: none).
    std::function<QWidget*()> make_panel;
    // Refreshes the earlier days' panels (empty: nothing to refresh).
    std::function<void()> refresh_panels;
    // The window is visible, not minimised and active.
    std::function<bool()> is_front;
    // How a morning that arrives while running begins.
    std::function<std::string(const json& mode, const startup_appearance::Surfaces&,
                              const startup_appearance::DayStart&)>
        begin_day;
    // How a confirmed form is saved; a throw keeps the page open.
    std::function<void(const MissionApply&)> save;
    QPointer<QSystemTrayIcon> tray;
    // The day watch's readers (tests drive days, idle and sleep): today's
    // date, the OS idle reading, the clock.
    std::function<std::string()> today;
    std::function<double()> idle;
    std::function<double()> clock;

    template <class Census>
    void describe(Census& c) const {
        c.required("engine", engine);
        c.may_lack("make_panel", make_panel, "the day lists hand the panels over once built");
        c.may_lack("refresh_panels", refresh_panels, "the day lists hand the panels over once built");
        c.required("is_front", is_front);
        c.required("begin_day", begin_day);
        c.required("save", save);
        c.required("today", today);
        c.required("idle", idle);
        c.required("clock", clock);
    }
};

// The window's: its engine's mission side, whether it is in front, the
// start-up's begin_day, and apply_new_mission on its mission store
// (counting the usage through its outreach), and the day watch's readers
// of today's date, the OS idle time and the clock.
DayPagesOptions window_day_pages_options(dashboard::PageHost& window);

// How a page is asked for.
struct OpenRequest {
    QString mode;  // empty: worked out from the day
    QString prefilled;
    bool takeover = false;
    std::optional<json> preview_plan;
    bool next_mission = false;
};

class DayPages : public QObject, public dashboard::DayWatchLink {
    Q_OBJECT
public:
    DayPages(dashboard::PageHost& window, today::TodayPage& today, DayPagesOptions options);
    ~DayPages() override;

    // Opening, hosting and closing.
    DayPage* open_day_page(const OpenRequest& request = {});
    void open_daily_mission_prompt();
    DayPage* open_new_mission_page();
    void plan_today();
    void close_day_page(bool refresh = true);
    void day_page_finished(const json& payload);
    void day_page_skipped();
    bool set_plan_aside();
    void close_preview_page();
    bool day_page_is_takeover() const;
    // The earlier days' panel of the pages opened from now on, and their
    // repaint (the day lists give them as they are installed).
    void set_panel_hooks(std::function<QWidget*()> make_panel, std::function<void()> refresh_panels);
    // Tasks just copied onto today's list: the open form lists them too.
    void after_bring(const std::vector<Task>& tasks);
    DayPage* day_page() const;

    // Yesterday's mission onto today, from the Today page's menu.
    void resume_yesterday_mission();

    // The morning.
    bool day_needs_starting();
    bool open_morning();
    bool plan_waits_today();
    void morning_waits(bool waiting);
    void on_new_day(const std::string& day);
    std::string stale_day_of(const DayPage* page) const;
    bool close_stale_day_page();
    bool morning_arrives(const std::string& day, bool forced);
    bool morning_in_window(const std::string& day, bool forced);
    bool is_front() const;

    // The watch and its timer (the window starts it once built and tells
    // it each time it comes forward).
    void setup_day_watch() override;
    void day_watch_tick();
    void day_watch_window_shown() override;
    day_watch::DayWatch* watch() const { return watch_.get(); }
    QTimer* watch_timer() const { return watch_timer_; }

    // The once-a-day ask's "Take me there": the window forward on Today,
    // the cursor in the add-task field.
    void go_to_mission_box();

    // What begin_day works with for this window.
    startup_appearance::Surfaces startup_surfaces();
    // The tray icon, once the start-up has made it (a morning that arrives
    // while running may announce itself there).
    void set_tray(QSystemTrayIcon* tray);

private:
    std::string started_on() const;
    void refresh_today();
    void toast(const QString& kind, const QString& text);
    void focus_add_field();

    dashboard::HostPtr window_;
    QPointer<today::TodayPage> today_;
    DayPagesOptions options_;
    QPointer<DayPage> page_;
    QPointer<QWidget> panel_;
    std::unique_ptr<day_watch::DayWatch> watch_;
    QTimer* watch_timer_ = nullptr;
};

// Makes the window's DayPages over its Today page, wires the Today menu's
// mission entries to it and hands the window its day watch.
DayPages* install_day_pages(dashboard::PageHost& window, today::TodayPage& today, DayPagesOptions options);
// The window's DayPages, once installed.
DayPages* day_pages_of(dashboard::PageHost& window);

}  // namespace orvane::gui::day_page
