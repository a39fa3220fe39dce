// The companion's messages to the person's browsers: which browser a
// request names.  A request for "me" (or nothing at all) means the browser
// the person is in right now rather than one by name.
#pragma once

#include <string_view>

namespace orvane::agent {

// Messages one reply may send to browsers.
inline constexpr int MAX_PER_TURN = 2;

// Whether the requested browser words ask for the browser the person is in
// ("", "me", "my browser", "this one", "current", ...) rather than a named one.
bool wants_current(std::string_view requested);

}  // namespace orvane::agent
