// The day panel's THROUGH THE DAY and TIME BLOCKS sections.  Reminders are
// written to the reminder store and alarms to the program's one clock
// engine, both through data/day_plans.h; planned blocks and their start
// time through data/time_blocks.h.  A time already gone is refused with a
// sentence inside the form that was used, which stays open with what was
// typed (its fields are drafts of the day, see day_panel.cpp).
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <cmath>

#include "core/config_manager.h"
#include "core/rounding.h"
#include "data/clock_engine.h"
#include "data/day_plans.h"
#include "data/reminders.h"
#include "data/time_blocks.h"
#include "gui/calendar_clock/calendar_view/calendar_look.h"
#include "gui/calendar_clock/calendar_view/calendar_view.h"
#include "gui/calendar_clock/calendar_view/text_helpers.h"
#include "gui/toolkit/controls/flow_layout.h"
#include "monitor/window_monitor.h"

namespace orvane::gui::calendar_view {

namespace {

constexpr char kReminder[] = "reminder";
constexpr char kAlarm[] = "alarm";

constexpr char kNothingTimed[] =
    "Nothing at a set time yet. A reminder or an alarm put here goes off on this day by itself.";
constexpr char kAddReminderTip[] = "A reminder at a time on this day. It shows the way your reminders always do.";
constexpr char kAddAlarmTip[] = "An alarm that rings once, at a time on this day. Daily alarms are on the Clock tab.";
constexpr char kNoReminders[] = "Reminders are not available right now.";
constexpr char kNoAlarms[] = "Alarms are not available right now.";
constexpr char kWriteSomething[] = "Write what the reminder is about.";
constexpr char kTimeGone[] = "That time has already gone. Pick a later one.";
constexpr char kNewAlarmNote[] = "It rings once, on this day. Daily alarms are on the Clock tab.";
constexpr char kReminderDeleted[] = "deleted a reminder";
constexpr char kReminderToast[] = "Reminder deleted \u00b7 Ctrl+Z to undo";
constexpr char kAlarmRemoved[] = "removed an alarm";
constexpr char kAlarmToast[] = "Alarm removed \u00b7 Ctrl+Z to undo";

constexpr char kBlocksToday[] =
    "They run one after another from when you press Start, and Orvane tells you at each change.";
constexpr char kBlocksAhead[] =
    "They wait for you on the day, on Today and here, and run one after another from when you press Start.";
constexpr char kNeverStarted[] = "Planned for this day and never started.";
constexpr char kStarted[] = "Started this day.";
constexpr char kNoBlocksYet[] =
    "A block is a stretch of time for one thing. They run one after another from when you start them, and you get "
    "a nudge at each change.";
constexpr char kStartAtTip[] =
    "Off unless you set it. Pick a time and these start by themselves on this day, and Orvane tells you when they "
    "do.";
constexpr char kStartGoneToday[] = "That time has already gone. Pick a later one, or press Start now.";
constexpr char kStartRefused[] = "That time could not be set. Is anything planned here?";
constexpr char kNotStarted[] = "They could not be started just now. Blocks run only while Orvane is watching.";

QString kind_word(const std::string& kind) {
    if (kind == planning::KIND_ALARM) return QStringLiteral("ALARM");
    if (kind == planning::KIND_REMINDER) return QStringLiteral("REMINDER");
    if (kind == planning::KIND_SCHEDULE) return QStringLiteral("SCHEDULE");
    if (kind == planning::KIND_RULE) return QStringLiteral("RULE");
    return QString::fromStdString(kind).toUpper();
}

QString capitalised(const QString& s) { return s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1); }

QLabel* line_label(const QString& text, const char* color, int px = 12, int weight = 400) {
    return new Wrap(text, px, color, weight);
}

QLineEdit* timed_field(const QString& placeholder, const QString& name) {
    auto* f = new QLineEdit;
    f->setObjectName(QString::fromLatin1(FIELD));
    f->setPlaceholderText(placeholder);
    f->setAccessibleName(name);
    return f;
}

QTimeEdit* clock_field(const QString& name, const QTime& value) {
    auto* t = new QTimeEdit;
    t->setObjectName(QString::fromLatin1(FIELD));
    t->setDisplayFormat(QStringLiteral("H:mm"));
    t->setAccessibleName(name);
    t->setTime(value);
    return t;
}

// A word of a form row, as tall as the time field beside it and centred on it.
QLabel* form_word(const QString& text, int height) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    style_text(l, 12, SOFT, 600);
    l->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    l->setFixedHeight(height);
    return l;
}

QFrame* form_box() {
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("calForm"));
    box->setMaximumWidth(ROW_MAX);
    return box;
}

double epoch_of(const QDateTime& t) { return static_cast<double>(t.toMSecsSinceEpoch()) / 1000.0; }

}  // namespace

void CalendarPage::redraw_soon() {
    dirty_ = true;
    schedule();
}

QTime CalendarPage::default_time(const QString& day) const {
    if (day.toStdString() != today_iso()) return QTime(9, 0);
    const QTime t = now().time();
    if (t.hour() >= 23) return QTime(23, 59);
    return QTime(t.hour() + 1, 0);
}

// ------------------------------------------------------------------ THROUGH THE DAY

void CalendarPage::section_timed(QVBoxLayout* col, const planning::DaySummary& day) {
    const QString date = q(day.date);
    if (day.is_past && day.timed.empty()) return;
    section(col, QStringLiteral("THROUGH THE DAY"));
    if (!day.is_past && day.timed.empty()) col->addWidget(line_label(QString::fromLatin1(kNothingTimed), FAINT));
    for (const auto& item : day.timed) {
        if (timed_form_ && timed_form_->day == date && timed_form_->kind == q(item.kind) &&
            !timed_form_->item_id.isEmpty() && timed_form_->item_id == q(item.id)) {
            col->addWidget(timed_form_widget(day, q(item.kind), &item));
            continue;
        }
        col->addWidget(timed_row(item, day));
    }
    if (day.is_past) return;
    if (timed_form_ && timed_form_->day == date && timed_form_->item_id.isEmpty()) {
        col->addWidget(timed_form_widget(day, timed_form_->kind, nullptr));
        return;
    }
    auto* row = new QWidget;
    auto* flow = new controls::FlowLayout(row, 0, 8, 8);
    auto* add_reminder = make_button(QStringLiteral("Add a reminder"), BTN, QString::fromLatin1(kAddReminderTip));
    auto* add_alarm = make_button(QStringLiteral("Add an alarm"), BTN, QString::fromLatin1(kAddAlarmTip));
    connect(add_reminder, &QPushButton::clicked, this,
            [this, date] { open_timed_form(date, QString::fromLatin1(kReminder), QString()); });
    connect(add_alarm, &QPushButton::clicked, this,
            [this, date] { open_timed_form(date, QString::fromLatin1(kAlarm), QString()); });
    if (!engine()) {
        add_alarm->setEnabled(false);
        add_alarm->setToolTip(QString::fromLatin1(kNoAlarms));
    }
    flow->addWidget(add_reminder);
    flow->addWidget(add_alarm);
    col->addWidget(row);
}

QWidget* CalendarPage::timed_row(const planning::DayItem& item, const planning::DaySummary& day) {
    const bool quiet = item.state == planning::ITEM_MISSED || item.state == planning::ITEM_DISMISSED;
    const QString when = item.start >= 0 ? q(item.time_text()) : QStringLiteral("Any time");
    QStringList parts;
    if (!item.repeat.empty()) parts << capitalised(q(item.repeat));
    if (const QString words = state_text(item); !words.isEmpty()) parts << words;

    std::vector<TimedLines::Action> actions;
    if (!day.is_past) {
        const QString date = q(day.date);
        const QString kind = q(item.kind);
        const QString id = q(item.id);
        if (item.kind == planning::KIND_REMINDER || item.kind == planning::KIND_ALARM) {
            const QString noun = item.kind == planning::KIND_ALARM ? QStringLiteral("alarm") : QStringLiteral("reminder");
            if (item.state != planning::ITEM_WENT_OFF && item.state != planning::ITEM_DISMISSED)
                actions.push_back({QStringLiteral("Edit"), QStringLiteral("Change this %1's words or its time.").arg(noun),
                                   [this, date, kind, id] { open_timed_form(date, kind, id); }});
            QString tip = QStringLiteral("Delete this %1. You can undo it.").arg(noun);
            if (!item.repeat.empty())
                tip += QStringLiteral(" It repeats %1, so it goes from every one of those days.").arg(q(item.repeat));
            actions.push_back({QStringLiteral("Remove"), tip, [this, kind, id] { remove_timed(kind, id); }});
        } else {
            const QString tip = item.kind == planning::KIND_SCHEDULE
                                    ? QStringLiteral("Change it in Apps and Sites, Schedules.")
                                    : QStringLiteral("Change it in Apps and Sites, Block and limit.");
            actions.push_back({QStringLiteral("Open"), tip, [this, kind] {
                                   if (!o_.on_open_rules) return;
                                   try {
                                       o_.on_open_rules(kind);
                                   } catch (...) {
                                   }
                               }});
        }
    }
    auto* row = new TimedLines(when, kind_word(item.kind), q(item.text), parts.join(QStringLiteral("  \u00b7  ")), quiet,
                               std::move(actions));
    row->setObjectName(QStringLiteral("calTimedRow"));
    return held_row(row);
}

QWidget* CalendarPage::timed_form_widget(const planning::DaySummary& day, const QString& kind,
                                         const planning::DayItem* item) {
    const QString date = q(day.date);
    const bool alarm = kind == QLatin1String(kAlarm);
    const QString id = item ? q(item->id) : QString();
    const QString key = QStringLiteral("timed:%1:%2:").arg(kind, id);

    auto* box = form_box();
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(12, 10, 12, 12);
    v->setSpacing(8);
    v->addWidget(small_caps(item ? (alarm ? QStringLiteral("EDIT ALARM") : QStringLiteral("EDIT REMINDER"))
                                 : (alarm ? QStringLiteral("NEW ALARM") : QStringLiteral("NEW REMINDER"))));

    auto* text = alarm ? timed_field(QStringLiteral("What is it for? (optional)"), QStringLiteral("What the alarm is for"))
                       : timed_field(QStringLiteral("What is the reminder about?"),
                                     QStringLiteral("What the reminder says"));
    if (item) text->setText(q(item->text));
    v->addWidget(text);

    QTime at = default_time(date);
    if (item && item->start >= 0 && item->start < 24 * 60) at = QTime(item->start / 60, item->start % 60);
    auto* time = clock_field(QStringLiteral("What time"), at);
    const int tall = time->sizeHint().height();

    auto* row = new QWidget;
    auto* flow = new controls::FlowLayout(row, 0, 8, 8);
    flow->addWidget(form_word(QStringLiteral("At"), tall));
    flow->addWidget(time);
    QComboBox* repeat = nullptr;
    if (!alarm && !item) {
        flow->addWidget(form_word(QStringLiteral("Repeat"), tall));
        repeat = new QComboBox;
        repeat->setObjectName(QStringLiteral("calChoice"));
        repeat->setAccessibleName(QStringLiteral("How often it repeats"));
        for (const auto& r : REMINDER_REPEATS) repeat->addItem(QString::fromLatin1(r.label));
        flow->addWidget(repeat);
    }
    auto* save = make_button(item ? QStringLiteral("Save") : QStringLiteral("Add"), BTN);
    auto* cancel = make_button(QStringLiteral("Cancel"), QUIET);
    cancel->setFixedHeight(tall);
    flow->addWidget(save);
    flow->addWidget(cancel);
    v->addWidget(row);

    if (item && !item->repeat.empty())
        v->addWidget(line_label(
            QStringLiteral("This repeats %1. A new time changes it on every one of those days.").arg(q(item->repeat)),
            FAINT, 11));
    else if (alarm && !item)
        v->addWidget(line_label(QString::fromLatin1(kNewAlarmNote), FAINT, 11));
    if (!form_error_.isEmpty()) v->addWidget(line_label(form_error_, AMBER, 12, 600));

    keep(text, key + QStringLiteral("text"));
    keep(time, key + QStringLiteral("time"));
    if (repeat) keep(repeat, key + QStringLiteral("repeat"));
    timed_text_ = text;
    timed_time_ = time;
    timed_repeat_ = repeat;

    connect(text, &QLineEdit::returnPressed, this, [this, date, kind, id] { save_timed(date, kind, id); });
    connect(save, &QPushButton::clicked, this, [this, date, kind, id] { save_timed(date, kind, id); });
    connect(cancel, &QPushButton::clicked, this, [this] { close_timed_form(); });
    return box;
}

void CalendarPage::open_timed_form(const QString& day, const QString& kind, const QString& item_id) {
    commit_mission_edit();
    const TimedForm asked{day, kind, item_id};
    const bool same = timed_form_ && *timed_form_ == asked;
    if (timed_form_ && !same) forget(QStringLiteral("timed:%1:%2:").arg(timed_form_->kind, timed_form_->item_id));
    if (same)
        timed_form_.reset();
    else
        timed_form_ = asked;
    form_error_.clear();
    if (timed_form_) focus_after_ = QStringLiteral("timed");
    refresh();
}

void CalendarPage::close_timed_form() {
    if (timed_form_) forget(QStringLiteral("timed:%1:%2:").arg(timed_form_->kind, timed_form_->item_id));
    timed_form_.reset();
    form_error_.clear();
    redraw_soon();
}

void CalendarPage::save_timed(const QString& day, const QString& kind, const QString& item_id) {
    if (!timed_text_ || !timed_time_) return;
    const std::string text = timed_text_->text().toStdString();
    const QTime at = timed_time_->time();
    std::string repeat;
    if (kind == QLatin1String(kReminder) && item_id.isEmpty() && timed_repeat_) {
        const int i = timed_repeat_->currentIndex();
        if (i >= 0 && i < static_cast<int>(REMINDER_REPEATS.size()))
            repeat = REMINDER_REPEATS[static_cast<std::size_t>(i)].value;
    }
    const double t_now = epoch_of(now());
    const std::string d = day.toStdString();
    const std::string id = item_id.toStdString();
    QString refusal;
    if (kind == QLatin1String(kReminder)) {
        if (!o_.reminder_store) {
            refusal = QString::fromLatin1(kNoReminders);
        } else if (collapse_white(text).empty()) {
            refusal = QString::fromLatin1(kWriteSomething);
        } else {
            const auto done = id.empty()
                                  ? add_reminder_on(o_.reminder_store, d, text, at.hour(), at.minute(), repeat, t_now)
                                  : move_reminder(o_.reminder_store, id, d, at.hour(), at.minute(), text, t_now);
            if (!done) refusal = QString::fromLatin1(kTimeGone);
        }
    } else {
        ClockEngine* e = engine();
        if (!e) {
            refusal = QString::fromLatin1(kNoAlarms);
        } else {
            // An edit with its words emptied keeps the alarm's label.
            const std::optional<std::string> label =
                collapse_white(text).empty() ? std::nullopt : std::optional<std::string>(text);
            const auto done = id.empty() ? add_alarm_on(e, d, text, at.hour(), at.minute(), t_now)
                                         : move_alarm(e, id, at.hour(), at.minute(), label, t_now);
            if (!done) refusal = QString::fromLatin1(kTimeGone);
        }
    }
    if (!refusal.isEmpty()) {
        form_error_ = refusal;
        focus_after_ = QStringLiteral("timed");
        refresh();
        return;
    }
    forget(QStringLiteral("timed:%1:%2:").arg(kind, item_id));
    timed_form_.reset();
    form_error_.clear();
    redraw_soon();
}

void CalendarPage::remove_timed(const QString& kind, const QString& item_id) {
    const std::string id = item_id.toStdString();
    QPointer<CalendarPage> self(this);
    if (kind == QLatin1String(kReminder)) {
        ReminderStore* store = o_.reminder_store;
        const auto copy = delete_reminder(store, id);
        if (copy && o_.push_undo) {
            const Reminder kept = *copy;
            auto undo = [self, store, kept] {
                store->restore(std::vector<Reminder>{kept});
                if (self) self->redraw_soon();
            };
            auto redo = [self, store, id] {
                delete_reminder(store, id);
                if (self) self->redraw_soon();
            };
            try {
                o_.push_undo(QString::fromLatin1(kReminderDeleted), undo, redo, QString::fromUtf8(kReminderToast));
            } catch (...) {
            }
        }
    } else {
        QPointer<ClockEngine> e(engine());
        const auto copy = remove_alarm(e, id);
        if (copy && o_.push_undo) {
            const json kept = *copy;
            auto undo = [self, e, kept] {
                if (e) e->restore_alarm(kept);
                if (self) self->redraw_soon();
            };
            auto redo = [self, e, id] {
                if (e) remove_alarm(e, id);
                if (self) self->redraw_soon();
            };
            try {
                o_.push_undo(QString::fromLatin1(kAlarmRemoved), undo, redo, QString::fromUtf8(kAlarmToast));
            } catch (...) {
            }
        }
    }
    if (timed_form_ && timed_form_->kind == kind && timed_form_->item_id == item_id) {
        forget(QStringLiteral("timed:%1:%2:").arg(kind, item_id));
        timed_form_.reset();
        form_error_.clear();
    }
    redraw_soon();
}

// ------------------------------------------------------------------ TIME BLOCKS

QString CalendarPage::running_text() const {
    json status;
    try {
        if (const auto m = monitor()) status = m->time_blocks_status();
    } catch (...) {
        status = json();
    }
    const json active = status.is_object() ? status.value("active", json()) : json();
    if (!active.is_boolean() || !active.get<bool>()) return QStringLiteral("Running now.");
    const json left_raw = status.value("remaining_min", json());
    const double left = left_raw.is_number() ? left_raw.get<double>() : 0.0;
    const QString left_text = left < 1.0 ? QStringLiteral("under a minute left")
                                         : QStringLiteral("%1 min left").arg(static_cast<long long>(round_half_even(left)));
    const json index = status.value("index", json());
    const json count = status.value("count", json());
    const json label = status.value("label", json());
    return QStringLiteral("Running now: block %1 of %2, %3, %4.")
        .arg(index.is_number() ? index.get<long long>() : 0)
        .arg(count.is_number() ? count.get<long long>() : 0)
        .arg(label.is_string() ? q(label.get<std::string>()) : QString(), left_text);
}

void CalendarPage::section_blocks(QVBoxLayout* col, const planning::DaySummary& day) {
    const json blocks = day.blocks.is_array() ? day.blocks : json::array();
    const std::string& state = day.blocks_state;
    if (day.is_past && blocks.empty()) return;
    const bool editable = !day.is_past && (state.empty() || state == planning::BLOCKS_PLANNED);
    const QString date = q(day.date);
    section(col, QStringLiteral("TIME BLOCKS"));
    if (state == planning::BLOCKS_RUNNING && day.is_today) col->addWidget(line_label(running_text(), TEAL, 12, 600));

    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const json& b = blocks[i];
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        const json label = b.value("label", json());
        const json minutes = b.value("minutes", json());
        h->addWidget(new Wrap(label.is_string() ? q(label.get<std::string>()) : QString(), 12, SOFT), 1);
        auto* length = new QLabel(q(length_text(minutes.is_number() ? minutes.get<double>() : 0.0)));
        length->setTextFormat(Qt::PlainText);
        style_text(length, 12, MUTED);
        h->addWidget(length, 0, Qt::AlignTop);
        if (editable) {
            auto* remove = make_button(QStringLiteral("Remove"), QUIET_TIGHT, QStringLiteral("Take this block off the day."));
            const int index = static_cast<int>(i);
            connect(remove, &QPushButton::clicked, this, [this, date, index] { remove_block(date, index); });
            h->addWidget(remove, 0, Qt::AlignTop);
        }
        col->addWidget(held_row(row));
    }
    if (!blocks.empty()) {
        const long long n = static_cast<long long>(blocks.size());
        col->addWidget(line_label(QStringLiteral("%1 %2, %3 in all.")
                                      .arg(n)
                                      .arg(n == 1 ? QStringLiteral("block") : QStringLiteral("blocks"),
                                           q(length_text(static_cast<double>(total_minutes(blocks))))),
                                  FAINT));
    }

    if (state == planning::BLOCKS_PLANNED && day.is_today) {
        col->addWidget(line_label(QString::fromLatin1(kBlocksToday), MUTED));
        auto* row = new QWidget;
        auto* flow = new controls::FlowLayout(row, 0, 8, 8);
        auto* start = make_button(QStringLiteral("Start these blocks"), PRIMARY);
        connect(start, &QPushButton::clicked, this, [this, date] { start_blocks(date); });
        flow->addWidget(start);
        if (day.blocks_start.empty() && start_form_ != date) {
            auto* at = make_button(QStringLiteral("Start these at a set time"), BTN, QString::fromLatin1(kStartAtTip));
            connect(at, &QPushButton::clicked, this, [this, date] { open_start_form(date); });
            flow->addWidget(at);
        }
        col->addWidget(row);
        start_at_row(col, day);
    } else if (state == planning::BLOCKS_PLANNED) {
        if (day.blocks_start.empty()) col->addWidget(line_label(QString::fromLatin1(kBlocksAhead), MUTED));
        if (day.blocks_start.empty() && start_form_ != date) {
            auto* at = make_button(QStringLiteral("Start these at a set time"), BTN, QString::fromLatin1(kStartAtTip));
            connect(at, &QPushButton::clicked, this, [this, date] { open_start_form(date); });
            col->addWidget(at, 0, Qt::AlignLeft);
        }
        start_at_row(col, day);
    } else if (state == planning::BLOCKS_NOT_STARTED) {
        col->addWidget(line_label(QString::fromLatin1(kNeverStarted), MUTED));
    } else if (state == planning::BLOCKS_RAN) {
        col->addWidget(line_label(QString::fromLatin1(kStarted), MUTED));
    }
    if (day.is_today && !blocks_error_.isEmpty()) col->addWidget(line_label(blocks_error_, AMBER, 12, 600));
    if (!editable) return;
    if (blocks.empty()) col->addWidget(line_label(QString::fromLatin1(kNoBlocksYet), FAINT));

    auto* row = new QWidget;
    row->setMaximumWidth(ROW_MAX);
    auto* flow = new controls::FlowLayout(row, 0, 8, 8);
    auto* label = timed_field(QStringLiteral("A block, like Write the chapter"), QStringLiteral("What the block is for"));
    label->setMinimumWidth(220);
    auto* minutes = new QSpinBox;
    minutes->setObjectName(QString::fromLatin1(FIELD));
    minutes->setRange(5, MAX_MINUTES);
    minutes->setSingleStep(5);
    minutes->setValue(50);
    minutes->setSuffix(QStringLiteral(" min"));
    minutes->setAccessibleName(QStringLiteral("How long the block lasts, in minutes"));
    auto* add = make_button(QStringLiteral("Add block"), BTN);
    flow->addWidget(label);
    flow->addWidget(minutes);
    flow->addWidget(add);
    keep(label, QStringLiteral("block:label"));
    keep(minutes, QStringLiteral("block:minutes"));
    block_label_ = label;
    block_minutes_ = minutes;
    connect(label, &QLineEdit::returnPressed, this, [this, date] { add_block(date); });
    connect(add, &QPushButton::clicked, this, [this, date] { add_block(date); });
    col->addWidget(row);
}

void CalendarPage::start_at_row(QVBoxLayout* col, const planning::DaySummary& day) {
    const QString date = q(day.date);
    if (start_form_ == date) {
        col->addWidget(start_form_widget(day));
        return;
    }
    if (day.blocks_start.empty()) return;
    const QString clock = q(clock_text(day.blocks_start));
    QString line;
    if (day.is_today) {
        const int start = planning::clock_minute(json(day.blocks_start));
        const QTime t = now().time();
        if (t.hour() * 60 + t.minute() >= start)
            line = QStringLiteral("Set for %1. Waiting until nothing is in the way, then they start, or Orvane asks you first.")
                       .arg(clock);
        else
            line = QStringLiteral("These start by themselves at %1, and Orvane tells you when they do.").arg(clock);
    } else {
        line = QStringLiteral(
                   "These start by themselves at %1 that day, and Orvane tells you when they do. On the day, you can "
                   "press Start sooner.")
                   .arg(clock);
    }
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    h->addWidget(new Wrap(line, 12, SOFT), 1);
    auto* change = make_button(QStringLiteral("Change"), QUIET_TIGHT, QStringLiteral("Pick another time."));
    auto* clear = make_button(QStringLiteral("Clear"), QUIET_TIGHT, QStringLiteral("Take the time off. They wait for Start again."));
    connect(change, &QPushButton::clicked, this, [this, date] { open_start_form(date); });
    connect(clear, &QPushButton::clicked, this, [this, date] { clear_start(date); });
    h->addWidget(change, 0, Qt::AlignTop);
    h->addWidget(clear, 0, Qt::AlignTop);
    col->addWidget(held_row(row));
}

QWidget* CalendarPage::start_form_widget(const planning::DaySummary& day) {
    const QString date = q(day.date);
    auto* box = form_box();
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(12, 10, 12, 12);
    v->setSpacing(8);
    QTime at = default_time(date);
    if (const int m = planning::clock_minute(json(day.blocks_start)); m >= 0 && m < 24 * 60) at = QTime(m / 60, m % 60);
    auto* time = clock_field(QStringLiteral("What time the blocks start"), at);
    const int tall = time->sizeHint().height();
    auto* row = new QWidget;
    auto* flow = new controls::FlowLayout(row, 0, 8, 8);
    flow->addWidget(form_word(QStringLiteral("Start these at"), tall));
    flow->addWidget(time);
    auto* set = make_button(QStringLiteral("Set"), BTN);
    auto* cancel = make_button(QStringLiteral("Cancel"), QUIET);
    cancel->setFixedHeight(tall);
    flow->addWidget(set);
    flow->addWidget(cancel);
    v->addWidget(row);
    v->addWidget(line_label(QStringLiteral("Just this day. If you're away or busy then, the start waits. More than %1 "
                                           "minutes late, Orvane asks before starting them.")
                                .arg(GRACE_MINUTES),
                            FAINT, 11));
    if (!start_error_.isEmpty()) v->addWidget(line_label(start_error_, AMBER, 12, 600));
    keep(time, QStringLiteral("start:time"));
    start_time_ = time;
    connect(set, &QPushButton::clicked, this, [this, date] { save_start(date); });
    connect(cancel, &QPushButton::clicked, this, [this] { close_start_form(); });
    return box;
}

void CalendarPage::add_block(const QString& day) {
    if (!block_label_ || !block_minutes_ || !o_.config) return;
    const auto added = add_planned_block(*o_.config, day.toStdString(), json(block_label_->text().toStdString()),
                                         json(block_minutes_->value()), today_iso());
    // A block that is not usable is left as typed, without a word.
    if (!added) return;
    block_label_->clear();
    forget(QStringLiteral("block:label"));
    focus_after_ = QStringLiteral("block");
    redraw_soon();
}

void CalendarPage::remove_block(const QString& day, int index) {
    if (!o_.config) return;
    remove_planned_block(*o_.config, day.toStdString(), index, today_iso());
    redraw_soon();
}

void CalendarPage::start_blocks(const QString& day) {
    int started = 0;
    if (o_.on_start_blocks) {
        try {
            started = o_.on_start_blocks(day);
        } catch (...) {
            started = 0;
        }
    }
    blocks_error_ = started > 0 ? QString() : QString::fromLatin1(kNotStarted);
    redraw_soon();
}

void CalendarPage::open_start_form(const QString& day) {
    commit_mission_edit();
    // The form always opens on the day's time or the default one.
    forget(QStringLiteral("start:"));
    start_form_ = start_form_ == day ? QString() : day;
    start_error_.clear();
    refresh();
}

void CalendarPage::close_start_form() {
    forget(QStringLiteral("start:"));
    start_form_.clear();
    start_error_.clear();
    redraw_soon();
}

void CalendarPage::save_start(const QString& day) {
    if (!start_time_ || !o_.config) return;
    const QTime at = start_time_->time();
    const auto set = set_start_at(*o_.config, day.toStdString(), json(at.hour()), json(at.minute()), epoch_of(now()));
    if (!set) {
        start_error_ = QString::fromLatin1(day.toStdString() == today_iso() ? kStartGoneToday : kStartRefused);
        refresh();
        return;
    }
    forget(QStringLiteral("start:"));
    start_form_.clear();
    start_error_.clear();
    redraw_soon();
}

void CalendarPage::clear_start(const QString& day) {
    if (!o_.config) return;
    clear_start_at(*o_.config, day.toStdString());
    redraw_soon();
}

}  // namespace orvane::gui::calendar_view
