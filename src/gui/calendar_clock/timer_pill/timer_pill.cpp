#include "gui/calendar_clock/timer_pill/timer_pill.h"

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <exception>
#include <string_view>
#include <vector>

#include "core/caught.h"
#include "core/log.h"
#include "core/sync_clock.h"
#include "data/timers.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::timer_pill {

namespace {

constexpr char kIdleTip[] =
    "Start a timer: Pomodoro, a break, a flow session that counts up, or any number of minutes. It shows on your "
    "phone too.";
constexpr char kOneTip[] = "This timer. It shows on your phone too.";

QString q(const std::string& s) { return QString::fromStdString(s); }

QString pill_name(const Timer& t) { return q(timer_title(t, false)); }

QString clock_text(const Timer& t, double now) {
    return q(format_clock(t.countdown() ? t.remaining(now) : t.elapsed(now)));
}

QString pill_style(bool paused) {
    const char* fill = paused ? "rgba(255, 255, 255, 12)" : "rgba(24, 200, 200, 28)";
    const char* border = paused ? "rgba(255, 255, 255, 30)" : "rgba(24, 200, 200, 60)";
    const char* name = paused ? "#9aa3b2" : "#6cebeb";
    return QStringLiteral(
               "QFrame#timerPill { background: %1; border: 1px solid %2; border-radius: 14px; }"
               "QLabel#timerPillName { color: %3; font-size: 12px; font-weight: 600; background: transparent; }"
               "QLabel#timerPillClock { color: #F5F7FA; font-size: 12px; font-weight: 700; background: transparent; }"
               "QPushButton#timerPillChip { background: rgba(255, 255, 255, 20); color: #CFD6E0; border: none;"
               "  border-radius: 9px; padding: 1px 8px; font-size: 11px; font-weight: 700; }"
               "QPushButton#timerPillChip:hover { background: rgba(255, 255, 255, 36); color: #FFFFFF; }"
               "QToolButton { background: transparent; border: none; color: #CFD6E0; font-size: 12px;"
               "  font-weight: 700; border-radius: 9px; }"
               "QToolButton:hover { background: rgba(255, 255, 255, 24); color: #FFFFFF; }")
        .arg(QString::fromLatin1(fill), QString::fromLatin1(border), QString::fromLatin1(name));
}

const char* kIdleStyle =
    "QPushButton#timerIdle { background: rgba(255, 255, 255, 14); color: #CFD6E0; border: 1px solid "
    "rgba(255, 255, 255, 24); border-radius: 14px; padding: 5px 12px; font-size: 12px; font-weight: 600; }"
    "QPushButton#timerIdle:hover { background: rgba(255, 255, 255, 26); color: #FFFFFF; }";

}  // namespace

QString running_summary(int count, const QString& leader) {
    QString name = leader.trimmed();
    if (name.isEmpty()) name = QStringLiteral("Timer");
    if (count <= 1) return name;
    return QStringLiteral("%1, ends next of %2 timers running").arg(name, QString::number(count));
}

QString more_label(int count) {
    const int extra = std::max(0, count - 1);
    return extra == 1 ? QStringLiteral("and 1 more") : QStringLiteral("and %1 more").arg(extra);
}

TimerPill::TimerPill(controls::UiPorts& ui, TimerStore* store, QWidget* parent)
    : QWidget(parent), ui_(ui), store_(store) {
    setObjectName(QStringLiteral("timerPillHost"));
    // As tall as its face: the header centres it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    const QString muted = QString::fromLatin1(theme::TEXT_MUTED);
    idle_ = new QPushButton(QStringLiteral("Timer"), this);
    idle_->setObjectName(QStringLiteral("timerIdle"));
    idle_->setIcon(theme::icons::icon_stopwatch(muted, 14));
    idle_->setIconSize(QSize(14, 14));
    idle_->setCursor(Qt::PointingHandCursor);
    idle_->setAccessibleName(QStringLiteral("Start a timer"));
    idle_->setToolTip(QString::fromLatin1(kIdleTip));
    theme::palettes::set_stylesheet(idle_, QString::fromLatin1(kIdleStyle));
    row->addWidget(idle_);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("timerPill"));
    running_ = frame;
    auto* inner = new QHBoxLayout(frame);
    inner->setContentsMargins(12, 4, 10, 4);
    inner->setSpacing(8);
    name_ = new QLabel(frame);
    name_->setObjectName(QStringLiteral("timerPillName"));
    name_->setTextFormat(Qt::PlainText);
    chip_ = new QPushButton(frame);
    chip_->setObjectName(QStringLiteral("timerPillChip"));
    chip_->setCursor(Qt::PointingHandCursor);
    chip_->hide();
    clock_ = new QLabel(frame);
    clock_->setObjectName(QStringLiteral("timerPillClock"));
    clock_->setAccessibleName(QStringLiteral("Time on the timer"));
    QFont mono(QStringLiteral("Cascadia Mono"));
    mono.setFamilies({QStringLiteral("Cascadia Mono"), QStringLiteral("Consolas"), QStringLiteral("monospace")});
    mono.setStyleHint(QFont::Monospace);
    clock_->setFont(mono);
    // Right-aligned in the room it keeps, so the seconds stand still.
    clock_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pause_ = new QToolButton(frame);
    pause_->setObjectName(QStringLiteral("timerPillPause"));
    pause_->setIconSize(QSize(14, 14));
    pause_->setFixedWidth(22);
    pause_->setCursor(Qt::PointingHandCursor);
    stop_ = new QToolButton(frame);
    stop_->setObjectName(QStringLiteral("timerPillStop"));
    stop_->setText(QStringLiteral("\u2715"));
    stop_->setFixedWidth(20);
    stop_->setCursor(Qt::PointingHandCursor);
    stop_->setAccessibleName(QStringLiteral("Stop the timer"));
    stop_->setToolTip(QStringLiteral("Stop this timer."));
    inner->addWidget(name_);
    inner->addWidget(chip_);
    inner->addWidget(clock_);
    inner->addWidget(pause_);
    inner->addWidget(stop_);
    row->addWidget(frame);
    frame->hide();
    apply_running_look(false);

    connect(idle_, &QPushButton::clicked, this, [this] {
        QMenu* menu = build_idle_menu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(idle_->mapToGlobal(QPoint(0, idle_->height())));
    });
    connect(chip_, &QPushButton::clicked, this, [this] {
        QMenu* menu = build_running_menu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(chip_->mapToGlobal(QPoint(0, chip_->height())));
    });
    connect(pause_, &QToolButton::clicked, this, [this] { toggle_pause(); });
    connect(stop_, &QToolButton::clicked, this, [this] { stop_timer(); });

    if (store_) {
        const auto repaint = [this] { refresh(); };
        connect(store_, &TimerStore::timer_added, this, repaint);
        connect(store_, &TimerStore::timer_updated, this, repaint);
        connect(store_, &TimerStore::timer_removed, this, repaint);
    }
    tick_timer_ = new QTimer(this);
    tick_timer_->setInterval(TICK_MS);
    connect(tick_timer_, &QTimer::timeout, this, &TimerPill::tick);
    tick_timer_->start();
    tick();
}

TimerPill::~TimerPill() = default;

std::optional<int> TimerPill::ask_minutes() {
    // The program's own card with a number box, not the system's input
    // dialog.
    auto* minutes = new QSpinBox;
    minutes->setRange(1, 600);
    minutes->setSingleStep(5);
    minutes->setValue(30);
    minutes->setSuffix(QStringLiteral(" min"));
    controls::ModalOptions options;
    options.extra_widget = minutes;
    controls::ZuveveModal ask(window(), QStringLiteral("How long?"), QStringLiteral("Minutes:"), options);
    minutes->setFocus(Qt::OtherFocusReason);
    minutes->selectAll();
    if (ui_.run_dialog(ask) != QDialog::Accepted) return std::nullopt;
    return minutes->value();
}

// The clock keeps the width of its widest digits: "1:11" and "0:00" take
// the same room, so the header's buttons beside the pill never move as the
// seconds go by (the stylesheet's font draws digits of different widths).
// Only a clock of another shape (a digit more, an hour added) changes it.
void TimerPill::hold_clock_width() {
    clock_->ensurePolished();
    const QFontMetrics fm = clock_->fontMetrics();
    int digit = 0;
    for (char c = '0'; c <= '9'; ++c) digit = std::max(digit, fm.horizontalAdvance(QLatin1Char(c)));
    int width = 0;
    for (const QChar ch : clock_->text()) width += ch.isDigit() ? digit : fm.horizontalAdvance(ch);
    // A little for the rounding of advances added one by one.
    width += 2;
    if (clock_->minimumWidth() != width) clock_->setMinimumWidth(width);
}

void TimerPill::tick() {
    std::vector<Timer> changed;
    if (store_) {
        try {
            changed = store_->settle();
        } catch (...) {
            log_caught("timer pill: settle");
            changed.clear();
        }
    }
    if (!changed.empty()) emit changed_locally();
    const double now = sync_clock().now();
    for (const Timer& t : changed) {
        try {
            if (t.outcome == "finished" && now - t.ended_at <= RING_GRACE_S) emit timer_finished(t.to_dict());
        } catch (...) {
            log_caught("timer pill: finished timer");
        }
    }
    refresh();
}

void TimerPill::apply_running_look(bool paused) {
    if (running_look_ && paused_look_ == paused) return;
    running_look_ = true;
    paused_look_ = paused;
    theme::palettes::set_stylesheet(running_, pill_style(paused));
    pause_->setIcon(paused ? theme::icons::icon_resume(QStringLiteral("#CFD6E0"))
                           : theme::icons::icon_pause(QStringLiteral("#CFD6E0")));
    pause_->setProperty("paused", paused);
    pause_->style()->unpolish(pause_);
    pause_->style()->polish(pause_);
}

void TimerPill::refresh() {
    // Once a second: the lead timer and the count, not a copy of them all.
    TimerStore::Lead running;
    if (store_) {
        try {
            running = store_->active_lead();
        } catch (...) {
            log_caught("timer pill: list");
            running = {};
        }
    }
    if (!running.first) {
        running_->hide();
        chip_->hide();
        idle_->show();
        return;
    }
    idle_->hide();
    running_->show();
    const Timer& lead = *running.first;
    const int count = running.count;
    const QString name = pill_name(lead);
    const QString clock = clock_text(lead, sync_clock().now());
    if (name_->text() != name) name_->setText(name);
    name_->setVisible(!collapsed_);
    if (clock_->text() != clock) clock_->setText(clock);
    // Measured at each refresh: a change of font (the theme, the text
    // size) takes effect at the next second.
    hold_clock_width();
    if (count > 1) {
        chip_->setText(more_label(count));
        chip_->setAccessibleName(QStringLiteral("%1 timers are running. See them all.").arg(count));
        chip_->setToolTip(
            QStringLiteral("%1 timers are running. Click for all of them, with pause and stop for each.").arg(count));
        chip_->show();
    } else {
        chip_->hide();
    }
    const QString summary = running_summary(count, name);
    running_->setToolTip(count > 1 ? surfaces::plain_tip(summary) : QString::fromLatin1(kOneTip));
    const bool paused = lead.paused();
    apply_running_look(paused);
    if (paused) {
        pause_->setAccessibleName(QStringLiteral("Resume %1").arg(name));
        pause_->setToolTip(surfaces::plain_tip(QStringLiteral("Start %1 moving again.").arg(name)));
    } else {
        pause_->setAccessibleName(QStringLiteral("Pause %1").arg(name));
        pause_->setToolTip(surfaces::plain_tip(QStringLiteral("Hold %1 where it is.").arg(name)));
    }
    stop_->setAccessibleName(QStringLiteral("Stop %1").arg(name));
    stop_->setToolTip(surfaces::plain_tip(QStringLiteral("Stop %1.").arg(name)));
    running_->setAccessibleName(summary + (paused ? QStringLiteral(", paused") : QString()) + QStringLiteral(", ") +
                                clock);
}

bool TimerPill::start(const QString& preset, const QString& mode, const QString& label, long long length_sec) {
    if (!store_) return false;
    try {
        store_->start({.preset = preset.toStdString(),
                       .mode = mode.toStdString(),
                       .label = label.toStdString(),
                       .length_sec = length_sec,
                       .device = "desktop"});
    } catch (...) {
        log_caught("timer pill: start");
        return false;
    }
    refresh();
    emit changed_locally();
    return true;
}

bool TimerPill::toggle_pause(const std::string& id) {
    if (!store_) return false;
    try {
        std::optional<Timer> t = id.empty() ? store_->active() : store_->get(id);
        if (!t || !t->active()) return false;
        const bool ok = t->paused() ? store_->resume(t->id) : store_->pause(t->id);
        if (!ok) return false;
    } catch (...) {
        log_caught("timer pill: pause");
        return false;
    }
    refresh();
    emit changed_locally();
    return true;
}

bool TimerPill::stop_timer(const std::string& id) {
    if (!store_) return false;
    try {
        std::optional<Timer> t = id.empty() ? store_->active() : store_->get(id);
        if (!t || !t->active()) return false;
        if (!store_->stop(t->id, "stopped")) return false;
    } catch (...) {
        log_caught("timer pill: stop");
        return false;
    }
    refresh();
    emit changed_locally();
    return true;
}

void TimerPill::open_clock(const QString& page) {
    try {
        if (open_clock_tab) open_clock_tab(page);
    } catch (...) {
        log_caught("timer pill: open the Clock tab");
    }
}

QMenu* TimerPill::build_idle_menu() {
    auto* menu = new QMenu(this);
    QPointer<TimerPill> self(this);
    for (const QuickPreset& p : QUICK_PRESETS) {
        const QString label = QString::fromLatin1(p.label);
        const QString text = std::string_view(p.mode) == "countup"
                                 ? label + QStringLiteral("  (counts up)")
                                 : label + QStringLiteral("  (%1 min)").arg(p.length_sec / 60);
        menu->addAction(text, this, [self, p] {
            if (self)
                self->start(QString::fromLatin1(p.preset), QString::fromLatin1(p.mode), QString::fromLatin1(p.label),
                            p.length_sec);
        });
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Other..."), this, [self] {
        if (!self) return;
        const std::optional<int> m = self->ask_minutes();
        if (!self || !m) return;
        const int minutes = std::clamp(*m, 1, 600);
        self->start(QStringLiteral("custom"), QStringLiteral("countdown"), QString::fromStdString(minutes_label(minutes)),
                    static_cast<long long>(minutes) * 60);
    });
    menu->addAction(QStringLiteral("All my timers (Clock tab)"), this, [self] {
        if (self) self->open_clock(QStringLiteral("timers"));
    });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Orvane on your phone..."), this, [self] {
        if (!self || !self->open_phone_card) return;
        try {
            self->open_phone_card();
        } catch (...) {
            log_caught("timer pill: phone card");
        }
    });
    return menu;
}

QMenu* TimerPill::build_running_menu() {
    auto* menu = new QMenu(this);
    QPointer<TimerPill> self(this);
    std::vector<Timer> list;
    try {
        if (store_) list = store_->active_all();
    } catch (...) {
        log_caught("timer pill: list");
    }
    const double now = sync_clock().now();
    for (const Timer& t : list) {
        const QString name = surfaces::plain_menu(pill_name(t));
        QAction* head = menu->addAction(name + QStringLiteral("   ") + clock_text(t, now));
        head->setEnabled(false);
        const std::string id = t.id;
        menu->addAction(QStringLiteral("    ") + (t.paused() ? QStringLiteral("Resume ") : QStringLiteral("Pause ")) + name,
                        this, [self, id] {
                            if (self) self->toggle_pause(id);
                        });
        menu->addAction(QStringLiteral("    Stop ") + name, this, [self, id] {
            if (self) self->stop_timer(id);
        });
        menu->addSeparator();
    }
    menu->addAction(QStringLiteral("Open the Clock tab"), this, [self] {
        if (self) self->open_clock(QStringLiteral("timers"));
    });
    return menu;
}

void TimerPill::set_collapsed(bool on) {
    if (on == collapsed_) return;
    collapsed_ = on;
    if (on) {
        idle_->setText(QString());
        idle_->setToolTip(QStringLiteral("Timer: ") + QString::fromLatin1(kIdleTip));
        idle_->setAccessibleName(QStringLiteral("Timer"));
    } else {
        idle_->setText(QStringLiteral("Timer"));
        idle_->setToolTip(QString::fromLatin1(kIdleTip));
        idle_->setAccessibleName(QStringLiteral("Start a timer"));
    }
    name_->setVisible(!on && !running_->isHidden());
    updateGeometry();
    if (parentWidget() && parentWidget()->layout()) parentWidget()->layout()->invalidate();
}

}  // namespace orvane::gui::timer_pill
