// sync_unknown.json as the sync's kept unknown fields load it: every kind
// and record that reads, the lookups over them, and the file written again
// after one change.
#include "fuzz_util.h"
#include "sync/preserve.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    const std::string path = rig.put("sync_unknown.json", orvane::fuzz::bytes_of(data, size));
    orvane::sync::PreservedFields fields(path);
    (void)fields.count("goal");
    (void)fields.extras("goal", "g1");
    (void)fields.merge_into("goal", "g1", orvane::json{{"title", "t"}});
    fields.remember("note", "n1", orvane::json{{"future_field", 1}});
    fields.forget("note", "n1");
    return 0;
}
