#include "agent/pairing_desk.h"

#include <algorithm>
#include <cmath>

#include "agent/browser_clients.h"
#include "agent/claude_desktop.h"
#include "agent/client_registry.h"
#include "agent/scopes.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/secure_random.h"
#include "core/settings.h"
#include "core/text.h"

namespace orvane::agent {

namespace {

constexpr double kLongestWait = 2592000;
constexpr const char* kExampleSite = "news.example.com";

// Whole seconds of a span, the way answers count them.
long long whole(double seconds) { return seconds <= 0 ? 0 : static_cast<long long>(std::floor(seconds)); }

const PairableApp* app_of(const std::string& key) {
    for (const PairableApp& a : pairable_apps())
        if (key == a.key) return &a;
    return nullptr;
}

std::string new_request_id() { return "pr_" + base64url_unpadded(secure_random_bytes(18)); }

json refused(const char* state, double wait) {
    json out = json::object();
    out["state"] = state;
    out["retry_after"] = whole(wait) + 1;
    return out;
}

json state_only(const char* state) { return json{{"state", state}}; }

bool is_record(const json& v) { return v.is_object(); }

// An unreadable `until` counts as no refusal.
std::optional<double> until_of(const json& rec) {
    if (!rec.is_object()) return std::nullopt;
    auto it = rec.find("until");
    if (it == rec.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

std::string labels(const std::vector<std::string>& scopes) {
    std::string out;
    for (const std::string& s : scopes) {
        if (!out.empty()) out += ", ";
        out += std::string(scope_label(s));
    }
    return out;
}

}  // namespace

const std::vector<PairableApp>& pairable_apps() {
    static const std::vector<PairableApp> apps{{APP_CLAUDE, "Claude", {"*", "planning"}}};
    return apps;
}

std::string PairingRequest::display_browser() const {
    if (const PairableApp* a = app_of(app)) return a->name;
    return browser;
}

PairingDesk::PairingDesk(ConfigManager& config, std::shared_ptr<LocalClientRegistry> registry,
                         std::vector<std::string> browser_grant)
    : config_(config), registry_(std::move(registry)),
      browser_grant_(browser_grant.empty() ? EXTENSION_SCOPES : std::move(browser_grant)) {}

// ------------------------------------------------------------------ denials

json PairingDesk::denials() const {
    try {
        json map = settings::pairing_denied.get(config_);
        return map.is_object() ? map : json::object();
    } catch (const std::exception&) {
        log_caught("pairing desk: reading remembered refusals");
        return json::object();
    }
}

void PairingDesk::write_denials(const json& map) {
    try {
        settings::pairing_denied.set(config_, map);
    } catch (const std::exception&) {
        log_caught("pairing desk: saving remembered refusals");
    }
}

double PairingDesk::remember_denial(const std::string& install_id, const std::string& app, bool hard, double now) {
    json map = denials();
    json rec = map.contains(install_id) && map[install_id].is_object() ? map[install_id] : json::object();
    if (!app.empty()) rec["app"] = app;
    long long count = 0;
    if (auto it = rec.find("count"); it != rec.end() && it->is_number()) count = std::max(0LL, static_cast<long long>(it->get<double>()));
    double wait = EXPIRE_BACKOFF;
    if (hard) {
        ++count;
        wait = DENY_BACKOFF[static_cast<std::size_t>(std::min<long long>(count, DENY_BACKOFF.size()) - 1)];
    }
    rec["count"] = count;
    rec["at"] = now;
    rec["until"] = now + wait;
    map[install_id] = rec;
    json kept = json::object();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const std::optional<double> until = until_of(it.value());
        if (!is_record(it.value()) || !until || *until < now - kLongestWait) continue;
        kept[it.key()] = it.value();
    }
    write_denials(kept);
    return wait;
}

double PairingDesk::denial_left(const std::string& install_id, double now) const {
    const json map = denials();
    auto it = map.find(install_id);
    if (it == map.end()) return 0;
    const std::optional<double> until = until_of(*it);
    return until ? std::max(0.0, *until - now) : 0;
}

// ------------------------------------------------------------------ sweep

void PairingDesk::sweep(double now) {
    for (PairingRequest& r : requests_) {
        if (r.state == "pending" && now >= r.expires_at) {
            r.state = "expired";
            r.decided_at = now;
            remember_denial(r.install_id, r.app, false, now);
            log::infof("pairing request %s expired unanswered", r.id);
        }
    }
    std::erase_if(requests_, [now](const PairingRequest& r) {
        return r.state != "pending" && now - r.decided_at >= ANSWER_TTL;
    });
    std::erase_if(asks_, [now](double t) { return now - t >= RATE_WINDOW; });
}

PairingRequest* PairingDesk::find(const std::string& id) {
    const std::string wanted = trim(id);
    PairingRequest* found = nullptr;
    // Every kept id is compared, so the time taken tells nothing.
    for (PairingRequest& r : requests_)
        if (constant_time_equal(r.id, wanted) && !found) found = &r;
    return wanted.empty() ? nullptr : found;
}

json PairingDesk::waiting(const PairingRequest& r, double now) const {
    json out = json::object();
    out["state"] = "pending";
    out["request_id"] = r.id;
    out["poll_after"] = POLL_AFTER;
    out["expires_in"] = std::max(1LL, whole(r.expires_at - now));
    return out;
}

std::vector<std::string> PairingDesk::grant_for(const PairingRequest& r) const {
    if (const PairableApp* a = app_of(r.app)) return a->scopes;
    return browser_grant_;
}

// ------------------------------------------------------------------ the doors

json PairingDesk::request(const std::string& raw_install, const std::string& raw_browser, const std::string& app) {
    if (!app.empty() && !app_of(app)) return state_only("off");
    const std::string install = clean_install_id(raw_install);
    if (install.empty()) return refused("denied", BAD_INSTALL_RETRY - 1);
    const std::string browser = clean_browser_name(raw_browser);
    std::lock_guard lock(mu_);
    const double t = now();
    // Any local program can knock and an application asks for everything,
    // so the door is shut unless the person just asked to connect one.
    if (!app.empty() && t >= app_door_until_) return state_only("off");
    sweep(t);
    for (const PairingRequest& r : requests_)
        if (r.state == "allowed" && r.install_id == install && !r.delivered) {
            json out = waiting(r, t);
            out["expires_in"] = 1;
            return out;
        }
    if (const double left = denial_left(install, t); left > 0) return refused("denied", left);
    if (last_denial_ > 0 && t - last_denial_ < GLOBAL_DENY_QUIET)
        return refused("busy", GLOBAL_DENY_QUIET - (t - last_denial_));
    for (PairingRequest& r : requests_) {
        if (r.state != "pending") continue;
        if (r.install_id != install) return refused("busy", r.expires_at - t);
        if (!browser.empty() && browser != r.browser) r.browser = browser;
        return waiting(r, t);
    }
    if (static_cast<int>(asks_.size()) >= RATE_MAX_ASKS) {
        const double oldest = *std::min_element(asks_.begin(), asks_.end());
        return refused("busy", oldest + RATE_WINDOW - t);
    }
    PairingRequest r;
    r.id = new_request_id();
    r.install_id = install;
    r.browser = browser;
    r.app = app_of(app) ? app : std::string();
    r.created = t;
    r.expires_at = t + PENDING_TTL;
    requests_.push_back(r);
    asks_.push_back(t);
    const std::string who = !r.app.empty() ? r.display_browser() : (!browser.empty() ? browser : "an unnamed browser");
    log::infof("pairing request %s raised by %s", r.id, who);
    return waiting(r, t);
}

json PairingDesk::poll(const std::string& request_id, const std::string& raw_install) {
    const std::string install = clean_install_id(raw_install);
    std::lock_guard lock(mu_);
    const double t = now();
    sweep(t);
    PairingRequest* r = find(request_id);
    // No hint which half was wrong.
    if (!r || install.empty() || r->install_id != install) return state_only("unknown");
    if (r->state == "pending") return waiting(*r, t);
    if (r->state == "denied") return refused("denied", denial_left(install, t));
    if (r->state == "expired") return refused("expired", denial_left(install, t));
    json out = json::object();
    out["state"] = "allowed";
    out["client"] = r->client_id;
    json scopes = json::array();
    for (const std::string& s : grant_for(*r)) scopes.push_back(s);
    out["scopes"] = std::move(scopes);
    if (!r->delivered) {
        out["token"] = r->token;
        r->delivered = true;
        r->token.clear();
        log::infof("pairing request %s handed its token to the %s that asked", r->id, r->app.empty() ? "browser" : "app");
    }
    return out;
}

std::optional<PairingRequest> PairingDesk::pending() {
    std::lock_guard lock(mu_);
    sweep(now());
    for (const PairingRequest& r : requests_)
        if (r.state == "pending") return r;
    return std::nullopt;
}

std::pair<std::string, std::string> PairingDesk::mint(const PairingRequest& r) {
    if (!registry_) throw std::runtime_error("no client registry");
    if (r.app == APP_CLAUDE) {
        auto [client, key] = pair(*registry_);
        return {client.id, key};
    }
    if (std::optional<LocalClient> own = registry_->browser_for_install(r.install_id)) {
        // The same browser lost its token: same client, same source, new token.
        std::string token = registry_->reissue_token(own->id);
        if (token.empty()) throw std::runtime_error("the browser's client is gone");
        return {own->id, token};
    }
    LocalClientRegistry::BrowserCode code = registry_->connect_browser();
    if (code.token.empty()) throw std::runtime_error("no token could be stored");
    std::optional<LocalClient> claimed = registry_->claim_browser(code.client.id, r.install_id, r.browser);
    return {claimed ? claimed->id : code.client.id, code.token};
}

std::optional<PairingRequest> PairingDesk::allow(const std::string& request_id) {
    std::lock_guard lock(mu_);
    const double t = now();
    sweep(t);
    PairingRequest* r = find(request_id);
    if (!r || r->state != "pending") return std::nullopt;
    std::pair<std::string, std::string> minted;
    try {
        minted = mint(*r);
    } catch (const std::exception&) {
        log::warningf("pairing could not mint a token: %s", caught_kind());
        return std::nullopt;
    }
    r->state = "allowed";
    r->decided_at = t;
    r->client_id = minted.first;
    r->token = minted.second;
    json map = denials();
    if (map.contains(r->install_id)) {
        map.erase(r->install_id);
        write_denials(map);
    }
    log::infof("pairing request %s allowed, client %s", r->id, r->client_id);
    return *r;
}

std::optional<PairingRequest> PairingDesk::deny(const std::string& request_id) {
    std::lock_guard lock(mu_);
    const double t = now();
    sweep(t);
    PairingRequest* r = find(request_id);
    if (!r || r->state != "pending") return std::nullopt;
    r->state = "denied";
    r->decided_at = t;
    last_denial_ = t;
    const double wait = remember_denial(r->install_id, r->app, true, t);
    log::infof("pairing request %s denied, quiet for %d minute(s)", r->id, whole(wait / 60));
    return *r;
}

void PairingDesk::open_app_door() {
    std::lock_guard lock(mu_);
    app_door_until_ = now() + APP_DOOR_OPEN;
    log::info(APP_DOOR_OPEN_LOG);
}

void PairingDesk::open_app_door_for_hand_over() {
    std::lock_guard lock(mu_);
    app_door_until_ = now() + APP_DOOR_OPEN;
}

void PairingDesk::settle_app_door(bool handed_over) {
    std::lock_guard lock(mu_);
    if (!handed_over) {
        app_door_until_ = 0;
        return;
    }
    app_door_until_ = now() + APP_DOOR_OPEN;
    log::info(APP_DOOR_OPEN_LOG);
}

int PairingDesk::clear_denials(const std::string& app) {
    std::lock_guard lock(mu_);
    json map = denials();
    json kept = json::object();
    int dropped = 0;
    for (auto it = map.begin(); it != map.end(); ++it) {
        bool drop = true;
        if (!app.empty()) {
            const json& rec = it.value();
            auto a = rec.is_object() ? rec.find("app") : rec.end();
            drop = rec.is_object() && a != rec.end() && a->is_string() && a->get<std::string>() == app;
        }
        if (drop)
            ++dropped;
        else
            kept[it.key()] = it.value();
    }
    last_denial_ = 0;
    write_denials(kept);
    return dropped;
}

bool PairingDesk::clear_denial_of(const std::string& install_id, bool lift_quiet) {
    std::lock_guard lock(mu_);
    json map = denials();
    const bool had = map.contains(install_id);
    if (had) {
        map.erase(install_id);
        write_denials(map);
    }
    if (lift_quiet) last_denial_ = 0;
    return had;
}

json PairingDesk::summary() {
    std::lock_guard lock(mu_);
    const double t = now();
    sweep(t);
    const PairingRequest* p = nullptr;
    for (const PairingRequest& r : requests_)
        if (r.state == "pending") p = &r;
    json out = json::object();
    out["pending"] = p != nullptr;
    out["pending_browser"] = p ? p->display_browser() : std::string();
    out["pending_app"] = p ? p->app : std::string();
    out["pending_expires_in"] = p ? whole(p->expires_at - t) : 0;
    out["asks_this_hour"] = static_cast<int>(asks_.size());
    out["asks_allowed_per_hour"] = RATE_MAX_ASKS;
    out["denied_installs"] = static_cast<int>(denials().size());
    out["quiet_for"] = last_denial_ > 0 ? whole(GLOBAL_DENY_QUIET - (t - last_denial_)) : 0;
    return out;
}

// ------------------------------------------------------------------ the card

json PairingDesk::card_for(const PairingRequest& r, int port) {
    const int shown_port = port == 0 ? PAIR_DEFAULT_PORT : port;
    const long long seconds = whole(r.expires_at - now());
    const std::string said = r.browser.empty() ? std::string("not saying") : r.browser;
    json card = json::object();
    json detail = json::array();
    std::string allowed, denied;
    if (r.app == APP_CLAUDE) {
        card["title"] = "Claude wants to connect";
        card["headline"] = "The Claude app on this PC is asking to connect to Orvane.";
        card["body"] =
            "<p><b>What Claude will be able to see:</b><br>How your day is going: today's mission and tasks, your "
            "focused and distracted minutes, and a short list of what you have been doing for the last 25 minutes or "
            "so, which names the apps and window titles you were in and what Orvane noticed on your screen. Your "
            "notes and brain dump, and the parts of sites you asked to have blocked. For planning, your planning "
            "brief and your days: the hours you gave, your goals, and how the last two weeks went.</p><p><b>What "
            "Claude will be able to do:</b><br>Add tasks, reminders and captures. Start co-work or away mode. Change "
            "the same settings and blocks the companion can, with the same rules and the same confirmations. Plan "
            "your days with you: each plan waits on the Calendar for your yes.</p><p><b>How much that is:</b> "
            "everything Orvane can do, including planning your days. It is the same access Set up Claude Desktop "
            "gives. You can narrow it, or switch planning off, on Claude's entry afterwards.</p><p><b>Where it "
            "goes:</b> what Claude reads from Orvane goes to Claude, and from there to Anthropic under your own "
            "Claude account, so it can answer you. None of it passes through Orvane's servers.</p><p>One thing to "
            "be straight about: there is no way to prove this really is the Claude app. Any program on this "
            "computer can knock on this door, which is exactly why you are being asked instead of Orvane deciding on "
            "its own. If you did not just connect Claude, choose Don't allow.</p><p>You can take this back whenever "
            "you like, under Settings, About and advanced, Agent access. Don't allow and closing this window mean "
            "the same thing.</p>";
        card["allow"] = "Allow Claude";
        card["deny"] = "Don't allow";
        detail.push_back("Asking to be allowed: " + labels(grant_for(r)));
        detail.push_back("It says it is: " + said);
        detail.push_back("Reached Orvane on: http://127.0.0.1:" + std::to_string(shown_port) + "/pair/app");
        allowed = "Claude is connected. Its entry is under Connected software, with its planning switches and "
                  "Revoke.";
        denied = "Claude was not connected, and I will not ask you about it again for a while. If you change your "
                 "mind, press Connect Claude.";
    } else {
        const std::string name = r.display_browser();
        const std::string it = name.empty() ? std::string("that browser") : name;
        const std::string who = name.empty() ? std::string("That browser") : name;
        card["title"] = "A browser wants to connect";
        card["headline"] = name.empty() ? std::string("A browser on this PC is asking to connect to Orvane.")
                                        : name + " on this PC is asking to connect to Orvane.";
        card["body"] =
            std::string("<p><b>What it will be able to see:</b><br>Today's mission and your tasks, and whether you "
                        "are focused or drifting right now. Which sites your browsing time went to: the name of the "
                        "site and the minutes, like ") +
            kExampleSite +
            " for 12 minutes. Never the address of a page, so Orvane is never told which video, which document or "
            "which search.</p><p><b>What it will be able to do:</b><br>Pass on the nudges you would have been given "
            "anyway, so they reach you on the page you are actually reading instead of on a desktop you are not "
            "looking at. That is the whole list.</p><p><b>What it will not be able to do:</b><br>Change any of your "
            "settings. Block anything. Read your notes, your brain dump or your chats with the companion. It is not "
            "being given those, and if it asks for one it is refused by name.</p><p><b>Where any of this goes:</b> "
            "nowhere. This is between " +
            it +
            " and the copy of Orvane running on this PC. Nothing about your browsing reaches Orvane's server, and "
            "nothing about it is given to an AI.</p><p>One thing to be straight about: there is no way to prove this "
            "really is your browser. Any program on this computer can knock on this door, which is exactly why you "
            "are being asked instead of Orvane deciding on its own. If you were not just setting up the Orvane "
            "extension, choose Not now.</p><p>You can take this back whenever you like, on its own, under Settings, "
            "Agent access. Not now and closing this window mean the same thing, and if you say no the asking "
            "stops.</p>";
        card["allow"] = "Allow this browser";
        card["deny"] = "Not now";
        detail.push_back("Asking to be allowed: " + labels(browser_grant_));
        detail.push_back("Browser says it is: " + said);
        detail.push_back("Reached Orvane on: http://127.0.0.1:" + std::to_string(shown_port) + "/pair");
        allowed = who + " is connected. It appears in Connected software, where you can switch it off on its own.";
        denied = who + " was not connected, and I will not ask you about it again for a while.";
    }
    detail.push_back("Request expires in: " + std::to_string(seconds) + " seconds");
    detail.push_back("Nothing was read or sent to make this request. It can only ask.");
    card["detail"] = std::move(detail);
    card["allowed"] = allowed;
    card["denied"] = denied;
    return card;
}

}  // namespace orvane::agent
