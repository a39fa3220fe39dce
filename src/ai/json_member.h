// The read of a record's member that the prompt builders share: they walk
// contexts whose parts may be missing or of another shape, and treat such a
// part as null instead of failing.
#pragma once

#include "core/json.h"

namespace orvane::ai {

// `obj[key]`, or null when `obj` is not a record or has no such key.
inline const json& member_or_null(const json& obj, const char* key) {
    static const json none;
    if (!obj.is_object()) return none;
    auto it = obj.find(key);
    return it == obj.end() ? none : *it;
}

}  // namespace orvane::ai
