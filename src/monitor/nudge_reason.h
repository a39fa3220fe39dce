// The nudge reason record: the facts behind a nudge that ride with every
// show_overlay request, so the card can say why it came.  It holds only what
// was measured to decide the nudge, never the nudge's own words.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace orvane {

class TickHost;
struct ForegroundContext;

inline constexpr int REASON_VERSION = 2;

// The named values of a record; every one is optional.
struct NudgeReasonFields {
    std::string app;
    std::string window_title;
    std::string pattern;
    std::string headline;
    std::string detail;
    bool allow = false;
    std::string mission;
    double seconds_today = 0.0;
    std::string state;
    double confidence = 0.0;
    std::string doing;
    std::optional<double> cache_age_s;
    int limit_minutes = 0;
    std::string note;
    bool titles_hidden = false;
    std::string task_in_hand;
    std::string list_state;
};

// The record, version 2, keys in their fixed order.  `app` falls back to the
// pattern and `pattern` (trimmed, lower-cased) to the application; `allow`
// holds only when asked for and one of the two is present.
json nudge_reason(std::string_view kind, const NudgeReasonFields& f);

// What every producer puts into a record alike: today's mission goal, the
// application's seconds today from the usage statistics, and whether window
// titles are hidden.  Each part reads as empty, 0 or false on a failure.
struct ReasonFacts {
    std::string goal;
    double seconds_today = 0.0;
    bool titles_hidden = false;
};
ReasonFacts reason_facts(const TickHost& host, const ForegroundContext& ctx);

}  // namespace orvane
