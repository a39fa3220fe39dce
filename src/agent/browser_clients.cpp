#include "agent/browser_clients.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <regex>

#include "agent/browser_character.h"
#include "agent/browser_discovery.h"
#include "agent/browser_focus.h"
#include "agent/scopes.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/secure_random.h"
#include "core/settings.h"
#include "core/text.h"
#include "monitor/browser_seam.h"

namespace orvane::agent {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kBrowserAliases{{
    {"google chrome", "Chrome"},
    {"google chrome canary", "Chrome Canary"},
}};
constexpr std::array<std::string_view, 5> kStateFlags{"overlay_off", "page_access", "overlay_fell_back", "nudges_off",
                                                     "reporting_off"};
constexpr std::array<std::string_view, 7> kOverlayStates{"shown",    "off",     "nopermission", "elsewhere",
                                                        "notapage", "blocked", "failed"};
constexpr std::array<std::string_view, 3> kOverlayModes{"corner", "loud", "centre"};

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& list, std::string_view v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

std::size_t code_points(const QString& s) { return static_cast<std::size_t>(s.toUcs4().size()); }

// Text of `extra`, or empty.
std::string extra_text(const LocalClient& c, const char* key) {
    if (!c.extra.is_object()) return {};
    auto it = c.extra.find(key);
    return it != c.extra.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double extra_number(const LocalClient& c, const char* key) {
    if (!c.extra.is_object()) return 0;
    auto it = c.extra.find(key);
    if (it == c.extra.end()) return 0;
    return json_number(*it).value_or(0);
}

bool is_extension_origin(std::string_view origin) {
    if (origin == EXTENSION_ORIGIN) return true;
    for (const char* o : PREVIOUS_EXTENSION_ORIGINS)
        if (origin == o) return true;
    return false;
}

std::string source_of_entry(const json& entry) {
    if (!entry.is_object()) return {};
    auto it = entry.find(EXTRA_SOURCE);
    if (it == entry.end() || !it->is_string()) return {};
    return to_lower_ascii(trim(it->get<std::string>()));
}

std::string id_of_entry(const json& entry) {
    if (!entry.is_object()) return {};
    auto it = entry.find("id");
    return it != entry.end() && it->is_string() ? trim(it->get<std::string>()) : std::string();
}

bool taken_in(const json& list, const std::string& source, const std::string& exclude) {
    if (source.empty()) return false;
    for (const json& entry : list)
        if (id_of_entry(entry) != exclude && source_of_entry(entry) == source) return true;
    return false;
}

std::string unique_in(const json& list, std::string_view base, const std::string& exclude) {
    const std::string slug = source_slug(base);
    if (!taken_in(list, slug, exclude)) return slug;
    for (int n = 2; n <= 49; ++n) {
        std::string candidate = slug + "_" + std::to_string(n);
        if (!taken_in(list, candidate, exclude)) return candidate;
    }
    return slug + "_" + secure_random_hex(4);
}

bool has(const std::vector<std::string>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Brings one browser client to the current pin and grant; true when it changed.
bool upgrade_grant(LocalClient& c) {
    bool changed = false;
    if (c.origin != EXTENSION_ORIGIN) {
        c.origin = EXTENSION_ORIGIN;
        changed = true;
        log::infof("browser client %s re-pinned to the current extension", c.id);
    }
    const long long granted = to_whole<long long>(extra_number(c, EXTRA_GRANTED_VERSION));
    if (granted >= EXTENSION_GRANT_VERSION) return changed;
    int added = 0;
    const std::vector<std::string> current = c.clean_scopes();
    if (has(current, SCOPE_ALL)) {
        auto prior = c.extra.find(EXTRA_PRIOR_SCOPES);
        if (prior != c.extra.end()) {
            std::vector<std::string> kept = normalize_scopes(*prior);
            if (!kept.empty()) {
                for (const std::string& s : EXTENSION_SCOPES)
                    if (!has(kept, s)) {
                        kept.push_back(s);
                        ++added;
                    }
                json list = json::array();
                for (const std::string& s : kept) list.push_back(s);
                c.extra[EXTRA_PRIOR_SCOPES] = std::move(list);
            }
        }
    } else {
        std::vector<std::string> next = current;
        for (const std::string& s : EXTENSION_SCOPES)
            if (!has(next, s)) {
                next.push_back(s);
                ++added;
            }
        c.scopes = normalize_scopes(next);
    }
    c.extra[EXTRA_GRANTED_VERSION] = EXTENSION_GRANT_VERSION;
    log::infof("browser client %s brought to grant %d: %d scope(s) added", c.id, EXTENSION_GRANT_VERSION, added);
    return true;
}

}  // namespace

// ------------------------------------------------------------------ cleaning

std::string clean_browser_name(std::string_view raw) {
    const QString collapsed = QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())).simplified();
    if (collapsed.isEmpty() || code_points(collapsed) > MAX_BROWSER_NAME) return {};
    QString kept;
    for (char32_t ch : collapsed.toUcs4()) {
        const bool ok = QChar::isLetterOrNumber(ch) || ch == U' ' || ch == U'.' || ch == U'+' || ch == U'_' ||
                        ch == U'-' || ch == U'(' || ch == U')';
        if (ok) kept += QString::fromUcs4(&ch, 1);
    }
    kept = kept.simplified();
    if (kept.isEmpty()) return {};
    const std::string out = kept.toStdString();
    const std::string folded = kept.toCaseFolded().toStdString();
    for (const auto& [alias, shown] : kBrowserAliases)
        if (folded == alias) return std::string(shown);
    return out;
}


std::string clean_install_id(std::string_view raw) {
    const std::string v = trim(raw);
    if (v.size() < MIN_INSTALL_ID || v.size() > MAX_INSTALL_ID) return {};
    for (char ch : v) {
        const auto u = static_cast<unsigned char>(ch);
        if (!(std::isalnum(u) || ch == '.' || ch == '_' || ch == '-')) return {};
    }
    return v;
}


std::string clean_version(std::string_view raw) {
    const std::string v = trim(raw);
    if (v.empty() || v.size() > MAX_VERSION) return {};
    static const std::regex shape("^[0-9]{1,5}(\\.[0-9]{1,5}){0,3}$");
    return std::regex_match(v, shape) ? v : std::string();
}


std::string version_state(std::string_view reported, std::string_view expected) {
    const std::string r = clean_version(reported);
    if (r.empty()) return VERSION_UNKNOWN;
    std::string e = clean_version(expected);
    if (e.empty()) e = EXTENSION_VERSION;
    return orvane::version_state(r, e);
}

json clean_browser_state(const json& raw) {
    json out = json::object();
    if (!raw.is_object()) return out;
    for (std::string_view flag : kStateFlags) {
        auto it = raw.find(std::string(flag));
        if (it != raw.end()) out[std::string(flag)] = truthy(*it);
    }
    const auto word = [&](const char* key, auto& allowed) {
        auto it = raw.find(key);
        if (it == raw.end() || !it->is_string()) return;
        const std::string v = to_lower_ascii(trim(it->get<std::string>()));
        if (one_of(allowed, v)) out[key] = v;
    };
    word("overlay_state", kOverlayStates);
    word("overlay_mode", kOverlayModes);
    if (auto it = raw.find("overlay_at"); it != raw.end()) {
        const std::optional<double> at = json_number(*it);
        if (at && *at > 0) out["overlay_at"] = *at;
    }
    return out;
}

std::string source_slug(std::string_view name) {
    const std::string cleaned = clean_browser_name(name);
    QString out;
    bool pending_gap = false;
    for (char32_t ch : QString::fromStdString(cleaned).toLower().toUcs4()) {
        if (QChar::isLetterOrNumber(ch)) {
            if (pending_gap && !out.isEmpty()) out += u'_';
            pending_gap = false;
            out += QString::fromUcs4(&ch, 1);
        } else {
            pending_gap = true;
        }
    }
    const QList<uint> cps = out.toUcs4();
    if (static_cast<std::size_t>(cps.size()) > MAX_SOURCE_SLUG)
        out = QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()), MAX_SOURCE_SLUG);
    while (out.endsWith(u'_')) out.chop(1);
    return out.isEmpty() ? std::string(UNKNOWN_BROWSER_SOURCE) : out.toStdString();
}

std::string browser_client_name(std::string_view browser) {
    const std::string name = trim(browser);
    if (name.empty()) return "Orvane in an unnamed browser";
    return "Orvane for " + name;
}

bool is_browser_client(const LocalClient& client) {
    return client.clean_kind() == KIND_EXTENSION && is_extension_origin(client.origin);
}

// ------------------------------------------------------- the client's answers

std::string LocalClient::install_id() const { return clean_install_id(std::string_view(extra_text(*this, EXTRA_INSTALL_ID))); }
bool LocalClient::claimed() const { return !install_id().empty(); }
std::string LocalClient::browser() const { return clean_browser_name(std::string_view(extra_text(*this, EXTRA_BROWSER))); }
bool LocalClient::renamed() const {
    if (!extra.is_object()) return false;
    auto it = extra.find(EXTRA_CUSTOM_NAME);
    return it != extra.end() && truthy(*it);
}
std::string LocalClient::activity_source() const { return to_lower_ascii(trim(extra_text(*this, EXTRA_SOURCE))); }
std::string LocalClient::character() const {
    return extra.is_object() && extra.contains(EXTRA_CHARACTER) ? browser_character::clean(extra[EXTRA_CHARACTER])
                                                                : std::string();
}
std::string LocalClient::extension_version() const { return clean_version(std::string_view(extra_text(*this, EXTRA_EXT_VERSION))); }
std::string LocalClient::version_state() const { return agent::version_state(extension_version()); }
double LocalClient::last_report() const { return extra_number(*this, EXTRA_LAST_REPORT); }
double LocalClient::last_collect() const { return extra_number(*this, EXTRA_LAST_COLLECT); }
json LocalClient::browser_state() const {
    return extra.is_object() && extra.contains(EXTRA_BROWSER_STATE) ? clean_browser_state(extra[EXTRA_BROWSER_STATE])
                                                                    : json::object();
}

// ------------------------------------------------------- registry operations

std::optional<LocalClient> LocalClientRegistry::note_browser(std::string_view client_id, const std::string& version,
                                                             const json& state, bool reported, bool collected,
                                                             double when) {
    const double t = when > 0 ? when : orvane::now();
    const std::string v = clean_version(std::string_view(version));
    const json s = state.is_null() ? json::object() : clean_browser_state(state);
    return edit(client_id, [&](LocalClient& c) {
        bool changed = false;
        if (!v.empty() && v != c.extension_version()) {
            c.extra[EXTRA_EXT_VERSION] = v;
            changed = true;
        }
        if (!s.empty() && s != c.browser_state()) {
            c.extra[EXTRA_BROWSER_STATE] = s;
            changed = true;
        }
        bool stamped = false;
        if (reported && (changed || t - c.last_report() >= BROWSER_STAMP_SECONDS)) {
            c.extra[EXTRA_LAST_REPORT] = t;
            stamped = true;
        }
        if (collected && (changed || t - c.last_collect() >= BROWSER_STAMP_SECONDS)) {
            c.extra[EXTRA_LAST_COLLECT] = t;
            stamped = true;
        }
        return changed || stamped;
    });
}

std::vector<LocalClient> LocalClientRegistry::browser_clients() const {
    std::vector<LocalClient> out;
    for (LocalClient& c : stored_clients())
        if (is_browser_client(c)) out.push_back(std::move(c));
    return out;
}

std::optional<LocalClient> LocalClientRegistry::extension_client() const {
    std::vector<LocalClient> all = browser_clients();
    if (all.empty()) return std::nullopt;
    return std::move(all.front());
}

std::optional<LocalClient> LocalClientRegistry::browser_for_install(std::string_view install_id) const {
    const std::string id = clean_install_id(install_id);
    if (id.empty()) return std::nullopt;
    for (LocalClient& c : browser_clients())
        if (c.install_id() == id) return std::move(c);
    return std::nullopt;
}

std::optional<LocalClient> LocalClientRegistry::pairing_slot() const {
    for (LocalClient& c : browser_clients())
        if (!c.claimed() && read_token(c.id).state == TokenState::Found) return std::move(c);
    return std::nullopt;
}

std::string LocalClientRegistry::unique_source(std::string_view base, std::string_view exclude_id) const {
    const json list = settings::local_clients.get(config_);
    return unique_in(list, base, trim(exclude_id));
}

bool LocalClientRegistry::source_taken(std::string_view source, std::string_view exclude_id) const {
    const json list = settings::local_clients.get(config_);
    return taken_in(list, to_lower_ascii(trim(source)), trim(exclude_id));
}

std::optional<LocalClient> LocalClientRegistry::claim_browser(std::string_view client_id, std::string_view install_id,
                                                              std::string_view browser) {
    const std::string id = trim(client_id);
    const std::string install = clean_install_id(install_id);
    if (id.empty() || install.empty()) return std::nullopt;
    const std::string name = clean_browser_name(browser);
    std::optional<LocalClient> result;
    bool claimed_now = false;
    edit_list([&](json& list) {
        for (json& entry : list) {
            if (id_of_entry(entry) != id) continue;
            std::optional<LocalClient> c = LocalClient::from_dict(entry);
            if (!c) return false;
            const std::string held = c->install_id();
            if (!held.empty() && held != install) return false;  // another copy's token
            if (held == install) {
                result = c;
                if (name.empty() || name == c->browser() || c->renamed()) return false;
                c->extra[EXTRA_BROWSER] = name;
                c->name = browser_client_name(name);
                entry = c->to_dict();
                result = std::move(c);
                return true;
            }
            c->extra[EXTRA_INSTALL_ID] = install;
            c->extra[EXTRA_BROWSER] = name;
            c->extra[EXTRA_CLAIMED_AT] = orvane::now();
            if (c->activity_source().empty())
                c->extra[EXTRA_SOURCE] = unique_in(list, name.empty() ? UNKNOWN_BROWSER_SOURCE : name, id);
            if (!c->renamed()) c->name = browser_client_name(name);
            entry = c->to_dict();
            result = std::move(c);
            claimed_now = true;
            return true;
        }
        return false;
    });
    if (claimed_now) log::infof("browser client %s claimed (source %s)", result->id, result->activity_source());
    return result;
}

std::optional<LocalClient> LocalClientRegistry::rename_browser(std::string_view client_id, std::string_view name) {
    const std::string raw = trim(name);
    const std::string clean = clean_browser_name(raw);
    // A name given but refused changes nothing.
    if (!raw.empty() && clean.empty()) return get(client_id);
    return edit(client_id, [&](LocalClient& c) {
        const json before = c.to_dict();
        if (!clean.empty()) {
            c.name = clean;
            c.extra[EXTRA_CUSTOM_NAME] = true;
        } else {
            c.extra.erase(EXTRA_CUSTOM_NAME);
            if (c.clean_kind() == KIND_EXTENSION) c.name = browser_client_name(c.browser());
        }
        return c.to_dict() != before;
    });
}

std::optional<LocalClient> LocalClientRegistry::set_browser_character(std::string_view client_id,
                                                                      const json& character) {
    const std::string clean = browser_character::clean(character);
    return edit(client_id, [&](LocalClient& c) {
        if (clean.empty()) return c.extra.erase(EXTRA_CHARACTER) > 0;
        if (c.extra.contains(EXTRA_CHARACTER) && c.extra[EXTRA_CHARACTER] == clean) return false;
        c.extra[EXTRA_CHARACTER] = clean;
        return true;
    });
}

std::map<std::string, std::string> LocalClientRegistry::browser_characters() const {
    std::map<std::string, std::string> out;
    for (const LocalClient& c : browser_clients()) {
        const std::string source = c.activity_source();
        const std::string character = c.character();
        if (!source.empty() && !character.empty()) out[source] = character;
    }
    return out;
}

LocalClientRegistry::BrowserCode LocalClientRegistry::connect_browser(bool reset) {
    if (std::optional<LocalClient> slot = pairing_slot()) {
        if (!reset) {
            std::optional<LocalClient> ready = edit(slot->id, [](LocalClient& c) {
                bool changed = false;
                if (!c.enabled) {
                    c.enabled = true;
                    changed = true;
                }
                return upgrade_grant(c) || changed;
            });
            return {ready.value_or(*slot), token_for(slot->id), false};
        }
        revoke(slot->id);
    }
    // A slot no browser has used and whose token is confirmed gone can never
    // authenticate; one whose store merely could not be read may still work.
    for (const LocalClient& c : browser_clients())
        if (!c.claimed() && read_token(c.id).state == TokenState::Missing) revoke(c.id);
    auto [client, token] =
        register_client(PENDING_BROWSER_NAME, std::string(KIND_EXTENSION), EXTENSION_ORIGIN, EXTENSION_SCOPES);
    std::optional<LocalClient> granted = edit(client.id, [](LocalClient& c) {
        c.extra[EXTRA_GRANTED_VERSION] = EXTENSION_GRANT_VERSION;
        return true;
    });
    return {granted.value_or(client), token, true};
}

std::pair<LocalClient, std::string> LocalClientRegistry::connect_extension(bool reset) {
    BrowserCode code = connect_browser(reset);
    return {std::move(code.client), std::move(code.token)};
}

std::vector<LocalClient> LocalClientRegistry::ensure_extension_grants() {
    std::vector<LocalClient> out;
    edit_list([&](json& list) {
        bool any = false;
        for (json& entry : list) {
            std::optional<LocalClient> c = LocalClient::from_dict(entry);
            if (!c || !is_browser_client(*c)) continue;
            if (upgrade_grant(*c)) {
                entry = c->to_dict();
                any = true;
            }
            out.push_back(std::move(*c));
        }
        return any;
    });
    return out;
}

std::optional<LocalClient> LocalClientRegistry::ensure_extension_grant() {
    std::vector<LocalClient> all = ensure_extension_grants();
    if (all.empty()) return std::nullopt;
    return std::move(all.front());
}

// ------------------------------------------------------- the monitor's seam

namespace {

// The monitor's view of the registry, over the agent area's own records.
class MonitorRegistry final : public orvane::LocalClientRegistry {
public:
    explicit MonitorRegistry(ConfigManager& config) : registry_(config) {}
    std::map<std::string, std::string> browser_characters() override { return registry_.browser_characters(); }
    std::vector<orvane::LocalClient> browser_clients() override {
        std::vector<orvane::LocalClient> out;
        for (const LocalClient& c : registry_.browser_clients()) {
            orvane::LocalClient v;
            v.claimed = c.claimed();
            v.enabled = c.enabled;
            v.browser = c.browser();
            v.extension_version = c.extension_version();
            out.push_back(std::move(v));
        }
        return out;
    }

private:
    agent::LocalClientRegistry registry_;
};

}  // namespace

std::shared_ptr<orvane::LocalClientRegistry> monitor_registry(ConfigManager& config) {
    return std::make_shared<MonitorRegistry>(config);
}

BrowserServices make_browser_services(const DeclaredActivityStore* declared_activity) {
    BrowserServices services;
    services.get_registry = [](ConfigManager& config) { return monitor_registry(config); };
    services.focus = browser_focus::make_layer(declared_activity);
    services.ledger = browser_discovery::make_ledger(services.get_registry);
    return services;
}

}  // namespace orvane::agent
