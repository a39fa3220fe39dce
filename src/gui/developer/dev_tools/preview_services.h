// What the start-up hands the developer section for its previews and
// channel simulations, beyond what the main window holds itself: the
// monitor's self-care preview and the once-a-day asks.  Kept on the window
// (a child object), so a window built without the start-up code (tests, a
// self-test) simply has none and the buttons say so.
#pragma once

#include <functional>
#include <string>

namespace orvane::gui::dashboard {
class Dashboard;
}

namespace orvane::gui::dev_tools {

struct PreviewServices {
    // Emits the self-care break of that kind now ("posture", "eyerest",
    // "water"), whatever the kind's own switch says.
    std::function<void(const std::string& kind)> self_care;
    // Shows a once-a-day reminder ("finish_setup", "no_mission",
    // "sync_stuck"); forced: whatever its condition, and it stamps today.
    // Answers whether it showed.
    std::function<bool(const std::string& name, bool force)> daily_reminder;
    // Shows the public review ask; forced: now, and nothing is stamped.
    std::function<bool(bool force)> review_ask;

    template <class Census>
    void describe(Census& c) const {
        c.required("self_care", self_care);
        c.required("daily_reminder", daily_reminder);
        c.required("review_ask", review_ask);
    }
};

// Replaces what the window holds.
void set_preview_services(dashboard::Dashboard& window, PreviewServices services);
// What the window holds (every slot empty when nothing was handed over).
const PreviewServices& preview_services(const dashboard::Dashboard& window);

}  // namespace orvane::gui::dev_tools
