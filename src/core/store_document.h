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

}  // namespace orvane
