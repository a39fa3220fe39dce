#include "monitor/dns_apply.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <map>
#include <thread>

#include "core/config_manager.h"
#include "core/json.h"
#include "core/log.h"
#include "monitor/dns_filter.h"
#include "monitor/enforcer.h"

namespace orvane::dns_apply {

namespace {

using Record = std::map<std::string, std::vector<std::string>>;
using AutoFlags = std::map<std::string, bool>;

os::DnsSettings* backend() { return &os::dns_settings(); }

std::string first_line(const std::string& text) {
    const auto cut = text.find_first_of("\r\n");
    std::string line = cut == std::string::npos ? text : text.substr(0, cut);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    return line;
}

// The reason a system gave, or this system's words for none.
std::string reason(const std::string& error) {
    const std::string line = scrub_addresses(first_line(error));
    return line.empty() ? not_said() : line;
}

std::vector<std::string> valid(const std::vector<std::string>& addresses) {
    std::vector<std::string> out;
    for (const std::string& a : addresses)
        if (auto ip = os::canonical_ip(a)) out.push_back(*ip);
    return out;
}

json record_json(const Record& record) {
    json out = json::object();
    for (const auto& [name, addresses] : record) out[name] = addresses;
    return out;
}

json flags_json(const AutoFlags& flags) {
    json out = json::object();
    for (const auto& [name, flag] : flags) out[name] = flag;
    return out;
}

AutoFlags recorded_flags(const ConfigManager& config) {
    AutoFlags out;
    const json v = config.get({"dns_filter", "previous_ignore_auto_dns"});
    if (!v.is_object()) return out;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it.value().is_boolean()) out[it.key()] = it.value().get<bool>();
    return out;
}

// Writes the way back and answers whether config.json on disk now holds it.
// The configuration's own save never reports a failure, so only reading the
// file back proves the record reached the disk.
bool remember(ConfigManager& config, const Record& record, const AutoFlags& flags) {
    const json want = record_json(record);
    config.update([&](json& tree) {
        json& section = tree["dns_filter"];
        if (!section.is_object()) section = json::object();
        section["previous"] = want;
        if (!flags.empty()) section["previous_ignore_auto_dns"] = flags_json(flags);
        else section.erase("previous_ignore_auto_dns");
    });
    if (os::DnsSettings* dns = backend())
        dns->write_protected_copy(dump(json{{"previous", want}, {"previous_ignore_auto_dns", flags_json(flags)}},
                                       -1, true));
    if (config.path().empty()) return true;
    try {
        QFile file(QString::fromStdString(config.path()));
        if (!file.open(QIODevice::ReadOnly)) return false;
        const json disk = json::parse(file.readAll().toStdString());
        const json* section = disk.contains("dns_filter") ? &disk["dns_filter"] : nullptr;
        return section && section->is_object() && section->contains("previous") && (*section)["previous"] == want;
    } catch (const std::exception&) {
        return false;
    }
}

void turn_off_and_forget(ConfigManager& config) {
    config.update([](json& tree) {
        json& section = tree["dns_filter"];
        if (!section.is_object()) section = json::object();
        section["enabled"] = false;
    });
    remember(config, {}, {});
}

void set_enabled(ConfigManager& config, bool on) { config.set({"dns_filter", "enabled"}, on); }

std::optional<bool> flag_of(const AutoFlags& flags, const std::string& name) {
    const auto it = flags.find(name);
    if (it == flags.end()) return std::nullopt;
    return it->second;
}

// Puts one adapter back to what was recorded: its valid addresses, or
// automatic when it had none.
os::DnsChange put_back(os::DnsSettings& dns, std::int64_t index, const std::vector<std::string>& addresses,
                       std::optional<bool> ignore_auto) {
    const std::vector<std::string> ok = valid(addresses);
    if (ok.empty()) return dns.reset_servers(index);
    return dns.set_servers(index, ok, ignore_auto);
}

void rollback(os::DnsSettings& dns, const std::vector<std::string>& changed, const Record& record,
              const AutoFlags& flags, const std::map<std::string, std::int64_t>& indexes) {
    for (const std::string& name : changed) {
        const auto at = indexes.find(name);
        if (at == indexes.end()) continue;
        const auto rec = record.find(name);
        put_back(dns, at->second, rec == record.end() ? std::vector<std::string>{} : rec->second,
                 flag_of(flags, name));
    }
    dns.flush();
}

bool verify(os::DnsSettings& dns) {
    for (int attempt = 0; attempt < LOOKUP_ATTEMPTS; ++attempt) {
        dns.flush();
        if (dns.resolve(LOOKUP_HOST)) return true;
        if (attempt + 1 < LOOKUP_ATTEMPTS) std::this_thread::sleep_for(dns.lookup_pause());
    }
    return false;
}

std::map<std::string, std::int64_t> indexes_of(const Reading& reading) {
    std::map<std::string, std::int64_t> out;
    for (const os::DnsAdapter& a : reading.adapters) out[a.name] = a.index;
    return out;
}

std::string joined(const std::vector<std::string>& items, const char* sep = ", ") {
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : sep) + s;
    return out;
}

Result fail(std::string message, std::string action = "none", std::vector<std::string> interfaces = {},
            bool rolled_back = false) {
    return {false, std::move(message), std::move(action), std::move(interfaces), rolled_back};
}

// The way back from the administrators-only copy when config.json's differs
// from it (a user-level program can write config.json, but not that copy).
void prefer_protected_copy(ConfigManager& config, os::DnsSettings& dns) {
    const std::optional<std::string> text = dns.read_protected_copy();
    if (!text) return;
    json copy;
    try {
        copy = json::parse(*text);
    } catch (const std::exception&) {
        return;
    }
    if (!copy.is_object() || !copy["previous"].is_object()) return;
    const json here = record_json(dns_filter::recorded(config));
    if (copy["previous"] == here) return;
    log::warning("dns filter: the way back in config.json differed from the administrators-only copy; using the copy");
    config.update([&](json& tree) {
        json& section = tree["dns_filter"];
        if (!section.is_object()) section = json::object();
        section["previous"] = copy["previous"];
        if (copy["previous_ignore_auto_dns"].is_object() && !copy["previous_ignore_auto_dns"].empty())
            section["previous_ignore_auto_dns"] = copy["previous_ignore_auto_dns"];
        else section.erase("previous_ignore_auto_dns");
    });
}

}  // namespace


std::string not_said() {
#ifdef _WIN32
    return NOT_SAID_WINDOWS;
#else
    return NOT_SAID_LINUX;
#endif
}

std::string no_sense() {
#ifdef _WIN32
    return NO_SENSE_WINDOWS;
#else
    return NO_SENSE_LINUX;
#endif
}

std::string in_part() {
#ifdef _WIN32
    return IN_PART_WINDOWS;
#else
    return IN_PART_LINUX;
#endif
}

std::string scrub_addresses(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    const auto digit = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
    while (i < text.size()) {
        // A dotted address starts where no digit or dot comes right before.
        const bool boundary = i == 0 || !(digit(i - 1) || text[i - 1] == '.');
        if (boundary && digit(i)) {
            std::size_t k = i;
            int parts = 0;
            bool shape = true;
            while (parts < 4) {
                std::size_t run = 0;
                while (digit(k) && run < 4) {
                    ++k;
                    ++run;
                }
                if (run == 0 || run > 3) {
                    shape = false;
                    break;
                }
                ++parts;
                if (parts < 4) {
                    if (k < text.size() && text[k] == '.' && digit(k + 1)) ++k;
                    else {
                        shape = false;
                        break;
                    }
                }
            }
            if (shape && !digit(k) && !(k < text.size() && text[k] == '.' && digit(k + 1))) {
                out += "an address";
                i = k;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

bool is_managed() { return managed_machine::state() != false; }

std::vector<std::string> enabled_categories(const ConfigManager& config) {
    std::vector<std::string> out;
    try {
        const json v = config.get({"categories", "blocked"});
        if (!v.is_array()) return out;
        for (const json& c : v) {
            std::string s = c.is_string() ? c.get<std::string>() : (c.is_null() ? "" : dump(c, -1, false));
            if (!s.empty()) out.push_back(std::move(s));
        }
    } catch (const std::exception&) {
        out.clear();
    }
    return out;
}

Reading read_interfaces() {
    os::DnsSettings* dns = backend();
    if (!dns) return {false, {}, NOT_READ + not_said()};
    const os::DnsAdapterReading r = dns->read_adapters();
    if (r.status == os::DnsReadStatus::Failed) return {false, {}, NOT_READ + reason(r.error)};
    if (r.status == os::DnsReadStatus::Unreadable) return {false, {}, no_sense()};
    Reading out{true, {}, {}};
    for (os::DnsAdapter a : r.adapters) {
        const auto b = a.name.find_first_not_of(" \t\r\n");
        const auto e = a.name.find_last_not_of(" \t\r\n");
        a.name = b == std::string::npos ? std::string() : a.name.substr(b, e - b + 1);
        if (a.name.empty()) continue;
        std::vector<std::string> servers;
        for (const std::string& s : a.servers)
            if (!s.empty()) servers.push_back(s);
        a.servers = std::move(servers);
        out.adapters.push_back(std::move(a));
    }
    return out;
}

Result apply_filter(ConfigManager& config) {
    os::DnsSettings* dns = backend();
    if (!dns || !dns->may_change()) return fail(NEED_ADMIN);
    const Reading reading = read_interfaces();
    if (!reading.ok) return fail(reading.message);
    // Before anything is touched: the lookup check resolves a public name,
    // which keeps working while every internal name of a company network stops.
    if (is_managed()) return fail(MANAGED);
    if (reading.adapters.empty()) return fail(NO_ADAPTER);

    const dns_filter::Plan plan = dns_filter::plan_apply(config, reading.adapters);
    if (plan.action == "none") {
        set_enabled(config, true);
        return {true, ALREADY_ON, "none", {}, false};
    }
    AutoFlags flags;
    for (const os::DnsAdapter& a : reading.adapters)
        if (a.ignore_auto_dns && plan.previous.count(a.name)) flags[a.name] = *a.ignore_auto_dns;
    if (!remember(config, plan.previous, flags)) return fail(NO_RECORD);
    set_enabled(config, true);

    const auto indexes = indexes_of(reading);
    std::vector<std::string> changed;
    std::optional<std::string> failure;
    for (const std::string& name : plan.interfaces) {
        const auto at = indexes.find(name);
        if (at == indexes.end()) continue;
        const os::DnsChange c = dns->set_servers(at->second, plan.servers, true);
        if (!c.ok()) {
            failure = c.error;
            break;
        }
        changed.push_back(name);
    }
    if (failure) {
        rollback(*dns, changed, plan.previous, flags, indexes);
        turn_off_and_forget(config);
        return fail(CHANGE_FAILED + reason(*failure), "apply", changed, true);
    }
    if (changed.empty()) {
        turn_off_and_forget(config);
        return fail(NONE_CHANGED);
    }
    if (!verify(*dns)) {
        rollback(*dns, changed, plan.previous, flags, indexes);
        turn_off_and_forget(config);
        return fail(LOOKUPS_FAILED, "apply", changed, true);
    }
    return {true, dns_filter::label_of(dns_filter::chosen(config)) + " is on for this whole computer.", "apply",
            changed, false};
}

Result restore(ConfigManager& config) {
    os::DnsSettings* dns = backend();
    if (!dns || !dns->may_change()) return fail(NEED_ADMIN);
    prefer_protected_copy(config, *dns);
    const dns_filter::Plan plan = dns_filter::plan_restore(config);
    if (plan.action == "none") {
        turn_off_and_forget(config);
        return {true, NOTHING_RECORDED, "none", {}, false};
    }
    const Reading reading = read_interfaces();
    if (!reading.ok) return fail(reading.message);
    const auto indexes = indexes_of(reading);
    const AutoFlags flags = recorded_flags(config);

    std::vector<std::string> done;
    Record pending;  // recorded adapters not put back: gone, down, or refused
    bool problems = false;
    for (const std::string& name : plan.interfaces) {
        const std::vector<std::string>& addresses = plan.previous.at(name);
        const auto at = indexes.find(name);
        if (at == indexes.end()) {
            pending[name] = addresses;
            continue;
        }
        if (put_back(*dns, at->second, addresses, flag_of(flags, name)).ok()) {
            done.push_back(name);
        } else {
            pending[name] = addresses;
            problems = true;
        }
    }
    set_enabled(config, false);
    dns->flush();

    // The record is kept until lookups are seen to work, so the person's own
    // servers are never lost to a moment offline.
    const auto keep = [&](const Record& record) {
        AutoFlags kept;
        for (const auto& [name, _] : record)
            if (auto f = flag_of(flags, name)) kept[name] = *f;
        remember(config, record, kept);
    };
    if (!done.empty() && !verify(*dns)) {
        // The old servers may be what does not answer: try automatic.
        std::vector<std::string> made_automatic;
        for (const std::string& name : done) {
            if (valid(plan.previous.at(name)).empty()) continue;  // already automatic
            if (dns->reset_servers(indexes.at(name)).ok()) made_automatic.push_back(name);
        }
        dns->flush();
        if (!made_automatic.empty() && verify(*dns)) {
            // Automatic works: keep it, with the old servers still recorded
            // for the next turn-off.
            Record still = pending;
            for (const std::string& name : made_automatic) still[name] = plan.previous.at(name);
            keep(still);
            return {true, OLD_NOT_ANSWERING, "restore", done, false};
        }
        // Nothing answers (offline): the old servers go back and stay recorded.
        for (const std::string& name : made_automatic)
            put_back(*dns, indexes.at(name), plan.previous.at(name), flag_of(flags, name));
        dns->flush();
        keep(plan.previous);
        if (problems) return fail(in_part(), "restore", done);
        return {true, RESTORED_UNCHECKED, "restore", done, false};
    }
    keep(pending);
    if (problems) return fail(in_part(), "restore", done);
    return {true, RESTORED, "restore", done, false};
}

Status status(const ConfigManager& config) {
    Status s;
    os::DnsSettings* dns = backend();
    s.admin = dns && dns->may_change();
    s.enabled = dns_filter::is_on(config);
    // The switch off is the common case, and not worth asking the system.
    if (!s.enabled) return s;
    const Reading reading = read_interfaces();
    if (!reading.ok) {
        s.message = STATUS_NOT_READ;
        return s;
    }
    s.checked = true;
    if (reading.adapters.empty()) {
        s.message = STATUS_NO_ADAPTER;
        return s;
    }
    const std::vector<std::string> pair = dns_filter::servers_for(dns_filter::chosen(config));
    for (const os::DnsAdapter& a : reading.adapters) {
        const bool off = a.servers.empty() || std::any_of(a.servers.begin(), a.servers.end(), [&](const auto& x) {
                             return std::find(pair.begin(), pair.end(), x) == pair.end();
                         });
        if (off) s.off.push_back(a.name);
    }
    std::sort(s.off.begin(), s.off.end());
    if (!s.off.empty()) {
        s.message = "This says on, but " + joined(s.off) +
                    " is not using the filter's DNS right now, so it is not filtering. Something changed it back. "
                    "Turn this off and on again to reapply it.";
        return s;
    }
    s.active = true;
    return s;
}

std::string preview(const ConfigManager& config) {
    os::DnsSettings* dns = backend();
    const bool on = dns_filter::is_on(config);
    const std::string choice = dns_filter::chosen(config);
    const auto none_if_empty = [](const std::vector<std::string>& v) { return v.empty() ? "none" : joined(v); };
    std::string out;
    out += std::string("Administrator: ") + (dns && dns->may_change() ? "yes" : "no") + "\n";
    out += std::string("Switch says: ") + (on ? "on" : "off") + "\n";
    out += "Chosen filter: " + dns_filter::label_of(choice) + " (" + joined(dns_filter::servers_for(choice)) + ")\n";
    const std::vector<std::string> enabled = enabled_categories(config);
    const auto [covered, other] = dns_filter::covered_by(choice, enabled);
    out += "Categories on: " + none_if_empty(enabled) + "\n";
    out += "  this resolver filters: " + none_if_empty(covered) + "\n";
    out += "  falling back to a shortlist: " + none_if_empty(other) + "\n\n";
    const Reading reading = read_interfaces();
    if (!reading.ok) return out + "Current servers: could not read them.\n" + reading.message;
    out += "Current servers per interface:\n";
    std::vector<os::DnsAdapter> by_name = reading.adapters;
    std::stable_sort(by_name.begin(), by_name.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    if (by_name.empty()) out += "  (no connected physical adapter)\n";
    for (const os::DnsAdapter& a : by_name)
        out += "  " + a.name + " (index " + std::to_string(a.index) + "): " +
               (a.servers.empty() ? "automatic" : joined(a.servers)) + "\n";
    out += "\n";
    std::vector<std::string> way_back;
    for (const auto& [name, addresses] : dns_filter::recorded(config))
        way_back.push_back(name + " to " + (addresses.empty() ? "automatic" : joined(addresses)));
    out += "Recorded way back: " + (way_back.empty() ? std::string("nothing recorded") : joined(way_back)) + "\n\n";
    const dns_filter::Plan plan = on ? dns_filter::plan_restore(config) : dns_filter::plan_apply(config, reading.adapters);
    out += "The plan that would run if you flipped the switch now:\n";
    out += "  action: " + plan.action + " (" + plan.why + ")\n";
    if (!plan.interfaces.empty()) out += "  interfaces: " + joined(plan.interfaces) + "\n";
    if (!plan.servers.empty()) out += "  servers: " + joined(plan.servers) + "\n";
    out += "\nNothing above was changed. This button only looks.";
    return out;
}

}  // namespace orvane::dns_apply
