// missions.json as the mission store loads it: records decoded, dashes
// scrubbed, days pruned, field times read, snapshots built, and the save
// (stamping and the streamed write) when the load changed something.
#include "data/mission_store.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    const std::string path = rig.put("missions.json", {reinterpret_cast<const char*>(data), size});
    orvane::MissionStore store(path);
    (void)store.today_mission();
    (void)store.history(60);
    (void)store.all_events();
    return 0;
}
