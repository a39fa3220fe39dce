// The panel of the selected day: a day to come is an editable plan (its
// mission line and tasks, written as that date's record), today is today's
// list read-only with an add field and the way to the Today tab, a day gone
// by shows what happened.  The panel is rebuilt whole on every redraw; a
// pending mission line is saved first and every other field keeps what was
// half typed in it as a draft of that day, in memory only.
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTime>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "data/day_plans.h"
#include "data/mission_store.h"
#include "gui/calendar_clock/calendar_view/calendar_look.h"
#include "gui/calendar_clock/calendar_view/calendar_view.h"
#include "gui/calendar_clock/calendar_view/text_helpers.h"

namespace orvane::gui::calendar_view {

namespace {

constexpr char kPlannedAhead[] =
    "Planned ahead. This opens on Start your day that morning, ready to confirm or change.";
constexpr char kNothingYet[] =
    "Nothing planned yet. What you write here opens on Start your day that morning, ready to confirm or change.";
constexpr char kAlreadyOnDay[] = "That one is already on this day";
constexpr char kRenameRefused[] = "Another task on this day says that";
constexpr char kClearLabel[] = "cleared a day's plan";
constexpr char kClearToast[] = "Day cleared \u00b7 Ctrl+Z to undo";
constexpr char kOpenTodayTip[] =
    "Today's list is where today is worked on: start, finish, reorder and change its tasks there.";

QLineEdit* day_field(const QString& placeholder, const QString& name) {
    auto* f = new QLineEdit;
    f->setObjectName(QString::fromLatin1(FIELD));
    f->setPlaceholderText(placeholder);
    f->setAccessibleName(name);
    return f;
}

QVariant value_of(QWidget* w) {
    if (auto* f = qobject_cast<QLineEdit*>(w)) return f->text();
    if (auto* t = qobject_cast<QTimeEdit*>(w)) return t->time();
    if (auto* s = qobject_cast<QSpinBox*>(w)) return s->value();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentIndex();
    return {};
}

void put_value(QWidget* w, const QVariant& v) {
    if (auto* f = qobject_cast<QLineEdit*>(w)) {
        if (v.typeId() == QMetaType::QString) f->setText(v.toString());
    } else if (auto* t = qobject_cast<QTimeEdit*>(w)) {
        if (v.typeId() == QMetaType::QTime && v.toTime().isValid()) t->setTime(v.toTime());
    } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
        if (v.typeId() == QMetaType::Int && v.toInt() >= s->minimum() && v.toInt() <= s->maximum()) s->setValue(v.toInt());
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (v.typeId() == QMetaType::Int && v.toInt() >= 0 && v.toInt() < c->count()) c->setCurrentIndex(v.toInt());
    }
}

}  // namespace

QWidget* CalendarPage::held_row(QWidget* content) {
    content->setMaximumWidth(ROW_MAX);
    return content;
}

void CalendarPage::section(QVBoxLayout* col, const QString& heading) {
    col->addSpacing(8);
    col->addWidget(small_caps(heading));
}

void CalendarPage::fill_day_panel(const planning::DaySummary& day) {
    QWidget* old = day_body_;
    day_body_ = hidden_container(day_card_);
    day_col_ = new QVBoxLayout(day_body_);
    day_col_->setContentsMargins(0, 0, 0, 0);
    day_col_->setSpacing(day_card_col_->spacing());
    mission_edit_ = nullptr;
    task_field_ = nullptr;
    today_field_ = nullptr;
    rename_field_ = nullptr;
    timed_text_ = nullptr;
    timed_time_ = nullptr;
    timed_repeat_ = nullptr;
    block_label_ = nullptr;
    block_minutes_ = nullptr;
    start_time_ = nullptr;
    kept_.clear();
    if (panel_day_ != q(day.date)) day_tasks_wanted_ = DAY_TASKS_AT_ONCE;
    panel_day_ = q(day.date);
    day_tasks_host_ = nullptr;
    day_tasks_.clear();
    day_tasks_built_ = 0;

    QVBoxLayout* col = day_col_;
    col->addWidget(kicker(day.is_future ? QStringLiteral("PLAN")
                          : day.is_today ? QStringLiteral("TODAY")
                                         : QStringLiteral("WHAT HAPPENED")));
    col->addWidget(new Wrap(q(planning::day_heading(day.date, today_iso(), true)), 17, TEXT, 700));
    if (day.is_future)
        col->addWidget(new Wrap(QString::fromLatin1(day.has_plan() ? kPlannedAhead : kNothingYet), 12, MUTED));
    mission_section(col, day);
    section(col, QStringLiteral("TASKS"));
    if (day.is_future)
        future_tasks(col, day);
    else if (day.is_today)
        today_tasks(col, day);
    else
        past_tasks(col, day);
    section_timed(col, day);
    section_blocks(col, day);
    goals_due(col, day);
    if (!day.best_day.empty() && !day.is_past) {
        col->addSpacing(6);
        col->addWidget(new Wrap(q(day.best_day), 12, MUTED));
    }
    col->addStretch(1);
    put_in_place(day_card_col_, old, day_body_);
    panel_drawn_from_ = panel_inputs(day);
    if (day_tasks_built_ < day_tasks_.size()) check_goal_rows_soon();
}

void CalendarPage::start_day_tasks(QVBoxLayout* col, const planning::DaySummary& day, std::size_t at_least) {
    auto* host = new QWidget;
    auto* v = new QVBoxLayout(host);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(col->spacing());
    col->addWidget(host);
    day_tasks_host_ = host;
    day_tasks_ = day.tasks;
    day_tasks_date_ = q(day.date);
    day_tasks_kind_ = day.is_future ? 'f' : day.is_today ? 't' : 'p';
    day_tasks_built_ = 0;
    build_day_tasks(std::max(day_tasks_wanted_, at_least));
}

void CalendarPage::build_day_tasks(std::size_t upto) {
    if (!day_tasks_host_) return;
    auto* v = static_cast<QVBoxLayout*>(day_tasks_host_->layout());
    upto = std::min(upto, day_tasks_.size());
    for (; day_tasks_built_ < upto; ++day_tasks_built_) v->addWidget(day_task_row(day_tasks_built_));
}

void CalendarPage::more_day_tasks() {
    if (!day_tasks_host_ || day_tasks_built_ >= day_tasks_.size() || !day_tasks_host_->isVisible()) return;
    QLayout* v = day_tasks_host_->layout();
    QWidget* last = v->count() > 0 ? v->itemAt(v->count() - 1)->widget() : nullptr;
    if (!last || !last->isVisible()) return;
    QWidget* view = scroll_->viewport();
    const int bottom = last->mapTo(view, QPoint(0, last->height())).y();
    if (bottom > 3 * view->height()) return;
    build_day_tasks(day_tasks_built_ + DAY_TASKS_AT_ONCE);
    day_tasks_wanted_ = day_tasks_built_;
}


CalendarPage::PanelInputs CalendarPage::panel_inputs(const planning::DaySummary& day) {
    PanelInputs in;
    in.day = day;
    in.timed_form = timed_form_;
    in.task_rename = task_rename_;
    in.form_error = form_error_;
    in.start_form = start_form_;
    in.start_error = start_error_;
    in.blocks_error = blocks_error_;
    in.has_engine = engine() != nullptr;
    in.today = today_iso();
    if (day.is_today) {
        const QTime t = now().time();
        in.minute_of_today = t.hour() * 60 + t.minute();
        if (day.blocks_state == planning::BLOCKS_RUNNING) in.running = running_text();
    }
    return in;
}

void CalendarPage::mission_section(QVBoxLayout* col, const planning::DaySummary& day) {
    if (day.is_future) {
        section(col, QStringLiteral("WHAT IS THIS DAY FOR?"));
        auto* edit =
            day_field(QStringLiteral("Optional. One line about the day."), QStringLiteral("What this day is for"));
        edit->setText(q(day.mission));
        edit->setMaximumWidth(ROW_MAX);
        edit->setProperty("day", q(day.date));
        edit->setProperty("drawn", q(day.mission));
        connect(edit, &QLineEdit::editingFinished, this, [this] { commit_mission_edit(); });
        col->addWidget(edit);
        mission_edit_ = edit;
        return;
    }
    if (!day.mission.empty()) {
        col->addSpacing(4);
        col->addWidget(new Wrap(q(day.mission), 13, TEXT, 600));
    }
}

void CalendarPage::future_tasks(QVBoxLayout* col, const planning::DaySummary& day) {
    const QString date = q(day.date);
    // The row being renamed is always among those built.
    std::size_t at_least = 0;
    if (task_rename_ && task_rename_->first == date)
        for (std::size_t i = 0; i < day.tasks.size(); ++i)
            if (day.tasks[i].id == task_rename_->second) at_least = i + 1;
    start_day_tasks(col, day, at_least);
    auto* add_row = new QWidget;
    auto* h = new QHBoxLayout(add_row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto* add_field = day_field(QStringLiteral("Add a task for this day"), QStringLiteral("Add a task for this day"));
    keep(add_field, QStringLiteral("task:new"));
    auto* add = make_button(QStringLiteral("Add"), BTN);
    connect(add_field, &QLineEdit::returnPressed, this, [this, date] { add_task(date); });
    connect(add, &QPushButton::clicked, this, [this, date] { add_task(date); });
    h->addWidget(add_field, 1);
    h->addWidget(add);
    col->addWidget(held_row(add_row));
    task_field_ = add_field;
    if (day.has_plan()) {
        auto* clear = make_button(QStringLiteral("Clear this day"), QUIET,
                                  QStringLiteral("Take the mission and every task off this day. You can undo it."));
        connect(clear, &QPushButton::clicked, this, [this, date] { clear_day(date); });
        col->addWidget(clear, 0, Qt::AlignLeft);
    }
}

QWidget* CalendarPage::day_task_row(std::size_t i) {
    const planning::DayTask& task = day_tasks_[i];
    if (day_tasks_kind_ == 't') return held_row(task_line(task, 12));
    if (day_tasks_kind_ == 'p') return held_row(task_line(task, 12, true));
    const QString date = day_tasks_date_;
    const std::string id = task.id;
    if (task_rename_ && task_rename_->first == date && task_rename_->second == id) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        auto* edit = day_field(QString(), QStringLiteral("What this task says"));
        edit->setText(q(task.title));
        keep(edit, QStringLiteral("rename:") + q(id));
        auto* save = make_button(QStringLiteral("Save"), BTN);
        auto* cancel = make_button(QStringLiteral("Cancel"), QUIET);
        connect(edit, &QLineEdit::returnPressed, this, [this, date, id] { save_rename(date, id); });
        connect(save, &QPushButton::clicked, this, [this, date, id] { save_rename(date, id); });
        connect(cancel, &QPushButton::clicked, this, [this] { close_rename(); });
        h->addWidget(edit, 1);
        h->addWidget(save);
        h->addWidget(cancel);
        rename_field_ = edit;
        return held_row(row);
    }
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    h->addWidget(task_line(task, 12), 1);
    auto* edit = make_button(QStringLiteral("Edit"), QUIET_TIGHT, QStringLiteral("Change what this task says."));
    auto* remove = make_button(QStringLiteral("Remove"), QUIET_TIGHT, QStringLiteral("Take this task off the day's plan."));
    connect(edit, &QPushButton::clicked, this, [this, date, id] { open_rename(date, id); });
    connect(remove, &QPushButton::clicked, this, [this, date, id] { remove_task(date, id); });
    h->addWidget(edit, 0, Qt::AlignTop);
    h->addWidget(remove, 0, Qt::AlignTop);
    return held_row(row);
}

void CalendarPage::today_tasks(QVBoxLayout* col, const planning::DaySummary& day) {
    start_day_tasks(col, day);
    const QString count = count_line(day);
    col->addWidget(new Wrap(count.isEmpty() ? QStringLiteral("Nothing on today's list yet.") : count, 12, MUTED));
    if (o_.on_add_today_task) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        auto* add_field =
            day_field(QStringLiteral("Add a task for today"), QStringLiteral("Add a task to today's list"));
        keep(add_field, QStringLiteral("task:today"));
        auto* add = make_button(QStringLiteral("Add"), BTN);
        connect(add_field, &QLineEdit::returnPressed, this, [this] { add_today_task(); });
        connect(add, &QPushButton::clicked, this, [this] { add_today_task(); });
        h->addWidget(add_field, 1);
        h->addWidget(add);
        col->addWidget(held_row(row));
        today_field_ = add_field;
    }
    const QString minutes = q(planning::minutes_text(static_cast<double>(day.focused_minutes)));
    if (!minutes.isEmpty()) col->addWidget(new Wrap(minutes, 12, MUTED));
    if (o_.on_open_today) {
        auto* open = make_button(QStringLiteral("Open Today"), PRIMARY, QString::fromLatin1(kOpenTodayTip));
        connect(open, &QPushButton::clicked, this, [this] { open_today(); });
        col->addWidget(open, 0, Qt::AlignLeft);
    }
}

void CalendarPage::past_tasks(QVBoxLayout* col, const planning::DaySummary& day) {
    start_day_tasks(col, day);
    const QString count = count_line(day);
    col->addWidget(new Wrap(count.isEmpty() ? QStringLiteral("Nothing was on the list that day.") : count, 12, MUTED));
    const QString minutes = q(planning::minutes_text(static_cast<double>(day.focused_minutes)));
    if (!minutes.isEmpty()) col->addWidget(new Wrap(minutes, 12, MUTED));
}

void CalendarPage::goals_due(QVBoxLayout* col, const planning::DaySummary& day) {
    if (day.goals.empty()) return;
    section(col, QStringLiteral("GOALS DUE"));
    for (const auto& goal : day.goals) {
        auto* box = new QWidget;
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        v->addWidget(new Wrap(q(goal.title), 12, goal.done ? MUTED : SOFT));
        QStringList parts;
        if (!goal.parent_title.empty()) parts << QStringLiteral("A step of ") + q(goal.parent_title);
        if (goal.done) parts << QStringLiteral("Done");
        if (!parts.isEmpty()) v->addWidget(new Wrap(parts.join(QStringLiteral("  \u00b7  ")), 11, FAINT));
        col->addWidget(held_row(box));
    }
}

// ------------------------------------------------------------------ writes

void CalendarPage::commit_mission_edit() {
    if (!mission_edit_) return;
    QLineEdit* edit = mission_edit_;
    if (!o_.mission_store) return;
    const std::string day = edit->property("day").toString().toStdString();
    if (!can_plan(day, today_iso())) return;
    const std::string typed = collapse_white(edit->text().toStdString());
    if (typed == collapse_white(edit->property("drawn").toString().toStdString())) return;
    // The same words are never saved twice.
    edit->setProperty("drawn", q(typed));
    const auto stored = o_.mission_store->mission_for(day);
    if (typed == collapse_white(stored ? stored->main_goal : std::string())) return;
    set_plan_mission(*o_.mission_store, day, typed, today_iso());
    dirty_ = true;
    schedule();
}

void CalendarPage::add_task(const QString& day) {
    QLineEdit* f = task_field_;
    if (!f || !o_.mission_store) return;
    const QString title = f->text().trimmed();
    if (title.isEmpty()) return;
    commit_mission_edit();
    const auto added = add_plan_task(*o_.mission_store, day.toStdString(), title.toStdString(), {}, today_iso());
    f->clear();
    if (!added) {
        f->setPlaceholderText(QString::fromLatin1(kAlreadyOnDay));
        return;
    }
    focus_after_ = QStringLiteral("task");
    dirty_ = true;
    schedule();
}

void CalendarPage::remove_task(const QString& day, const std::string& task_id) {
    if (!o_.mission_store) return;
    commit_mission_edit();
    remove_plan_task(*o_.mission_store, day.toStdString(), task_id, today_iso());
    dirty_ = true;
    schedule();
}

void CalendarPage::open_rename(const QString& day, const std::string& task_id) {
    commit_mission_edit();
    if (task_rename_ && task_rename_->first == day && task_rename_->second == task_id) {
        task_rename_.reset();
    } else {
        task_rename_ = std::make_pair(day, task_id);
        focus_after_ = QStringLiteral("rename");
    }
    refresh();
}

void CalendarPage::save_rename(const QString& day, const std::string& task_id) {
    QLineEdit* f = rename_field_;
    if (!f || !o_.mission_store) return;
    const bool done =
        rename_plan_task(*o_.mission_store, day.toStdString(), task_id, f->text().toStdString(), today_iso());
    if (!done) {
        f->clear();
        f->setPlaceholderText(QString::fromLatin1(kRenameRefused));
        return;
    }
    forget(QStringLiteral("rename:") + q(task_id));
    task_rename_.reset();
    dirty_ = true;
    schedule();
}

void CalendarPage::close_rename() {
    if (task_rename_) forget(QStringLiteral("rename:") + q(task_rename_->second));
    task_rename_.reset();
    dirty_ = true;
    schedule();
}

void CalendarPage::clear_day(const QString& day) {
    if (!o_.mission_store) return;
    // A half-typed mission must not come back over the clear.
    mission_edit_ = nullptr;
    MissionStore* store = o_.mission_store;
    const std::string date = day.toStdString();
    const std::optional<json> snapshot = clear_plan(*store, date, today_iso());
    if (snapshot && o_.push_undo) {
        QPointer<CalendarPage> self(this);
        const json snap = *snapshot;
        auto undo = [self, store, snap] {
            restore_plan(*store, snap);
            if (self) self->mark_dirty();
        };
        auto redo = [self, store, date] {
            clear_plan(*store, date, self ? self->today_iso() : std::string());
            if (self) self->mark_dirty();
        };
        try {
            o_.push_undo(QString::fromLatin1(kClearLabel), undo, redo, QString::fromUtf8(kClearToast));
        } catch (...) {
        }
    }
    dirty_ = true;
    schedule();
}

void CalendarPage::add_today_task() {
    QLineEdit* f = today_field_;
    if (!o_.on_add_today_task || !f) return;
    const QString title = f->text().trimmed();
    if (!title.isEmpty()) {
        try {
            (void)o_.on_add_today_task(title);
        } catch (...) {
        }
    }
    f->clear();
    focus_after_ = QStringLiteral("today_task");
    dirty_ = true;
    schedule();
}

void CalendarPage::open_today() {
    if (!o_.on_open_today) return;
    try {
        o_.on_open_today();
    } catch (...) {
    }
}

// ------------------------------------------------------------------ drafts and focus

void CalendarPage::keep(QWidget* w, const QString& key) {
    w->setProperty("draftKey", key);
    kept_.emplace_back(w);
    const auto it = drafts_.find({panel_day_, key});
    if (it != drafts_.end()) put_value(w, it->second);
}

void CalendarPage::save_drafts() {
    for (const auto& w : kept_) {
        if (!w) continue;
        const QVariant v = value_of(w);
        if (v.isValid()) drafts_[{panel_day_, w->property("draftKey").toString()}] = v;
    }
    kept_.clear();
}

void CalendarPage::forget(const QString& prefix) {
    for (auto it = drafts_.begin(); it != drafts_.end();) {
        if (it->first.first == panel_day_ && it->first.second.startsWith(prefix))
            it = drafts_.erase(it);
        else
            ++it;
    }
    std::erase_if(kept_, [&](const QPointer<QWidget>& w) {
        return !w || w->property("draftKey").toString().startsWith(prefix);
    });
}

void CalendarPage::apply_focus() {
    const QString which = focus_after_;
    focus_after_.clear();
    QWidget* target = nullptr;
    if (which == QLatin1String("mission")) target = mission_edit_;
    else if (which == QLatin1String("task")) target = task_field_;
    else if (which == QLatin1String("today_task")) target = today_field_;
    else if (which == QLatin1String("rename")) target = rename_field_;
    else if (which == QLatin1String("timed")) target = timed_text_;
    else if (which == QLatin1String("block")) target = block_label_;
    if (!target) return;
    target->setFocus(Qt::OtherFocusReason);
    // The new panel is laid out on the event loop; scroll once it is.
    QPointer<QWidget> field(target);
    QTimer::singleShot(0, this, [this, field] {
        if (!field) return;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        scroll_->ensureWidgetVisible(field, 40, 120);
    });
}

}  // namespace orvane::gui::calendar_view
