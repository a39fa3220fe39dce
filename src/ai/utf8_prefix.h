// Prompts and stored entries keep only the start of a long text; cutting it
// by code points keeps a multi-byte character whole.
#pragma once

#include <cstddef>
#include <string>

namespace orvane::ai {

// The first n code points of UTF-8 text: continuation bytes are not counted.
inline std::string utf8_prefix(const std::string& s, std::size_t n) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (count == n) return s.substr(0, i);
        ++count;
    }
    return s;
}

}  // namespace orvane::ai
