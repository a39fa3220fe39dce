// cowork.json as the co-working sessions load it, then the history with
// each session's elapsed and remaining time.
#include "data/cowork.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    const std::string path = rig.put("cowork.json", orvane::fuzz::bytes_of(data, size));
    orvane::CoworkStore store(path);
    for (const auto& session : store.history(30)) {
        (void)session.elapsed_now();
        (void)session.remaining_seconds();
        (void)session.to_json();
    }
    return 0;
}
