// profile.json as the profile store loads it: the profile record, the
// permanent allow list and the memory bank, read back in every form.
#include "ai/profile_store.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    const std::string path = rig.put(orvane::ai::PROFILE_FILE, orvane::fuzz::bytes_of(data, size));
    orvane::ai::ProfileStore store(path);
    (void)store.profile_record();
    (void)store.is_onboarded();
    (void)store.permanent_allowlist();
    (void)store.memory_items(std::nullopt);
    (void)store.memory("active");
    (void)store.export_mapping();
    return 0;
}
