// The "why now" panel above the nudge card, built from a nudge reason record
// (monitor/nudge_reason.h): at most four (key, value) rows, each from
// something that was measured (today's mission, the title that was read, the
// seconds counted, the verdict that decided), and the small rules that
// follow the record's kind (snooze, "I meant to do this" and what it
// applies to).
//
// Pure: no configuration, clock, files, widgets or logging.  Every function
// takes any value (a record, a damaged one, none) and never throws; a panel
// always has at least one row.  Values speak in the first person; trimmed
// text ends in the single ellipsis character, never in a dash.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "monitor/nudge_reasoning.h"

namespace orvane::nudge_rows {

inline constexpr int MAX_ROWS = 4;
// A vision line younger than this (seconds) still describes the screen.
inline constexpr double FRESH_VISION_SECONDS = 90.0;
// From this confidence a distracted verdict reads as a plain "no.".
inline constexpr double CONFIDENT = 0.75;
// The compact lengths: mission, task, window and on-screen values; the last
// row's note and a block row's value.
inline constexpr int ROW_CHARS = 64;
inline constexpr int NOTE_CHARS = 96;

inline constexpr const char* DRIFT_NUDGE_KINDS[] = {"time_limit", "blocked_app", "mission_drift"};
inline constexpr const char* AMNESTY_KINDS[] = {"mission_drift"};
inline constexpr const char* DAY_ROW_KEYS[] = {"mission", "task", "today"};

inline constexpr const char* FALLBACK_KEY = "why now";
inline constexpr const char* FALLBACK_VALUE = "I nudged you here.";

struct Row {
    std::string key;
    std::string value;
    bool operator==(const Row&) const = default;
};

// The panel at compact length: 1 to 4 rows.
std::vector<Row> build_rows(const json& record);
// The same rows with their untrimmed values beside them (key, compact,
// full); the compact values are exactly build_rows'.
std::vector<ReasonRow> build_rows_detailed(const json& record);

// The single rows; a limit of 0 leaves the value untrimmed.
Row mission_row(const json& record, int limit);
std::optional<Row> window_row(const json& record, int limit);
std::optional<Row> time_row(const json& record);
Row verdict_row(const json& record, int limit);

// The vision line while it is fresh, else empty text.
std::string fresh_doing(const json& record);
// True unless the record's version is 2.
bool is_legacy(const json& record);
// Seconds as a person would say them ("about 6 minutes").
std::string human_minutes(const json& seconds);
std::string human_minutes(double seconds);
// The first limit-1 characters (code points) and "…" when the text is
// longer than the limit; a limit of 1 or less keeps the text whole.
std::string elide(std::string_view text, int limit);
// The display name of a process name; empty for empty input.  Display only.
std::string friendly_app(std::string_view process);
// The record's kind, lower case.
std::string kind_of(const json& record);
// False for the kinds in DRIFT_NUDGE_KINDS.
bool allows_snooze(const json& record);
// True for the kinds in AMNESTY_KINDS unless the card is a hard block.
bool offers_amnesty(const json& record, std::string_view severity = "warn");
// The raw activity key the amnesty applies to: `pattern`, else `app`,
// lower case (it must equal what the monitor tracks).
std::string amnesty_target(const json& record);
// The friendly name of the amnesty target, for the confirmation.
std::string amnesty_label(const json& record);
// A version-2 sample record for previews.
json sample_reason(std::string_view kind = "mission_drift");

// The nudge card's reasoning over these rows.
class MeasuredReasoning final : public NudgeReasoning {
public:
    std::vector<ReasonRow> rows(const json& record) override { return build_rows_detailed(record); }
    bool allows_snooze(const std::string& kind) override;
    bool offers_amnesty(const json& record, const std::string& severity) override {
        return nudge_rows::offers_amnesty(record, severity);
    }
    std::string friendly_app(const std::string& process) override { return nudge_rows::friendly_app(process); }
    std::string amnesty_label(const json& record) override { return nudge_rows::amnesty_label(record); }
};

}  // namespace orvane::nudge_rows
