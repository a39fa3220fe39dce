// Model files are named in UTF-8 throughout; the file system wants a path
// that keeps those bytes as they are on every platform.
#pragma once

#include <filesystem>
#include <string>

namespace orvane::ai::local {

// A UTF-8 text as a path, its bytes taken as UTF-8 (not the narrow locale).
inline std::filesystem::path to_path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace orvane::ai::local
