// brain_dump.json as the capture store loads it: every item whatever its
// status, their mappings and the tombstones.
#include "data/brain_dump_store.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    const std::string path = rig.put("brain_dump.json", orvane::fuzz::bytes_of(data, size));
    orvane::BrainDumpStore store(path);
    for (const auto& item : store.all(std::nullopt)) (void)item.to_json();
    (void)store.all();
    (void)store.tombstones();
    return 0;
}
