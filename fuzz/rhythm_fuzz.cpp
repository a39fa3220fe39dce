// rhythm.json as the rhythm store loads it: the latest report and its age.
#include "data/rhythm.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    const std::string path = rig.put("rhythm.json", orvane::fuzz::bytes_of(data, size));
    orvane::RhythmStore store(path);
    if (const auto report = store.latest()) (void)report->to_json();
    (void)store.age_seconds();
    return 0;
}
