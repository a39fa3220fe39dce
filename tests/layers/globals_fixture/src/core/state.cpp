#include "state.h"

#include <mutex>
#include <string>
#include <vector>

namespace orvane {

// Fails: a mutable global nobody allowed.
int counter = 0;
// Passes: a constant, even one made at start-up.
const std::string kName = "fixture";

namespace {
// Passes: the table's row names it.
std::mutex g_lock;
}  // namespace

// On the pending list.
int& tally() {
    static int n = 0;
    return n;
}

// Passes: a cache of constants.
const std::vector<int>& table() {
    static const std::vector<int> t = {1, 2};
    return t;
}

void set_mode(int mode) {
    const std::lock_guard<std::mutex> lock(g_lock);
    counter = mode + tally()++ + table()[0] + static_cast<int>(kName.size());
}

void set_size(Widget& widget, int size) { widget.size = size; }

}  // namespace orvane
