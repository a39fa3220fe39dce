// The plain substring test the dictation code reads device and error texts
// with.
#pragma once

#include <string>

namespace orvane::dictation {

inline bool contains(const std::string& hay, const char* needle) { return hay.find(needle) != std::string::npos; }

}  // namespace orvane::dictation
