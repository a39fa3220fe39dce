#include "safety/config_transfer.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/settings.h"
#include "safety/data_export.h"

namespace orvane::safety::config_transfer {

namespace {

// Top-level keys whose entries an import takes one by one.
constexpr std::array<std::string_view, 6> kSections{"apps",        "websites",    "categories",
                                                    "never_block", "chat_widget", "settings"};
// Top-level entries taken whole.
constexpr std::array<std::string_view, 2> kWhole{"schedules", "goals"};
// The settings that decide security, identity or consent.
constexpr std::array<std::string_view, 9> kKeptSettings{
    "dev_mode",           "mcp_server_enabled",     "mcp_port",        "cloud_sync_enabled", "sync_enabled",
    "encrypt_local_data", "usage_analytics_opt_in", "share_os_opt_in", "usage_install_id"};
// A key with one of these endings names a place (a server, a page, a
// folder) that data goes to or is read from.
constexpr std::array<std::string_view, 6> kAddressEndings{"_url", "_endpoint", "_dir", "_host", "_origin", "_path"};
// The keys a file must have one of.
constexpr std::array<std::string_view, 5> kConfigMarkers{"apps", "settings", "websites", "schedules", "chat_widget"};

template <std::size_t N>
bool one_of(std::string_view key, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), key) != names.end();
}

bool is_section(std::string_view key) { return one_of(key, kSections); }

bool is_address(std::string_view key) {
    for (std::string_view end : kAddressEndings)
        if (key.size() > end.size() && key.substr(key.size() - end.size()) == end) return true;
    return false;
}

const json& missing() {
    static const json none(json::value_t::discarded);
    return none;
}

const json& member(const json& map, const std::string& key) {
    if (!map.is_object()) return missing();
    auto it = map.find(key);
    return it == map.end() ? missing() : *it;
}

// The file's value differs from what this machine has (absent counts as
// different from anything present).  Secrets do not count: a file this
// machine exported holds them redacted.
bool differs(const json& from_file, const json& here) {
    return here.is_discarded() || (from_file != here && from_file != scrub_secrets(here));
}

}  // namespace

std::string export_text(const json& config_data) {
    return scrub_secrets(config_data).dump(2, ' ', true, json::error_handler_t::replace);
}

bool is_config_file(const json& file) {
    if (!file.is_object()) return false;
    for (std::string_view key : kConfigMarkers)
        if (file.contains(key)) return true;
    return false;
}

bool importable(std::string_view path) {
    const settings::Entry* entry = settings::find(path);
    if (!entry || entry->secret()) return false;
    const std::string_view section = entry->section();
    const std::string_view key = entry->key();
    if (is_secret_key(key) || key.empty() || key.front() == '_' || is_address(key)) return false;
    if (section.empty()) return one_of(key, kWhole);
    if (!is_section(section)) return false;
    return !(section == "settings" && one_of(key, kKeptSettings));
}

ImportPlan plan_import(const json& file, const json& current) {
    ImportPlan plan;
    if (!file.is_object()) return plan;
    for (auto it = file.begin(); it != file.end(); ++it) {
        const std::string& key = it.key();
        const json& value = it.value();
        // Secrets are always this machine's: skipped, never counted.
        if (is_secret_key(key)) continue;
        const json& here = member(current, key);
        if (one_of(key, kWhole)) {
            const settings::Entry* entry = settings::find(key);
            std::optional<json> read;
            if (entry && importable(key))
                read = entry->read_json(restore_secrets(value, here.is_discarded() ? json() : here));
            if (read) plan.values[key] = std::move(*read);
            else if (differs(value, here)) ++plan.left_out;
            continue;
        }
        if (!is_section(key) || !value.is_object()) {
            if (differs(value, here)) ++plan.left_out;
            continue;
        }
        json taken = json::object();
        for (auto e = value.begin(); e != value.end(); ++e) {
            const std::string& sub = e.key();
            if (is_secret_key(sub)) continue;
            const json& sub_here = member(here, sub);
            const std::string path = key + "." + sub;
            const settings::Entry* entry = settings::find(path);
            if (entry && entry->secret()) continue;
            std::optional<json> read;
            if (entry && importable(path))
                read = entry->read_json(restore_secrets(e.value(), sub_here.is_discarded() ? json() : sub_here));
            if (read) taken[sub] = std::move(*read);
            else if (differs(e.value(), sub_here)) ++plan.left_out;
        }
        plan.values[key] = std::move(taken);
    }
    return plan;
}

void apply_import(json& tree, const ImportPlan& plan) {
    if (!tree.is_object() || !plan.values.is_object()) return;
    for (auto it = plan.values.begin(); it != plan.values.end(); ++it) {
        const std::string& key = it.key();
        if (!is_section(key)) {
            tree[key] = it.value();
            continue;
        }
        json section = it.value();
        const json& live = member(tree, key);
        if (live.is_object())
            for (auto e = live.begin(); e != live.end(); ++e)
                if (!section.contains(e.key()) && !importable(key + "." + e.key())) section[e.key()] = e.value();
        tree[key] = std::move(section);
    }
}

}  // namespace orvane::safety::config_transfer
