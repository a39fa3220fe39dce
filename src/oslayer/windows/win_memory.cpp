#include <windows.h>

#include "oslayer/memory.h"

namespace orvane::os {

std::optional<std::uint64_t> available_physical_memory() {
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return std::nullopt;
    return static_cast<std::uint64_t>(status.ullAvailPhys);
}

// The process heap decommits what it frees by itself.
void keep_allocator_lean() {}

void return_freed_memory() { HeapCompact(GetProcessHeap(), 0); }

}  // namespace orvane::os
