// timers.json as the timer store loads it: each record and its kept odd
// values, the prune, the lists and the settle read back from every timer,
// and the file written again.
#include "data/timers.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    const std::string path = rig.put("timers.json", orvane::fuzz::bytes_of(data, size));
    orvane::TimerStore store(path);
    for (const auto& timer : store.all()) {
        (void)timer.to_dict();
        (void)timer.final_elapsed(1.8e9);
        (void)timer.is_overdue(1.8e9);
    }
    (void)store.active_all(1.8e9);
    (void)store.recent_ended();
    (void)store.free_lane();
    (void)store.settle(1.8e9);
    (void)store.document_text();
    return 0;
}
