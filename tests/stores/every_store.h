// Every store file of the data folder and the two beside it, in one list:
// how to fill each through its own store and how to make one ordinary change
// to it.  The tests over stores walk this list, and one of them fails when
// a file a backup takes has no row here, so a new store is added to it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane::test {

// A member of the document the store must hold: its records.
struct RequiredMember {
    const char* key;
    json::value_t kind;  // object or array
};

struct StoreCase {
    const char* file;
    // Writes the store's own file with a few records through its API.
    std::function<void(const std::string& path)> fill;
    // Opens the store, makes one ordinary change, flushes, closes.
    std::function<void(const std::string& path)> change;
    int indent = 2;
    // What a file of this store must hold; a file that parses but lacks one
    // (or holds it as another kind) is damaged.
    std::vector<RequiredMember> required;
    // The file is the store's cache of what it works out of other stores (the
    // rhythm report): each save replaces the whole report with a new one, so
    // nothing of the person's is in it to keep.
    bool regenerated = false;
    // Opens the store, adds a record that holds `mark` (letters and digits)
    // in its words, flushes, closes; empty for a store nobody adds to (the
    // task log follows the days, the rhythm report is made whole).
    std::function<void(const std::string& path, const std::string& mark)> add;
};

// The list, each store once, in the order the program makes them.
const std::vector<StoreCase>& every_store();
// The stores whose file keeps the person's values (all but the regenerated).
std::vector<StoreCase> stores_keeping_values();
// The stores with members they must hold.
std::vector<StoreCase> stores_with_required();
// The stores that take marked records (`add`).
std::vector<StoreCase> stores_added_to();

// The test name of a store: its file name with every other character "_".
std::string case_name(const StoreCase& c);
inline std::string param_name(const ::testing::TestParamInfo<StoreCase>& info) { return case_name(info.param); }
inline void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.file; }

}  // namespace orvane::test
