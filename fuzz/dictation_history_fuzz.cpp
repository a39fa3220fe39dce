// dictation_history.json as the history loads it (with its day and count
// limits), then the newest entries and a search.
#include "data/dictation_history.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    const std::string path = rig.put("dictation_history.json", orvane::fuzz::bytes_of(data, size));
    orvane::DictationHistory history(path);
    for (const auto& entry : history.items(20)) (void)entry.to_json();
    (void)history.search("note");
    return 0;
}
