// reminders.json as the reminder store loads it, then the waiting and due
// lists (the times read back from each record) and each record's mapping.
#include "data/reminders.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    const std::string path = rig.put("reminders.json", orvane::fuzz::bytes_of(data, size));
    orvane::ReminderStore store(path);
    for (const auto& reminder : store.all()) (void)reminder.to_dict();
    (void)store.waiting();
    (void)store.due(1.8e9);
    (void)store.tombstones();
    return 0;
}
