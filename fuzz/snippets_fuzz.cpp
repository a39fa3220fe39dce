// snippets.json as the snippet store loads it: each record, the repeated
// ids, the shortcut lookups and search over what was kept, and the file
// written again after one change.
#include "data/snippet_store.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    const std::string path = rig.put("snippets.json", orvane::fuzz::bytes_of(data, size));
    orvane::SnippetStore store(path);
    for (const auto& snippet : store.all()) {
        (void)store.find_by_shortcut(snippet.shortcut);
        (void)store.get(snippet.id);
    }
    (void)store.shortcuts();
    (void)store.search("a");
    (void)store.tombstones();
    const auto all = store.all();
    if (!all.empty()) store.update(all.front().id, orvane::SnippetChange{std::nullopt, std::string("label"), std::nullopt});
    store.flush();
    return 0;
}
