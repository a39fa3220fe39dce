// browser_nudges.json as the browser nudge queue loads it, then the reads
// and one poll of the extension (expiry, prune, delivery and the save).
#include "agent/browser_nudges.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    const std::string path = rig.put(orvane::agent::BROWSER_NUDGES_FILE, orvane::fuzz::bytes_of(data, size));
    orvane::agent::BrowserNudgeStore store(path);
    for (const auto& nudge : store.items()) (void)nudge.for_client();
    (void)store.summary();
    (void)store.has_work();
    (void)store.exchange("chrome", orvane::json::array(), orvane::json::array());
    store.flush();
    return 0;
}
