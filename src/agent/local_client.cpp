#include "agent/local_client.h"

#include <algorithm>
#include <array>

#include "agent/scopes.h"
#include "core/text.h"

namespace orvane::agent {

namespace {

// The stored keys of the eight named fields; every other key is `extra`.
constexpr std::array<std::string_view, 8> kFields{"id",      "name",    "kind",      "origin",
                                                  "scopes",  "created", "last_seen", "enabled"};

bool is_field(std::string_view key) { return std::find(kFields.begin(), kFields.end(), key) != kFields.end(); }

bool has(const std::vector<std::string>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A stamp: a number as it is; text, bool or anything else reads as 0.
double stamp_of(const json& data, const char* key) {
    auto it = data.find(key);
    if (it == data.end() || !it->is_number()) return 0;
    return it->get<double>();
}

std::string text_of(const json& data, const char* key) {
    auto it = data.find(key);
    return it != data.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

LocalClient LocalClient::make(std::string id, std::string name, std::string kind, std::string origin,
                              std::vector<std::string> scopes, double created, double last_seen,
                              bool enabled, json extra) {
    LocalClient c;
    c.id = trim(id);
    c.name = trim(name);
    if (c.name.empty()) c.name = c.id;
    c.kind = agent::clean_kind(kind);
    c.origin = trim(origin);
    c.scopes = normalize_scopes(scopes);
    c.created = created;
    c.last_seen = last_seen;
    c.enabled = enabled;
    c.extra = extra.is_object() ? std::move(extra) : json::object();
    return c;
}

std::optional<LocalClient> LocalClient::from_dict(const json& data) {
    if (!data.is_object()) return std::nullopt;
    const std::string id = trim(text_of(data, "id"));
    if (id.empty()) return std::nullopt;
    json extra = json::object();
    for (auto it = data.begin(); it != data.end(); ++it)
        if (!is_field(it.key())) extra[it.key()] = it.value();
    auto enabled = data.find("enabled");
    auto scopes = data.find("scopes");
    return make(id, text_of(data, "name"), text_of(data, "kind"), text_of(data, "origin"),
                scopes == data.end() ? std::vector<std::string>{} : normalize_scopes(*scopes),
                stamp_of(data, "created"), stamp_of(data, "last_seen"),
                enabled == data.end() ? true : truthy(*enabled), std::move(extra));
}

json LocalClient::to_dict() const {
    json out = json::object();
    if (extra.is_object())
        for (auto it = extra.begin(); it != extra.end(); ++it)
            if (!is_field(it.key())) out[it.key()] = it.value();
    out["id"] = id;
    out["name"] = name;
    out["kind"] = kind;
    out["origin"] = origin;
    json list = json::array();
    for (const std::string& s : scopes) list.push_back(s);
    out["scopes"] = std::move(list);
    out["created"] = created;
    out["last_seen"] = last_seen;
    out["enabled"] = enabled;
    return out;
}

std::vector<std::string> LocalClient::clean_scopes() const { return normalize_scopes(scopes); }

std::string LocalClient::clean_kind() const { return agent::clean_kind(kind); }

bool LocalClient::has_scope(std::string_view scope) const {
    const std::vector<std::string> s = clean_scopes();
    if (has(s, scope)) return true;
    if (std::find(EXPLICIT_SCOPES.begin(), EXPLICIT_SCOPES.end(), scope) != EXPLICIT_SCOPES.end())
        return false;
    if (std::find(BROWSER_ONLY_SCOPES.begin(), BROWSER_ONLY_SCOPES.end(), scope) != BROWSER_ONLY_SCOPES.end() &&
        clean_kind() != KIND_EXTENSION)
        return false;
    return has(s, SCOPE_ALL);
}

bool LocalClient::allows_tool(std::string_view tool) const {
    if (tool == CONTEXT_THREAD_TOOL && clean_kind() == KIND_EXTENSION) return false;
    return has_scope(scope_for_tool(tool));
}

bool LocalClient::can_plan() const { return has(clean_scopes(), SCOPE_PLANNING); }

bool LocalClient::full_access() const { return has(clean_scopes(), SCOPE_ALL); }

std::string LocalClient::scope_summary() const { return describe_scopes(scopes); }

bool LocalClient::plans_without_asking() const {
    if (!extra.is_object()) return false;
    auto it = extra.find(EXTRA_PLANS_WITHOUT_ASKING);
    return it != extra.end() && it->is_boolean() && it->get<bool>() && can_plan();
}

}  // namespace orvane::agent
