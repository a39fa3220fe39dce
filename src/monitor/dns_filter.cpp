#include "monitor/dns_filter.h"

#include <algorithm>
#include <exception>

#include "core/config_manager.h"
#include "core/json.h"

namespace orvane::dns_filter {

const Filter* find(const std::string& choice) {
    for (const Filter& f : FILTERS)
        if (choice == f.key) return &f;
    return nullptr;
}

namespace {
const Filter& or_default(const std::string& choice) {
    const Filter* f = find(choice);
    return f ? *f : *find(DEFAULT_FILTER);
}
}  // namespace

bool supports(const std::string& category) { return !choices_for(category).empty(); }

std::vector<std::string> choices_for(const std::string& category) {
    std::vector<std::string> out;
    for (const Filter& f : FILTERS)
        if (category == f.covers) out.push_back(f.key);
    return out;
}

std::vector<std::string> servers_for(const std::string& choice, bool ipv6) {
    const Filter& f = or_default(choice);
    const auto& pair = ipv6 ? f.ipv6 : f.ipv4;
    return {pair[0], pair[1]};
}

std::string label_of(const std::string& choice) { return or_default(choice).label; }

std::string describe(const std::string& choice) {
    const Filter* f = find(choice);
    return f ? f->says : "";
}

std::vector<std::string> caveats() {
    return {
        "This covers the whole computer, not just one browser, and it stays on until you turn it off here.",
        "A browser set to use its own secure DNS goes around it, the same way it goes around a hosts file. Orvane "
        "tells you if it sees one turned on.",
        "Anyone with administrator access on this computer can change it back, including you. It is a speed bump "
        "you chose, not a lock.",
    };
}

std::string how_to_undo() {
#ifdef _WIN32
    return HOW_TO_UNDO_WINDOWS;
#else
    return HOW_TO_UNDO_LINUX;
#endif
}

bool is_on(const ConfigManager& config) {
    try {
        return truthy(config.get({"dns_filter", "enabled"}, false));
    } catch (const std::exception&) {
        return false;
    }
}

std::string chosen(const ConfigManager& config) {
    const json v = config.get({"dns_filter", "choice"});
    if (v.is_string() && find(v.get<std::string>())) return v.get<std::string>();
    return DEFAULT_FILTER;
}

std::pair<std::vector<std::string>, std::vector<std::string>> covered_by(const std::string& choice,
                                                                         const std::vector<std::string>& enabled) {
    const Filter* f = find(choice);
    std::vector<std::string> in, out;
    for (const std::string& c : enabled) {
        if (c.empty()) continue;
        (f && c == f->covers ? in : out).push_back(c);
    }
    return {in, out};
}

std::string best_choice(const std::vector<std::string>& enabled) {
    bool any = false;
    for (const std::string& c : enabled) {
        if (c.empty()) continue;
        any = true;
        if (c == "adult") return DEFAULT_FILTER;
    }
    if (!any) return DEFAULT_FILTER;
    for (const Filter& f : FILTERS)
        if (std::find(enabled.begin(), enabled.end(), f.covers) != enabled.end()) return f.key;
    return DEFAULT_FILTER;
}

std::map<std::string, std::vector<std::string>> recorded(const ConfigManager& config) {
    std::map<std::string, std::vector<std::string>> out;
    const json prev = config.get({"dns_filter", "previous"});
    if (!prev.is_object()) return out;
    for (auto it = prev.begin(); it != prev.end(); ++it) {
        std::vector<std::string> addresses;
        if (it.value().is_array())
            for (const json& a : it.value())
                if (a.is_string()) addresses.push_back(a.get<std::string>());
        out[it.key()] = std::move(addresses);
    }
    return out;
}

Plan plan_apply(const ConfigManager& config, const std::vector<os::DnsAdapter>& current) {
    const std::string choice = chosen(config);
    Plan plan;
    const std::vector<std::string> servers = servers_for(choice);
    for (const os::DnsAdapter& a : current) {
        // An adapter already on the filter is left out, so a second apply can
        // never record the filter's own addresses as the way back.
        const bool on_filter =
            !a.servers.empty() && std::all_of(a.servers.begin(), a.servers.end(), [&](const std::string& s) {
                return std::find(servers.begin(), servers.end(), s) != servers.end();
            });
        if (on_filter) continue;
        plan.previous[a.name] = a.servers;
        plan.interfaces.push_back(a.name);
    }
    if (plan.interfaces.empty()) {
        plan.previous.clear();
        plan.why = "every interface is already on it";
        return plan;
    }
    plan.action = "apply";
    plan.servers = servers;
    plan.why = "turning on " + label_of(choice);
    return plan;
}

Plan plan_restore(const ConfigManager& config) {
    Plan plan;
    plan.previous = recorded(config);
    if (plan.previous.empty()) {
        plan.why = "nothing was recorded to go back to";
        return plan;
    }
    plan.action = "restore";
    for (const auto& [name, _] : plan.previous) plan.interfaces.push_back(name);
    plan.why = "putting your previous DNS back";
    return plan;
}

std::string looks_bypassed(std::optional<bool> secure_dns_on) { return secure_dns_on == true ? BYPASSED : ""; }

}  // namespace orvane::dns_filter
