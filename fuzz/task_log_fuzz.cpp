// task_log.json as the task log loads it, then the day lists, the totals
// and the summaries read against a fixed day.
#include "data/task_log.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    const std::string path = rig.put("task_log.json", orvane::fuzz::bytes_of(data, size));
    orvane::TaskLog log(path);
    (void)log.days(true);
    (void)log.unfinished_earlier("2026-06-15");
    (void)log.waiting_older_than(7, "2026-06-15");
    (void)log.totals();
    (void)log.before("2026-06-15");
    (void)log.cleared_at();
    return 0;
}
