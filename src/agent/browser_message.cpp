#include "agent/browser_message.h"

#include <array>
#include <string>

#include "core/text.h"

namespace orvane::agent {

bool wants_current(std::string_view requested) {
    const std::string raw = to_lower_ascii(trim(requested));
    // Curly apostrophes read as straight ones; a closing full stop is dropped.
    std::string w;
    w.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw.compare(i, 3, "\xE2\x80\x99") == 0) {
            w.push_back('\'');
            i += 2;
        } else {
            w.push_back(raw[i]);
        }
    }
    while (!w.empty() && (w.back() == '.' || w.back() == '!')) w.pop_back();
    static constexpr std::array<std::string_view, 16> kSelf{
        "",        "me",          "myself",       "mine",           "my browser",       "this browser",
        "this",    "this one",    "here",         "current",        "current browser",  "the current browser",
        "the one i'm in", "the browser i'm in", "whichever", "whichever browser i'm in"};
    for (std::string_view s : kSelf)
        if (w == s) return true;
    return false;
}

}  // namespace orvane::agent
