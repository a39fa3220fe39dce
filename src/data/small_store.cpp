#include "data/small_store.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "core/clock.h"
#include "core/json_parse.h"
#include "core/log.h"
#include "core/store_files.h"

namespace orvane {

void set_aside_damaged(StoreWriter& writer, std::string_view unreadable, const std::string& why) {
    log::warningf(unreadable, why);
    writer.set_aside_unreadable("A store file could not be set aside; it is left as it is and changes are kept in "
                                "memory only for this run");
}

std::optional<json> read_store_object(StoreWriter& writer, std::string_view unreadable) {
    const StoreFile file = read_plain_file(writer.path(), kStoreFileCap);
    if (file.state == FileState::Missing) return std::nullopt;
    std::string why;
    if (file.state == FileState::Unreadable) {
        why = file.problem;
    } else if (is_blank(file.text)) {
        return json::object();
    } else {
        json data = parse_checked(file.text, &why);
        if (!data.is_discarded() && data.is_object()) return data;
        if (!data.is_discarded()) why = "top level is not a mapping";
    }
    set_aside_damaged(writer, unreadable, why);
    return std::nullopt;
}

json tombstones_to_json(const std::vector<Tombstone>& list) {
    json a = json::array();
    for (const auto& t : list) a.push_back(json{{"id", t.id}, {"deleted_at", t.deleted_at}});
    return a;
}

std::vector<Tombstone> tombstones_from(const json& document) {
    std::vector<Tombstone> out;
    const auto it = document.find("tombstones");
    if (it == document.end() || it->is_null()) return out;
    if (!it->is_array()) {
        note_left_out();
        return out;
    }
    for (const json& e : *it) {
        const auto id = e.is_object() ? e.find("id") : e.end();
        if (!e.is_object() || id == e.end() || !id->is_string()) {
            note_left_out();
            continue;
        }
        note_unknown_members(e, {"id", "deleted_at"});
        const auto at = e.find("deleted_at");
        out.push_back({id->get<std::string>(), at != e.end() && at->is_number() ? at->get<double>() : 0.0});
    }
    return out;
}

void add_tombstone(std::vector<Tombstone>& list, std::string_view id, std::size_t keep) {
    list.push_back({std::string(id), orvane::now()});
    if (list.size() > keep) list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - keep));
}

}  // namespace orvane
