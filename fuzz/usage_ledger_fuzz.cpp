// usage_stats.json as the model usage ledger reads it for each question:
// the month's summary, the daily costs, and one request counted (a load,
// the change and the save with its day pruning).
#include "ai/usage_ledger.h"
#include "fuzz_util.h"

namespace ledger = orvane::ai::usage_stats;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    ledger::set_path(rig.put(ledger::FILE_NAME, orvane::fuzz::bytes_of(data, size)));
    (void)ledger::current_month_summary();
    (void)ledger::daily_costs(30);
    ledger::record_usage("claude-sonnet-5", orvane::json{{"input_tokens", 10}, {"output_tokens", 5}});
    return 0;
}
