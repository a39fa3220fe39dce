#include "sync/consent.h"

#include <QDateTime>
#include <cmath>
#include <algorithm>
#include <cstdio>

#include "core/clock.h"
#include "core/config_manager.h"
#include "orvane_version.h"
#include "sync/sync_engine.h"

namespace orvane::sync {

namespace {

constexpr const char* kNever =
    "your activity history, your task log, your screenshots, your settings and your chats with the companion";

json state_value(const ConfigManager& config, const char* key) {
    try {
        return config.get({"state", key});
    } catch (...) {
        return nullptr;
    }
}

void try_write_state(ConfigManager& config, const char* key, json value) {
    try {
        config.set({"state", key}, std::move(value));
    } catch (...) {
        // A failing write is ignored: the next yes writes it again.
    }
}

std::string capitalised(std::string s) {
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

std::string joined(const std::vector<std::string>& items, const char* sep) {
    std::string out;
    for (const auto& s : items) {
        if (!out.empty()) out += sep;
        out += s;
    }
    return out;
}

std::vector<std::string> outside(const std::vector<std::string>& kinds) {
    std::vector<std::string> rest;
    for (const auto& k : sync_scope())
        if (std::find(kinds.begin(), kinds.end(), k) == kinds.end()) rest.push_back(k);
    return rest;
}

std::string two_digits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

}  // namespace

std::string kind_label(const std::string& kind) {
    static const std::pair<const char*, const char*> labels[] = {
        {"brain_dump", "your brain dump captures"},
        {"note", "your notes"},
        {"mission", "your daily missions"},
        {"task", "your tasks"},
        {"goal", "your goals"},
        {"reminder", "your reminders"},
        {"learning_card", "your learning flashcards"},
        {"timer", "your timers"},
    };
    for (const auto& [k, label] : labels)
        if (kind == k) return label;
    return {};
}

std::vector<std::string> clean_kinds(const std::vector<std::string>& kinds) {
    std::vector<std::string> out;
    for (const auto& k : sync_scope())
        if (std::find(kinds.begin(), kinds.end(), k) != kinds.end()) out.push_back(k);
    return out;
}

std::vector<std::string> clean_kinds(const json& kinds) {
    std::vector<std::string> names;
    if (kinds.is_string()) names.push_back(kinds.get<std::string>());
    else if (kinds.is_array())
        for (const json& k : kinds)
            if (k.is_string()) names.push_back(k.get<std::string>());
    return clean_kinds(names);
}

ConsentRecord consent_record(const ConfigManager& config) {
    ConsentRecord r;
    const json at = state_value(config, CONSENT_AT_KEY);
    if (at.is_number()) {
        const double v = at.get<double>();
        r.at = std::isfinite(v) ? v : 0.0;
    }
    const json version = state_value(config, CONSENT_VERSION_KEY);
    if (version.is_string()) r.version = version.get<std::string>();
    if (r.at == 0.0) return r;
    r.kinds = clean_kinds(state_value(config, CONSENT_KINDS_KEY));
    // A yes from before scopes existed.
    if (r.kinds.empty()) r.kinds = legacy_scope();
    return r;
}

bool has_consent(const ConfigManager& config) { return consent_record(config).at > 0; }

std::vector<std::string> consented_kinds(const ConfigManager& config) { return consent_record(config).kinds; }

std::vector<std::string> pending_kinds(const ConfigManager& config) {
    const ConsentRecord r = consent_record(config);
    if (!(r.at > 0)) return {};
    return outside(r.kinds);
}

bool scope_is_stale(const ConfigManager& config) { return !pending_kinds(config).empty(); }

ConsentRecord record_consent(ConfigManager& config, std::optional<std::string> version, std::optional<double> now,
                             std::optional<std::vector<std::string>> kinds) {
    ConsentRecord r;
    r.at = now ? *now : orvane::now();
    r.version = version ? *version : std::string(ORVANE_VERSION);
    r.kinds = kinds ? clean_kinds(*kinds) : sync_scope();
    try_write_state(config, CONSENT_AT_KEY, r.at);
    try_write_state(config, CONSENT_VERSION_KEY, r.version);
    try_write_state(config, CONSENT_KINDS_KEY, r.kinds);
    return r;
}

ConsentRecord accept_wider_scope(ConfigManager& config, std::optional<std::string> version,
                                 std::optional<double> now, std::optional<std::vector<std::string>> kinds) {
    ConsentRecord r = record_consent(config, std::move(version), now, std::move(kinds));
    try_write_state(config, CURSOR_KEY, 0.0);
    try_write_state(config, LAST_PUSH_KEY, 0.0);
    return r;
}

void clear_consent(ConfigManager& config) {
    try_write_state(config, CONSENT_AT_KEY, 0.0);
    try_write_state(config, CONSENT_VERSION_KEY, "");
    try_write_state(config, CONSENT_KINDS_KEY, json::array());
}

std::string describe_kinds(const std::vector<std::string>& kinds) {
    std::vector<std::string> labels;
    for (const auto& k : clean_kinds(kinds)) labels.push_back(kind_label(k));
    if (labels.empty()) return "nothing";
    if (labels.size() == 1) return labels[0];
    const std::string last = labels.back();
    labels.pop_back();
    return joined(labels, ", ") + " and " + last;
}

std::string consent_date(double at) {
    // Month names in English whatever the locale: the sentence around them is.
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime t = local_from_epoch(at);
    const QDate d = t.date();
    const QTime h = t.time();
    return two_digits(d.day()) + " " + months[std::clamp(d.month(), 1, 12) - 1] + " " + std::to_string(d.year()) +
           " at " + two_digits(h.hour()) + ":" + two_digits(h.minute());
}

std::string consent_timestamp(double at) {
    const QDateTime t = local_from_epoch(at);
    const QDate d = t.date();
    const QTime h = t.time();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), h.hour(),
                  h.minute(), h.second());
    return buf;
}

std::string consent_line(const ConfigManager& config) {
    const ConsentRecord r = consent_record(config);
    if (!(r.at > 0)) return {};
    std::string line = "You said yes to this on " + consent_date(r.at);
    if (!r.version.empty()) line += " (Orvane " + r.version + ")";
    return line + ". That yes covers " + describe_kinds(r.kinds) + ".";
}

std::string consent_summary(const ConfigManager& config) {
    const ConsentRecord r = consent_record(config);
    if (!(r.at > 0))
        return "No consent on record.\n\nSync will not upload anything, and switching the toggle on shows the consent "
               "sheet first.";
    std::string out = "Consent on record.\n\n";
    out += "  given at   " + consent_timestamp(r.at) + "  (" + std::to_string(std::llround(r.at)) + ")\n";
    out += "  version    " + (r.version.empty() ? std::string("(unknown)") : r.version) + "\n";
    out += "  kinds      " + (r.kinds.empty() ? std::string("(none)") : joined(r.kinds, ", "));
    const std::vector<std::string> pending = outside(r.kinds);
    if (!pending.empty()) {
        out += "\n\nScope is BEHIND this build.  These kinds are wired for sync but\n"
               "are not covered by the recorded consent, so they stay on this\n"
               "machine until the re-consent sheet is accepted:\n\n  " +
               joined(pending, ", ");
    } else {
        out += "\n\nScope covers everything this build syncs.";
    }
    return out;
}

std::string purge_done_message(long long deleted) {
    std::string what;
    if (deleted == 0) what = "nothing, there was nothing up there";
    else if (deleted == 1) what = "1 record";
    else what = std::to_string(deleted) + " records";
    return "Deleted " + what + " from Orvane's server. Everything on this computer is untouched.";
}

std::string purge_failed_message(const PurgeResult& result) {
    if (result.signed_out)
        return "Couldn't delete it: you're signed out. Sign in again on the Account tab, then try once more. Nothing "
               "was deleted.";
    if (result.unavailable) return "Couldn't reach the sync service, so nothing was deleted. Try again in a bit.";
    return "Couldn't delete it: " + (result.error.empty() ? std::string("something went wrong") : result.error) +
           ". Nothing was deleted.";
}

std::string sync_section_copy(bool sync_on, std::optional<std::vector<std::string>> kinds) {
    if (!sync_on)
        return "Sync is off, so nothing you write leaves this computer. Turn it on and the things you write are kept "
               "in step across the devices you're signed in on, which means their contents get uploaded to Orvane's "
               "server. You are shown the whole list and asked first.";
    return "Sync is on. It uploads " + describe_kinds(kinds ? *kinds : sync_scope()) +
           " to Orvane's server, contents and all, so the other devices you're signed in on can see them. Everything "
           "else stays on this computer: " +
           kNever + ". Switch this off and the uploading stops.";
}

std::string local_data_copy(bool sync_on, std::optional<std::vector<std::string>> kinds) {
    if (!sync_on)
        return "<p><b>Local first.</b> Your goals, daily missions, tasks, task log, brain dump entries, notes, "
               "reminders, timers, learning decks, and activity history are stored only on this computer. Sync "
               "across devices is off, so none of it is uploaded.</p>";
    const std::vector<std::string> scope = kinds ? clean_kinds(*kinds) : sync_scope();
    const std::vector<std::string> rest = outside(scope);
    std::string stays;
    if (rest.empty()) {
        stays = capitalised(kNever);
        stays += " are stored only on this computer.";
    } else {
        stays = capitalised(describe_kinds(rest));
        stays += " are stored only on this computer, along with ";
        stays += kNever;
        stays += ".";
    }
    std::string out = "<p><b>Local first, with sync on.</b> Sync uploads ";
    out += describe_kinds(scope);
    out += " to Orvane's server, contents included, so your other signed-in devices can see them. ";
    out += stays;
    out += " You can switch sync off, and delete the uploaded copy, under Settings, Sync across devices.</p>";
    return out;
}

}  // namespace orvane::sync
