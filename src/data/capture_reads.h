// What the areas above read of the brain dump.  The store (BrainDumpStore,
// data/brain_dump_store.h) implements it; a reader made on its own stands
// in and knows nothing: no captures.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane {

// The five capture categories of the brain dump, in their order.
inline constexpr const char* BRAIN_DUMP_CATEGORIES[] = {"task", "reminder", "idea", "note", "question"};

class BrainDumpReader {
public:
    virtual ~BrainDumpReader() = default;
    // The captures with that status (every capture for nothing), each a
    // record with `content`, `category` ("note" by default), `status`
    // ("open" by default, "done" when finished), `created_at` and
    // `updated_at`.
    virtual std::vector<json> records(const std::optional<std::string>& /*status*/ = std::string("open")) const {
        return {};
    }
};

}  // namespace orvane
