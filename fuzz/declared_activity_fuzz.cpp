// declared_activity.json as the declared activity store loads it, then the
// days, sources, the current claims and a day's summary.
#include "agent/declared_activity.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    const std::string path = rig.put(orvane::agent::DECLARED_ACTIVITY_FILE, orvane::fuzz::bytes_of(data, size));
    orvane::agent::DeclaredActivityStore store(path);
    for (const auto& day : store.days()) {
        (void)store.summary(day);
        (void)store.total_seconds(day);
    }
    (void)store.sources();
    (void)store.current(600, 1.8e9);
    (void)store.last_report_at();
    return 0;
}
