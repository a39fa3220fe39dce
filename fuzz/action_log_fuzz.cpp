// The two small logs of the assistant's changes over the same bytes:
// ai_actions.json (the applied changes) and proposal_feedback.json (the
// counts of offers taken and passed on), each loaded and read back.
#include "ai/action_log.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    const auto bytes = orvane::fuzz::bytes_of(data, size);
    {
        orvane::ai::AIActionLog log(rig.put(orvane::ai::ACTION_LOG_FILE, bytes));
        (void)log.recent(100);
    }
    {
        orvane::ai::ProposalFeedbackStore feedback(rig.put(orvane::ai::PROPOSAL_FEEDBACK_FILE, bytes));
        (void)feedback.stats();
        (void)feedback.prefs_hint();
        feedback.record("add_task", "applied");
        feedback.flush();
    }
    return 0;
}
