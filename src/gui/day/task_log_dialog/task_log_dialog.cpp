#include "gui/day/task_log_dialog/task_log_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/slot_census.h"
#include "core/task_log_settings.h"
#include "data/day_records.h"
#include "data/task_log.h"
#include "gui/toolkit/controls/elided_label.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/controls/sizing.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::task_log_dialog {

namespace ps = theme::palettes;
namespace tk = theme;

namespace {

QDate current_date() { return QDate::fromString(QString::fromStdString(today_str()), Qt::ISODate); }

QDate or_today(QDate today) { return today.isValid() ? today : current_date(); }

// Only a whole YYYY-MM-DD text is a date here.
QDate strict_date(const QString& iso) {
    if (iso.size() != 10) return {};
    return QDate::fromString(iso, Qt::ISODate);
}

QString counted(long long n, const char* one, const char* many) {
    return QString::number(n) + QLatin1Char(' ') + QString::fromLatin1(n == 1 ? one : many);
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The window's one stylesheet: cards and rows take their look by object
// name and property, so a page of rows parses no stylesheet of its own.
QString window_qss() {
    return QStringLiteral(
               "QLabel#taskLogHeading { color: %1; font-size: 20px; font-weight: 700; }"
               "QLabel[logMuted=\"true\"] { color: %2; }"
               "QFrame#taskLogDay { background: %3; border: 1px solid %4; border-radius: 12px; }"
               "QLabel#taskLogDayHeading { color: %1; font-weight: 700; background: transparent; }"
               "QLabel#taskLogCount { color: %2; font-size: 12px; background: transparent; }"
               "QWidget#taskLogRow { background: transparent; }"
               "QLabel#taskLogMark { font-size: 13px; color: %6; background: transparent; }"
               "QLabel#taskLogMark[kind=\"done\"] { color: %9; }"
               "QLabel#taskLogTitle { color: %5; background: transparent; }"
               "QLabel#taskLogTitle[removed=\"true\"] { color: %6; }"
               "QLabel#taskLogOutcome { font-size: 12px; color: %2; background: transparent; }"
               "QLabel#taskLogOutcome[kind=\"done\"] { color: %9; }"
               "QLabel#taskLogOutcome[kind=\"removed\"] { color: %6; }"
               "QLabel#taskLogOutcome[kind=\"notdone\"] { color: %10; }"
               "QLabel#taskLogOnToday { color: %6; font-size: 12px; background: transparent; }"
               "QPushButton#taskLogAdd { background: transparent; color: %7; border: 1px solid %8; "
               "border-radius: 9px; padding: 2px 10px; font-size: 12px; min-height: 20px; }"
               "QPushButton#taskLogAdd:hover { background: rgba(255, 255, 255, 0.06); }"
               "QPushButton#taskLogAdd:disabled { color: %6; border-color: %4; }"
               "QScrollArea#taskLogScroll, QWidget#taskLogInner { background: transparent; }")
        .arg(QString::fromLatin1(tk::TEXT_PRIMARY), QString::fromLatin1(tk::TEXT_MUTED),
             QString::fromLatin1(tk::BG_CARD), QString::fromLatin1(tk::BORDER_SUBTLE),
             QString::fromLatin1(tk::TEXT_SECONDARY), QString::fromLatin1(tk::TEXT_FAINT), tk::TEXT_BRAND(),
             tk::BORDER_BRAND(), tk::BRAND_TEAL(), QString::fromLatin1(tk::BRAND_AMBER));
}

QLabel* muted_label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setProperty("logMuted", true);
    return l;
}

}  // namespace

QString day_heading(const QString& iso, QDate today) {
    if (iso.isEmpty()) return QStringLiteral("Undated");
    const QDate d = strict_date(iso);
    if (!d.isValid()) return iso;
    today = or_today(today);
    const qint64 diff = today.daysTo(d);
    if (diff == 0) return QStringLiteral("Today");
    if (diff == -1) return QStringLiteral("Yesterday");
    if (diff == 1) return QStringLiteral("Tomorrow");
    // English names whatever the system's language.
    const QLocale c = QLocale::c();
    QString out = c.dayName(d.dayOfWeek(), QLocale::LongFormat) + QLatin1Char(' ') + QString::number(d.day()) +
                  QLatin1Char(' ') + c.monthName(d.month(), QLocale::LongFormat);
    if (d.year() != today.year()) out += QLatin1Char(' ') + QString::number(d.year());
    return out;
}

QString day_count_line(const json& group, QDate today) {
    today = or_today(today);
    const QDate d = strict_date(qs(get_str(group, "date")));
    const long long done = get_int(group, "done");
    const long long count = get_int(group, "counted");
    const long long removed = get_int(group, "removed");
    const long long hidden = get_int(group, "hidden");
    QString out;
    if (d.isValid() && d > today)
        out = QString::number(count) + QStringLiteral(" planned");
    else
        out = QString::number(done) + QStringLiteral(" of ") + QString::number(count) + QStringLiteral(" done");
    if (hidden > 0)
        out += QStringLiteral("   \u00b7   ") + QString::number(hidden) + QStringLiteral(" removed, hidden");
    else if (removed > 0)
        out += QStringLiteral("   \u00b7   ") + QString::number(removed) + QStringLiteral(" removed");
    return out;
}

QString clear_question(long long tasks, long long days) {
    return QStringLiteral("This takes the ") + counted(tasks, "task", "tasks") + QStringLiteral(" from before today, over ") +
           counted(days, "day", "days") +
           QStringLiteral(", out of the log. Tasks waiting from earlier days go with them, since that list reads from "
                          "the log.");
}

QString clear_done_line(long long tasks) {
    return QStringLiteral("Cleared ") + counted(tasks, "task", "tasks") + QStringLiteral(" from before today.");
}

std::pair<controls::MessageDialog*, QPushButton*> clear_confirm_box(QWidget* parent, long long tasks, long long days) {
    using Role = controls::MessageDialog::Role;
    auto* box = new controls::MessageDialog(parent, QString::fromLatin1(CLEAR_TITLE), clear_question(tasks, days));
    box->setObjectName(QStringLiteral("taskLogClearBox"));
    box->set_informative_text(QString::fromLatin1(CLEAR_DETAIL));
    QPushButton* yes = box->add_button(QString::fromLatin1(CLEAR_YES), Role::Destructive);
    QPushButton* no = box->add_button(QString::fromLatin1(CLEAR_NO), Role::Reject);
    box->set_default_button(no);
    box->set_escape_button(no);
    return {box, yes};
}

bool show_removed(const ConfigManager* config) {
    if (!config) return false;
    try {
        return settings::task_log_show_removed.get(*config);
    } catch (const std::exception&) {
        log_caught("task log: show removed");
        return false;
    }
}

// ------------------------------------------------------------------ window

TaskLogDialog::TaskLogDialog(controls::UiPorts& ui, TaskLog* log, TaskLogOptions options, QWidget* parent)
    : QDialog(parent), ui_(ui), log_(log), options_(std::move(options)) {
    wiring::note("TaskLogOptions", options_);
    setObjectName(QStringLiteral("taskLogDialog"));
    setWindowTitle(QString::fromLatin1(WINDOW_TITLE));
    setModal(true);
    setMinimumSize(kMinWidth, kMinHeight);
    ps::set_stylesheet(this, window_qss());
    removed_on_ = show_removed(options_.config);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(20, 18, 20, 16);
    col->setSpacing(10);

    auto* heading = new QLabel(QString::fromLatin1(WINDOW_TITLE), this);
    heading->setObjectName(QStringLiteral("taskLogHeading"));
    heading->setTextFormat(Qt::PlainText);
    col->addWidget(heading);
    summary_ = muted_label(QString(), this);
    summary_->setObjectName(QStringLiteral("taskLogSummary"));
    col->addWidget(summary_);

    removed_box_ = new QCheckBox(QString::fromLatin1(SHOW_REMOVED), this);
    removed_box_->setObjectName(QStringLiteral("taskLogShowRemoved"));
    removed_box_->setToolTip(QString::fromLatin1(SHOW_REMOVED_TIP));
    removed_box_->setChecked(removed_on_);
    connect(removed_box_, &QCheckBox::toggled, this, &TaskLogDialog::set_show_removed);
    col->addWidget(removed_box_, 0, Qt::AlignLeft);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("taskLogScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroll_);
    inner->setObjectName(QStringLiteral("taskLogInner"));
    auto* inner_col = new QVBoxLayout(inner);
    inner_col->setContentsMargins(0, 0, 6, 0);
    inner_col->setSpacing(10);
    empty_ = muted_label(QString(), inner);
    empty_->setObjectName(QStringLiteral("taskLogEmpty"));
    inner_col->addWidget(empty_);
    cards_ = new QVBoxLayout;
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(10);
    inner_col->addLayout(cards_);
    older_btn_ = new QPushButton(QString::fromLatin1(SHOW_OLDER), inner);
    older_btn_->setObjectName(QStringLiteral("taskLogShowOlder"));
    older_btn_->setProperty("secondary", true);
    older_btn_->setAutoDefault(false);
    connect(older_btn_, &QPushButton::clicked, this, &TaskLogDialog::show_more);
    inner_col->addWidget(older_btn_, 0, Qt::AlignHCenter);
    inner_col->addStretch(1);
    scroll_->setWidget(inner);
    col->addWidget(scroll_, 1);

    cleared_row_ = new QWidget(this);
    auto* cleared_layout = new QHBoxLayout(cleared_row_);
    cleared_layout->setContentsMargins(0, 0, 0, 0);
    cleared_ = muted_label(QString(), cleared_row_);
    cleared_->setObjectName(QStringLiteral("taskLogCleared"));
    cleared_layout->addWidget(cleared_, 1);
    undo_btn_ = new QPushButton(QStringLiteral("Undo"), cleared_row_);
    undo_btn_->setObjectName(QStringLiteral("taskLogUndo"));
    undo_btn_->setProperty("secondary", true);
    undo_btn_->setAutoDefault(false);
    connect(undo_btn_, &QPushButton::clicked, this, &TaskLogDialog::undo_clear);
    cleared_layout->addWidget(undo_btn_);
    cleared_row_->hide();
    col->addWidget(cleared_row_);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(10);
    auto* keep = muted_label(QString::fromLatin1(KEEP_NOTE), this);
    keep->setObjectName(QStringLiteral("taskLogKeepNote"));
    footer->addWidget(keep, 1);
    clear_btn_ = new QPushButton(QString::fromLatin1(CLEAR_LABEL), this);
    clear_btn_->setObjectName(QStringLiteral("taskLogClear"));
    clear_btn_->setProperty("secondary", true);
    clear_btn_->setToolTip(QString::fromLatin1(CLEAR_TIP));
    clear_btn_->setAutoDefault(false);
    connect(clear_btn_, &QPushButton::clicked, this, &TaskLogDialog::clear_earlier_days);
    footer->addWidget(clear_btn_);
    close_btn_ = new QPushButton(QStringLiteral("Close"), this);
    close_btn_->setObjectName(QStringLiteral("primaryBtn"));
    close_btn_->setAutoDefault(false);
    connect(close_btn_, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(close_btn_);
    col->addLayout(footer);

    rebuild();
    controls::open_within_a_laptop(this, kOpenWidth, kOpenHeight);
}

TaskLogDialog::~TaskLogDialog() = default;

std::vector<QFrame*> TaskLogDialog::day_cards() const {
    std::vector<QFrame*> out;
    for (const auto& c : card_list_)
        if (c) out.push_back(c.data());
    return out;
}

void TaskLogDialog::set_show_removed(bool on) {
    if (removed_box_->isChecked() != on) {
        removed_box_->setChecked(on);  // comes back through toggled
        return;
    }
    removed_on_ = on;
    if (options_.config) {
        try {
            settings::task_log_show_removed.set(*options_.config, on);
        } catch (const std::exception&) {
            // The switch still takes effect in the window.
            log_caught("task log: save show removed");
        }
    }
    rebuild();
}

void TaskLogDialog::set_summary() {
    if (!log_) {
        summary_->setText(QString::fromLatin1(SUMMARY_NO_LOG));
        return;
    }
    const json t = log_->totals();
    const long long tasks = get_int(t, "tasks");
    const long long days = get_int(t, "days");
    const long long done = get_int(t, "done");
    const long long removed = get_int(t, "removed");
    QString s = QString::fromLatin1(SUMMARY_LEAD) + counted(tasks, "task", "tasks") + QStringLiteral(" over ") +
                counted(days, "day", "days") + QStringLiteral(", ") + QString::number(done) + QStringLiteral(" done.");
    if (removed > 0) {
        if (removed_on_)
            s += QLatin1Char(' ') + QString::number(removed) + QStringLiteral(" removed, shown crossed out.");
        else
            s += QLatin1Char(' ') + QString::number(removed) + QStringLiteral(" removed task") +
                 QString::fromLatin1(removed > 1 ? "s are" : " is") + QStringLiteral(" hidden.");
    }
    summary_->setText(s);
}

void TaskLogDialog::set_empty_note() {
    if (!log_)
        empty_->setText(QString::fromLatin1(EMPTY_NO_LOG));
    else if (log_->size() > 0 && !removed_on_)
        empty_->setText(QString::fromLatin1(EMPTY_ALL_REMOVED));
    else
        empty_->setText(QString::fromLatin1(EMPTY_NOTHING));
    empty_->setVisible(groups_.empty());
}

void TaskLogDialog::rebuild() {
    for (auto& c : card_list_) {
        if (!c) continue;
        cards_->removeWidget(c);
        c->hide();
        c->deleteLater();
    }
    card_list_.clear();
    shown_ = 0;
    groups_.clear();
    if (log_) {
        try {
            groups_ = log_->days(removed_on_);
        } catch (const std::exception&) {
            log_caught("task log: days");
        }
    }
    set_summary();
    set_empty_note();
    bool can_clear = false;
    if (log_) {
        try {
            can_clear = get_int(log_->before(today_str()), "tasks") > 0;
        } catch (const std::exception&) {
            log_caught("task log: before");
        }
    }
    clear_btn_->setEnabled(can_clear);
    show_more();
}

void TaskLogDialog::show_more() {
    const QDate today = current_date();
    std::set<QString> titles;
    if (options_.today_titles) {
        try {
            titles = options_.today_titles();
        } catch (const std::exception&) {
            log_caught("task log: today's titles");
        }
    }
    const std::size_t end = std::min(groups_.size(), shown_ + static_cast<std::size_t>(PAGE_DAYS));
    for (std::size_t i = shown_; i < end; ++i) {
        QFrame* card = build_card(groups_[i], today, titles);
        cards_->addWidget(card);
        card_list_.emplace_back(card);
    }
    shown_ = end;
    older_btn_->setVisible(shown_ < groups_.size());
}

QFrame* TaskLogDialog::build_card(const json& group, QDate today, const std::set<QString>& titles) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("taskLogDay"));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(14, 10, 14, 10);
    col->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* heading = new QLabel(day_heading(qs(get_str(group, "date")), today), card);
    heading->setObjectName(QStringLiteral("taskLogDayHeading"));
    heading->setTextFormat(Qt::PlainText);
    head->addWidget(heading);
    head->addStretch(1);
    auto* count = new QLabel(day_count_line(group, today), card);
    count->setObjectName(QStringLiteral("taskLogCount"));
    count->setTextFormat(Qt::PlainText);
    head->addWidget(count);
    col->addLayout(head);
    if (const auto it = group.find("entries"); it != group.end() && it->is_array())
        for (const json& e : *it) col->addWidget(build_row(e, today, titles, card));
    return card;
}

QWidget* TaskLogDialog::build_row(const json& entry, QDate today, const std::set<QString>& titles, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("taskLogRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(8);
    const std::string state = get_str(entry, "state");
    const bool done = state == STATE_DONE;
    const bool removed = state == STATE_REMOVED;

    auto* mark = new QLabel(done ? QStringLiteral("\u2713") : removed ? QStringLiteral("\u00d7") : QStringLiteral("\u25cb"),
                            row);
    mark->setObjectName(QStringLiteral("taskLogMark"));
    mark->setTextFormat(Qt::PlainText);
    mark->setFixedWidth(14);
    if (done) mark->setProperty("kind", QStringLiteral("done"));
    line->addWidget(mark);

    const QString raw = qs(get_str(entry, "title"));
    auto* title = new controls::ElidedLabel(raw.isEmpty() ? QString::fromLatin1(UNTITLED) : raw, row);
    title->setObjectName(QStringLiteral("taskLogTitle"));
    if (removed) {
        title->setProperty("removed", true);
        QFont f = title->font();
        f.setStrikeOut(true);
        title->setFont(f);
    }
    line->addWidget(title, 1);

    const std::string label = outcome_label(entry, today.toString(Qt::ISODate).toStdString());
    QString outcome = qs(label);
    const double done_at = get_num(entry, "done_at", 0.0);
    if (done && done_at > 0) outcome += QLatin1Char(' ') + local_from_epoch(done_at).toString(QStringLiteral("HH:mm"));
    if (!done && !removed) {
        const std::string note = outcome_note(entry);
        if (!note.empty()) outcome += QStringLiteral("   \u00b7   ") + qs(note);
    }
    auto* out = new QLabel(outcome, row);
    out->setObjectName(QStringLiteral("taskLogOutcome"));
    out->setTextFormat(Qt::PlainText);
    if (done) out->setProperty("kind", QStringLiteral("done"));
    else if (removed) out->setProperty("kind", QStringLiteral("removed"));
    else if (label == "Not done") out->setProperty("kind", QStringLiteral("notdone"));
    line->addWidget(out);

    // A copy of an unfinished task of a day before today (an undated one
    // counts as one) that was not brought forward yet; one let go still
    // offers it.
    const QString date = qs(get_str(entry, "date"));
    const QString today_iso = today.toString(Qt::ISODate);
    const bool earlier = date.isEmpty() || date < today_iso;
    const bool open = state == STATE_OPEN || state == STATE_SKIPPED;
    if (options_.add_to_today && earlier && open && get_str(entry, "brought_forward_to").empty()) {
        if (titles.count(raw.trimmed().toLower())) {
            auto* on = new QLabel(QString::fromLatin1(ON_TODAYS_LIST), row);
            on->setObjectName(QStringLiteral("taskLogOnToday"));
            on->setTextFormat(Qt::PlainText);
            line->addWidget(on);
        } else {
            auto* add = new QPushButton(QString::fromLatin1(ADD_TO_TODAY), row);
            add->setObjectName(QStringLiteral("taskLogAdd"));
            add->setToolTip(QString::fromLatin1(ADD_TO_TODAY_TIP));
            add->setAutoDefault(false);
            add->setCursor(Qt::PointingHandCursor);
            const QPointer<QPushButton> guard(add);
            connect(add, &QPushButton::clicked, this, [this, guard, entry] {
                bool made = false;
                try {
                    made = options_.add_to_today && options_.add_to_today(entry);
                } catch (const std::exception&) {
                    log_caught("task log: add to today");
                    made = false;
                }
                if (!guard) return;
                guard->setEnabled(false);
                guard->setText(QString::fromLatin1(made ? ADDED : ON_TODAYS_LIST));
            });
            line->addWidget(add);
        }
    }
    return row;
}

void TaskLogDialog::clear_earlier_days() {
    if (!log_) return;
    const std::string today = today_str();
    json what;
    try {
        what = log_->before(today);
    } catch (const std::exception&) {
        log_caught("task log: before");
        return;
    }
    const long long tasks = get_int(what, "tasks");
    const long long days = get_int(what, "days");
    if (tasks <= 0) return;
    auto [box, clear] = clear_confirm_box(this, tasks, days);
    const QPointer<controls::MessageDialog> guard(box);
    ui_.run_dialog(*box);
    const bool yes = guard && box->clicked_button() == clear;
    delete guard.data();
    if (!yes) return;
    std::optional<json> record = log_->clear_before(today);
    if (!record) return;
    undo_record_ = std::move(record);
    cleared_->setText(clear_done_line(get_int(*undo_record_, "tasks")));
    cleared_row_->show();
    undo_btn_->show();
    undo_btn_->setEnabled(true);
    log::infof("task log: cleared %d task(s) over %d day(s)", tasks, days);
    rebuild();
    if (options_.on_changed) {
        try {
            options_.on_changed();
        } catch (const std::exception&) {
            log_caught("task log: after clear");
        }
    }
}

void TaskLogDialog::undo_clear() {
    if (!undo_record_ || !log_) return;
    const json record = std::move(*undo_record_);
    undo_record_.reset();
    const int back = log_->undo_clear(record);
    cleared_->setText(QStringLiteral("Put back ") + counted(back, "task", "tasks") + QLatin1Char('.'));
    undo_btn_->hide();
    rebuild();
    if (options_.on_changed) {
        try {
            options_.on_changed();
        } catch (const std::exception&) {
            log_caught("task log: after undo");
        }
    }
}

}  // namespace orvane::gui::task_log_dialog
