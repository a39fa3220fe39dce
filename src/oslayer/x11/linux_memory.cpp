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

}  // namespace orvane::os
