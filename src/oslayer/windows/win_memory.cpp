#include <windows.h>

#include "oslayer/memory.h"

namespace orvane::os {

std::optional<std::uint64_t> available_physical_memory() {
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return std::nullopt;
    return static_cast<std::uint64_t>(status.ullAvailPhys);
}

}  // namespace orvane::os
