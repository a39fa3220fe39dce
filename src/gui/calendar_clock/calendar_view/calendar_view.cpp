#include "gui/calendar_clock/calendar_view/calendar_view.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "core/clock.h"
#include "core/config_manager.h"
#include "data/clock_engine.h"
#include "data/day_plans.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "data/reminders.h"
#include "data/rhythm.h"
#include "data/task_log_reads.h"
#include "gui/calendar_clock/calendar_view/calendar_look.h"
#include "gui/calendar_clock/calendar_view/text_helpers.h"
#include "gui/toolkit/controls/elided_label.h"
#include "gui/toolkit/controls/flow_layout.h"
#include "gui/toolkit/controls/responsive_row.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/palettes.h"
#include "gui/toolkit/surfaces/system_words.h"
#include "monitor/window_monitor.h"

namespace orvane::gui::calendar_view {

namespace {

std::string iso_of(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }
QDate date_of(const std::string& s) { return QDate::fromString(q(s), Qt::ISODate); }

constexpr char kHeaderLine[] =
    "Your days: what you planned, what happened, and what Orvane already knows about them. Plan a day ahead and it "
    "opens on Start your day that morning.";
constexpr char kPlanTomorrowTip[] =
    "Write tomorrow's mission and tasks now. They open on Start your day tomorrow morning, ready to confirm.";
constexpr char kConnectTip[] =
    "Lets the Claude app on this PC plan your days. This opens Claude to install Orvane's extension; press Install "
    "there, then Allow here. A plan Claude makes waits on this page until you confirm it.";
constexpr char kConnectedTip[] =
    "Ask Claude to plan your week. Its plan waits on this page until you confirm it. Click to see Claude's switches "
    "in Settings.";
constexpr char kOffTip[] =
    "Claude is connected but switched off. Click to open Settings, where its entry under Connected software switches "
    "it back on.";

controls::ElidedLabel* elided(const QString& text, int px, const char* color, int weight = 400) {
    auto* l = new controls::ElidedLabel(text);
    style_text(l, px, color, weight);
    return l;
}

void repolish(QWidget* w) {
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

}  // namespace

void clear_layout(QLayout* layout) {
    if (!layout) return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clear_layout(inner);
        }
        delete item;
    }
}

QWidget* hidden_container(QWidget* parent) {
    auto* w = new QWidget(parent);
    w->hide();
    return w;
}

void put_in_place(QBoxLayout* holder, QWidget* old, QWidget* fresh) {
    const int at = old ? holder->indexOf(old) : -1;
    if (at >= 0) {
        holder->insertWidget(at, fresh);
        holder->removeWidget(old);
    } else {
        holder->addWidget(fresh);
    }
    if (old) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    fresh->show();
}

CalendarPage::CalendarPage(CalendarOptions options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
    setObjectName(QStringLiteral("calendarPage"));
    anchor_ = today();
    selected_ = anchor_;
    build();
    refresh_claude_button();
    connect_stores();
    refresh();
}

CalendarPage::~CalendarPage() {
    // A line still being typed in commits while the page is whole; after
    // this, focus leaving the page's dying children must not call back into
    // it (the members are gone by the time the base class deletes them).
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
    for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
}

// ------------------------------------------------------------------ building

void CalendarPage::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("calScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body_ = new QWidget(scroll_);
    body_->setObjectName(QStringLiteral("calBody"));
    auto* col = new QVBoxLayout(body_);
    col->setContentsMargins(24, 20, 24, 28);
    col->setSpacing(14);

    auto* header = new QWidget(body_);
    auto* hv = new QVBoxLayout(header);
    hv->setContentsMargins(0, 0, 56, 0);
    hv->setSpacing(4);
    hv->addWidget(kicker(QStringLiteral("CALENDAR")));
    range_ = new QLabel(header);
    range_->setTextFormat(Qt::PlainText);
    style_text(range_, 20, TEXT, 700);
    hv->addWidget(range_);
    hv->addWidget(new Wrap(QString::fromLatin1(kHeaderLine), 13, MUTED));
    col->addWidget(header);

    auto* bar = new QWidget(body_);
    auto* flow = new controls::FlowLayout(bar, 0, 8, 8);
    prev_btn_ = make_button(QStringLiteral("Previous"), BTN);
    today_btn_ = make_button(QStringLiteral("This week"), BTN);
    next_btn_ = make_button(QStringLiteral("Next"), BTN);
    connect(prev_btn_, &QPushButton::clicked, this, [this] { step(-1); });
    connect(today_btn_, &QPushButton::clicked, this, [this] { go_today(); });
    connect(next_btn_, &QPushButton::clicked, this, [this] { step(1); });
    flow->addWidget(prev_btn_);
    flow->addWidget(today_btn_);
    flow->addWidget(next_btn_);
    auto* seg = new QWidget(bar);
    auto* sh = new QHBoxLayout(seg);
    sh->setContentsMargins(0, 0, 0, 0);
    sh->setSpacing(0);
    week_btn_ = make_button(QStringLiteral("Week"), SEG_LEFT);
    month_btn_ = make_button(QStringLiteral("Month"), SEG_RIGHT);
    week_btn_->setCheckable(true);
    month_btn_->setCheckable(true);
    seg_ = new QButtonGroup(this);
    seg_->setExclusive(true);
    seg_->addButton(week_btn_);
    seg_->addButton(month_btn_);
    connect(week_btn_, &QPushButton::clicked, this, [this] { set_mode(QStringLiteral("week")); });
    connect(month_btn_, &QPushButton::clicked, this, [this] { set_mode(QStringLiteral("month")); });
    sh->addWidget(week_btn_);
    sh->addWidget(month_btn_);
    flow->addWidget(seg);
    plan_btn_ = make_button(QStringLiteral("Plan tomorrow"), PRIMARY, QString::fromLatin1(kPlanTomorrowTip));
    connect(plan_btn_, &QPushButton::clicked, this, [this] { plan_tomorrow(); });
    flow->addWidget(plan_btn_);
    claude_btn_ = make_button(QString(), BTN);
    connect(claude_btn_, &QPushButton::clicked, this, [this] {
        const QString state = claude_btn_->property("claudeState").toString();
        try {
            if (state == QLatin1String("connect")) {
                if (o_.on_connect_claude) o_.on_connect_claude();
            } else if (o_.on_open_agent_access) {
                o_.on_open_agent_access();
            }
        } catch (...) {
        }
        refresh_claude_button();
    });
    flow->addWidget(claude_btn_);
    col->addWidget(bar);

    review_ = new QWidget(body_);
    review_col_ = new QVBoxLayout(review_);
    review_col_->setContentsMargins(0, 0, 0, 0);
    review_col_->setSpacing(8);
    review_->hide();
    col->addWidget(review_);

    weekly_ = new QWidget(body_);
    weekly_col_ = new QVBoxLayout(weekly_);
    weekly_col_->setContentsMargins(0, 0, 0, 0);
    weekly_col_->setSpacing(6);
    weekly_->hide();
    col->addWidget(weekly_);

    body_col_ = col;

    panels_ = new controls::ResponsiveRow(16, body_);
    const auto panel = [](QVBoxLayout*& inner) {
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("calPanel"));
        card->setMinimumWidth(280);
        auto* v = new QVBoxLayout(card);
        v->setContentsMargins(18, 16, 18, 18);
        v->setSpacing(6);
        inner = v;
        return card;
    };
    day_card_ = panel(day_card_col_);
    goals_card_ = panel(goals_col_);
    panels_->addWidget(day_card_, 3);
    panels_->addWidget(goals_card_, 2);
    col->addWidget(panels_);
    col->addStretch(1);

    scroll_->setWidget(body_);
    outer->addWidget(scroll_);
    // The goal rows past the first batch come as the page nears them.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { check_goal_rows_soon(); });
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { check_goal_rows_soon(); });
    theme::palettes::set_stylesheet(this, calendar_qss());
    sync_toggles();
}

void CalendarPage::connect_stores() {
    if (o_.mission_store) connect(o_.mission_store, &MissionStore::mission_changed, this, [this] { mark_dirty(); });
    if (o_.goal_store) connect(o_.goal_store, &GoalStore::changed, this, [this] { mark_dirty(); });
    if (o_.rhythm_store) connect(o_.rhythm_store, &RhythmStore::rhythm_changed, this, [this] { mark_dirty(); });
    if (o_.reminder_store) {
        connect(o_.reminder_store, &ReminderStore::reminder_added, this, [this] { mark_dirty(); });
        connect(o_.reminder_store, &ReminderStore::reminder_updated, this, [this] { mark_dirty(); });
        connect(o_.reminder_store, &ReminderStore::reminder_removed, this, [this] { mark_dirty(); });
    }
}

// ------------------------------------------------------------------ accessors

QDate CalendarPage::today() const { return local_now().date(); }

QDateTime CalendarPage::now() const { return local_now(); }

std::string CalendarPage::today_iso() const { return iso_of(today()); }

ClockEngine* CalendarPage::engine() {
    if (!o_.clock_engine) return nullptr;
    ClockEngine* e = nullptr;
    try {
        e = o_.clock_engine();
    } catch (...) {
        return nullptr;
    }
    if (e && e != engine_seen_) {
        // Once per engine, however often it is asked for.
        connect(e, &ClockEngine::changed, this, &CalendarPage::mark_dirty, Qt::UniqueConnection);
        engine_seen_ = e;
    }
    return e;
}

json CalendarPage::alarms() {
    try {
        if (ClockEngine* e = engine()) {
            const json& list = e->alarms();
            return list.is_array() ? list : json::array();
        }
        if (o_.config) {
            const json list = o_.config->get({"clock", "alarms"}, json::array());
            return list.is_array() ? list : json::array();
        }
    } catch (...) {
    }
    return json::array();
}

std::shared_ptr<monitor::WindowMonitor> CalendarPage::monitor() const {
    if (!o_.monitor_getter) return nullptr;
    try {
        return o_.monitor_getter();
    } catch (...) {
        return nullptr;
    }
}

std::optional<RhythmReport> CalendarPage::rhythm_report() const {
    if (!o_.rhythm_store) return std::nullopt;
    try {
        return o_.rhythm_store->latest();
    } catch (...) {
        return std::nullopt;
    }
}

std::vector<QDate> CalendarPage::visible_days() const {
    std::vector<QDate> out;
    if (mode_ == QLatin1String("month")) {
        for (const auto& week : planning::month_grid(anchor_.year(), anchor_.month()))
            for (const auto& d : week) out.push_back(date_of(d));
    } else {
        for (const auto& d : planning::week_of(iso_of(anchor_))) out.push_back(date_of(d));
    }
    return out;
}

std::vector<planning::DaySummary> CalendarPage::summarize(const std::vector<QDate>& days) {
    std::vector<std::string> isos;
    isos.reserve(days.size());
    for (const QDate& d : days) isos.push_back(iso_of(d));
    const std::optional<RhythmReport> report = rhythm_report();
    const json list = alarms();
    planning::DaySources s;
    s.today = today_iso();
    s.now = now();
    s.mission_store = o_.mission_store;
    s.task_log = o_.mission_store ? dynamic_cast<const TaskLogReader*>(o_.mission_store->task_log()) : nullptr;
    s.goal_store = o_.goal_store;
    s.config = o_.config;
    s.rhythm_report = report ? &*report : nullptr;
    s.reminder_store = o_.reminder_store;
    s.alarms = &list;
    return planning::summarize_days(isos, s);
}

std::vector<planning::DayItem> CalendarPage::weekly() {
    const json config = o_.config ? planning::rule_config(*o_.config) : json::object();
    return planning::weekly_items(config, o_.reminder_store, alarms());
}

QWidget* CalendarPage::day_widget(const QDate& day) const {
    const auto it = day_widgets_.find(day.toString(Qt::ISODate));
    return it == day_widgets_.end() ? nullptr : it->second.data();
}

// ------------------------------------------------------------------ redraw

void CalendarPage::mark_dirty() {
    dirty_ = true;
    if (isVisible()) schedule();
}

void CalendarPage::schedule() {
    if (refresh_pending_) return;
    refresh_pending_ = true;
    QTimer::singleShot(0, this, &CalendarPage::deferred_refresh);
}

void CalendarPage::deferred_refresh() {
    refresh_pending_ = false;
    // A direct redraw since the request already showed the change.
    if (!dirty_) return;
    refresh();
}

void CalendarPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh_claude_button();
    if (dirty_) schedule();
    check_goal_rows_soon();
}

void CalendarPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (mode_ != QLatin1String("month")) apply_floor();
    check_goal_rows_soon();
}

void CalendarPage::apply_floor() {
    const int floor = week_card_floor(scroll_->viewport()->height());
    for (const auto& card : week_cards_)
        if (card) card->setMinimumHeight(floor);
}

void CalendarPage::refresh() {
    // A field of the panel the person is typing in keeps the cursor across
    // the rebuild (a Tab out of the mission line saves it and redraws).
    if (focus_after_.isEmpty()) {
        const QWidget* focused = QApplication::focusWidget();
        if (focused && focused == mission_edit_.data()) focus_after_ = QStringLiteral("mission");
        else if (focused && focused == task_field_.data()) focus_after_ = QStringLiteral("task");
        else if (focused && focused == today_field_.data()) focus_after_ = QStringLiteral("today_task");
        else if (focused && focused == rename_field_.data()) focus_after_ = QStringLiteral("rename");
        else if (focused && focused == timed_text_.data()) focus_after_ = QStringLiteral("timed");
        else if (focused && focused == block_label_.data()) focus_after_ = QStringLiteral("block");
    }
    commit_mission_edit();
    save_drafts();
    // Nothing below may commit the line again; it comes back if the panel
    // is kept.
    const QPointer<QLineEdit> mission_line = mission_edit_;
    mission_edit_ = nullptr;
    dirty_ = false;
    ++redraws_;

    const std::vector<QDate> days = visible_days();
    summaries_ = summarize(days);
    fill_weekly(days);

    if (mode_ == QLatin1String("month")) {
        range_->setText(month_range_label(anchor_));
        today_btn_->setText(QStringLiteral("This month"));
    } else {
        range_->setText(week_range_label(days.front(), days.back(), today()));
        today_btn_->setText(QStringLiteral("This week"));
    }
    fill_grid(days);

    const std::string sel = iso_of(selected_);
    const auto it = std::find_if(summaries_.begin(), summaries_.end(),
                                 [&](const planning::DaySummary& s) { return s.date == sel; });
    std::vector<planning::DaySummary> alone;
    if (it == summaries_.end()) alone = summarize({selected_});
    const planning::DaySummary* shown = it != summaries_.end() ? &*it : alone.empty() ? nullptr : &alone.front();
    if (shown) {
        if (day_body_ && panel_drawn_from_ && *panel_drawn_from_ == panel_inputs(*shown))
            mission_edit_ = mission_line;
        else
            fill_day_panel(*shown);
    }
    fill_goals_panel();
    apply_focus();
}

void CalendarPage::refresh_claude_button() {
    QString state;
    if (o_.claude_state && o_.on_connect_claude) {
        try {
            state = o_.claude_state();
        } catch (...) {
            state.clear();
        }
    }
    claude_btn_->setProperty("claudeState", state);
    const char* look = BAR_STATE;
    if (state == QLatin1String("connect")) {
        claude_btn_->setText(QStringLiteral("Connect Claude"));
        claude_btn_->setToolTip(surfaces::plain_tip(in_system_words(QString::fromLatin1(kConnectTip))));
        look = BTN;
    } else if (state == QLatin1String("connected")) {
        claude_btn_->setText(QStringLiteral("Claude is connected"));
        claude_btn_->setToolTip(QString::fromLatin1(kConnectedTip));
    } else if (state == QLatin1String("off")) {
        claude_btn_->setText(QStringLiteral("Claude is switched off"));
        claude_btn_->setToolTip(QString::fromLatin1(kOffTip));
    } else {
        claude_btn_->hide();
        return;
    }
    if (claude_btn_->objectName() != QLatin1String(look)) {
        claude_btn_->setObjectName(QString::fromLatin1(look));
        repolish(claude_btn_);
    }
    claude_btn_->show();
}

// ------------------------------------------------------------------ navigation

void CalendarPage::sync_toggles() {
    week_btn_->setChecked(mode_ != QLatin1String("month"));
    month_btn_->setChecked(mode_ == QLatin1String("month"));
}

void CalendarPage::set_mode(const QString& mode) {
    if ((mode != QLatin1String("week") && mode != QLatin1String("month")) || mode == mode_) {
        sync_toggles();
        return;
    }
    commit_mission_edit();
    mode_ = mode;
    anchor_ = selected_;
    sync_toggles();
    refresh();
}

void CalendarPage::step(int delta) {
    commit_mission_edit();
    if (mode_ == QLatin1String("month")) {
        const auto [y, m] = planning::shift_month(anchor_.year(), anchor_.month(), delta);
        anchor_ = QDate(y, m, 1);
    } else {
        anchor_ = anchor_.addDays(7LL * delta);
    }
    refresh();
}

void CalendarPage::leave_day(const QDate& day) {
    if (day == selected_) return;
    // Per-day forms belong to the day they were opened on; what was typed
    // in them stays as that day's drafts.
    task_rename_.reset();
    timed_form_.reset();
    form_error_.clear();
    start_form_.clear();
    start_error_.clear();
    // A step form follows the selected day; an edit form closes.
    if (goal_form_ && goal_form_->second == QLatin1String("edit")) goal_form_.reset();
}

void CalendarPage::go_today() {
    commit_mission_edit();
    const QDate t = today();
    leave_day(t);
    anchor_ = t;
    selected_ = t;
    refresh();
}

void CalendarPage::select(const QString& iso_day) {
    select(QDate::fromString(QString::fromStdString(iso(iso_day.toStdString())), Qt::ISODate));
}

void CalendarPage::select(const QDate& day) {
    if (!day.isValid()) return;
    commit_mission_edit();
    leave_day(day);
    selected_ = day;
    const auto shown = visible_days();
    if (std::find(shown.begin(), shown.end(), day) == shown.end()) anchor_ = day;
    refresh();
}

void CalendarPage::plan_tomorrow() {
    focus_after_ = QStringLiteral("mission");
    select(today().addDays(1));
}

void CalendarPage::set_review(const std::vector<QWidget*>& widgets) {
    clear_layout(review_col_);
    int n = 0;
    for (QWidget* w : widgets) {
        if (!w) continue;
        review_col_->addWidget(w);
        ++n;
    }
    review_->setVisible(n > 0);
}

void CalendarPage::scroll_to_top() { scroll_->verticalScrollBar()->setValue(0); }

void CalendarPage::open_chip(const std::string& kind) {
    try {
        if (kind == planning::KIND_ALARM) {
            if (o_.on_open_clock) o_.on_open_clock(QStringLiteral("alarms"));
        } else if (kind == planning::KIND_REMINDER) {
            if (o_.on_open_clock) o_.on_open_clock(QStringLiteral("reminders"));
        } else if (o_.on_open_rules) {
            o_.on_open_rules(q(kind));
        }
    } catch (...) {
    }
}

// ------------------------------------------------------------------ weekly strip

void CalendarPage::fill_weekly(const std::vector<QDate>& days) {
    // What repeats is today's configuration, which need not have held for a
    // week gone by.
    if (days.empty() || days.back() < today()) {
        clear_layout(weekly_col_);
        weekly_drawn_.reset();
        weekly_->hide();
        return;
    }
    std::vector<planning::DayItem> items = weekly();
    const std::optional<RhythmReport> report = rhythm_report();
    const QString focus = q(planning::focus_line(report ? &*report : nullptr));
    if (weekly_drawn_ && weekly_drawn_->first == items && weekly_drawn_->second == focus) {
        weekly_->setVisible(!items.empty() || !focus.isEmpty());
        return;
    }
    clear_layout(weekly_col_);
    weekly_drawn_.emplace(items, focus);
    if (items.empty() && focus.isEmpty()) {
        weekly_->hide();
        return;
    }
    weekly_col_->addWidget(small_caps(QStringLiteral("EVERY WEEK")));
    if (!items.empty()) {
        auto* row = new QWidget;
        auto* flow = new controls::FlowLayout(row, 0, 8, 8);
        for (const auto& item : items) {
            auto* chip = new Chip(weekly_text(item), item.kind);
            chip->setWordWrap(false);
            chip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            const std::string kind = item.kind;
            connect(chip, &Chip::clicked, this, [this, kind] { open_chip(kind); });
            flow->addWidget(chip);
        }
        weekly_col_->addWidget(row);
    }
    if (!focus.isEmpty()) weekly_col_->addWidget(new Wrap(focus, 12, MUTED));
    weekly_->show();
}

// ------------------------------------------------------------------ grid

void CalendarPage::style_day(QWidget* frame, const planning::DaySummary& day) {
    const bool selected = day.date == iso_of(selected_);
    frame->setObjectName(QStringLiteral("calDay"));
    frame->setProperty("edge", day.is_today ? "today" : selected ? "selected" : "");
    frame->setProperty("fill", selected ? "hover" : day.is_past ? "surface" : "");
    frame->setAccessibleName(q(planning::day_heading(day.date, today_iso(), true)));
}

// A month redraw where only a few cells would look different (another day
// selected, a task ticked off) builds those few again in place and keeps
// the rest; false when the grid has to be built anew.
bool CalendarPage::refill_month_cells() {
    if (mode_ != QLatin1String("month") || !grid_host_ || !grid_ || month_cells_.size() != summaries_.size())
        return false;
    std::vector<MonthCellLook> looks;
    looks.reserve(summaries_.size());
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < summaries_.size(); ++i) {
        looks.push_back(month_cell_look(summaries_[i]));
        const auto& [key, cell] = month_cells_[i];
        if (!cell) return false;
        if (looks.back().date != month_cells_[i].second->property("calDate").toString()) return false;
        if (looks.back().key() != key) changed.push_back(i);
    }
    if (changed.size() > summaries_.size() / 3) return false;
    for (std::size_t i : changed) {
        QWidget* old = month_cells_[i].second.data();
        grid_->removeWidget(old);
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
        QWidget* cell = month_cell(looks[i]);
        grid_->addWidget(cell, 1 + static_cast<int>(i / 7), static_cast<int>(i % 7));
        month_cells_[i] = {looks[i].key(), cell};
    }
    return true;
}

// The same for the week: a card whose day reads as it did stays, so a
// change to one goal or one task builds one card, not seven.
bool CalendarPage::refill_week_cards() {
    if (mode_ == QLatin1String("month") || !grid_host_ || !grid_) return false;
    const std::size_t n = std::min<std::size_t>(7, summaries_.size());
    if (week_cards_.size() != n || week_inputs_.size() != n) return false;
    std::vector<WeekCardInputs> now;
    now.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        now.push_back(week_card_inputs(summaries_[i]));
        if (!week_cards_[i] || now.back().day.date != week_inputs_[i].day.date) return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (now[i] == week_inputs_[i]) continue;
        QWidget* old = week_cards_[i].data();
        grid_->removeWidget(old);
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
        QWidget* card = week_card(summaries_[i]);
        week_cards_.pop_back();
        week_cards_[i] = card;
        grid_->addWidget(card, 0, static_cast<int>(i));
        week_inputs_[i] = std::move(now[i]);
    }
    return true;
}

CalendarPage::WeekCardInputs CalendarPage::week_card_inputs(const planning::DaySummary& day) const {
    return {day, day.date == iso_of(selected_), today_iso()};
}

void CalendarPage::fill_grid(const std::vector<QDate>& days) {
    (void)days;
    if (refill_month_cells() || refill_week_cards()) return;
    month_cells_.clear();
    week_inputs_.clear();
    QWidget* old = grid_host_;
    grid_host_ = hidden_container(body_);
    grid_ = new QGridLayout(grid_host_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(8);
    grid_->setVerticalSpacing(8);
    day_widgets_.clear();
    week_cards_.clear();
    for (int c = 0; c < 7; ++c) {
        grid_->setColumnStretch(c, 1);
        grid_->setColumnMinimumWidth(c, 0);
    }
    if (mode_ == QLatin1String("month")) {
        for (int c = 0; c < 7; ++c) {
            auto* name = new QLabel(QString::fromLatin1(planning::DAY_TITLES[static_cast<std::size_t>(c)]).left(3));
            name->setTextFormat(Qt::PlainText);
            style_text(name, 11, FAINT, 700);
            grid_->addWidget(name, 0, c);
        }
        month_cells_.reserve(summaries_.size());
        for (std::size_t i = 0; i < summaries_.size(); ++i) {
            const MonthCellLook look = month_cell_look(summaries_[i]);
            QWidget* cell = month_cell(look);
            grid_->addWidget(cell, 1 + static_cast<int>(i / 7), static_cast<int>(i % 7));
            month_cells_.emplace_back(look.key(), cell);
        }
    } else {
        for (std::size_t i = 0; i < summaries_.size() && i < 7; ++i) {
            grid_->addWidget(week_card(summaries_[i]), 0, static_cast<int>(i));
            week_inputs_.push_back(week_card_inputs(summaries_[i]));
        }
    }
    if (old) {
        put_in_place(body_col_, old, grid_host_);
    } else {
        // The first grid goes where the panels' row begins.
        body_col_->insertWidget(body_col_->indexOf(panels_), grid_host_);
        grid_host_->show();
    }
}

QWidget* CalendarPage::week_card(const planning::DaySummary& day) {
    auto* card = new ClickFrame;
    style_day(card, day);
    card->setMinimumHeight(week_card_floor(scroll_->viewport()->height()));
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(4);

    const QDate date = date_of(day.date);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    auto* weekday = new QLabel(QString::fromLatin1(planning::DAY_TITLES[static_cast<std::size_t>(day.weekday())])
                                   .left(3)
                                   .toUpper());
    weekday->setTextFormat(Qt::PlainText);
    style_text(weekday, 11, day.is_today ? TEAL : FAINT, 700);
    auto* number = new QLabel(QString::number(date.day()));
    number->setTextFormat(Qt::PlainText);
    style_text(number, 18, day.is_past ? MUTED : TEXT, 700);
    top->addWidget(weekday, 0, Qt::AlignLeft | Qt::AlignTop);
    top->addStretch(1);
    top->addWidget(number, 0, Qt::AlignRight | Qt::AlignTop);
    v->addLayout(top);
    if (day.is_today) v->addWidget(new Wrap(QStringLiteral("Today"), 11, TEAL, 700));
    if (!day.mission.empty()) v->addWidget(new Wrap(q(day.mission), 12, TEXT, 600));

    const int n = static_cast<int>(day.tasks.size());
    for (int i = 0; i < n && i < CARD_TASKS; ++i) v->addWidget(task_line(day.tasks[static_cast<std::size_t>(i)], 11));
    if (n > CARD_TASKS) v->addWidget(new Wrap(QStringLiteral("and %1 more").arg(n - CARD_TASKS), 11, FAINT));
    const QString count = count_line(day);
    if (!count.isEmpty() && !day.is_future) v->addWidget(new Wrap(count, 11, MUTED));

    std::vector<planning::DayItem> timed;
    for (const auto& item : day.one_offs())
        if (item.kind == planning::KIND_REMINDER || item.kind == planning::KIND_ALARM) timed.push_back(item);
    const bool has_blocks = day.blocks.is_array() && !day.blocks.empty();
    if (day.is_future && day.mission.empty() && day.tasks.empty() && timed.empty() && !has_blocks)
        v->addWidget(new Wrap(QStringLiteral("Nothing planned"), 11, FAINT));
    const int t = static_cast<int>(timed.size());
    for (int i = 0; i < t && i < CARD_TIMED; ++i) {
        const auto& item = timed[static_cast<std::size_t>(i)];
        const bool quiet = item.state == planning::ITEM_MISSED || item.state == planning::ITEM_DISMISSED;
        auto* line = new Wrap(q(item.time_text()) + QStringLiteral("  ") + q(item.text), 11, quiet ? FAINT : SOFT);
        const QString what = item.kind == planning::KIND_ALARM ? QStringLiteral("Alarm") : QStringLiteral("Reminder");
        QString tip = QStringLiteral("%1 at %2: %3.").arg(what, q(item.time_text()), q(item.text));
        const QString words = state_text(item);
        if (!words.isEmpty()) tip += QStringLiteral(" ") + words + QStringLiteral(".");
        line->setToolTip(surfaces::plain_tip(tip));
        v->addWidget(line);
    }
    if (t > CARD_TIMED) v->addWidget(new Wrap(QStringLiteral("and %1 more at set times").arg(t - CARD_TIMED), 11, FAINT));
    const QString blocks = blocks_line(day);
    if (!blocks.isEmpty()) v->addWidget(new Wrap(blocks, 11, MUTED));
    for (const auto& goal : day.goals) {
        v->addWidget(small_caps(goal.done ? QStringLiteral("GOAL DONE") : QStringLiteral("GOAL DUE"),
                                goal.done ? FAINT : AMBER));
        v->addWidget(new Wrap(q(goal.title), 11, goal.done ? MUTED : SOFT));
    }
    const QString minutes = q(planning::minutes_text(static_cast<double>(day.focused_minutes)));
    if (!minutes.isEmpty()) v->addWidget(new Wrap(minutes, 11, MUTED));
    if (!day.best_day.empty()) v->addWidget(new Wrap(q(day.best_day), 11, FAINT));
    for (const auto& chip_day : day.once_chips()) {
        auto* chip = new Chip(q(chip_day.text), chip_day.kind);
        const std::string kind = chip_day.kind;
        connect(chip, &Chip::clicked, this, [this, kind] { open_chip(kind); });
        v->addWidget(chip);
    }
    v->addStretch(1);

    connect(card, &ClickFrame::clicked, this, [this, date] { select(date); });
    day_widgets_[q(day.date)] = card;
    week_cards_.emplace_back(card);
    return card;
}

QString CalendarPage::MonthCellLook::key() const {
    const QChar sep(0x1f);
    const auto tone = [](const char* t) { return t ? QString::fromLatin1(t) : QString(); };
    return QStringList{date,    edge,  fill,         heading,          number, tone(number_tone), mission,
                       tone(mission_tone), count, goal, tone(goal_tone), timed,  tone(timed_tone), once}
        .join(sep);
}

CalendarPage::MonthCellLook CalendarPage::month_cell_look(const planning::DaySummary& day) const {
    MonthCellLook look;
    look.date = q(day.date);
    const bool selected = day.date == iso_of(selected_);
    look.edge = day.is_today ? QStringLiteral("today") : selected ? QStringLiteral("selected") : QString();
    look.fill = selected ? QStringLiteral("hover") : day.is_past ? QStringLiteral("surface") : QString();
    look.heading = q(planning::day_heading(day.date, today_iso(), true));
    const QDate date = date_of(day.date);
    const bool inside = date.month() == anchor_.month() && date.year() == anchor_.year();
    look.number = QString::number(date.day());
    look.number_tone = day.is_today ? TEAL : inside ? TEXT : GREY;
    look.mission = q(day.mission);
    look.mission_tone = inside ? SOFT : MUTED;
    look.count = count_line(day);
    if (!day.goals.empty()) {
        const auto& goal = day.goals.front();
        look.goal = QStringLiteral("Goal: ") + q(goal.title);
        look.goal_tone = goal.done ? FAINT : AMBER;
    }
    std::vector<planning::DayItem> timed;
    for (const auto& item : day.one_offs())
        if (item.kind == planning::KIND_REMINDER || item.kind == planning::KIND_ALARM) timed.push_back(item);
    if (!timed.empty()) {
        look.timed = q(timed.front().time_text()) + QStringLiteral(" ") + q(timed.front().text);
        if (timed.size() > 1) look.timed += QStringLiteral(", and %1 more").arg(timed.size() - 1);
        look.timed_tone = inside ? SOFT : MUTED;
    }
    const auto once = day.once_chips();
    if (!once.empty()) look.once = q(once.front().text);
    return look;
}

QWidget* CalendarPage::month_cell(const MonthCellLook& look) {
    auto* cell = new ClickFrame;
    cell->setObjectName(QStringLiteral("calDay"));
    cell->setProperty("edge", look.edge);
    cell->setProperty("fill", look.fill);
    cell->setProperty("calDate", look.date);
    cell->setAccessibleName(look.heading);
    cell->setMinimumHeight(MONTH_CELL_MIN);
    auto* v = new QVBoxLayout(cell);
    v->setContentsMargins(8, 6, 8, 6);
    v->setSpacing(2);
    auto* number = new QLabel(look.number);
    number->setTextFormat(Qt::PlainText);
    style_text(number, 13, look.number_tone, 700);
    v->addWidget(number);
    if (!look.mission.isEmpty()) v->addWidget(elided(look.mission, 11, look.mission_tone, 600));
    if (!look.count.isEmpty()) v->addWidget(elided(look.count, 11, MUTED));
    if (!look.goal.isEmpty()) v->addWidget(elided(look.goal, 11, look.goal_tone));
    if (!look.timed.isEmpty()) v->addWidget(elided(look.timed, 11, look.timed_tone));
    if (!look.once.isEmpty()) v->addWidget(elided(look.once, 11, MUTED));
    v->addStretch(1);
    const QDate date = QDate::fromString(look.date, Qt::ISODate);
    connect(cell, &ClickFrame::clicked, this, [this, date] { select(date); });
    day_widgets_[look.date] = cell;
    return cell;
}

}  // namespace orvane::gui::calendar_view
