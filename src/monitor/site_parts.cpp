#include "monitor/site_parts.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "core/text.h"
#include "monitor/ai_seam.h"
#include "monitor/block_modes.h"
#include "monitor/block_windows.h"
#include "monitor/browser_seam.h"
#include "monitor/rule_conflicts.h"

namespace orvane::site_parts {

namespace {

bool host_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

bool path_char(char c) {
    static constexpr std::string_view kMore = "-._~%!$&'()*+,;=:@";
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || kMore.find(c) != std::string_view::npos;
}

void add_once(std::vector<std::string>& to, const std::string& name) {
    if (std::find(to.begin(), to.end(), name) == to.end()) to.push_back(name);
}

}  // namespace

bool matchable(const std::string& host, const std::string& path) {
    if (host.empty() || host.size() > MAX_PART_HOST || path.empty() || path.size() > MAX_PART_PATH) return false;
    // Labels: non-empty runs of host characters between single dots, two at least.
    std::size_t labels = 0, run = 0;
    for (char c : host) {
        if (c == '.') {
            if (run == 0) return false;
            ++labels;
            run = 0;
        } else if (host_char(c)) {
            ++run;
        } else {
            return false;
        }
    }
    if (run == 0 || labels + 1 < 2) return false;
    // Segments: "/" followed by one or more path characters.
    if (path[0] != '/') return false;
    run = 0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (path[i] == '/') {
            if (run == 0) return false;
            run = 0;
        } else if (path_char(path[i])) {
            ++run;
        } else {
            return false;
        }
    }
    return run > 0;
}

std::pair<std::string, std::string> split(const std::string& raw) { return site_and_path(raw); }

bool is_part(const std::string& raw) {
    const auto [host, path] = split(raw);
    return !host.empty() && !path.empty();
}

std::string normalise(const std::string& raw) {
    const auto [host, path] = split(raw);
    return host.empty() || path.empty() ? std::string() : host + path;
}

namespace {

std::string lower(const std::string& s) { return QString::fromStdString(s).toLower().toStdString(); }

// The entry's block hours: the first non-empty window under the entry as
// written, then trimmed and lower-cased, then in its one written form.
json window_of(const json& windows, const std::string& entry) {
    if (!windows.is_object()) return nullptr;
    for (const std::string& key : {entry, lower(trim(entry)), normalise(entry)}) {
        if (key.empty()) continue;
        auto it = windows.find(key);
        if (it != windows.end() && truthy(*it)) return *it;
    }
    return nullptr;
}

}  // namespace

json rules_for_extension(const ConfigManager& config, std::optional<QDateTime> now) {
    json out = json::array();
    try {
        if (!block_modes::cuts_sites_off(config)) return out;
    } catch (const std::exception&) {
        // A behaviour that cannot be read does not switch the rules off.
        log_caught("site parts: reading the block behaviour");
    }
    const QDateTime at = now ? *now : local_now();
    const json blocked = settings::websites_blocked.get(config);
    if (!blocked.is_array()) return out;
    const json windows = settings::websites_block_windows.get(config);
    for (const json& item : blocked) {
        if (!item.is_string()) continue;
        const std::string entry = item.get<std::string>();
        const auto [host, path] = split(entry);
        if (!matchable(host, path)) continue;
        const json rule{{"host", host}, {"path", path}};
        if (std::find(out.begin(), out.end(), rule) != out.end()) continue;
        const json win = window_of(windows, entry);
        if (!win.is_null() && !block_windows::window_is_open(win, at)) continue;
        bool spared = false;
        try {
            spared = rule_conflicts::never_blocked(config, host, false);
        } catch (const std::exception&) {
            log_caught("site parts: the never-block list");
        }
        if (spared) continue;
        out.push_back(rule);
        if (out.size() >= MAX_PARTS) break;
    }
    return out;
}

std::pair<std::vector<std::string>, std::vector<std::string>> where_it_works(const BrowserServices& browsers,
                                                                             ConfigManager& config) {
    std::vector<std::string> able, behind;
    std::vector<LocalClient> clients;
    try {
        auto registry = browsers.get_registry ? browsers.get_registry(config) : nullptr;
        if (registry) clients = registry->browser_clients();
    } catch (const std::exception&) {
        // An unreadable registry knows no browsers.
        log_caught("site parts: reading the browser registry");
        clients.clear();
    }
    for (const LocalClient& c : clients) {
        if (!c.claimed || !c.enabled) continue;
        const std::string name = c.browser.empty() ? "a browser" : c.browser;
        const std::string state = version_state(c.extension_version, PART_BLOCK_MIN_VERSION);
        if (state == VERSION_CURRENT || state == VERSION_AHEAD) add_once(able, name);
        else add_once(behind, name);
    }
    return {able, behind};
}

std::string join_names(const std::vector<std::string>& names) {
    if (names.empty()) return {};
    if (names.size() == 1) return names[0];
    std::string out;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) out += (i ? ", " : "") + names[i];
    return out + " and " + names.back();
}

std::pair<bool, std::string> availability(const BrowserServices& browsers, ConfigManager& config) {
    const auto [able, behind] = where_it_works(browsers, config);
    if (!able.empty()) {
        std::string said = "only in " + join_names(able);
        if (!behind.empty()) said += ", not yet in " + join_names(behind);
        return {true, said};
    }
    if (!behind.empty()) return {false, join_names(behind) + " has an older copy of it that cannot do this yet"};
    return {false, "none of your browsers has it connected"};
}

std::string row_note(const BrowserServices& browsers, ConfigManager& config, const std::string& entry) {
    if (!is_part(entry)) return {};
    const auto [ok, said] = availability(browsers, config);
    return ok ? "just this part, " + said : "does nothing yet: it needs Orvane's browser extension, and " + said;
}

std::string refusal(const BrowserServices& browsers, ConfigManager& config, const std::string& host) {
    return "One part of a site is blocked by Orvane's browser extension, and " + availability(browsers, config).second +
           ", so " +
           host + " was left as it was.";
}

std::string prompt_line(const BrowserServices& browsers, ConfigManager& config) {
    const auto [ok, said] = availability(browsers, config);
    std::string line = "- Blocking one part of a site (";
    line += EXAMPLE_PART;
    if (ok) {
        line += "): possible, ";
        line += said;
        line += ", because Orvane's browser extension does it; say where it works when you set one";
    } else {
        line += "): not possible right now; it is done by Orvane's browser extension, and ";
        line += said;
    }
    return line;
}

}  // namespace orvane::site_parts
