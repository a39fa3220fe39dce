// The window shown while an alarm rings.  Snooze and Dismiss come first,
// above the time and the label, and both have keys (S; D or Escape).  While
// the card is up the tone repeats every 3.5 s for a minute, only when alarm
// sounds are switched on; the silent tone never plays.  The card decides
// nothing about the alarm: it reports which alarm was snoozed or dismissed,
// by id, and closes.  Several rings stack downwards from the top of the
// screen of the oldest card.  GUI thread only.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

#include "core/json.h"

class QPushButton;

namespace orvane {
class ConfigManager;
}
namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::alarm_card {

inline constexpr int RING_EVERY_MS = 3500;
inline constexpr double RING_FOR_S = 60.0;

// "Snooze 9 min"; 0 or less reads as 1.
QString snooze_label(int minutes);
// "7:05 AM", "12:00 PM", "12:30 AM": hour mod 24, minute mod 60.
QString time_text(int hh, int mm);

class AlarmCard : public QWidget {
    Q_OBJECT
public:
    // The tone plays through `ui` (the program's interface sounds).
    AlarmCard(controls::UiPorts& ui, const json& alarm, int snooze_minutes = 9, ConfigManager* config = nullptr,
              QWidget* parent = nullptr);
    ~AlarmCard() override;

    void snooze();
    void dismiss();
    // The record's tone key, "bell" when it has none.
    std::string tone() const;

    // One turn of the ring: what the ring timer runs every 3.5 s (the
    // first one when the card shows).
    void ring();
    int plays() const { return plays_; }
    bool ringing() const { return timer_.isActive(); }
    bool answered() const { return answered_; }
    QPushButton* snooze_button() const { return snooze_; }
    QPushButton* dismiss_button() const { return dismiss_; }
    QWidget* card() const { return card_; }

signals:
    void snoozed(const QString& id);
    void dismissed(const QString& id);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void answer(bool snoozed);

    controls::UiPorts& ui_;
    json alarm_;
    QString id_;
    int snooze_minutes_ = 9;
    ConfigManager* config_ = nullptr;
    bool answered_ = false;
    bool rang_at_show_ = false;
    int plays_ = 0;
    QTimer timer_;
    QWidget* card_ = nullptr;
    QPushButton* snooze_ = nullptr;
    QPushButton* dismiss_ = nullptr;
};

// Builds, places, shows, raises and activates a card; null when it cannot
// be built (the caller then rings the bell and shows a capsule instead).
AlarmCard* show_alarm(controls::UiPorts& ui, const json& alarm, int snooze_minutes = 9, ConfigManager* config = nullptr,
                      std::function<void(const QString&)> on_snooze = {},
                      std::function<void(const QString&)> on_dismiss = {});

// Every card shown and not yet closed, oldest first.
QList<QPointer<AlarmCard>> live_cards();
// Closes every live card; how many there were.
int close_all();

}  // namespace orvane::gui::alarm_card
