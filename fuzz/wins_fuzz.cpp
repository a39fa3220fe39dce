// wins.json as the wins store loads it, then today's and the recent wins.
#include "data/wins_store.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    const std::string path = rig.put("wins.json", orvane::fuzz::bytes_of(data, size));
    orvane::WinsStore store(path);
    for (const auto& win : store.all()) (void)win.to_json();
    (void)store.today();
    (void)store.recent(30);
    (void)store.tombstones();
    return 0;
}
