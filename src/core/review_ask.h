// The one-time public review ask: when to ask (ten finished days, not right
// after a start, not while snoozed, never twice in one run), the three
// stamps in config.json's state that carry it between runs, and the
// listing address "Sure" opens.  No GUI: the once-a-day check shows the
// capsule and calls these.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace orvane {
class ConfigManager;
}

namespace orvane::review_ask {

inline constexpr int THRESHOLD = 10;       // finished days
inline constexpr int HISTORY_DAYS = 365;
inline constexpr int SNOOZE_DAYS = 30;
inline constexpr double SNOOZE_S = 2592000;  // SNOOZE_DAYS in seconds
inline constexpr double BOOT_GRACE_S = 300;
inline constexpr char ASKED_AT_KEY[] = "review_ask_at";
inline constexpr char SNOOZED_UNTIL_KEY[] = "review_ask_snoozed_until";
inline constexpr char NEVER_KEY[] = "review_ask_never";

// The retired listing addresses: a configured value equal to one of them
// counts as not configured.
inline constexpr char EXTENSION_STORE_URL[] = "https://chromewebstore.google.com/detail/orvane-focus-companion";
inline constexpr std::array<const char*, 1> LEGACY_LISTING_URLS = {EXTENSION_STORE_URL};
// The three stamps' keys, in the order reset_stamps names them.
inline constexpr std::array<const char*, 3> STATE_KEYS = {ASKED_AT_KEY, SNOOZED_UNTIL_KEY, NEVER_KEY};

// A place where a review can go: its label and its address.
using Place = std::pair<std::string, std::string>;

// The stamps; 0 (or false) when missing, unreadable or the read fails.
double asked_at(const ConfigManager& config);
double snoozed_until(const ConfigManager& config);
bool opted_out(const ConfigManager& config);

// From when the ask may come back: an ask that was shown and never answered
// (the program ended under it) counts as a snooze from the moment it showed.
double quiet_until(double asked_at, double snoozed_until);

// The whole rule.  `boot_ts` is the wall time the process started (0 or
// less: unknown).
bool should_ask(double now, double boot_ts, long long finished_days, double asked_at, double snoozed_until,
                bool never, bool asked_this_run = false, int threshold = THRESHOLD);

// Stamps the ask as shown (now when `now` is negative); the stamp.
double mark_asked(ConfigManager& config, double now = -1);
// The person said yes: the ask is finished for good.
void apply_sure(ConfigManager& config);
// The ask is finished for good, however it came to that.
void apply_never(ConfigManager& config);
// Clears the three stamps (0, 0 and false) and names their keys, for the
// developer section.
std::array<const char*, 3> reset_stamps(ConfigManager& config);
// Quiet for SNOOZE_DAYS from `now` (the current time when negative); the
// end of the snooze.
double apply_not_now(ConfigManager& config, double now = -1);

// The address "Sure" opens: the configured listing, or the built-in one
// when that is empty or retired.
std::string listing_url(const ConfigManager& config);
// The built-in listing address.
std::string default_listing_url();

// Where a review can go, for a review menu: the built-in listing
// ("AlternativeTo") and the browser extension's store page, in that order.
std::vector<Place> default_review_places();
// The same with a configured listing elsewhere put first, labelled by its
// host; without a configuration, the default places unchanged.
std::vector<Place> review_places(const ConfigManager* config);
// The host of an address: the text after the first "//" up to the next "/".
std::string host_label(const std::string& url);

}  // namespace orvane::review_ask
