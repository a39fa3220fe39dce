// What the Settings sections use of two neighbouring areas: the planning
// side (the plans connected apps sent) and the account's backend services
// (the anonymous usage counts and the operating-system line on the
// account).  The main window fills them when it makes the privacy section
// (gui/window/dashboard/privacy_wiring.cpp): the plans through the planning
// side's hook, the usage counts through the window's, and
// core_account_services the rest.  An empty plans slot means no plans.
// Slots run on the GUI thread; what they hand to a thread of their own
// reports nothing back.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/json.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::settings_page {

struct PlanningServices {
    // Every stored plan proposal, oldest first; nothing when there is no
    // plan store.  May throw (the caller leaves the plans out).
    std::function<std::optional<std::vector<json>>()> plan_proposals;

    template <class Census>
    void describe(Census& c) const {
        c.required("plan_proposals", plan_proposals);
    }
};

struct AccountServices {
    // One anonymous usage event (sent only while the person opted in; the
    // first one creates the per-install id).  Never blocks on the network.
    std::function<void(const QString& event)> track;
    // Sends the operating-system line, or the clearing value while the
    // switch is off, on the account check at once (only when signed in).
    std::function<void()> push_now;
    // The short operating-system line ("Windows 11 (build 26100)"); empty
    // when it cannot be had.
    std::function<QString()> os_string;
    // Whether a session is saved on this computer.
    std::function<bool()> signed_in;

    template <class Census>
    void describe(Census& c) const {
        c.required("track", track);
        c.required("push_now", push_now);
        c.required("os_string", os_string);
        c.required("signed_in", signed_in);
    }
};

// What core has itself: the OS line and its push through core/os_share.h
// over `config`, the session through core/session.h, and no usage counts.
AccountServices core_account_services(ConfigManager* config);

}  // namespace orvane::gui::settings_page
