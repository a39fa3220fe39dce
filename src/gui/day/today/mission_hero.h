// The large card at the top of the Today page: the day's mission, a kicker
// saying what the headline is, the headline (the task in hand, or a line
// about the list), a meta line, chips for what the person taught the
// program today and for breaks taken, the focus ring and a row of actions.
// The card holds no data and touches no store: the page pushes everything
// in through setters and hands it a source for today's ring minutes.
//
// The same module plays the completion moment: the card's amber flash,
// confetti over the window and a check mark that scales in and fades.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/json.h"
#include "gui/theme/motion.h"
#include "gui/day/today/delays.h"
#include "gui/day/today/ring_breakdown.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;

namespace orvane::gui::today {

class FocusRing;

inline constexpr int LIVE_MS = 60000;
inline constexpr int FLASH_MS = 800;
inline constexpr int HOLD_MS = 600;
inline constexpr int FADE_MS = 400;
inline constexpr int CARD_BURST = 32;
inline constexpr int WINDOW_BURST = 55;
inline constexpr char HERO_FIRST_HEADLINE[] = "What is first today?";
inline constexpr char HERO_FIRST_KICKER[] = "TODAY";
inline constexpr char MISSION_CAPTION[] = "TODAY'S MISSION";
inline constexpr char MISSION_COMPLETE_KICKER[] = "MISSION COMPLETE  \u2713";
inline constexpr char DONE_GREEN[] = "#3DDC97";
inline constexpr char LEARNED_TIP[] = "Apps you taught Orvane to leave alone today.  Click to review or undo.";

// Today's (focused, distracted) minutes, or nothing.
using LiveSource = std::function<std::optional<std::pair<double, double>>()>;

// The learned-today chip's text for these display names ("" for none).
QString learned_text(const QStringList& names);
// The breaks chip's text for a count ("" when it hides the chip).
QString breaks_text(const json& count);

class MissionHeroCard : public QFrame {
    Q_OBJECT
public:
    enum class AllDone { Unknown, No, Yes };

    // `delays` null: the real timers.
    explicit MissionHeroCard(QWidget* parent = nullptr, std::shared_ptr<Delays> delays = nullptr);
    ~MissionHeroCard() override;

    void set_goal(const QString& goal);
    void set_meta(const QString& meta);
    void set_why(const QString& why);
    void set_mission(const QString& goal, const QString& why = {});
    // No colour: the brand colour.
    void set_kicker(const QString& text, const QString& color = {});
    void set_complete(bool done);
    void set_ring_minutes(double focused, double distracted);
    void preview_ring(double focused, double distracted);
    void end_ring_preview();
    void set_tasks_done(long long done, long long total);
    void set_live_source(LiveSource fn);
    void set_breakdown_source(BreakdownFill fill);
    void refresh_breakdown();
    RingBreakdown* breakdown() const { return breakdown_; }
    FocusRing* focus_ring() const { return ring_; }
    void set_learned_today(const json& entries, std::function<void()> on_click = {});
    void set_breaks_today(const json& count);
    void add_action(QWidget* widget);
    void clear_actions();
    // The card's part of the celebration: amber for FLASH_MS, then back to
    // the teal glow; on_finished runs even when the card is gone by then.
    void flash_completion(std::function<void()> on_finished = {});

    // One live tick (what the 60 s timer runs).
    void live_tick();

    QLabel* kicker_label() const { return kicker_; }
    QString kicker_color() const { return kicker_color_; }
    QLabel* goal_label() const { return headline_; }
    QLabel* meta_label() const { return meta_; }
    QLabel* why_pill() const { return why_pill_; }
    QWidget* mission_block() const { return mission_block_; }
    QLabel* mission_text() const { return mission_text_; }
    QLabel* mission_why() const { return mission_why_; }
    QPushButton* learned_chip() const { return learned_chip_; }
    QLabel* breaks_chip() const { return breaks_chip_; }
    QTimer* live_timer() const { return live_timer_; }
    bool previewing() const { return preview_; }
    AllDone all_done() const { return all_done_; }
    theme::motion::GlowPulse* glow_pulse() const { return pulse_; }
    bool flashing() const { return flashing_; }
    // The one-shot delays its flash and the completion sequence run on.
    const std::shared_ptr<Delays>& delays() const { return delays_; }
    QHBoxLayout* actions_row() const { return actions_; }

signals:
    void tasks_all_done();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void restyle();
    // The steady glow; `breathe`: a few breaths too (after the flash).
    void start_glow(bool breathe);
    void rest_glow();
    void burst();

    QWidget* mission_block_ = nullptr;
    QLabel* mission_text_ = nullptr;
    QLabel* mission_why_ = nullptr;
    QLabel* kicker_ = nullptr;
    QLabel* headline_ = nullptr;
    QLabel* meta_ = nullptr;
    QLabel* why_pill_ = nullptr;
    QPushButton* learned_chip_ = nullptr;
    QLabel* breaks_chip_ = nullptr;
    FocusRing* ring_ = nullptr;
    RingBreakdown* breakdown_ = nullptr;
    QHBoxLayout* actions_ = nullptr;
    QTimer* live_timer_ = nullptr;
    LiveSource live_;
    std::function<void()> learned_click_;
    QString kicker_color_;
    bool preview_ = false;
    bool flashing_ = false;
    std::shared_ptr<Delays> delays_;
    AllDone all_done_ = AllDone::Unknown;
    QPointer<theme::motion::GlowPulse> pulse_;
};

// The check mark over the window at the end of a day's work.
class CompletionCheck : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double scale READ scale WRITE set_scale)
public:
    explicit CompletionCheck(QWidget* parent);
    double scale() const { return scale_; }
    void set_scale(double s);
    // The full diameter at scale 1: 32% of the smaller side, 120..220 px.
    double full_diameter() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double scale_ = 0.3;
};

// The completion sequence over `parent` (the main window), on `delays`:
// the card's flash at once, confetti at 100 ms, the check mark at 200 ms,
// on_finished at 300 ms.  No sound, message or toast: the callers add their
// own.
void celebrate_mission_complete(std::shared_ptr<Delays> delays, QWidget* parent, MissionHeroCard* hero_card = nullptr,
                                std::function<void()> on_finished = {});

}  // namespace orvane::gui::today
