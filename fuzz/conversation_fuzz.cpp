// conversation.json as the conversation store loads it, then the messages
// as the chat request takes them.
#include "ai/conversation_store.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    const std::string path = rig.put(orvane::ai::CONVERSATION_FILE, orvane::fuzz::bytes_of(data, size));
    orvane::ai::ConversationStore store(path);
    (void)store.all();
    (void)store.recent(5);
    (void)store.for_api(20);
    return 0;
}
