#include "gui/calendar_clock/clock_capsule/clock_capsule.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <map>
#include <vector>

#include "core/caught.h"
#include "core/sync_clock.h"
#include "data/timers.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/toolkit/surfaces/screens.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::clock_capsule {

namespace {

// The register: the only reference to each capsule, one per timer id.
std::map<std::string, QPointer<ClockCapsule>>& capsules() {
    static std::map<std::string, QPointer<ClockCapsule>> map;
    return map;
}

QString capsule_style() {
    return QStringLiteral(
        "QFrame#clockCapsuleCard { background: #11141b; border: 1px solid #18C8C8; border-radius: 14px; }"
        "QLabel#clockCapsuleTitle { color: #18C8C8; font-size: 11px; font-weight: 700; letter-spacing: 1px;"
        "  background: transparent; }"
        "QLabel#clockCapsuleTime { color: #F5F7FA; font-size: 34px; font-weight: 800; background: transparent; }"
        "QPushButton { background: transparent; border: none; color: #cfd5df; font-size: 12px; font-weight: 700;"
        "  padding: 2px 6px; border-radius: 6px; }"
        "QPushButton:hover { color: #FFFFFF; background: rgba(255, 255, 255, 0.06); }"
        "QPushButton:disabled { color: #5b626e; }");
}

}  // namespace

ClockCapsule::ClockCapsule(TimerStore* store, std::string timer_id, std::function<void()> on_pop_in,
                           std::function<void()> on_local_change, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::NoDropShadowWindowHint),
      store_(store),
      id_(std::move(timer_id)),
      on_pop_in_(std::move(on_pop_in)),
      on_local_change_(std::move(on_local_change)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("clockCapsule"));
    theme::palettes::set_stylesheet(this, capsule_style());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("clockCapsuleCard"));
    card_ = card;
    outer->addWidget(card);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(16, 10, 10, 12);
    col->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    title_ = new QLabel(card);
    title_->setObjectName(QStringLiteral("clockCapsuleTitle"));
    title_->setTextFormat(Qt::PlainText);
    pause_ = new QPushButton(QStringLiteral("Pause"), card);
    pop_in_ = new QPushButton(QStringLiteral("Pop back in"), card);
    pop_in_->setAccessibleName(QStringLiteral("Pop back in"));
    close_ = new QPushButton(QStringLiteral("\u2715"), card);
    close_->setFixedSize(24, 22);
    close_->setToolTip(QStringLiteral("Close this window. The timer keeps running in the Clock tab."));
    close_->setAccessibleName(QStringLiteral("Close this window"));
    for (QPushButton* b : {pause_, pop_in_, close_}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::TabFocus);
    }
    top->addWidget(title_);
    top->addStretch(1);
    top->addWidget(pause_);
    top->addWidget(pop_in_);
    top->addWidget(close_);
    col->addLayout(top);
    time_ = new QLabel(card);
    time_->setObjectName(QStringLiteral("clockCapsuleTime"));
    col->addWidget(time_);

    connect(pause_, &QPushButton::clicked, this, [this] { toggle_pause(); });
    connect(pop_in_, &QPushButton::clicked, this, [this] { pop_back_in(); });
    connect(close_, &QPushButton::clicked, this, [this] { close(); });
    if (store_) {
        const auto again = [this] { refresh(); };
        connect(store_, &TimerStore::timer_added, this, again);
        connect(store_, &TimerStore::timer_updated, this, again);
        connect(store_, &TimerStore::timer_removed, this, again);
    }
    tick_ = new QTimer(this);
    tick_->setInterval(TICK_MS);
    connect(tick_, &QTimer::timeout, this, [this] { refresh(); });
    tick_->start();
    refresh();
}

ClockCapsule::~ClockCapsule() { leave_register(); }

void ClockCapsule::leave_register() {
    auto& reg = capsules();
    const auto it = reg.find(id_);
    if (it != reg.end() && (it->second == this || it->second.isNull())) reg.erase(it);
}

void ClockCapsule::refresh() {
    if (closing_) return;
    std::optional<Timer> t;
    try {
        if (store_) t = store_->get(id_);
    } catch (...) {
        log_caught("clock capsule: read the timer");
        t.reset();
    }
    if (!t) {
        close();
        return;
    }
    const QString title = QString::fromStdString(timer_title(*t));
    title_->setText(title.toUpper());
    QString time;
    if (!t->active()) {
        time = t->outcome == "finished" ? QStringLiteral("done") : QStringLiteral("stopped");
        pause_->setEnabled(false);
    } else {
        const double now = sync_clock().now();
        time = QString::fromStdString(format_clock(t->countdown() ? t->remaining(now) : t->elapsed(now)));
        pause_->setEnabled(true);
        if (t->paused()) {
            pause_->setText(QStringLiteral("Resume"));
            pause_->setToolTip(surfaces::plain_tip(QStringLiteral("Start %1 moving again.").arg(title)));
            pause_->setAccessibleName(QStringLiteral("Resume %1").arg(title));
        } else {
            pause_->setText(QStringLiteral("Pause"));
            pause_->setToolTip(surfaces::plain_tip(QStringLiteral("Hold %1 where it is.").arg(title)));
            pause_->setAccessibleName(QStringLiteral("Pause %1").arg(title));
        }
    }
    if (time_->text() != time) time_->setText(time);
    setAccessibleName(title + QStringLiteral(", ") + time);
    pop_in_->setToolTip(surfaces::plain_tip(QStringLiteral("Put this window away and show %1 in the Clock tab.").arg(title)));
}

void ClockCapsule::toggle_pause() {
    try {
        if (!store_) return;
        const std::optional<Timer> t = store_->get(id_);
        if (!t || !t->active()) return;
        if (t->paused()) store_->resume(id_);
        else store_->pause(id_);
    } catch (...) {
        log_caught("clock capsule: pause");
    }
    refresh();
    try {
        if (on_local_change_) on_local_change_();
    } catch (...) {
        log_caught("clock capsule: report the change");
    }
}

void ClockCapsule::pop_back_in() {
    std::function<void()> back = on_pop_in_;
    close();
    try {
        if (back) back();
    } catch (...) {
        log_caught("clock capsule: pop back in");
    }
}

void ClockCapsule::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        drag_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void ClockCapsule::mouseMoveEvent(QMouseEvent* e) {
    if (drag_ && (e->buttons() & Qt::LeftButton)) {
        move(e->globalPosition().toPoint() - *drag_);
        e->accept();
        return;
    }
    QWidget::mouseMoveEvent(e);
}

void ClockCapsule::mouseReleaseEvent(QMouseEvent* e) {
    drag_.reset();
    QWidget::mouseReleaseEvent(e);
}

void ClockCapsule::closeEvent(QCloseEvent* e) {
    closing_ = true;
    if (tick_) tick_->stop();
    leave_register();
    QWidget::closeEvent(e);
}

ClockCapsule* popped_out(const std::string& timer_id) {
    auto& reg = capsules();
    const auto it = reg.find(timer_id);
    if (it == reg.end()) return nullptr;
    if (it->second.isNull()) {
        reg.erase(it);
        return nullptr;
    }
    return it->second.data();
}

ClockCapsule* pop_capsule(TimerStore* store, const std::string& timer_id, std::function<void()> on_pop_in,
                          std::function<void()> on_local_change) {
    try {
        if (timer_id.empty()) return nullptr;
        if (ClockCapsule* up = popped_out(timer_id)) {
            up->setWindowState(up->windowState() & ~Qt::WindowMinimized);
            up->show();
            up->raise();
            up->activateWindow();
            return up;
        }
        if (!store || !store->get(timer_id)) return nullptr;
        auto* cap = new ClockCapsule(store, timer_id, std::move(on_pop_in), std::move(on_local_change));
        auto& reg = capsules();
        reg[timer_id] = cap;
        try {
            // The screen of the oldest capsule still up; each further one
            // 24 px left of and below the one before it.
            static qint64 made = 0;
            cap->setProperty("capsule_order", ++made);
            QWidget* oldest = cap;
            for (auto& [id, c] : reg)
                if (c && c->property("capsule_order").toLongLong() < oldest->property("capsule_order").toLongLong())
                    oldest = c;
            QWidget* anchor = oldest == cap ? nullptr : oldest;
            const QRect area = surfaces::screen_geometry(anchor ? anchor : static_cast<const QWidget*>(nullptr));
            cap->adjustSize();
            const int step = 24 * (static_cast<int>(reg.size()) - 1);
            cap->move(area.right() + 1 - cap->width() - 40 - step, area.top() + 60 + step);
        } catch (...) {
            log_caught("clock capsule: place");
        }
        cap->show();
        cap->raise();
        return cap;
    } catch (...) {
        log_caught("clock capsule: pop out");
        return nullptr;
    }
}

int close_all() {
    auto& reg = capsules();
    std::vector<QPointer<ClockCapsule>> all;
    for (auto& [id, c] : reg) all.push_back(c);
    reg.clear();
    int n = 0;
    for (auto& c : all) {
        if (!c) continue;
        ++n;
        try {
            c->close();
        } catch (...) {
            log_caught("clock capsule: close");
        }
    }
    return n;
}

}  // namespace orvane::gui::clock_capsule
