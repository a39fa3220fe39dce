#include "agent/scopes.h"

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/text.h"

namespace orvane::agent {

namespace {

constexpr std::string_view kNothingYet = "nothing yet";
constexpr std::string_view kEverythingWithPlanning = "everything Orvane can do, including planning your days";
constexpr std::string_view kEverythingButPlanning = "everything Orvane can do, apart from planning your days";

bool contains(const std::vector<std::string>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A JSON item turned into text as a scope: texts as they are, numbers in
// their written form (which no scope has), everything else nothing.
std::string scope_text(const json& item) {
    if (item.is_string()) return item.get<std::string>();
    if (item.is_number()) return item.dump();
    return {};
}

}  // namespace

bool is_known_scope(std::string_view scope) {
    return std::any_of(SCOPE_LABELS.begin(), SCOPE_LABELS.end(),
                       [&](const auto& row) { return row.first == scope; });
}

std::string_view scope_label(std::string_view scope) {
    for (const auto& [name, words] : SCOPE_LABELS)
        if (name == scope) return words;
    return {};
}

std::vector<std::string> normalize_scopes(const std::vector<std::string>& scopes) {
    std::vector<std::string> seen;
    for (const std::string& raw : scopes) {
        std::string s = trim(raw);
        if (is_known_scope(s) && !contains(seen, s)) seen.push_back(std::move(s));
    }
    if (!contains(seen, SCOPE_ALL)) return seen;
    std::vector<std::string> out{std::string(SCOPE_ALL)};
    for (const std::string& s : seen)
        if (std::find(SCOPES_KEPT_BESIDE_ALL.begin(), SCOPES_KEPT_BESIDE_ALL.end(), s) !=
            SCOPES_KEPT_BESIDE_ALL.end())
            out.push_back(s);
    return out;
}

std::vector<std::string> normalize_scopes(const json& scopes) {
    std::vector<std::string> items;
    if (scopes.is_string()) {
        items.push_back(scopes.get<std::string>());
    } else if (scopes.is_array()) {
        for (const json& item : scopes) items.push_back(scope_text(item));
    }
    return normalize_scopes(items);
}

std::string describe_scopes(const std::vector<std::string>& scopes) {
    const std::vector<std::string> s = normalize_scopes(scopes);
    if (s.empty()) return std::string(kNothingYet);
    if (contains(s, SCOPE_ALL))
        return std::string(contains(s, SCOPE_PLANNING) ? kEverythingWithPlanning : kEverythingButPlanning);
    std::string out;
    for (const std::string& scope : s) {
        if (!out.empty()) out += ", ";
        out += scope_label(scope);
    }
    return out;
}

std::string scope_for_tool(std::string_view tool) {
    for (const auto& [name, scope] : TOOL_SCOPES)
        if (name == tool) return std::string(scope);
    return std::string(SCOPE_ALL);
}

bool valid_origin(std::string_view origin) {
    if (origin.empty()) return true;
    if (origin.find("://") == std::string_view::npos) return false;
    return origin.find_first_of("* \t\r\n") == std::string_view::npos;
}

std::string last_seen_text(double when) {
    if (!std::isfinite(when) || when <= 0) return "never";
    const double gap = now() - when;
    if (gap < 90) return "just now";
    if (gap < 3600) return std::to_string(static_cast<long long>(gap / 60)) + " min ago";
    if (gap < 86400) {
        const long long hours = static_cast<long long>(gap / 3600);
        return std::to_string(hours) + (hours == 1 ? " hour ago" : " hours ago");
    }
    const long long days = static_cast<long long>(gap / 86400);
    return days == 1 ? std::string("yesterday") : std::to_string(days) + " days ago";
}

std::string last_seen_text(const json& when) {
    if (!when.is_number()) return "never";
    return last_seen_text(when.get<double>());
}

std::string clean_kind(std::string_view kind) {
    const std::string k = trim(kind);
    if (k == KIND_EXTENSION || k == KIND_NATIVE) return k;
    return std::string(KIND_AGENT);
}

}  // namespace orvane::agent
