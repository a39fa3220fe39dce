#include "data/synced_lists.h"

#include <algorithm>
#include <cmath>

namespace orvane::synced {

json time_value(double d) {
    if (std::isfinite(d)) return d;
    return std::isnan(d) ? "nan" : (d > 0 ? "inf" : "-inf");
}

void add_tombstone(std::vector<json>& tombs, const std::string& id, double deleted_at, std::size_t max) {
    tombs.push_back(json{{"id", id}, {"deleted_at", time_value(deleted_at)}});
    if (tombs.size() > max) tombs.erase(tombs.begin(), tombs.begin() + static_cast<std::ptrdiff_t>(tombs.size() - max));
}

bool drop_tombstones(std::vector<json>& tombs, std::string_view id) {
    const std::size_t before = tombs.size();
    std::erase_if(tombs, [&](const json& t) { return t.is_object() && get_str(t, "id") == id; });
    return tombs.size() != before;
}

bool has_tombstone(const std::vector<json>& tombs, std::string_view id) {
    return std::any_of(tombs.begin(), tombs.end(), [&](const json& t) { return t.is_object() && get_str(t, "id") == id; });
}

std::string document_text(const char* key, json records, const std::vector<json>& tombs) {
    json doc = json::object();
    doc[key] = std::move(records);
    json list = json::array();
    for (const json& t : tombs) list.push_back(t);
    doc["tombstones"] = std::move(list);
    return dump(doc, 2, true);
}

}  // namespace orvane::synced
