// learning.json as the learning store loads it, then the decks, the due
// cards, the counts and the audio names resolved under its media folder.
#include "data/learning_store.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    const std::string path = rig.put("learning.json", orvane::fuzz::bytes_of(data, size));
    orvane::LearningStore store(path);
    for (const auto& item : store.all()) (void)item.to_json();
    (void)store.decks();
    (void)store.due(1.8e9);
    (void)store.counts(1.8e9);
    (void)store.resolve_audio("../../etc/passwd");
    (void)store.room();
    return 0;
}
