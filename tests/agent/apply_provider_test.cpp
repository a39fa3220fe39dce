// The agent tools' apply over the program's change applier: the answers
// an agent gets, the 20-second wait and a change held by a question.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "agent/apply_provider.h"
#include "core/change_applier.h"

namespace orvane::agent {
namespace {

// An applier with a scripted result; `hold` keeps a list waiting (as one
// behind an open question) until release() runs it.
class ScriptedApplier final : public ChangeApplier {
public:
    ApplyResult result;
    bool hold = false;
    std::vector<std::string> sources;
    std::function<void(const ApplyResult&)> waiting;

    ApplyResult apply_ai_changes(const json&, const std::string& source) override {
        sources.push_back(source);
        return result;
    }
    void submit_ai_changes(const json& changes, const std::string& source,
                           std::function<void(const ApplyResult&)> done) override {
        if (hold) {
            sources.push_back(source);
            waiting = std::move(done);
            return;
        }
        ChangeApplier::submit_ai_changes(changes, source, std::move(done));
    }
    bool last_ai_apply_ok() const override { return result.ok; }
    json last_ai_apply_missed() const override { return json::array(); }
};

const json kOne = json::array({{{"action", "end_away"}}});

TEST(AgentApply, AnswersByWhatTheListDid) {
    ScriptedApplier a;
    const auto apply = apply_changes_provider(a, nullptr);
    EXPECT_EQ(apply(kOne), std::make_pair(true, std::string("Applied.")));
    EXPECT_EQ(a.sources, std::vector<std::string>{"agent"});
    a.result.missed = {"Unblocking the app Steam didn't go through. You said no, so it was left as it was."};
    EXPECT_EQ(apply(kOne),
              std::make_pair(false, std::string("Failed: Unblocking the app Steam didn't go through. You said no, so "
                                                "it was left as it was.")));
    a.result.ok = false;
    EXPECT_EQ(apply(kOne), std::make_pair(false, std::string("Orvane couldn't apply that change.")));
}

TEST(AgentApply, AWaitThatRunsOutWhileAQuestionIsOpen) {
    ScriptedApplier a;
    // The hop began the call and the wait ran out: a question holds it.
    const auto begun = apply_changes_provider(
        a, [](const std::function<void()>&, double, const std::shared_ptr<HopTicket>&) { throw GuiWaitTimeout(true); });
    EXPECT_EQ(begun(kOne).second, ASKING_ON_SCREEN);
    // The call never began: it is dropped, so it did not apply.
    const auto dropped = apply_changes_provider(
        a, [](const std::function<void()>&, double, const std::shared_ptr<HopTicket>&) { throw GuiWaitTimeout(false); });
    EXPECT_EQ(dropped(kOne).second, NOT_APPLIED);
    EXPECT_TRUE(a.sources.empty());

    // Queued behind a list whose question is open: the agent is answered at
    // once, whatever wait it had, and the change still applies once answered.
    a.hold = true;
    const auto queued = apply_changes_provider(
        a, [](const std::function<void()>& call, double wait, const std::shared_ptr<HopTicket>&) {
            EXPECT_EQ(wait, 10);
            call();
        },
        10);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(queued(kOne), std::make_pair(false, std::string(ASKING_ON_SCREEN)));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    ASSERT_TRUE(a.waiting);
    a.waiting(ApplyResult{});  // answered later: nobody waits any more, nothing breaks
}

// Lists answered at once cannot pile up behind a question without end: past
// the bound a list is refused unsubmitted, and room comes back as the
// waiting ones run.
TEST(AgentApply, OnlySoManyListsWaitBehindAQuestion) {
    class Queueing final : public ChangeApplier {
    public:
        std::vector<std::function<void(const ApplyResult&)>> waiting;
        ApplyResult apply_ai_changes(const json&, const std::string&) override { return {}; }
        void submit_ai_changes(const json&, const std::string&, std::function<void(const ApplyResult&)> done) override {
            waiting.push_back(std::move(done));
        }
        bool last_ai_apply_ok() const override { return true; }
        json last_ai_apply_missed() const override { return json::array(); }
    } a;
    const auto apply = apply_changes_provider(a, nullptr);
    for (int i = 0; i < MAX_WAITING_CHANGE_LISTS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(apply(kOne).second, ASKING_ON_SCREEN);
    }
    EXPECT_EQ(apply(kOne), std::make_pair(false, std::string(NOT_APPLIED)));
    EXPECT_EQ(apply(kOne).second, NOT_APPLIED);
    EXPECT_EQ(a.waiting.size(), std::size_t(MAX_WAITING_CHANGE_LISTS)) << "a refused list is never submitted";
    a.waiting.front()(ApplyResult{});  // the person answered: the first one ran
    EXPECT_EQ(apply(kOne).second, ASKING_ON_SCREEN);
    EXPECT_EQ(apply(kOne).second, NOT_APPLIED);
}

TEST(AgentApply, SwitchingOffReleasesAListQueuedBehindAnOpenQuestion) {
    ScriptedApplier a;
    a.hold = true;
    auto board = std::make_shared<HopBoard>();
    std::thread off;
    const auto apply = apply_changes_provider(
        a, HopBoard::wrap(board,
                       [&](const std::function<void()>& call, double, const std::shared_ptr<HopTicket>&) {
                           call();
                           off = std::thread([board] {
                               std::this_thread::sleep_for(std::chrono::milliseconds(50));
                               board->close();
                           });
                       }),
        30);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(apply(kOne), std::make_pair(false, std::string(ASKING_ON_SCREEN)));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    off.join();
    ASSERT_TRUE(a.waiting);  // it still applies once the question is answered
    a.waiting(ApplyResult{});
}

}  // namespace
}  // namespace orvane::agent
