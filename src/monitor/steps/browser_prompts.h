// What the monitor says about the browser: a short notice queued for the
// browser when a site the person's own lists treat as a distraction has had
// its minutes today, and the offer of the browser extension when the
// monitor keeps finding itself blind inside a browser.  Both run on the
// monitor thread from the drift judgement; `browser_routing` answers, from
// any thread, which browser would get the next notice.
//
// The site's host name stays inside the browser focus layer's record: it is
// never read, logged or sent from here, and the offer signal carries
// nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/json.h"
#include "data/day_records.h"
#include "monitor/browser_seam.h"

namespace orvane {

class TickHost;

namespace browser_prompts {

// A site notice never follows a drift nudge this soon (seconds): the two
// surfaces would say the same thing twice.
inline constexpr double DRIFT_CAPSULE_THROTTLE_SEC = 90.0;
// A screen description younger than this still describes the screen.
inline constexpr double FRESH_VISION_SECONDS = 90.0;
inline constexpr const char* SITE_NOTICE_JOURNAL = "Orvane mentioned how long a site has had today";

class BrowserPrompts {
public:
    // `last_drift_nudge_at` reads the drift judgement's stamp (epoch seconds).
    BrowserPrompts(TickHost& host, std::function<double()> last_drift_nudge_at);

    // Once per judged tick after the drift nudge step; true when a notice
    // was queued.  `nudged` is whether this tick raised a drift nudge;
    // `doing` and `doing_age` are this tick's screen line and its age.
    bool maybe_site_notice(const json& context, const DailyMission& mission, double now, bool nudged,
                           const std::string& doing, std::optional<double> doing_age);
    // One description of the screen for the notice, or empty text.
    std::string observe_for_site_notice(const json& context, const DailyMission& mission, const std::string& doing,
                                        std::optional<double> doing_age);
    // Once per judged tick; true when the offer signal was emitted.
    bool maybe_offer_the_extension(const json& context, const std::string& state, const BrowserFocus& focus);

private:
    TickHost& host_;
    std::function<double()> last_drift_nudge_at_;
};

// The routing snapshot of the browser focus layer of `browsers` for `now`
// (the current time when absent): {chosen, fresh_seconds, rows}.  An
// unreadable store answers the empty shape, and the caller asks the person
// which browser they mean.
json browser_routing(const BrowserServices& browsers, std::optional<double> now = std::nullopt);

}  // namespace browser_prompts
}  // namespace orvane
