// How much physical memory the system could hand out now without swapping.
#pragma once

#include <cstdint>
#include <optional>

namespace orvane::os {

// Bytes of physical memory available to a new program now (the kernel's
// MemAvailable on Linux, the available physical memory on Windows), or
// nothing when the system does not say.
std::optional<std::uint64_t> available_physical_memory();

}  // namespace orvane::os
