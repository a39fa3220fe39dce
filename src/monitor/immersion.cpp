#include "monitor/immersion.h"

#include <QString>
#include <cmath>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/json.h"
#include "core/settings.h"
#include "core/text.h"
#include "monitor/presence.h"

namespace orvane::immersion {

const std::vector<std::string> DEFAULT_PATTERNS = {
    "survev",   "surviv",   "krunker",           "shellshock", "slither.io",     "skribbl",
    "roblox",   "minecraft", "league of legends", "valorant",   "fortnite",       "counter-strike",
    "cs2",      "dota",     "overwatch",         "apex legends"};

namespace {
std::string lower(const std::string& s) { return QString::fromStdString(s).toLower().toStdString(); }
}  // namespace

std::vector<std::string> patterns(const ConfigManager& config) {
    std::vector<std::string> out = DEFAULT_PATTERNS;
    const json extra = settings::immersive_apps.get(config);
    if (!extra.is_array()) return out;
    for (const auto& item : extra) {
        if (!item.is_string()) continue;
        std::string p = lower(trim(item.get<std::string>()));
        if (!p.empty()) out.push_back(std::move(p));
    }
    return out;
}

double break_idle_s(const ConfigManager& config) {
    return settings::immersion_break_idle_seconds.get(config);
}

bool is_immersive(const ConfigManager& config, const ForegroundContext& ctx) {
    try {
        if (ctx.is_fullscreen) return true;
        const std::string hay = lower(ctx.app) + " " + lower(ctx.window_title);
        for (const auto& p : patterns(config))
            if (hay.find(p) != std::string::npos) return true;
        return false;
    } catch (...) {
        log_caught("immersion: is_immersive");
        return false;
    }
}

bool is_at_break(const ConfigManager& config, const ForegroundContext& ctx) {
    const double idle = ctx.idle_seconds.value_or(0.0);
    return std::isfinite(idle) && idle >= break_idle_s(config);
}

bool good_moment(const ConfigManager& config, const ForegroundContext& ctx) {
    if (!settings::immersion_aware_nudges.get(config)) return true;
    return !is_immersive(config, ctx) || is_at_break(config, ctx);
}

}  // namespace orvane::immersion
