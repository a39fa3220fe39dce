// The once-a-day asks: every ten minutes at most one capsule (finish the AI
// setup, sync standing still, then the asks whose rules live elsewhere).
// An ask that is due while a modal window is up or cards are held back (a
// call, a full-screen window) waits for the next check: it is not stamped.
#pragma once

#include <QObject>
#include <QString>
#include <string>

class QTimer;
class QWidget;

namespace orvane {
class ConfigManager;
}
namespace orvane::gui::controls {
class UiPorts;
}
namespace orvane::gui::surfaces {
class DesktopCapsule;
}

namespace orvane::gui::startup_appearance {

class StartQueue;

inline constexpr char FINISH_SETUP_TEXT[] =
    "Your AI companion isn't active yet. Sign in to finish setting it up.";
inline constexpr char NO_MISSION_TEXT[] = "Tell me what you're working on today and I'll start watching.";
inline constexpr char SYNC_EXPIRED_TEXT[] =
    "Your sign in expired, so I stopped syncing. Sign in again and I will pick up where I left off.";
inline constexpr char SYNC_SIGNED_OUT_TEXT[] =
    "You're signed out, so I stopped syncing. Sign in again and I will pick up where I left off.";

// What the asks read and where their buttons lead; the program answers
// them over its stores, engine, sync and window.
class AskFacts {
public:
    virtual ~AskFacts() = default;
    virtual bool onboarded() = 0;
    virtual bool can_serve() = 0;     // the AI engine answers now
    virtual bool sync_ready() = 0;    // sync switched on with consent
    virtual bool has_session() = 0;   // a saved account session
    virtual bool has_mission_today() = 0;
    virtual bool session_expired() = 0;
    // Cards are held back (a call, a full-screen window).
    virtual bool overlays_suppressed() = 0;
    virtual void open_account() = 0;
    virtual void go_to_mission_box() = 0;
    // Asks whose rules live with their owners; each answers whether it showed.
    virtual bool phone_app_intro() = 0;
    virtual bool review_ask() = 0;
};

class DailyAsks : public QObject {
    Q_OBJECT
public:
    // A fact that fails reads as false.
    DailyAsks(ConfigManager& config, AskFacts& facts, controls::UiPorts& ui, QObject* parent = nullptr);

    // The start's queue: from then on each check, and each reminder asked
    // for in turn, waits there for its turn among the other asks (never
    // over one, the setup or Start your day).  Null: at once.
    void set_queue(StartQueue* queue) { queue_ = queue; }

    // Arms the check every CHECK_EVERY_MS.
    void start();
    // One check in its turn (at once without a queue): at most one capsule.
    void check();
    // The check itself: the capsule it showed, or null.
    QWidget* check_now();
    // A reminder (not forced) in its turn of the queue, `delay_ms` from now.
    void reminder_in_turn(const std::string& name, int delay_ms);
    // Shows one reminder when due (or forced); whether it showed.
    bool daily_reminder(const std::string& name, bool force = false);
    // Shows a reminder's capsule when its condition holds, without stamping
    // the day (the next check may show it again); whether it showed.
    bool offer(const std::string& name);
    // The same, answering the capsule it left on screen (null: none).
    QWidget* offer_capsule(const std::string& name);
    // Not while a modal window is active, not while cards are held back.
    bool can_ask_now() const;

private:
    bool condition(const std::string& name) const;
    // Shows the reminder's capsule; null when it did not appear.
    surfaces::DesktopCapsule* show_capsule_of(const std::string& name);
    // daily_reminder, answering its capsule.
    surfaces::DesktopCapsule* reminder_capsule(const std::string& name, bool force);

    ConfigManager& config_;
    AskFacts& facts_;
    controls::UiPorts& ui_;
    QTimer* timer_ = nullptr;
    StartQueue* queue_ = nullptr;
};

}  // namespace orvane::gui::startup_appearance
