#include "core/review_ask.h"

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "core/text.h"

namespace orvane::review_ask {

namespace {

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

}  // namespace

double asked_at(const ConfigManager& config) {
    try {
        return finite_or_zero(settings::review_ask_at.get(config));
    } catch (...) {
        return 0.0;
    }
}

double snoozed_until(const ConfigManager& config) {
    try {
        return finite_or_zero(settings::review_ask_snoozed_until.get(config));
    } catch (...) {
        return 0.0;
    }
}

bool opted_out(const ConfigManager& config) {
    try {
        return settings::review_ask_never.get(config);
    } catch (...) {
        return false;
    }
}

double quiet_until(double asked, double snoozed) {
    asked = finite_or_zero(asked);
    snoozed = finite_or_zero(snoozed);
    if (asked > 0) return std::max(snoozed, asked + SNOOZE_S);
    return snoozed;
}

bool should_ask(double now, double boot_ts, long long finished_days, double asked, double snoozed, bool never,
                bool asked_this_run, int threshold) {
    if (asked_this_run) return false;
    if (never) return false;
    if (finished_days < threshold) return false;
    if (std::isfinite(boot_ts) && boot_ts > 0 && now - boot_ts < BOOT_GRACE_S) return false;
    if (!std::isfinite(now)) return false;
    return now >= quiet_until(asked, snoozed);
}

double mark_asked(ConfigManager& config, double now) {
    const double at = now < 0 ? orvane::now() : now;
    settings::review_ask_at.set(config, at);
    return at;
}

void apply_sure(ConfigManager& config) { apply_never(config); }

void apply_never(ConfigManager& config) { settings::review_ask_never.set(config, true); }

std::array<const char*, 3> reset_stamps(ConfigManager& config) {
    settings::review_ask_at.set(config, 0.0);
    settings::review_ask_snoozed_until.set(config, 0.0);
    settings::review_ask_never.set(config, false);
    return STATE_KEYS;
}

double apply_not_now(ConfigManager& config, double now) {
    const double until = (now < 0 ? orvane::now() : now) + SNOOZE_S;
    settings::review_ask_snoozed_until.set(config, until);
    return until;
}

std::string default_listing_url() { return settings::review_listing_url.default_value(); }

std::string listing_url(const ConfigManager& config) {
    std::string url;
    try {
        url = trim(settings::review_listing_url.get(config));
    } catch (...) {
        url.clear();
    }
    for (const char* legacy : LEGACY_LISTING_URLS)
        if (url == legacy) url.clear();
    return url.empty() ? default_listing_url() : url;
}

}  // namespace orvane::review_ask

namespace orvane::review_ask {

std::vector<Place> default_review_places() {
    return {{"AlternativeTo", default_listing_url()}, {"Chrome Web Store", EXTENSION_STORE_URL}};
}

std::string host_label(const std::string& url) {
    const std::size_t slashes = url.find("//");
    const std::size_t start = slashes == std::string::npos ? 0 : slashes + 2;
    const std::size_t end = url.find('/', start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::vector<Place> review_places(const ConfigManager* config) {
    std::vector<Place> places = default_review_places();
    if (!config) return places;
    const std::string url = listing_url(*config);
    for (const auto& place : places)
        if (place.second == url) return places;
    places.insert(places.begin(), Place{host_label(url), url});
    return places;
}

}  // namespace orvane::review_ask
