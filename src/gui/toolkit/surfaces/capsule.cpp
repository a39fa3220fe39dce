#include "gui/toolkit/surfaces/capsule.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/json.h"
#include "core/settings.h"
#include "core/text.h"
#include "gui/toolkit/surfaces/screens.h"
#include "gui/theme/icons.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::surfaces {

namespace {

namespace motion = orvane::gui::theme::motion;
namespace palettes = orvane::gui::theme::palettes;


struct Module {
    std::vector<QPointer<DesktopCapsule>> stack;
    const ConfigManager* config = nullptr;
};

Module& module() {
    static Module m;
    return m;
}

bool reduce_motion() {
    try {
        return motion::reduce_motion_enabled();
    } catch (...) {
        log_caught("capsule: reduce_motion");
        return false;
    }
}

void prune() {
    auto& s = module().stack;
    s.erase(std::remove_if(s.begin(), s.end(), [](const QPointer<DesktopCapsule>& c) { return c.isNull(); }), s.end());
}

// The first visible capsule of the stack other than `except`.
DesktopCapsule* anchor(const DesktopCapsule* except = nullptr) {
    for (const auto& c : module().stack)
        if (c && c != except && c->isVisible() && !c->closing()) return c;
    return nullptr;
}

QRect anchor_area(const DesktopCapsule* except = nullptr) {
    if (DesktopCapsule* a = anchor(except)) return screen_geometry(static_cast<const QWidget*>(a));
    return screen_geometry();
}

int centred_x(const QRect& area, int width) { return area.x() + area.width() / 2 - width / 2; }

void drop_lead(DesktopCapsule* lead);

void restack() {
    try {
        // Copies, per pinned area, in stack order.
        std::vector<std::pair<QRect, int>> next_y;
        for (const auto& lead : module().stack) {
            if (!lead) continue;
            for (DesktopCapsule* copy : lead->copies()) {
                if (!copy || copy->closing() || !copy->pinned_area()) continue;
                const QRect area = *copy->pinned_area();
                auto it = std::find_if(next_y.begin(), next_y.end(), [&](const auto& e) { return e.first == area; });
                if (it == next_y.end()) {
                    next_y.emplace_back(area, area.top() + CAPSULE_TOP_MARGIN);
                    it = next_y.end() - 1;
                }
                copy->slide_to(QPoint(centred_x(area, copy->width()), it->second));
                it->second += copy->height() + CAPSULE_GAP;
            }
        }
    } catch (...) {
        log_caught("capsule: restack (module)");
    }
    prune();
    QRect area;
    try {
        area = anchor_area();
    } catch (...) {
        log_caught("capsule: restack (anchor_area)");
        return;
    }
    int y = area.top() + CAPSULE_TOP_MARGIN;
    for (const auto& lead : module().stack) {
        if (!lead || lead->closing()) continue;
        lead->slide_to(QPoint(centred_x(area, lead->width()), y));
        y += lead->height() + CAPSULE_GAP;
    }
}

void drop_lead(DesktopCapsule* lead) {
    auto& s = module().stack;
    s.erase(std::remove_if(s.begin(), s.end(), [lead](const QPointer<DesktopCapsule>& c) { return c == lead || c.isNull(); }),
            s.end());
}

QString pill_style(const QString& accent) {
    return QStringLiteral(
               "QFrame#capsule { background: #2C334A; border: 1px solid %1; border-radius: 16px; }"
               " QLabel#capsuleText { color: #F5F7FA; font-size: 13px; font-weight: 500; background: transparent; }"
               " QPushButton#capsuleClose { background: transparent; border: none; color: #6a727f; font-size: 13px; }"
               " QPushButton#capsuleClose:hover { color: #F5F7FA; }"
               " QPushButton#capsuleAction { background: %1; color: #0F1115; border: none; border-radius: 8px;"
               " padding: 6px 14px; font-size: 12px; font-weight: 700; }"
               " QPushButton#capsuleAction:hover { background: %1; }"
               " QPushButton#capsuleSecondary { background: transparent; color: #9ba3b4;"
               " border: 1px solid rgba(255,255,255,0.14); border-radius: 8px; padding: 6px 12px; font-size: 12px;"
               " font-weight: 600; }"
               " QPushButton#capsuleSecondary:hover { color: #F5F7FA; border: 1px solid rgba(255,255,255,0.30); }")
        .arg(accent);
}

DesktopCapsule* show_impl(const QString& text, const CapsuleOptions& o, bool force_copies) {
    try {
        auto* lead = new DesktopCapsule(text, o.accent, o.action_label, o.secondary_label, o.duration_ms);
        if (o.on_action) QObject::connect(lead, &DesktopCapsule::action, lead, o.on_action);
        if (o.on_secondary) QObject::connect(lead, &DesktopCapsule::secondary, lead, o.on_secondary);
        QObject::connect(lead, &DesktopCapsule::closed, lead, [lead] {
            drop_lead(lead);
            for (DesktopCapsule* c : lead->copies()) c->leave();
        });

        prune();
        while (module().stack.size() >= static_cast<std::size_t>(CAPSULE_MAX)) {
            QPointer<DesktopCapsule> oldest = module().stack.front();
            try {
                if (oldest) oldest->dismiss();
            } catch (...) {
                log_caught("capsule: show_impl (oldest->dismiss)");
            }
            if (!module().stack.empty() && module().stack.front() == oldest) module().stack.erase(module().stack.begin());
        }
        module().stack.emplace_back(lead);

        const bool copies = force_copies || every_monitor_enabled(module().config);
        std::optional<QRect> home;
        std::vector<QRect> others;
        if (copies) {
            try {
                const auto screens = QGuiApplication::screens();
                if (screens.size() >= 2) {
                    DesktopCapsule* a = anchor(lead);
                    home = a ? screen_geometry(static_cast<const QWidget*>(a)) : screen_geometry();
                    std::vector<QRect> areas;
                    for (QScreen* s : screens) areas.push_back(s->availableGeometry());
                    others = copy_areas(*home, areas);
                }
            } catch (...) {
                log_caught("capsule: show_impl (QGuiApplication::screens)");
                home.reset();
                others.clear();
            }
        }
        lead->enter(home);
        for (const QRect& area : others) {
            try {
                auto* copy = new DesktopCapsule(text, o.accent, o.action_label, o.secondary_label, 0, lead, area);
                lead->add_copy(copy);
                copy->enter(area);
            } catch (...) {
                log_caught("capsule: show_impl (DesktopCapsule)");
            }
        }
        return lead;
    } catch (...) {
        log_caught("capsule: show_impl (DesktopCapsule)");
        return nullptr;
    }
}

}  // namespace

// ------------------------------------------------------------ the capsule

DesktopCapsule::DesktopCapsule(const QString& text, const QString& accent, const QString& action_label,
                               const QString& secondary_label, int duration_ms, DesktopCapsule* lead,
                               std::optional<QRect> pinned)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::NoDropShadowWindowHint),
      accent_(accent),
      duration_ms_(std::max(0, duration_ms)),
      lead_(lead),
      pinned_(pinned) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* pill = new QFrame(this);
    pill->setObjectName(QStringLiteral("capsule"));
    outer->addWidget(pill);
    palettes::set_stylesheet(this, pill_style(accent));

    auto* column = new QVBoxLayout(pill);
    column->setContentsMargins(16, 12, 12, 12);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    try {
        const QPixmap mark = theme::icons::pixmap_zuveve_mark_small(18);
        if (!mark.isNull()) {
            auto* icon = new QLabel(pill);
            icon->setPixmap(mark);
            icon->setAttribute(Qt::WA_TranslucentBackground);
            row->addWidget(icon, 0, Qt::AlignTop);
        }
    } catch (...) {
        log_caught("capsule: DesktopCapsule::DesktopCapsule");
    }
    text_ = new QLabel(pill);
    text_->setObjectName(QStringLiteral("capsuleText"));
    text_->setTextFormat(Qt::PlainText);
    text_->setText(text);
    text_->setWordWrap(true);
    row->addWidget(text_, 1);
    close_btn_ = new QPushButton(QString(QChar(0x2715)), pill);
    close_btn_->setObjectName(QStringLiteral("capsuleClose"));
    close_btn_->setFixedSize(24, 24);
    close_btn_->setCursor(Qt::PointingHandCursor);
    close_btn_->setToolTip(QStringLiteral("Dismiss"));
    close_btn_->setAccessibleName(QStringLiteral("Dismiss notification"));
    close_btn_->setFocusPolicy(Qt::NoFocus);
    connect(close_btn_, &QPushButton::clicked, this, &DesktopCapsule::dismiss);
    row->addWidget(close_btn_, 0, Qt::AlignTop);
    column->addLayout(row);

    if (!action_label.isEmpty() || !secondary_label.isEmpty()) {
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        buttons->addStretch(1);
        if (!action_label.isEmpty()) {
            action_btn_ = new QPushButton(action_label, pill);
            action_btn_->setObjectName(QStringLiteral("capsuleAction"));
            action_btn_->setFocusPolicy(Qt::NoFocus);
            action_btn_->setCursor(Qt::PointingHandCursor);
            connect(action_btn_, &QPushButton::clicked, this, [this] { answer(true); });
            buttons->addWidget(action_btn_);
        }
        if (!secondary_label.isEmpty()) {
            secondary_btn_ = new QPushButton(secondary_label, pill);
            secondary_btn_->setObjectName(QStringLiteral("capsuleSecondary"));
            secondary_btn_->setFocusPolicy(Qt::NoFocus);
            secondary_btn_->setCursor(Qt::PointingHandCursor);
            connect(secondary_btn_, &QPushButton::clicked, this, [this] { answer(false); });
            buttons->addWidget(secondary_btn_);
        }
        column->addLayout(buttons);
        setFixedWidth(CAPSULE_WIDTH_WITH_BUTTONS);
    } else {
        setFixedWidth(CAPSULE_WIDTH);
    }

    hide_timer_ = new QTimer(this);
    hide_timer_->setSingleShot(true);
    connect(hide_timer_, &QTimer::timeout, this, &DesktopCapsule::dismiss);
}

DesktopCapsule::~DesktopCapsule() = default;

std::vector<DesktopCapsule*> DesktopCapsule::copies() const {
    std::vector<DesktopCapsule*> out;
    for (const auto& c : copies_)
        if (c) out.push_back(c);
    return out;
}

void DesktopCapsule::add_copy(DesktopCapsule* copy) {
    copies_.emplace_back(copy);
    // Closing any copy closes the lead and every copy.
    connect(copy, &DesktopCapsule::closed, this, &DesktopCapsule::dismiss);
}

void DesktopCapsule::fit_height() {
    try {
        if (QLayout* l = layout()) {
            l->activate();
            const int h = l->hasHeightForWidth() ? l->totalHeightForWidth(width()) : l->totalSizeHint().height();
            if (h > 0) setFixedHeight(h);
        }
    } catch (...) {
        log_caught("capsule: DesktopCapsule::fit_height");
        adjustSize();
    }
}

void DesktopCapsule::enter(std::optional<QRect> given) {
    fit_height();
    QPoint target(100, 20);
    try {
        QRect area;
        int above = 0;
        if (pinned_) {
            area = *pinned_;
            for (const auto& lead : module().stack) {
                if (!lead) continue;
                for (DesktopCapsule* c : lead->copies()) {
                    if (c == this) break;
                    if (c->pinned_area() == area && !c->closing()) above += c->height() + CAPSULE_GAP;
                }
            }
        } else {
            area = given ? *given : anchor_area(this);
            for (const auto& c : module().stack)
                if (c && c != this && !c->closing()) above += c->height() + CAPSULE_GAP;
        }
        target = QPoint(centred_x(area, width()), area.top() + CAPSULE_TOP_MARGIN + above);
    } catch (...) {
        log_caught("capsule: DesktopCapsule::enter");
        target = QPoint(100, 20);
    }
    if (reduce_motion()) {
        move(target);
        setWindowOpacity(1.0);
        show();
        raise();
    } else {
        move(target.x(), target.y() - height() - CAPSULE_TOP_MARGIN);
        setWindowOpacity(0.0);
        show();
        raise();
        auto* group = new QParallelAnimationGroup(this);
        auto* slide = new QPropertyAnimation(this, "pos", group);
        slide->setDuration(CAPSULE_SLIDE_MS);
        slide->setEndValue(target);
        slide->setEasingCurve(QEasingCurve::OutCubic);
        auto* fade = new QPropertyAnimation(this, "windowOpacity", group);
        fade->setDuration(CAPSULE_FADE_MS);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        group->addAnimation(slide);
        group->addAnimation(fade);
        group->start(QAbstractAnimation::DeleteWhenStopped);
    }
    if (duration_ms_ > 0) hide_timer_->start(duration_ms_);
}

void DesktopCapsule::slide_to(const QPoint& target) {
    if (reduce_motion()) {
        move(target);
        return;
    }
    auto* slide = new QPropertyAnimation(this, "pos", this);
    slide->setDuration(CAPSULE_SLIDE_MS);
    slide->setStartValue(pos());
    slide->setEndValue(target);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void DesktopCapsule::answer(bool primary) {
    DesktopCapsule* owner = lead_ ? lead_.data() : this;
    if (pinned_ && !lead_) return;  // a copy whose lead has gone
    // Once leaving, a late press during the exit never fires twice.
    if (owner->closing_ || closing_) return;
    if (!owner->copies().empty() && owner->answered_) return;
    owner->answered_ = true;
    if (primary) emit owner->action();
    else emit owner->secondary();
    owner->dismiss();
}

void DesktopCapsule::dismiss() {
    if (pinned_) {
        if (lead_) lead_->dismiss();
        return;
    }
    if (closing_) return;
    closing_ = true;
    hide_timer_->stop();
    drop_lead(this);
    restack();
    for (DesktopCapsule* c : copies()) c->leave();
    leave();
}

void DesktopCapsule::leave() {
    if (pinned_) {
        if (closing_) return;
        closing_ = true;
    }
    if (!isVisible() || reduce_motion()) {
        finish_close();
        return;
    }
    auto* group = new QParallelAnimationGroup(this);
    auto* slide = new QPropertyAnimation(this, "pos", group);
    slide->setDuration(CAPSULE_SLIDE_MS);
    slide->setEndValue(pos() - QPoint(0, CAPSULE_EXIT_RISE));
    slide->setEasingCurve(QEasingCurve::OutCubic);
    auto* fade = new QPropertyAnimation(this, "windowOpacity", group);
    fade->setDuration(CAPSULE_FADE_MS);
    fade->setEndValue(0.0);
    group->addAnimation(slide);
    group->addAnimation(fade);
    group->start(QAbstractAnimation::DeleteWhenStopped);
    QTimer::singleShot(CAPSULE_CLOSE_MS, this, &DesktopCapsule::finish_close);
}

void DesktopCapsule::emit_closed_once() {
    if (closed_emitted_) return;
    closed_emitted_ = true;
    emit closed();
}

void DesktopCapsule::finish_close() {
    emit_closed_once();
    hide();
    close();
    deleteLater();
}

void DesktopCapsule::closeEvent(QCloseEvent* event) {
    // Closed by other means (the system): the same as a dismissal.
    if (!closing_) {
        closing_ = true;
        hide_timer_->stop();
        drop_lead(this);
        emit_closed_once();
        restack();
        deleteLater();
    } else {
        emit_closed_once();
    }
    event->accept();
}

// ------------------------------------------------------------- the module

DesktopCapsule* show_capsule(const QString& text, const CapsuleOptions& options) {
    return show_impl(text, options, false);
}

DesktopCapsule* show_capsule_on_every_monitor(const QString& text, const CapsuleOptions& options) {
    return show_impl(text, options, true);
}

void configure(const ConfigManager* config) { module().config = config; }

bool every_monitor_enabled(const ConfigManager* config) {
    return config && settings::notifications_on_all_monitors.get(*config);
}

std::vector<DesktopCapsule*> capsule_stack() {
    std::vector<DesktopCapsule*> out;
    for (const auto& c : module().stack)
        if (c) out.push_back(c);
    return out;
}

std::vector<QRect> copy_areas(const QRect& home, const std::vector<QRect>& areas) {
    std::vector<QRect> out;
    for (const QRect& a : areas)
        if (a != home && std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
    return out;
}

}  // namespace orvane::gui::surfaces
