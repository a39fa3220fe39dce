// goals.json as the goal store loads it: the tombstones, each goal record,
// then the tree, the progress and the digest built over what was kept.
#include "data/goal_store.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    const std::string path = rig.put("goals.json", orvane::fuzz::bytes_of(data, size));
    orvane::GoalStore store(path);
    for (const auto& goal : store.goals()) {
        (void)store.depth(goal.id);
        (void)store.progress_of(goal.id);
    }
    (void)store.children_of(std::nullopt);
    (void)store.roadmap_digest(5);
    return 0;
}
