#include "gui/day/streak_chip/streak_chip.h"

#include <QDate>
#include <QGraphicsEffect>
#include <exception>

#include "core/caught.h"
#include "core/clock.h"
#include "data/day_records.h"
#include "data/mission_store.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::streak_chip {

namespace tk = theme;

namespace {

constexpr tk::Glow kStreakBase{242, 194, 48, 45, 12, 0, 0};

}  // namespace

int compute_streak(const MissionStore& missions) {
    try {
        QDate day = local_now().date().addDays(-1);
        int count = 0;
        for (int i = 0; i < LONGEST_WALK; ++i, day = day.addDays(-1)) {
            const auto record = missions.mission_for(day.toString(Qt::ISODate).toStdString());
            if (!record || !mission_is_complete(*record)) break;
            ++count;
        }
        return count;
    } catch (const std::exception&) {
        log_caught("streak count");
        return 0;
    }
}

StreakChip::StreakChip(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("streakChip"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    theme::palettes::set_stylesheet(
        this, QStringLiteral("QLabel#streakChip { background: rgba(242, 194, 48, 0.10); border: 1px solid rgba(242, "
                             "194, 48, 0.40); border-radius: %1px; color: %2; font-size: 10px; font-weight: 600; "
                             "padding: 4px 10px; }")
                  .arg(12)
                  .arg(QString::fromLatin1(tk::BRAND_AMBER_HOVER)));
    hide();
}

void StreakChip::update_from_store(const MissionStore& missions) {
    const int days = compute_streak(missions);
    days_ = days;
    if (days < MIN_DAYS_TO_SHOW) {
        counted_ = true;
        wanted_ = false;
        hide();
        if (pulse_) pulse_->stop();
        return;
    }
    setText(QStringLiteral("%1 days running").arg(days));
    const bool first_showing = !wanted_;
    wanted_ = true;
    show();
    // The first count of the run only learns the state: a streak the
    // person already had rests on its steady glow; one that appears while
    // the program runs breathes.
    if (first_showing) start_pulse(counted_);
    counted_ = true;
}

void StreakChip::start_pulse(bool breathe) {
    if (!pulse_) pulse_ = new theme::motion::GlowPulse(this, kStreakBase, tk::GLOW_AMBER_SOFT, tk::MOTION_CONTINUOUS_GLOW);
    // Only while the chip is really on screen: a hidden window wakes nothing.
    if (breathe && isVisible()) pulse_->start();
}

void StreakChip::hideEvent(QHideEvent* event) {
    QLabel::hideEvent(event);
    if (pulse_) pulse_->stop();
}

void StreakChip::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    // Back on screen (its window shown again): the steady glow, at once.
    if (wanted_ && !pulse_) start_pulse(false);
}

}  // namespace orvane::gui::streak_chip
