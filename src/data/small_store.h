// What the small preset and timeline stores share: reading their one JSON
// object and their delete markers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/store_document.h"
#include "core/store_writer.h"
#include "data/mission_store.h"

namespace orvane {

// The store file as a JSON object: nothing when it is missing; an empty
// object when it holds only white space.  A file that cannot be read or is
// not a JSON object is logged with `unreadable` (one %s for the kind of
// damage, never the content) and set aside by the writer; nothing then.
std::optional<json> read_store_object(StoreWriter& writer, std::string_view unreadable);
// The same warning and setting aside, for damage found while decoding.
void set_aside_damaged(StoreWriter& writer, std::string_view unreadable, const std::string& why);

json tombstones_to_json(const std::vector<Tombstone>& list);
// The "tombstones" list of a document (entries that are not {id: text} are
// skipped, and count as left out).
std::vector<Tombstone> tombstones_from(const json& document);
// Appends a marker dated now and keeps the newest `keep`.
void add_tombstone(std::vector<Tombstone>& list, std::string_view id, std::size_t keep);

}  // namespace orvane
