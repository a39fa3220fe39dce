#include "gui/window/tour/tour.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "core/log.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/system_words.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/sidebar/sidebar_nav.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::tour {

namespace {

// The Apps & Sites stop names the hosts file as this system has it.
QString hosts_words() {
    return windows_system() ? QStringLiteral("your Windows hosts file") : QStringLiteral("this computer's hosts file");
}

QString what_of(const std::exception_ptr& e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return QString::fromUtf8(ex.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
    return {};
}

QString explanation_qss() {
    return QStringLiteral(
        "QDialog#tourExplanation { background: #2C334A; }"
        "QLabel#tourTitle { color: #F5F7FA; font-size: 16px; font-weight: 700; background: transparent; }"
        "QLabel#tourBody { color: #cfd6e0; font-size: 13px; background: transparent; }"
        "QPushButton#tourNext { background: #18C8C8; color: #0F1115; border: none; border-radius: 8px; "
        "padding: 8px 24px; font-size: 13px; font-weight: 700; }"
        "QPushButton#tourNext:hover { background: #2ed8d8; }");
}

}  // namespace

// ------------------------------------------------------------- TourOverlay

TourOverlay::TourOverlay(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("tourOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    if (window) setGeometry(window->rect());
}

void TourOverlay::set_spotlight(std::optional<QRect> rect) {
    if (spot_ == rect) return;
    spot_ = rect;
    update();
}

void TourOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor dim(0, 0, 0, kDimAlpha);
    if (!spot_) {
        p.fillRect(rect(), dim);
        return;
    }
    const QRectF hole = QRectF(spot_->adjusted(-kSpotGrow, -kSpotGrow, kSpotGrow, kSpotGrow));
    QPainterPath all;
    all.addRect(QRectF(rect()));
    QPainterPath lit;
    lit.addRoundedRect(hole, kSpotRadius, kSpotRadius);
    p.fillPath(all.subtracted(lit), dim);
    // The outline is the tour's own teal, whatever the accent.
    p.setPen(QPen(QColor(QString::fromLatin1(kTourAccent)), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(hole, kSpotRadius, kSpotRadius);
}

// ---------------------------------------------------------------- TourChip

TourChip::TourChip(controls::UiPorts& ui, const TourStop& stop, QWidget* window)
    : QFrame(window), ui_(ui), stop_(stop), window_(window) {
    setObjectName(QStringLiteral("tourchip"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
    theme::palettes::set_stylesheet(
        this, QStringLiteral("QFrame#tourchip { background: rgba(15,17,21,0.99); border: 1px solid #18C8C8; "
                             "border-radius: 14px; }"
                             "QFrame#tourchipDot { background: #18C8C8; border: none; border-radius: 4px; }"
                             "QLabel#tourchipLabel { color: #F5F7FA; font-size: 12px; font-weight: 600; "
                             "background: transparent; border: none; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 8, 6);
    row->setSpacing(6);
    auto* dot = new QFrame(this);
    dot->setObjectName(QStringLiteral("tourchipDot"));
    dot->setFixedSize(8, 8);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("tourchipLabel"));
    label_->setTextFormat(Qt::PlainText);
    label_->setText(stop.label);
    row->addWidget(label_);

    auto* fx = new QGraphicsOpacityEffect(dot);
    fx->setOpacity(1.0);
    dot->setGraphicsEffect(fx);
    pulse_ = new QPropertyAnimation(fx, "opacity", this);
    pulse_->setDuration(kPulseMs);
    pulse_->setStartValue(1.0);
    pulse_->setKeyValueAt(0.5, 0.35);
    pulse_->setEndValue(1.0);
    pulse_->setEasingCurve(QEasingCurve::InOutSine);
    pulse_->setLoopCount(-1);
    pulse_->start();
    adjustSize();
}

std::optional<QRect> TourChip::place() {
    if (dismissed_) return std::nullopt;
    QWidget* window = window_;
    QWidget* target = stop_.target;
    if (!target) {
        // The target was deleted: this stop counts as done and the tour
        // moves on.
        QTimer::singleShot(0, this, &TourChip::dismiss);
        return std::nullopt;
    }
    if (!window || !target->isVisible()) return std::nullopt;
    QRect anchor = target->rect();
    if (stop_.anchor_rect_fn) {
        const std::optional<QRect> r = stop_.anchor_rect_fn();
        if (!r || r->isEmpty()) return std::nullopt;
        anchor = *r;
    }
    const QPoint tl = target->mapTo(window, anchor.topLeft());
    const QRect in_window(tl, anchor.size());
    adjustSize();
    int x = in_window.left();
    int y = in_window.top() + in_window.height() + 8;
    x = std::max(4, std::min(x, window->width() - width() - 4));
    y = std::max(4, std::min(y, window->height() - height() - 4));
    move(x, y);
    return in_window;
}

void TourChip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    event->accept();
    if (clicked_ || dismissed_) return;
    clicked_ = true;
    QPointer<TourChip> self(this);
    if (stop_.navigate) {
        try {
            stop_.navigate();
        } catch (...) {
            log::warningf("tour chip navigate failed: %s", what_of(std::current_exception()).toStdString());
        }
    }
    if (!self) return;
    try {
        run_explanation(ui_, stop_, window_);
    } catch (...) {
        log::warningf("tour chip popup failed: %s", what_of(std::current_exception()).toStdString());
    }
    // Whatever happened, the tour goes on: a broken stop cannot hold it.
    if (self) dismiss();
}

void TourChip::dismiss() {
    if (dismissed_) return;
    dismissed_ = true;
    if (pulse_) pulse_->stop();
    emit dismissed();
    hide();
    deleteLater();
}

// --------------------------------------------------------- TourExplanation

TourExplanation::TourExplanation(const TourStop& stop, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("tourExplanation"));
    setWindowTitle(stop.popup_title);
    setModal(true);
    setMinimumWidth(440);
    theme::palettes::set_stylesheet(this, explanation_qss());
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 20, 24, 20);
    col->setSpacing(12);
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("tourTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setText(stop.popup_title);
    col->addWidget(title);
    auto* body = new QLabel(this);
    body->setObjectName(QStringLiteral("tourBody"));
    // Rich text only for the line height; the body is escaped.
    body->setTextFormat(Qt::RichText);
    body->setText(QStringLiteral("<div style=\"line-height: 155%;\">%1</div>").arg(stop.popup_body.toHtmlEscaped()));
    body->setWordWrap(true);
    col->addWidget(body);
    col->addStretch(1);
    col->addSpacing(6);
    auto* foot = new QHBoxLayout;
    foot->addStretch(1);
    next_ = new QPushButton(QStringLiteral("Got it, next \u2192"), this);
    next_->setObjectName(QStringLiteral("tourNext"));
    next_->setCursor(Qt::PointingHandCursor);
    next_->setDefault(true);
    connect(next_, &QPushButton::clicked, this, &QDialog::accept);
    foot->addWidget(next_);
    col->addLayout(foot);
}

void run_explanation(controls::UiPorts& ui, const TourStop& stop, QWidget* window) {
    TourExplanation dialog(stop, window);
    ui.run_dialog(dialog);
}

// ------------------------------------------------------ TourChipController

TourChipController::TourChipController(controls::UiPorts& ui, QWidget* window)
    : QObject(window), ui_(ui), window_(window) {
    setObjectName(QStringLiteral("tourController"));
    if (window) window->installEventFilter(this);
}

TourChipController::~TourChipController() {
    if (window_) window_->removeEventFilter(this);
}

bool TourChipController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && running_) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::LayoutRequest:
            if (!place_queued_) {
                place_queued_ = true;
                QTimer::singleShot(0, this, [this] {
                    place_queued_ = false;
                    place_all();
                });
            }
            break;
        default:
            break;
        }
    }
    return false;
}

void TourChipController::start_tour(const std::vector<TourStop>& stops) {
    if (stops.empty() || !window_) return;
    if (running_) stop_tour();
    stops_ = stops;
    running_ = true;
    pos_ = -1;
    overlay_ = new TourOverlay(window_);
    overlay_->show();
    skip_ = new QPushButton(QStringLiteral("Skip tour"), window_);
    skip_->setObjectName(QStringLiteral("tourSkip"));
    skip_->setCursor(Qt::PointingHandCursor);
    theme::palettes::set_stylesheet(
        skip_, QStringLiteral("QPushButton#tourSkip { background: rgba(15,17,21,0.97); color: #cfd6e0; "
                              "border: 1px solid rgba(255,255,255,0.18); border-radius: 18px; padding: 8px 18px; "
                              "font-size: 12px; font-weight: 600; }"
                              "QPushButton#tourSkip:hover { color: #F5F7FA; border: 1px solid rgba(255,255,255,0.3); }"));
    connect(skip_, &QPushButton::clicked, this, &TourChipController::stop_tour);
    skip_->show();
    progress_ = new QLabel(window_);
    progress_->setObjectName(QStringLiteral("tourProgress"));
    progress_->setTextFormat(Qt::PlainText);
    theme::palettes::set_stylesheet(
        progress_, QStringLiteral("QLabel#tourProgress { color: #9aa3b2; font-size: 11px; "
                                  "background: rgba(15,17,21,0.85); border: 1px solid rgba(255,255,255,0.10); "
                                  "border-radius: 12px; padding: 4px 10px; }"));
    progress_->show();
    show_next();
}

void TourChipController::stop_tour() {
    running_ = false;
    for (QWidget* w : {static_cast<QWidget*>(chip_.data()), static_cast<QWidget*>(overlay_.data()),
                       static_cast<QWidget*>(skip_.data()), static_cast<QWidget*>(progress_.data())}) {
        if (!w) continue;
        w->hide();
        w->deleteLater();
    }
    if (chip_) chip_->disconnect(this);
    chip_ = nullptr;
    overlay_ = nullptr;
    skip_ = nullptr;
    progress_ = nullptr;
    stops_.clear();
    pos_ = -1;
    emit tour_finished();
}

void TourChipController::show_next() {
    if (!running_) return;
    if (chip_) {
        chip_->disconnect(this);
        chip_->dismiss();
    }
    ++pos_;
    while (pos_ < stop_count() && !stops_[pos_].target) ++pos_;
    if (pos_ >= stop_count()) {
        stop_tour();
        return;
    }
    auto* chip = new TourChip(ui_, stops_[pos_], window_);
    connect(chip, &TourChip::dismissed, this, [this] {
        QTimer::singleShot(kNextStopMs, this, [this] { show_next(); });
    });
    chip_ = chip;
    chip->show();
    if (progress_) {
        progress_->setText(QStringLiteral("%1 of %2").arg(pos_ + 1).arg(stop_count()));
        progress_->adjustSize();
    }
    place_all();
}

void TourChipController::place_all() {
    if (!running_ || !window_) return;
    QWidget* w = window_;
    if (overlay_) {
        overlay_->setGeometry(w->rect());
        overlay_->raise();
    }
    std::optional<QRect> spot;
    if (chip_) spot = chip_->place();
    if (overlay_) overlay_->set_spotlight(spot);
    if (skip_) {
        skip_->adjustSize();
        skip_->move(w->width() - skip_->width() - 20, w->height() - skip_->height() - 20);
        skip_->raise();
    }
    if (progress_) {
        progress_->adjustSize();
        progress_->move(w->width() - progress_->width() - 20, w->height() - 64 - progress_->height());
        progress_->raise();
    }
    if (chip_) chip_->raise();
}

// ------------------------------------------------------ the window's stops

std::vector<TourStop> dashboard_stops(dashboard::Dashboard& w) {
    std::vector<TourStop> stops;
    sidebar::SidebarShell* tabs = w.tabs();
    QPointer<dashboard::Dashboard> win(&w);
    const auto page_of = [tabs](const char* part) {
        if (!tabs) return -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i).toLower().contains(QLatin1String(part))) return i;
        return -1;
    };
    const auto page_stop = [&](const char* part, const char* label, const char* title, const QString& body) {
        const int index = page_of(part);
        if (index < 0) return;
        QPointer<sidebar::SidebarNav> nav(tabs->tabBar());
        TourStop s;
        s.target = tabs->tabBar();
        s.label = QStringLiteral("Click: ") + QString::fromUtf8(label);
        s.popup_title = QString::fromUtf8(title);
        s.popup_body = body;
        s.navigate = [win, index] {
            if (!win) return;
            win->tabs()->setCurrentIndex(index);
            win->show_and_raise();
        };
        s.anchor_rect_fn = [nav, index]() -> std::optional<QRect> {
            if (!nav) return std::nullopt;
            const QRect r = nav->tabRect(index);
            if (r.isEmpty()) return std::nullopt;
            return r;
        };
        stops.push_back(std::move(s));
    };
    const auto control_stop = [&](QWidget* control, const char* label, const char* title, const QString& body,
                                  std::function<void()> navigate) {
        if (!control || !control->isVisible()) return;
        TourStop s;
        s.target = control;
        s.label = QStringLiteral("Click: ") + QString::fromUtf8(label);
        s.popup_title = QString::fromUtf8(title);
        s.popup_body = body;
        s.navigate = std::move(navigate);
        stops.push_back(std::move(s));
    };

    page_stop("today", "Today", "Today",
              QStringLiteral("Your day lives here: a list of what you want to get done, in the order you want to do "
                             "it.  The top one is your current task, and when you drift, that is what Orvane brings "
                             "you back to.  A mission, one line about what the day is for, is optional.  Add one "
                             "from the \u22ee menu on the card and it is kept in mind too."));
    const int today = page_of("today");
    control_stop(w.header_parts().cowork_main_btn, "Body-doubling", "Co-working sessions",
                 QStringLiteral("Pick an intent + a duration.  Orvane sits with you as a quiet companion for the "
                                "block - banner + live timer inside the companion chat.  No distraction blocking, no "
                                "scoring.  Just presence.  Optional friend-on-a-call mode adds AI next-step "
                                "suggestions."),
                 [win, today] {
                     if (!win) return;
                     if (today >= 0) win->tabs()->setCurrentIndex(today);
                     win->show_and_raise();
                 });
    page_stop("calendar", "Plan your days", "Calendar",
              QStringLiteral("Your days, a week or a month at a time.  Plan a day ahead and it opens on Start your "
                             "day that morning, already filled in.  Your goals sit beside the days: put a step on a "
                             "day and it becomes a task there.  Block schedules show on the days they run, and the "
                             "days ahead say when you usually focus best."));
    page_stop("about me", "Tell Orvane about you", "About me",
              QStringLiteral("Who you are, what you are working on and what pulls you off it, in your own words.  "
                             "Orvane reads this page before every check-in, so the better it is, the better every "
                             "nudge gets.  What Orvane remembers about you is a separate list, in Settings, Privacy "
                             "& data, where you can change or remove any of it."));
    page_stop("apps", "Block and limit apps", "Apps & Sites",
              QStringLiteral("Block apps you never want open during work, or put a time limit on them (warn me after "
                             "N minutes, then close it).  The default times for every app are in Settings, Nudges "
                             "and blocking; one app can have its own with Time limit.  To add an app, pick it from "
                             "what is open and installed on this computer.  Website blocking edits %1, so the "
                             "first edit needs admin elevation.  The Schedules tab inside switches whole rule sets "
                             "on automatically at set times and days: strict during work hours, loose in the "
                             "evening, off on weekends.")
                  .arg(hosts_words()));
    page_stop("companion", "Your companion", "Companion",
              QStringLiteral("Your companion, front and center.  A full chat surface: talk to it any time - ask about "
                             "your day, think out loud, vent, paste big chunks of text, or work through something "
                             "complicated.  Nudges, check-ins, and your end-of-day reflection all land here too.  "
                             "Pop it out as a small floating window with the button up top, and tune its check-in "
                             "schedule and active hours over in Settings."));
    page_stop("brain", "Capture loose thoughts", "Brain Dump",
              QStringLiteral("Anything that pops into your head - a task, a reminder, a half-formed idea, a "
                             "question.  Capture it here so you don't have to hold it in your head.  Orvane "
                             "auto-categorizes, and reminder-shaped captures get a 'set a reminder?' prompt."));
    page_stop("settings", "Everything is configurable", "Settings",
              QStringLiteral("AI mode, daily reflection time, weekly retrospective day, cowork defaults, reminder "
                             "fire mode, theme, companion active hours - everything you set during onboarding lives "
                             "here if you want to change it.  History, your past days and how long each app had "
                             "you, is here too."));
    control_stop(w.header_parts().feedback_btn, "Send feedback", "Feedback",
                 QStringLiteral("The single most valuable thing you can click during the first few weeks of using "
                                "Orvane.  Sends a bug report or feature idea straight to Quennet (the guy who built "
                                "this).  Lives in the header so it's always one click away no matter what tab you're "
                                "on.  Don't be shy - every report shapes what gets fixed next."),
                 [win] {
                     if (win) win->show_and_raise();
                 });
    return stops;
}

TourChipController* tour_of(dashboard::Dashboard& window) {
    return window.findChild<TourChipController*>(QStringLiteral("tourController"), Qt::FindDirectChildrenOnly);
}

void start_dashboard_tour(dashboard::Dashboard& window) {
    // One controller per window, so two tours never run side by side.
    TourChipController* controller = tour_of(window);
    if (controller && controller->running()) controller->stop_tour();
    const std::vector<TourStop> stops = dashboard_stops(window);
    if (stops.empty()) return;
    if (!controller) controller = new TourChipController(window.ui(), &window);
    log::infof("The guided tour starts with %d stops", static_cast<int>(stops.size()));
    controller->start_tour(stops);
}

}  // namespace orvane::gui::tour
