// An encrypted store file: the magic, then whatever bytes follow, opened
// with the data key the (fake) credential store holds.  The archive reader
// and the AES and inflate layers see hostile input here.
#include "core/store_files.h"
#include "fuzz_util.h"

namespace {
// The data key of the seed corpus (32 bytes, base64).
constexpr const char* kKey = "b3J2YW5lLWZ1enotc2VlZC1rZXktMzItYnl0ZXMhISE=";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    static const bool keyed = rig.fake().credentials.put(orvane::kDataKeyService, orvane::kDataKeyUser, kKey).ok();
    (void)keyed;
    std::string bytes(orvane::MAGIC);
    bytes.append(reinterpret_cast<const char*>(data), size);
    const std::string path = rig.put("notes.json", bytes);
    (void)orvane::read_store_file(path);
    return 0;
}
