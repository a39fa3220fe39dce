// The once-a-day asks: every ten minutes at most one capsule (finish the AI
// setup, sync standing still, then the asks whose rules live elsewhere).
// An ask that is due while a modal window is up or cards are held back (a
// call, a full-screen window) waits for the next check: it is not stamped.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

class QTimer;

namespace orvane {
class ConfigManager;
}
namespace orvane::gui::surfaces {
class DesktopCapsule;
struct CapsuleOptions;
}  // namespace orvane::gui::surfaces

namespace orvane::gui::startup_appearance {

inline constexpr char FINISH_SETUP_TEXT[] =
    "Your AI companion isn't active yet. Sign in to finish setting it up.";
inline constexpr char NO_MISSION_TEXT[] = "Tell me what you're working on today and I'll start watching.";
inline constexpr char SYNC_EXPIRED_TEXT[] =
    "Your sign in expired, so I stopped syncing. Sign in again and I will pick up where I left off.";
inline constexpr char SYNC_SIGNED_OUT_TEXT[] =
    "You're signed out, so I stopped syncing. Sign in again and I will pick up where I left off.";

struct AskServices {
    ConfigManager* config = nullptr;
    // The facts the reminders test; an empty one reads as false.
    std::function<bool()> onboarded;
    std::function<bool()> can_serve;       // the AI engine answers now
    std::function<bool()> sync_ready;      // sync switched on with consent
    std::function<bool()> has_session;     // a saved account session
    std::function<bool()> has_mission_today;
    std::function<bool()> session_expired;
    // Cards are held back (a call, a full-screen window).
    std::function<bool()> overlays_suppressed;
    // Where the buttons lead.
    std::function<void()> open_account;
    std::function<void()> go_to_mission_box;
    // Asks whose rules live with their owners; each answers whether it showed.
    std::function<bool()> phone_app_intro;
    std::function<bool()> review_ask;
    // The capsule (tests give their own); default: the real one.
    std::function<surfaces::DesktopCapsule*(const QString&, const surfaces::CapsuleOptions&)> capsule;

    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("onboarded", onboarded);
        c.required("can_serve", can_serve);
        c.required("sync_ready", sync_ready);
        c.required("has_session", has_session);
        c.required("has_mission_today", has_mission_today);
        c.required("session_expired", session_expired);
        c.required("overlays_suppressed", overlays_suppressed);
        c.required("open_account", open_account);
        c.required("go_to_mission_box", go_to_mission_box);
        c.required("phone_app_intro", phone_app_intro);
        c.required("review_ask", review_ask);
        c.optional("capsule", capsule, "empty: the real capsule (tests give their own)");
    }
};

class DailyAsks : public QObject {
    Q_OBJECT
public:
    explicit DailyAsks(AskServices services, QObject* parent = nullptr);

    // Arms the check every CHECK_EVERY_MS.
    void start();
    // One check: at most one capsule.
    void check();
    // Shows one reminder when due (or forced); whether it showed.
    bool daily_reminder(const std::string& name, bool force = false);
    // Shows a reminder's capsule when its condition holds, without stamping
    // the day (the next check may show it again); whether it showed.
    bool offer(const std::string& name);
    // Not while a modal window is active, not while cards are held back.
    bool can_ask_now() const;

private:
    bool condition(const std::string& name) const;
    // Shows the reminder's capsule; null when it did not appear.
    surfaces::DesktopCapsule* show_capsule_of(const std::string& name);

    AskServices s_;
    QTimer* timer_ = nullptr;
};

}  // namespace orvane::gui::startup_appearance
