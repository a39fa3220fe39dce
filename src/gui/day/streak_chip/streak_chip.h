// The program's only standing streak: a small amber pill on the Today page
// saying how many days in a row the person finished their day, shown only
// from three days on.  There is no warning about losing it and no streak
// anywhere else; below three days the chip is simply not there.
#pragma once

#include <QLabel>
#include <QPointer>

#include "gui/theme/motion.h"

namespace orvane {
class MissionStore;
}

namespace orvane::gui::streak_chip {

inline constexpr int MIN_DAYS_TO_SHOW = 3;
inline constexpr int LONGEST_WALK = 60;

// Finished days in a row ending yesterday (0 to 60); today never counts.
// A day without a record ends the walk, as does one that is not finished.
int compute_streak(const MissionStore& missions);

class StreakChip : public QLabel {
    Q_OBJECT
public:
    explicit StreakChip(QWidget* parent = nullptr);

    // Recomputes the count and shows, renews or hides the chip.
    void update_from_store(const MissionStore& missions);
    // The count as last computed.
    int days() const { return days_; }
    // The breathing glow (null before the chip first showed; it rests
    // while the chip is hidden).
    theme::motion::GlowPulse* pulse() const { return pulse_.data(); }

protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The steady glow; `breathe`: a few breaths too.
    void start_pulse(bool breathe);

    int days_ = 0;
    bool wanted_ = false;
    bool counted_ = false;
    QPointer<theme::motion::GlowPulse> pulse_;
};

}  // namespace orvane::gui::streak_chip
