#include "core/caught.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <mutex>

#include "core/log.h"
#include "oslayer/os.h"
#include "oslayer/process.h"

namespace orvane {

namespace {

std::mutex g_mu;
std::map<std::string, std::uint64_t, std::less<>> g_counts;

bool power_of_ten(std::uint64_t n) {
    std::uint64_t p = 1;
    while (p < n) p *= 10;
    return p == n;
}

}  // namespace

std::string caught_kind() { return os::current_exception_type(); }

void log_caught(std::string_view what) noexcept {
    try {
        const std::string kind = caught_kind();
        std::uint64_t n = 0;
        {
            std::lock_guard lock(g_mu);
            auto it = g_counts.find(what);
            if (it == g_counts.end()) it = g_counts.emplace(std::string(what), 0).first;
            n = ++it->second;
        }
        if (!power_of_ten(n)) return;
        if (n == 1) log::warningf("%s failed (%s); going on", std::string(what), kind);
        else log::warningf("%s failed (%s), %s times so far; going on", std::string(what), kind, n);
    } catch (const std::exception&) {
        // Out of memory while logging: the count of such losses is all
        // that can be kept.
        os::note_failure("log_caught");
    }
}

}  // namespace orvane
