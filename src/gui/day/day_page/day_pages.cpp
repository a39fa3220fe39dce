#include "gui/day/day_page/day_pages.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <stdexcept>
#include <typeinfo>

#include "ai/ai_engine.h"
#include "ai/mission_engine.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/text.h"
#include "data/apply_mission.h"
#include "data/day_records.h"
#include "data/day_plans.h"
#include "data/mission_store.h"
#include "data/today_tasks.h"
#include "gui/day/daily_mission/form_rules.h"
#include "gui/day/daily_mission/mission_form.h"
#include "gui/window_api/page_host.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/day/day_page/day_page.h"
#include "gui/day/today/today_page.h"
#include "oslayer/os.h"

namespace orvane::gui::day_page {

namespace {

std::string kind_of(const std::exception& e) { return typeid(e).name(); }

constexpr char kTodayTab[] = "Today";

// A step whose failure is logged by its kind and goes no further.
template <class F>
void quietly(const char* what, F&& fn) {
    try {
        fn();
    } catch (const std::exception&) {
        log_caught(what);
    }
}

}  // namespace

DayPages::DayPages(dashboard::PageHost& window, today::TodayPage& today, DayPagesOptions options)
    : QObject(&window.widget()), window_(&window), today_(&today), options_(std::move(options)) {
    if (!options_.engine || !options_.is_front || !options_.begin_day || !options_.save)
        throw std::invalid_argument("day pages need an engine, a front check, a begin day and a save");
    if (!options_.today || !options_.idle || !options_.clock)
        throw std::invalid_argument("day pages need readers of the date, the idle time and the clock");
    setObjectName(QStringLiteral("dayPages"));
}

DayPagesOptions window_day_pages_options(dashboard::PageHost& window) {
    DayPagesOptions o;
    dashboard::HostPtr w(&window);
    o.engine = [w]() -> std::shared_ptr<ai::MissionEngine> {
        if (!w) return nullptr;
        auto engine = std::dynamic_pointer_cast<ai::AIEngine>(w->get_ai());
        return engine ? ai::mission_engine_of(engine) : nullptr;
    };
    o.is_front = [w] {
        if (!w) return false;
        const QWidget& window = w->widget();
        return window.isVisible() && !window.isMinimized() && window.isActiveWindow();
    };
    o.begin_day = startup_appearance::begin_day;
    o.save = [w](const MissionApply& apply) {
        MissionStore* store = w ? w->stores().mission_store : nullptr;
        if (!store) throw std::runtime_error("no mission store");
        dashboard::PageHost* window = w.get();
        apply_new_mission(*store, window->config(), apply, [window](const std::string& event) {
            window->track_usage(QString::fromStdString(event));
        });
    };
    o.today = [] { return today_str(); };
    o.idle = [] {
        os::Presence* p = os::platform().presence;
        return p ? p->idle_seconds() : 0.0;
    };
    o.clock = [] { return orvane::now(); };
    return o;
}

DayPages::~DayPages() = default;

std::string DayPages::started_on() const {
    ConfigManager* config = window_ ? window_->config() : nullptr;
    if (!config) return {};
    try {
        return settings::day_started_on.get(*config);
    } catch (const std::exception&) {
        log_caught("day started on");
        return {};
    }
}

void DayPages::refresh_today() {
    quietly("day page repaint", [&] {
        if (today_) {
            today_->refresh_today();
            today_->refresh_today_activity();
        }
    });
}

void DayPages::toast(const QString& kind, const QString& text) {
    try {
        if (window_) window_->ui().toast(&window_->widget(), kind, text);
    } catch (const std::exception&) {
        log_caught("day page toast");
    }
}

void DayPages::focus_add_field() {
    quietly("day page add field focus", [&] {
        if (window_) window_->switch_to_tab(QString::fromLatin1(kTodayTab));
        if (today_ && today_->add_task_input()) today_->add_task_input()->setFocus(Qt::OtherFocusReason);
    });
}

void DayPages::go_to_mission_box() {
    quietly("go to the mission box", [&] {
        if (window_) window_->show_and_raise();
    });
    focus_add_field();
}

// ------------------------------------------------------------ opening

DayPage* DayPages::open_day_page(const OpenRequest& request) {
    if (!window_ || !today_) return nullptr;
    MissionStore* store = window_->stores().mission_store;
    // 1. Today's record.
    const std::optional<DailyMission> record = store ? store->today_mission() : std::nullopt;
    // 2. A next mission is always blank.
    QString mode = request.mode;
    QString prefilled = request.prefilled;
    bool takeover = request.takeover;
    std::optional<json> preview_plan = request.preview_plan;
    if (request.next_mission) {
        mode = QStringLiteral("new");
        prefilled.clear();
        takeover = false;
        preview_plan.reset();
    }
    // 3. The mode worked out from the day.
    if (mode.isEmpty())
        mode = record && (!trim(record->main_goal).empty() || !record->tasks.empty()) ? QStringLiteral("edit")
                                                                                      : QStringLiteral("new");
    // 4. The record to edit; without a goal the page adds one.
    std::optional<json> existing;
    if (mode != QStringLiteral("new")) {
        if (record) {
            existing = record->to_json();
        } else {
            existing = json{{"main_goal", ""}, {"tasks", json::array()}};
        }
        if (trim(existing->value("main_goal", std::string())).empty()) mode = QStringLiteral("add");
    }
    // 5. A plan made ahead, or the preview's.
    std::optional<json> plan;
    bool preview = false;
    if (mode == QStringLiteral("new") && !request.next_mission) {
        if (preview_plan) {
            plan = preview_plan;
            preview = true;
        } else if (plan_waiting(record, today_str(), started_on())) {
            plan = record->to_json();
        }
    }
    // 6. One page at most.
    close_day_page(false);
    // 7. A fresh earlier days' panel (none on a preview).
    QWidget* panel = nullptr;
    if (!preview && options_.make_panel) {
        try {
            panel = options_.make_panel();
        } catch (const std::exception&) {
            log_caught("day page panel");
            panel = nullptr;
        }
    }
    // 8. The page.
    DayPageOptions o;
    o.mode = mode;
    try {
        o.ai_engine = options_.engine();
    } catch (const std::exception&) {
        // The form falls back to the intent text alone.
        log_caught("day page engine");
    }
    o.profile_store = window_->stores().profile_store;
    o.existing_mission = existing;
    o.panel = panel;
    o.prefilled = prefilled;
    o.takeover = takeover && mode == QStringLiteral("new");
    o.planned = plan;
    o.preview = preview;
    o.next_mission = request.next_mission;
    auto* page = new DayPage(window_->ui(), std::move(o));
    connect(page, &DayPage::finished, this, &DayPages::day_page_finished);
    connect(page, &DayPage::skipped, this, &DayPages::day_page_skipped);
    connect(page, &DayPage::back, this, [this] { close_day_page(true); });
    page_ = page;
    panel_ = panel;
    today_->set_day_page(page);
    // 9. Over the whole window, or in the Today tab.
    if (page->takeover()) {
        window_->show_over_window(*page);
        page->show();
        quietly("day page focus", [&] {
            if (page->planned() && page->form()->plan_confirm_button())
                page->form()->plan_confirm_button()->setFocus(Qt::OtherFocusReason);
            else
                page->form()->intent_input()->setFocus(Qt::OtherFocusReason);
        });
    } else {
        today_->addWidget(page);
        today_->setCurrentWidget(page);
        window_->switch_to_tab(QString::fromLatin1(kTodayTab));
        if (page->next_mission())
            quietly("day page focus", [&] { page->form()->intent_input()->setFocus(Qt::OtherFocusReason); });
    }
    // 10. The earlier days' panels.
    quietly("day page panels", [&] {
        if (options_.refresh_panels) options_.refresh_panels();
    });
    // 11. The log line.
    std::string words = page->mode().toStdString();
    if (page->takeover()) words += ", whole window";
    if (page->planned()) words += ", planned ahead";
    if (page->next_mission()) words += ", new mission";
    log::infof("day page opened (%s)", words);
    return page;
}

void DayPages::open_daily_mission_prompt() {
    if (!window_) return;
    if (!window_->stores().profile_store || !window_->stores().mission_store) {
        window_->ui().alert(&window_->widget(), QString::fromLatin1(kNotReadyTitle), QString::fromLatin1(kNotReadyBody));
        return;
    }
    open_day_page({});
}

DayPage* DayPages::open_new_mission_page() {
    if (!window_ || !window_->stores().profile_store || !window_->stores().mission_store) {
        open_daily_mission_prompt();
        return nullptr;
    }
    OpenRequest r;
    r.mode = QStringLiteral("new");
    r.next_mission = true;
    return open_day_page(r);
}

void DayPages::plan_today() {
    if (!window_) return;
    quietly("plan today: show", [&] { window_->show_and_raise(); });
    try {
        if (day_page_is_takeover()) return;
        if (day_needs_starting()) {
            open_morning();
            return;
        }
    } catch (const std::exception&) {
        log_caught("plan today");
    }
    focus_add_field();
}

void DayPages::close_day_page(bool refresh) {
    if (today_) quietly("day page close: today", [&] { today_->setCurrentIndex(0); });
    if (DayPage* page = page_) {
        if (page->takeover()) {
            if (window_)
                window_->end_over_window(*page);
            else
                page->hide();
            if (window_) {
                quietly("day page close: tab", [&] { window_->switch_to_tab(QString::fromLatin1(kTodayTab)); });
            }
        } else if (today_) {
            quietly("day page close: stack", [&] { today_->removeWidget(page); });
        }
        page->deleteLater();
    }
    page_ = nullptr;
    panel_ = nullptr;
    if (today_) today_->set_day_page(nullptr);
    if (refresh) refresh_today();
}

void DayPages::day_page_finished(const json& payload) {
    DayPage* page = page_;
    if (!page || !window_) return;
    // 1. A preview saves nothing.
    if (page->preview()) {
        close_preview_page();
        return;
    }
    // 2. How the payload is merged, and onto which day.
    MissionApply apply;
    apply.payload = payload;
    apply.merge = page->mode() == QStringLiteral("new");
    apply.known_ids = page->known_task_ids();
    apply.opened_ids = page->opened_task_ids();
    apply.next_mission = page->next_mission();
    const std::string earlier = stale_day_of(page);
    apply.day = earlier;
    // 3. The save.  A failure keeps the page open with the person's words.
    try {
        options_.save(apply);
    } catch (const std::exception& e) {
        log::warningf("day page: saving the mission failed (%s)", kind_of(e));
        toast(QStringLiteral("error"), QString::fromLatin1(kSaveFailedToast));
        return;
    }
    // 4. A next mission: the day is not done any more.
    if (page->next_mission()) clear_done_for_day(window_->config());
    // 5. Today started, unless the page held an earlier day.
    if (earlier.empty()) mark_day_started(window_->config());
    // 6. Back to Today.
    close_day_page(true);
}

void DayPages::day_page_skipped() {
    DayPage* page = page_;
    if (!page || !window_) return;
    if (page->preview()) {
        close_preview_page();
        return;
    }
    if (!stale_day_of(page).empty()) {
        close_day_page(true);
        return;
    }
    if (page->planned()) set_plan_aside();
    mark_day_started(window_->config());
    close_day_page(true);
    focus_add_field();
}

bool DayPages::set_plan_aside() {
    if (!window_) return false;
    MissionStore* store = window_->stores().mission_store;
    if (!store) return false;
    const std::optional<DailyMission> record = store->today_mission();
    if (!record) return false;
    const json snapshot = record->to_json();
    const std::string date = record->date;
    store->remove_day(date);
    log::infof("today's plan set aside (%d)", static_cast<long long>(record->tasks.size()));
    std::vector<std::string> plan_ids;
    for (const Task& t : record->tasks) plan_ids.push_back(t.id);
    QPointer<DayPages> self(this);
    // Undo writes the plan back, ids and all, then keeps what was added to
    // today meanwhile after it; redo takes the plan's tasks off again and
    // removes the day only when nothing else is on it.
    auto undo = [self, store, snapshot, date] {
        const std::optional<DailyMission> now = store->mission_for(date);
        restore_plan(*store, snapshot);
        if (now) {
            std::set<std::string> have;
            for (const json& t : snapshot.value("tasks", json::array()))
                if (t.is_object()) have.insert(t.value("id", std::string()));
            std::vector<Task> extra;
            for (const Task& t : now->tasks)
                if (!have.count(t.id)) extra.push_back(t);
            if (!extra.empty())
                store->update(date, [&](DailyMission& day) {
                    for (const Task& t : extra) day.tasks.push_back(t);
                });
        }
        if (self) self->refresh_today();
    };
    auto redo = [self, store, plan_ids, date] {
        const std::set<std::string> ids(plan_ids.begin(), plan_ids.end());
        const std::optional<DailyMission> after = store->update(date, [&](DailyMission& day) {
            std::erase_if(day.tasks, [&](const Task& t) { return ids.count(t.id) > 0; });
        });
        if (after && after->tasks.empty()) store->remove_day(date);
        if (self) self->refresh_today();
    };
    window_->push_undo(QString::fromLatin1(kPlanAsideLabel), undo, redo, QString::fromUtf8(kPlanAsideToast));
    return true;
}

void DayPages::close_preview_page() {
    close_day_page(true);
    toast(QStringLiteral("info"), QString::fromLatin1(kPreviewToast));
}

bool DayPages::day_page_is_takeover() const { return page_ && page_->takeover(); }

DayPage* DayPages::day_page() const { return page_.data(); }

void DayPages::set_panel_hooks(std::function<QWidget*()> make_panel, std::function<void()> refresh_panels) {
    options_.make_panel = std::move(make_panel);
    options_.refresh_panels = std::move(refresh_panels);
}

void DayPages::after_bring(const std::vector<Task>& tasks) {
    DayPage* page = page_;
    if (!page || !page->form()) return;
    for (const Task& t : tasks) quietly("day page bring", [&] { page->form()->append_task(task_to_dict(t)); });
}

void DayPages::resume_yesterday_mission() {
    MissionStore* store = window_ ? window_->stores().mission_store : nullptr;
    std::optional<DailyMission> resumed;
    try {
        resumed = orvane::resume_yesterday_mission(store);
    } catch (const std::exception&) {
        log_caught("resume yesterday");
    }
    if (!resumed) {
        toast(QStringLiteral("info"), QString::fromLatin1(kNothingToResume));
        return;
    }
    refresh_today();
    toast(QStringLiteral("success"),
          QString::fromLatin1(kResumedToast) +
              daily_mission::cut_code_points(QString::fromStdString(resumed->main_goal),
                                             static_cast<int>(kResumedGoalChars)));
}

// ------------------------------------------------------------ the morning

bool DayPages::day_needs_starting() {
    if (!window_) return false;
    const std::string today = today_str();
    const std::string started = started_on();
    if (started == today) return false;
    MissionStore* store = window_->stores().mission_store;
    if (!store) return true;
    const std::optional<DailyMission> record = store->today_mission();
    if (!record) return true;
    if (plan_waiting(record, today, started)) return true;
    if (!trim(record->main_goal).empty()) return false;
    for (const Task& t : record->tasks)
        if (trim(t.recurring).empty()) return false;
    return true;
}

bool DayPages::plan_waits_today() {
    MissionStore* store = window_ ? window_->stores().mission_store : nullptr;
    if (!store) return false;
    return plan_waiting(store->today_mission(), today_str(), started_on());
}

bool DayPages::open_morning() {
    DayPage* page = page_;
    if (page && page->takeover() && !page->preview()) {
        if (page->opened_on() == today_str() || (!page->planned() && !plan_waits_today())) {
            quietly("morning: panels", [&] {
                if (options_.refresh_panels) options_.refresh_panels();
            });
            return true;
        }
    }
    OpenRequest r;
    r.mode = QStringLiteral("new");
    r.takeover = true;
    return open_day_page(r) != nullptr;
}

void DayPages::morning_waits(bool waiting) {
    if (watch_) watch_->morning_waits(waiting);
}

bool DayPages::is_front() const {
    try {
        return options_.is_front();
    } catch (const std::exception&) {
        log_caught("window in front");
        return false;
    }
}

void DayPages::on_new_day(const std::string&) {
    // The person may be working in the window past midnight.
    if (is_front()) return;
    quietly("new day housekeeping", [&] {
        close_stale_day_page();
        refresh_today();
    });
}

std::string DayPages::stale_day_of(const DayPage* page) const {
    if (!page || page->preview() || page->opened_on().empty() || page->opened_on() == today_str()) return {};
    if (page->mode() != QStringLiteral("new") || page->planned()) return page->opened_on();
    return {};
}

bool DayPages::close_stale_day_page() {
    DayPage* page = page_;
    if (stale_day_of(page).empty()) return false;
    log::infof("day page closed: it was opened on an earlier day (%s)", page->mode().toStdString());
    close_day_page(true);
    return true;
}

startup_appearance::Surfaces DayPages::startup_surfaces() {
    startup_appearance::Surfaces s;
    s.window = window_ ? &window_->widget() : nullptr;
    QPointer<DayPages> self(this);
    s.show_and_raise = [self] {
        if (self && self->window_) self->window_->show_and_raise();
    };
    s.day_needs_starting = [self] { return self && self->day_needs_starting(); };
    s.open_morning = [self] {
        if (!self || !self->open_morning()) throw std::runtime_error("the morning page did not open");
    };
    s.morning_waits = [self](bool waiting) {
        if (self) self->morning_waits(waiting);
    };
    s.after_show = [self](bool first_show) {
        if (self && self->window_) self->window_->after_show(first_show);
    };
    s.tray = options_.tray;
    s.foreground_fullscreen = startup_appearance::monitor_foreground_fullscreen;
    if (window_) s.ui = &window_->ui();
    return s;
}

void DayPages::set_tray(QSystemTrayIcon* tray) { options_.tray = tray; }

bool DayPages::morning_arrives(const std::string&, bool forced) {
    close_stale_day_page();
    startup_appearance::DayStart start;
    start.from_logon = true;
    QPointer<DayPages> self(this);
    start.on_open = [self] {
        if (self) self->plan_today();
    };
    start.started = false;
    if (forced) start.needs_starting = true;
    const std::string mode = startup_appearance::saved_mode(window_ ? window_->config() : nullptr);
    options_.begin_day(json(mode), startup_surfaces(), start);
    return day_page_is_takeover();
}

bool DayPages::morning_in_window(const std::string&, bool) {
    close_stale_day_page();
    return open_morning();
}

// ------------------------------------------------------------ the watch

void DayPages::setup_day_watch() {
    day_watch::Callbacks cb;
    QPointer<DayPages> self(this);
    cb.needs_starting = [self] { return self && self->day_needs_starting(); };
    cb.arrive = [self](const std::string& day, bool forced) { return self && self->morning_arrives(day, forced); };
    cb.open_in_window = [self](const std::string& day, bool forced) {
        return self && self->morning_in_window(day, forced);
    };
    cb.new_day = [self](const std::string& day) {
        if (self) self->on_new_day(day);
    };
    cb.today = options_.today;
    cb.idle = options_.idle;
    cb.clock = options_.clock;
    watch_ = std::make_unique<day_watch::DayWatch>(std::move(cb));
    if (!watch_timer_) {
        // Owned by the window; it runs while the window is hidden too.
        watch_timer_ = new QTimer(window_ ? static_cast<QObject*>(&window_->widget()) : static_cast<QObject*>(this));
        watch_timer_->setObjectName(QStringLiteral("dayWatchTimer"));
        watch_timer_->setInterval(day_watch::TICK_MS);
        connect(watch_timer_, &QTimer::timeout, this, &DayPages::day_watch_tick);
    }
    watch_timer_->start();
}

void DayPages::day_watch_tick() {
    try {
        if (watch_) watch_->tick();
    } catch (const std::exception& e) {
        log::infof("day watch tick failed (%s)", kind_of(e));
    }
}

void DayPages::day_watch_window_shown() {
    try {
        if (watch_) watch_->window_shown();
    } catch (const std::exception& e) {
        log::infof("day watch on show failed (%s)", kind_of(e));
    }
}

// ------------------------------------------------------------ install

DayPages* install_day_pages(dashboard::PageHost& window, today::TodayPage& today, DayPagesOptions options) {
    auto* pages = new DayPages(window, today, std::move(options));
    QPointer<DayPages> dp(pages);
    today::TodayActions& a = today.actions();
    a.start_today_mission = [dp](today::TodayPage&) {
        if (dp) dp->open_daily_mission_prompt();
    };
    a.open_new_mission_page = [dp](today::TodayPage&) {
        if (dp) dp->open_new_mission_page();
    };
    a.resume_yesterday_mission = [dp](today::TodayPage&) {
        if (dp) dp->resume_yesterday_mission();
    };
    MissionStore* store = window.stores().mission_store;
    a.yesterdays_resumable_mission = [store]() { return yesterdays_resumable_mission(store); };
    today.controls_follow_actions();
    window.attach_day_watch(*pages, *pages);
    return pages;
}

DayPages* day_pages_of(dashboard::PageHost& window) {
    return window.widget().findChild<DayPages*>(QStringLiteral("dayPages"), Qt::FindDirectChildrenOnly);
}

}  // namespace orvane::gui::day_page
