#include <malloc.h>

#include <cstdio>
#include <cstring>

#include "oslayer/memory.h"

namespace orvane::os {

std::optional<std::uint64_t> available_physical_memory() {
    std::FILE* f = std::fopen("/proc/meminfo", "re");
    if (!f) return std::nullopt;
    std::optional<std::uint64_t> bytes;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long kib = 0;
        if (std::strncmp(line, "MemAvailable:", 13) == 0 && std::sscanf(line + 13, "%llu", &kib) == 1) {
            bytes = static_cast<std::uint64_t>(kib) * 1024u;
            break;
        }
    }
    std::fclose(f);
    return bytes;
}

void keep_allocator_lean() {
    // Fixed limits turn glibc's sliding ones off: a buffer of 256 KiB or
    // more is mapped on its own and unmapped when freed, and 256 KiB free
    // at the top of the heap is given back.
    constexpr int kLimit = 256 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLimit);
    mallopt(M_TRIM_THRESHOLD, kLimit);
}

void return_freed_memory() { malloc_trim(0); }

}  // namespace orvane::os
