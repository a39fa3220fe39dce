#include "monitor/browser_seam.h"

#include <array>
#include <cctype>

namespace orvane {

namespace {

class NoRegistry final : public LocalClientRegistry {
public:
    std::map<std::string, std::string> browser_characters() override { return {}; }
    std::vector<LocalClient> browser_clients() override { return {}; }
};

class NoFocus final : public BrowserFocusLayer {
public:
    BrowserFocus read(ConfigManager&, const json&, const ProfileStore*,
                      const std::map<std::string, std::string>&) override {
        return {};
    }
    double note_idle(const std::string&, double, double) override { return 0.0; }
    std::optional<BrowserFocus> due_focus(ConfigManager&, const json&, const ProfileStore*, double,
                                          const std::map<std::string, std::string>&) override {
        return std::nullopt;
    }
    std::string compose_notice(const BrowserFocus&, const std::string&, const std::string&,
                               const std::string&) override {
        return {};
    }
    std::string route_source() override { return {}; }
    json routing_snapshot(double) override {
        return json{{"chosen", ""}, {"fresh_seconds", 0}, {"rows", json::array()}};
    }
};

// Without the agent area there is no extension and so nothing to offer; a
// connected browser is assumed, so nothing keeps counting blind moments.
class NoLedger final : public BrowserDiscoveryLedger {
public:
    bool note_blind(ConfigManager&) override { return false; }
    bool ready_to_offer(ConfigManager&) override { return false; }
    bool a_browser_is_connected(ConfigManager&) override { return true; }
    bool attempted_today(ConfigManager&) override { return false; }
    int note_attempt(ConfigManager&) override { return 0; }
};

// Four numbers, or nothing when the text is not a valid version.
std::optional<std::array<long, 4>> parse_version(const std::string& v) {
    if (v.empty() || v.size() > 24) return std::nullopt;
    std::array<long, 4> out{0, 0, 0, 0};
    std::size_t part = 0, digits = 0;
    long value = 0;
    for (std::size_t i = 0; i <= v.size(); ++i) {
        if (i == v.size() || v[i] == '.') {
            if (digits == 0 || part >= 4) return std::nullopt;
            out[part++] = value;
            value = 0;
            digits = 0;
        } else if (std::isdigit(static_cast<unsigned char>(v[i])) && digits < 5) {
            value = value * 10 + (v[i] - '0');
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

}  // namespace

BrowserServices with_defaults(BrowserServices s) {
    if (!s.get_registry) s.get_registry = [](ConfigManager&) { return std::make_shared<NoRegistry>(); };
    if (!s.focus) s.focus = std::make_shared<NoFocus>();
    if (!s.ledger) s.ledger = std::make_shared<NoLedger>();
    return s;
}

const BrowserServices& no_browsers() {
    static const BrowserServices none = with_defaults({});
    return none;
}

std::string version_state(const std::string& reported, const std::string& expected) {
    const auto r = parse_version(reported);
    const auto e = parse_version(expected);
    if (!r || !e) return {};
    if (*r == *e) return VERSION_CURRENT;
    return *r < *e ? VERSION_BEHIND : VERSION_AHEAD;
}

}  // namespace orvane
