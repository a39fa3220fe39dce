// The start-up's verdict on the saved session: once, right after the main
// window exists, a thread named "auto-signin" asks the backend whether the
// saved session still holds.  Only the backend's own "not signed in" ends
// it: the session is cleared at once and, a moment later on the GUI thread,
// the window is told (the Signed out pill and capsule).  Any other failure
// keeps the session for the next start; a success marks the account as
// hosted and has the GUI thread rebuild the account block.
#pragma once

#include <QObject>
#include <functional>

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::account {

inline constexpr char SESSION_CHECK_THREAD[] = "auto-signin";
inline constexpr int EXPIRED_AFTER_MS = 2500;
inline constexpr char NOT_SIGNED_IN[] = "not_signed_in";

enum class SessionVerdict { NoSession, Expired, Kept, Valid };

// The check itself, blocking (any thread): asks /v1/auth/me with the saved
// token and the OS value; on Expired the session is already cleared, on
// Valid auth_mode is already "hosted".  Never throws.
SessionVerdict check_saved_session(ConfigManager& config);

struct SessionCheckServices {
    ConfigManager* config = nullptr;
    // The GUI thread's turn (the window's run_on_main).
    std::function<void(std::function<void()>)> run_on_gui;
    // Told on the GUI thread: EXPIRED_AFTER_MS after an expiry, at once
    // after a success.
    std::function<void()> session_expired;
    std::function<void()> session_valid;
    // The GUI-thread object the delayed call dies with (the window).
    QObject* context = nullptr;
    int expired_after_ms = EXPIRED_AFTER_MS;

    template <class Census>
    void describe(Census& c) const {
        c.required("run_on_gui", run_on_gui);
        c.required("session_expired", session_expired);
        c.required("session_valid", session_valid);
    }
};

// Starts the check on its thread and returns; nothing happens without a
// saved session.
void start_session_check(SessionCheckServices services);

}  // namespace orvane::gui::account
