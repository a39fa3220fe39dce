// stats.json as the usage statistics load it, then the summaries over what
// was kept and one save.
#include "fuzz_util.h"
#include "monitor/usage_stats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    const std::string path = rig.put("stats.json", {reinterpret_cast<const char*>(data), size});
    orvane::StatsManager stats(path);
    (void)stats.get_range(30);
    (void)stats.build_weekly_summary({"code"}, {});
    (void)stats.save();
    return 0;
}
