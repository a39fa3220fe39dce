#include "core/caught.h"

#include <cstdint>
#include <exception>
#include <functional>

#include "core/log.h"
#include "oslayer/os.h"
#include "oslayer/process.h"

namespace orvane {

namespace {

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
        const std::uint64_t n = log::times_asked(std::string("caught: ") + std::string(what));
        if (n == 0) os::note_failure("log_caught");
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
