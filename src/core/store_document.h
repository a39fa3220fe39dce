// The JSON object a store file holds, as every store reads it.
#pragma once

#include "core/json.h"
#include "core/store_files.h"

namespace orvane {

// The document of a store file that was read: an empty object when the
// file holds only white space.  Throws std::invalid_argument naming the
// kind of damage (never the content) when the file could not be read or
// decrypted, is not JSON, or its top level is not an object; each store
// logs that and sets the file aside.
json store_document(const StoreFile& file);

// The store's records under `key`, which every file the store writes holds
// as `kind` (a list or a mapping).  A document without them, or with them
// as another kind, lost them (a flipped bit in the key, a hand edit): throws
// std::invalid_argument naming the key, so the load sets the file aside
// before anything writes over it, as for any damage.  An empty document (a
// blank file, {}) holds nothing to lose and reads as no records.
const json& records_member(const json& document, std::string_view key, json::value_t kind);

}  // namespace orvane
