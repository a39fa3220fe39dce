#include "agent/browser_discovery.h"

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "agent/pairing_desk.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/text.h"
#include "monitor/block_categories.h"
#include "oslayer/browser_launch.h"
#include "oslayer/os.h"

#ifndef ORVANE_EXTENSION_STORE_URL
#define ORVANE_EXTENSION_STORE_URL ""
#endif

namespace orvane::agent::browser_discovery {

namespace {

// ------------------------------------------------------------ store page

std::mutex g_mu;
std::optional<std::string> g_builtin_override;

bool starts_with_https(const QString& s) { return s.startsWith(QLatin1String("https://"), Qt::CaseInsensitive); }

// ------------------------------------------------------------- ledger

json read_ledger(const ConfigManager& config) {
    try {
        json v = config.get({"state", OFFER_KEY}, json::object());
        return v.is_object() ? v : json::object();
    } catch (...) {
        return json::object();
    }
}

bool offered_in(const json& l) {
    const auto it = l.find("offered_at");
    return it != l.end() && it->is_number() && it->get<double>() > 0;
}
bool dismissed_in(const json& l) {
    const auto it = l.find("dismissed");
    return it != l.end() && truthy(*it);
}
int attempts_in(const json& l) { return static_cast<int>(get_int(l, "attempts", 0)); }
bool out_of_attempts_in(const json& l) { return attempts_in(l) >= MAX_ATTEMPTS; }
bool spent_in(const json& l) { return offered_in(l) || dismissed_in(l) || out_of_attempts_in(l); }
int blind_count_in(const json& l) { return static_cast<int>(get_int(l, "blind_count", 0)); }

std::vector<std::string> blind_dates_in(const json& l) {
    std::vector<std::string> out;
    const auto it = l.find("blind_days");
    if (it == l.end() || !it->is_array()) return out;
    for (const json& d : *it)
        if (d.is_string()) out.push_back(d.get<std::string>());
    return out;
}

// One read-change-write of the ledger under the configuration's lock, so a
// stamp written by the monitor thread is never lost to a write from the GUI
// thread.  `fn` edits a copy and answers whether it changed anything; only
// then is the ledger written back (whole) and the configuration saved.
bool edit_ledger(ConfigManager& config, const std::function<bool(json& ledger)>& fn) {
    try {
        return config.update_if([&](json& tree) {
            if (!tree.is_object()) return false;
            json ledger = json::object();
            if (const auto st = tree.find("state"); st != tree.end() && st->is_object())
                if (const auto l = st->find(OFFER_KEY); l != st->end() && l->is_object()) ledger = *l;
            if (!fn(ledger)) return false;
            json& state = tree["state"];
            if (!state.is_object()) state = json::object();
            state[OFFER_KEY] = std::move(ledger);
            return true;
        });
    } catch (...) {
        log::warningf("could not save the extension offer ledger: %s", exception_text(std::current_exception()));
        return false;
    }
}

std::string today_or(const std::optional<std::string>& today) { return today ? *today : local_day(orvane::now()); }

// The names a browser goes by as a command on this system: the Linux
// names of that process, then its own stem.
std::vector<std::string> command_names(const std::string& process) {
    std::vector<std::string> out;
    for (const auto& [linux_name, p] : browsers::LINUX_BROWSER_PROCESSES())
        if (p == process) out.push_back(linux_name);
    const std::string stem = process.substr(0, process.size() - 4);
    if (!stem.empty() && std::find(out.begin(), out.end(), stem) == out.end()) out.push_back(stem);
    return out;
}

// The text trimmed and without surrounding double quotes.
std::string unquoted(std::string_view text) {
    std::string t = trim(text);
    std::size_t a = 0, b = t.size();
    while (a < b && t[a] == '"') ++a;
    while (b > a && t[b - 1] == '"') --b;
    return trim(std::string_view(t).substr(a, b - a));
}

// The path when it names an existing file, else empty.
std::string usable(os::BrowserLauncher& os, std::string_view text) {
    std::string p = unquoted(text);
    if (p.empty()) return {};
    return os.is_file(p) ? p : std::string();
}

// One finder: an answer, or empty.  A finder that fails counts as empty.
template <class Fn>
std::string ask(const char* failure_line, Fn fn) {
    try {
        return fn();
    } catch (...) {
        if (failure_line) log::infof(failure_line, exception_text(std::current_exception()));
        return {};
    }
}

}  // namespace

std::string builtin_store_url() {
    std::lock_guard lock(g_mu);
    return g_builtin_override ? *g_builtin_override : std::string(ORVANE_EXTENSION_STORE_URL);
}

ScopedBuiltinStoreUrl::ScopedBuiltinStoreUrl(std::string url) {
    std::lock_guard lock(g_mu);
    previous_ = g_builtin_override;
    g_builtin_override = std::move(url);
}

ScopedBuiltinStoreUrl::~ScopedBuiltinStoreUrl() {
    std::lock_guard lock(g_mu);
    g_builtin_override = previous_;
}

std::string clean_url(const json& value) {
    if (!value.is_string()) return {};
    const QString s = QString::fromStdString(trim(value.get_ref<const std::string&>()));
    if (s.isEmpty() || static_cast<std::size_t>(s.toUcs4().size()) > MAX_URL_LENGTH) return {};
    if (!starts_with_https(s)) return {};
    // The address goes onto a browser's command line: nothing that could
    // split it, quote it or hide in it.
    for (const QChar c : s)
        if (c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\'') || c.category() == QChar::Other_Control)
            return {};
    return s.toStdString();
}

std::string store_url(const ConfigManager* config) {
    if (config) {
        std::string own;
        try {
            own = clean_url(config->setting(STORE_URL_SETTING, ""));
        } catch (...) {
            own.clear();
        }
        if (!own.empty()) return own;
    }
    return clean_url(builtin_store_url());
}

bool store_ready(const ConfigManager* config) { return !store_url(config).empty(); }

// ------------------------------------------------------------- browsers

const std::vector<BrowserLabel>& BROWSER_LABELS() {
    static const std::vector<BrowserLabel> table = {
        {"chrome.exe", "Chrome", true},         {"chromium.exe", "Chromium", true},
        {"msedge.exe", "Edge", true},           {"firefox.exe", "Firefox", false},
        {"librewolf.exe", "LibreWolf", false},  {"waterfox.exe", "Waterfox", false},
        {"floorp.exe", "Floorp", false},        {"zen.exe", "Zen", false},
        {"opera.exe", "Opera", true},           {"opera_gx.exe", "Opera GX", true},
        {"brave.exe", "Brave", true},           {"vivaldi.exe", "Vivaldi", true},
        {"arc.exe", "Arc", true},               {"whale.exe", "Whale", true},
        {"yandex.exe", "Yandex", true},         {"maxthon.exe", "Maxthon", false},
        {"iexplore.exe", "Internet Explorer", false},
    };
    return table;
}

const std::vector<std::string>& CHROMIUM_PROCESSES() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        for (const BrowserLabel& b : BROWSER_LABELS())
            if (b.takes_the_extension) out.emplace_back(b.process);
        return out;
    }();
    return list;
}

std::string label_for(std::string_view process) {
    const std::string p = browsers::browser_process_name(process);
    if (p.empty()) return {};
    for (const BrowserLabel& b : BROWSER_LABELS())
        if (p == b.process) return b.label;
    std::string stem = p.ends_with(".exe") ? p.substr(0, p.size() - 4) : p;
    std::replace(stem.begin(), stem.end(), '_', ' ');
    QString s = QString::fromStdString(trim(stem));
    if (!s.isEmpty()) s[0] = s[0].toUpper();
    return s.toStdString();
}

bool takes_the_extension(std::string_view process) {
    const std::string p = browsers::browser_process_name(process);
    const auto& list = CHROMIUM_PROCESSES();
    return !p.empty() && std::find(list.begin(), list.end(), p) != list.end();
}

std::vector<SeenBrowser> seen_browsers(const StatsManager* stats, int days, int limit) {
    AppTotals totals;
    if (stats) totals = [stats](int d) { return stats->get_range(d); };
    return seen_browsers(totals, days, limit);
}

std::vector<SeenBrowser> seen_browsers(const AppTotals& totals, int days, int limit) {
    StatsManager::AppSeconds apps;
    try {
        if (totals) apps = totals(days);
    } catch (...) {
        log::infof("could not read app totals for the browser picker: %s", exception_text(std::current_exception()));
        return {};
    }
    // A browser met under two names ("chromium" and "chromium.exe") is one
    // browser: its seconds count together.
    std::map<std::string, double> by_process;
    for (const auto& [app, seconds] : apps) {
        if (!std::isfinite(seconds) || seconds <= 0) continue;
        if (!browsers::is_browser_process(app)) continue;
        const std::string process = browsers::browser_process_name(app);
        if (!process.empty()) by_process[process] += seconds;
    }
    std::vector<SeenBrowser> out;
    for (const auto& [process, seconds] : by_process)
        if (seconds >= SEEN_MIN_SECONDS) out.push_back({process, label_for(process), seconds});
    std::stable_sort(out.begin(), out.end(), [](const SeenBrowser& a, const SeenBrowser& b) {
        if (a.seconds != b.seconds) return a.seconds > b.seconds;
        return a.process < b.process;
    });
    if (out.size() > static_cast<std::size_t>(std::max(0, limit))) out.resize(static_cast<std::size_t>(std::max(0, limit)));
    return out;
}

// ---------------------------------------------------------------- launch

std::string resolve_executable(std::string_view name) {
    const std::string process = browsers::browser_process_name(name);
    if (process.empty()) return {};
    const auto& known = browsers::BROWSER_PROCESS_NAMES();
    if (std::find(known.begin(), known.end(), process) == known.end()) return {};
    os::BrowserLauncher& os = os::browser_launcher();

    // A running copy knows exactly where it lives.
    std::string found = ask("could not scan for a running browser: %s", [&] {
        for (const os::RunningProgram& r : os.running_programs())
            if (browsers::browser_process_name(r.name) == process)
                if (std::string p = usable(os, r.path); !p.empty()) return p;
        return std::string();
    });
    if (!found.empty()) return found;

    // The system's record of the program by name.
    found = ask(nullptr, [&] {
        for (const std::string& v : os.registered_paths(process, command_names(process)))
            if (std::string p = usable(os, v); !p.empty()) return p;
        return std::string();
    });
    if (!found.empty()) return found;

    // The programs the system files as browsers, by their file name.  A
    // command that carries arguments is no path and never matches.
    found = ask(nullptr, [&] {
        for (const std::string& v : os.browser_commands()) {
            const std::string path = unquoted(v);
            if (browsers::browser_process_name(os::executable_base_name(path)) != process) continue;
            if (std::string p = usable(os, path); !p.empty()) return p;
        }
        return std::string();
    });
    if (!found.empty()) return found;

    // Where that browser usually installs itself.
    return ask(nullptr, [&] {
        for (const std::string& v : os.usual_places(process))
            if (std::string p = usable(os, v); !p.empty()) return p;
        return std::string();
    });
}

std::string open_store(std::string_view process, const ConfigManager* config, const UsualBrowserOpener& usual,
                       std::string_view address) {
    std::string target = clean_url(std::string(address));
    if (target.empty()) target = store_url(config);
    if (target.empty()) return LAUNCH_NO_URL;

    if (!trim(process).empty()) {
        const std::string exe = resolve_executable(process);
        if (!exe.empty()) {
            std::string error;
            bool started = false;
            try {
                started = os::browser_launcher().start(exe, target, &error);
            } catch (...) {
                error = exception_text(std::current_exception());
            }
            if (started) {
                log::infof("opened the extension page in %s", os::executable_base_name(exe));
                return LAUNCH_CHOSEN;
            }
            log::warningf("could not start a browser for the extension page: %s", error);
        }
    }

    std::string why;
    bool opened = false;
    if (!usual) {
        why = "no way to open links is installed";
    } else {
        try {
            opened = usual(target, &why);
        } catch (...) {
            why = exception_text(std::current_exception());
        }
    }
    if (opened) return LAUNCH_DEFAULT;
    log::warningf("could not open the usual browser: %s", why.empty() ? std::string("it did not start") : why);
    return LAUNCH_FAILED;
}

// ----------------------------------------------------------------- offer

std::string local_day(double epoch) {
    return local_from_epoch(epoch).date().toString(Qt::ISODate).toStdString();
}

bool offered(const ConfigManager& config) { return offered_in(read_ledger(config)); }
bool dismissed(const ConfigManager& config) { return dismissed_in(read_ledger(config)); }
int attempts(const ConfigManager& config) { return attempts_in(read_ledger(config)); }
bool out_of_attempts(const ConfigManager& config) { return out_of_attempts_in(read_ledger(config)); }
bool spent(const ConfigManager& config) { return spent_in(read_ledger(config)); }
int blind_count(const ConfigManager& config) { return blind_count_in(read_ledger(config)); }
int blind_days(const ConfigManager& config) { return static_cast<int>(blind_dates_in(read_ledger(config)).size()); }

bool attempted_today(const ConfigManager& config, std::optional<std::string> today) {
    return get_str(read_ledger(config), "last_attempt_day") == today_or(today);
}

int note_attempt(ConfigManager& config, std::optional<std::string> today) {
    const std::string day = today_or(today);
    int count = 0;
    edit_ledger(config, [&](json& l) {
        count = attempts_in(l);
        if (get_str(l, "last_attempt_day") == day) return false;
        l["attempts"] = ++count;
        l["last_attempt_day"] = day;
        return true;
    });
    return count;
}

bool note_blind(ConfigManager& config, std::optional<double> now, std::optional<std::string> today) {
    const double stamp = now.value_or(orvane::now());
    const std::string day = today ? *today : local_day(stamp);
    return edit_ledger(config, [&](json& l) {
        if (spent_in(l)) return false;
        if (const auto it = l.find("last_blind_at"); it != l.end() && it->is_number())
            if (stamp - it->get<double>() < BLIND_GAP_SECONDS) return false;
        l["blind_count"] = blind_count_in(l) + 1;
        std::vector<std::string> dates = blind_dates_in(l);
        if (std::find(dates.begin(), dates.end(), day) == dates.end()) dates.push_back(day);
        if (dates.size() > MAX_DAYS_KEPT) dates.erase(dates.begin(), dates.end() - static_cast<std::ptrdiff_t>(MAX_DAYS_KEPT));
        l["blind_days"] = dates;
        l["last_blind_at"] = stamp;
        return true;
    });
}

bool ready_to_offer(const ConfigManager& config) {
    if (!store_ready(&config)) return false;
    const json l = read_ledger(config);
    return !spent_in(l) && blind_count_in(l) >= BLIND_OCCASIONS &&
           static_cast<int>(blind_dates_in(l).size()) >= BLIND_DAYS;
}

bool a_browser_is_connected(ConfigManager& config, const RegistryReader& registry) {
    try {
        if (!registry) throw std::runtime_error("no client registry");
        const std::shared_ptr<orvane::LocalClientRegistry> clients = registry(config);
        if (!clients) throw std::runtime_error("no client registry");
        for (const orvane::LocalClient& c : clients->browser_clients())
            if (c.claimed) return true;
        return false;
    } catch (...) {
        log::warningf("could not check for a connected browser: %s", exception_text(std::current_exception()));
        return true;
    }
}

PairingProbe::PairingProbe(PairingDesk* desk) {
    if (desk) asks_ = [desk] { return desk->pending().has_value(); };
}

PairingProbe::PairingProbe(const std::shared_ptr<PairingDesk>& desk) {
    if (desk) asks_ = [desk] { return desk->pending().has_value(); };
}

bool PairingProbe::pending() const {
    if (!asks_) return false;
    try {
        return asks_();
    } catch (...) {
        log::warningf("could not check the pairing desk: %s", exception_text(std::current_exception()));
        return true;
    }
}

bool pairing_is_pending(const PairingProbe& desk) { return desk.pending(); }

bool may_offer_now(ConfigManager& config, const RegistryReader& registry, const PairingProbe& desk) {
    return ready_to_offer(config) && !a_browser_is_connected(config, registry) && !pairing_is_pending(desk);
}

void mark_offered(ConfigManager& config, std::optional<double> now) {
    const double stamp = now.value_or(orvane::now());
    edit_ledger(config, [&](json& l) {
        l["offered_at"] = stamp;
        return true;
    });
}

void dismiss(ConfigManager& config) {
    const double stamp = orvane::now();
    edit_ledger(config, [&](json& l) {
        l["dismissed"] = true;
        if (!offered_in(l)) l["offered_at"] = stamp;
        return true;
    });
}

void reset_offer(ConfigManager& config) {
    try {
        config.update_if([](json& tree) {
            if (!tree.is_object()) return false;
            const auto st = tree.find("state");
            if (st == tree.end() || !st->is_object() || !st->contains(OFFER_KEY)) return false;
            st->erase(OFFER_KEY);
            return true;
        });
    } catch (...) {
        log::warningf("could not save the extension offer ledger: %s", exception_text(std::current_exception()));
    }
}

json offer_state(ConfigManager& config, const RegistryReader& registry, const PairingProbe& desk) {
    const json l = read_ledger(config);
    const std::string url = store_url(&config);
    return json{
        {"store_ready", !url.empty()},
        {"store_url", url},
        {"blind_count", blind_count_in(l)},
        {"blind_days", static_cast<int>(blind_dates_in(l).size())},
        {"needs_count", BLIND_OCCASIONS},
        {"needs_days", BLIND_DAYS},
        {"offered", offered_in(l)},
        {"dismissed", dismissed_in(l)},
        {"attempts", attempts_in(l)},
        {"max_attempts", MAX_ATTEMPTS},
        {"connected", a_browser_is_connected(config, registry)},
        {"pairing_pending", pairing_is_pending(desk)},
        {"would_offer", may_offer_now(config, registry, desk)},
    };
}

std::string why_not(ConfigManager& config, const RegistryReader& registry, const PairingProbe& desk) {
    if (!store_ready(&config)) return "There is no store page yet, so there is nowhere to send anybody.";
    const json l = read_ledger(config);
    if (dismissed_in(l)) return "It was turned down once, so it will never be offered again.";
    if (offered_in(l)) return "It has already been offered once, which is the only time.";
    if (out_of_attempts_in(l))
        return "The moment came " + std::to_string(MAX_ATTEMPTS) +
               " times and something was always in the way, so I have stopped trying.";
    if (a_browser_is_connected(config, registry))
        return "A browser is already connected, so there is nothing to offer.";
    if (pairing_is_pending(desk)) return "A browser is asking to connect right now, so I am staying out of the way.";
    if (const int n = blind_count_in(l); n < BLIND_OCCASIONS)
        return "I have only been blind " + std::to_string(n) + " times so far, and I wait for " +
               std::to_string(BLIND_OCCASIONS) + ".";
    if (const int d = static_cast<int>(blind_dates_in(l).size()); d < BLIND_DAYS)
        return "That has only happened on " + std::to_string(d) + " day so far, and I wait for " +
               std::to_string(BLIND_DAYS) + ".";
    return "Nothing. The next blind moment offers it.";
}

// ------------------------------------------------------- the monitor's seam

namespace {

// The monitor's ledger: the rules above on the program's clock.
class OfferLedger final : public BrowserDiscoveryLedger {
public:
    explicit OfferLedger(RegistryReader registry) : registry_(std::move(registry)) {}
    bool note_blind(ConfigManager& config) override { return browser_discovery::note_blind(config); }
    bool ready_to_offer(ConfigManager& config) override { return browser_discovery::ready_to_offer(config); }
    bool a_browser_is_connected(ConfigManager& config) override {
        return browser_discovery::a_browser_is_connected(config, registry_);
    }
    bool attempted_today(ConfigManager& config) override { return browser_discovery::attempted_today(config); }
    int note_attempt(ConfigManager& config) override { return browser_discovery::note_attempt(config); }

private:
    const RegistryReader registry_;
};

}  // namespace

std::shared_ptr<BrowserDiscoveryLedger> make_ledger(RegistryReader registry) {
    return std::make_shared<OfferLedger>(std::move(registry));
}

}  // namespace orvane::agent::browser_discovery
