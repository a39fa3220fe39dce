// The assistant's stores, each file damaged with a value of the wrong kind
// at each place a value can be: after one ordinary change, each value is
// still in the file or in a damaged copy of the file as it was.
#include <gtest/gtest.h>

#include <functional>

#include "ai/action_log.h"
#include "ai/conversation_store.h"
#include "ai/profile_store.h"
#include "ai/usage_ledger.h"
#include "fakes/kept_values.h"
#include "fakes/test_util.h"

namespace orvane::ai {
namespace {

struct StoreCase {
    const char* file;
    std::function<void(const std::string& path)> fill;
    std::function<void(const std::string& path)> change;
};

const StoreCase kStores[] = {
    {"ai_actions.json",
     [](const std::string& p) {
         AIActionLog s(p);
         s.log("add_task", "Added a task", "chat", json::array({json{{"op", "remove_task"}, {"id", "t1"}}}));
         s.log("set_goal", "Set the goal");
         s.flush();
     },
     [](const std::string& p) {
         AIActionLog s(p);
         s.log("add_task", "Added another");
         s.flush();
     }},
    {"proposal_feedback.json",
     [](const std::string& p) {
         ProposalFeedbackStore s(p);
         s.record("add_task", "applied");
         s.record("set_goal", "dismissed");
         s.flush();
     },
     [](const std::string& p) {
         ProposalFeedbackStore s(p);
         s.record("add_task", "dismissed");
         s.flush();
     }},
    {"conversation.json",
     [](const std::string& p) {
         ConversationStore s(p);
         s.add("user", "Hello");
         s.add("assistant", "Hi there");
         s.flush();
     },
     [](const std::string& p) {
         ConversationStore s(p);
         s.add("user", "One more");
         s.flush();
     }},
    {"profile.json",
     [](const std::string& p) {
         ProfileStore s(p);
         s.update_profile(json{{"name", "Ann"}});
         s.add_memory("preference", "Likes mornings");
         s.flush();
     },
     [](const std::string& p) {
         ProfileStore s(p);
         s.add_memory("fact", "Has a dog");
         s.flush();
     }},
    {"usage_stats.json",
     [](const std::string& p) {
         usage_stats::record_usage(p, "claude-haiku-4-5", json{{"input_tokens", 10}, {"output_tokens", 5}});
     },
     [](const std::string& p) {
         usage_stats::record_usage(p, "claude-haiku-4-5", json{{"input_tokens", 1}, {"output_tokens", 1}});
     }},
};

class AiKeptValuesTest : public ::testing::TestWithParam<StoreCase> {
protected:
    test::TempDir dir_;
};

TEST_P(AiKeptValuesTest, NoValueOfTheWrongKindIsDropped) {
    const StoreCase& c = GetParam();
    const std::string path = dir_.file(c.file);
    c.fill(path);
    const json good = json::parse(test::bytes_of_file(path));
    test::expect_no_value_dropped(path, good, c.change);
}

INSTANTIATE_TEST_SUITE_P(Stores, AiKeptValuesTest, ::testing::ValuesIn(kStores),
                         [](const ::testing::TestParamInfo<StoreCase>& info) {
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace orvane::ai
