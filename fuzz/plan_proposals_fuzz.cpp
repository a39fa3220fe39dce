// plan_proposals.json as the proposal store loads it, then the prune and
// the sort every read makes, at a fixed clock.
#include "data/plan_proposals.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    const std::string path = rig.put("plan_proposals.json", orvane::fuzz::bytes_of(data, size));
    orvane::PlanProposalStore store(path, [] { return 1.8e9; });
    (void)store.waiting();
    for (const auto& record : store.all()) (void)store.get(orvane::get_str(record, "id"));
    store.flush();
    return 0;
}
