// The agent tools' apply over the program's change applier: the answers
// an agent gets, the 20-second wait, a change held by a question, and the
// same list sent again.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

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

// A hop that runs the call on the calling thread, as if on the GUI thread.
void run_here(const std::function<void()>& call, double, const std::shared_ptr<HopTicket>&) { call(); }

json list_of(const std::string& title) { return json::array({{{"action", "add_task"}, {"title", title}}}); }

// A list queued behind one whose question is open, by the applier's way.
class Queueing final : public ChangeApplier {
public:
    std::mutex mu;
    std::vector<std::function<void(const ApplyResult&)>> waiting;
    int submitted = 0;
    ApplyResult apply_ai_changes(const json&, const std::string&) override { return {}; }
    void submit_ai_changes(const json&, const std::string&, std::function<void(const ApplyResult&)> done) override {
        std::lock_guard lock(mu);
        ++submitted;
        waiting.push_back(std::move(done));
    }
    bool last_ai_apply_ok() const override { return true; }
    json last_ai_apply_missed() const override { return json::array(); }
    // The person answered: every waiting list runs with `r`.
    void run_all(const ApplyResult& r = {}) {
        std::vector<std::function<void(const ApplyResult&)>> lists;
        {
            std::lock_guard lock(mu);
            lists.swap(waiting);
        }
        for (auto& done : lists) done(r);
    }
    int count() {
        std::lock_guard lock(mu);
        return submitted;
    }
};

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

    // Queued behind a list whose question is open, and the bound runs out
    // first: a list that asks nothing is answered as queued, no failure;
    // one that loosens a rule will ask, and is answered so.  Both still
    // apply once the person answers.
    a.hold = true;
    const auto queued = apply_changes_provider(
        a,
        [](const std::function<void()>& call, double wait, const std::shared_ptr<HopTicket>&) {
            EXPECT_EQ(wait, 0.2);
            call();
        },
        0.2);
    EXPECT_EQ(queued(kOne), std::make_pair(true, std::string(QUEUED)));
    ASSERT_TRUE(a.waiting);
    a.waiting(ApplyResult{});  // answered later: nobody waits any more, nothing breaks
    a.waiting = nullptr;
    EXPECT_EQ(queued(json::array({{{"action", "remove_blocked_app"}, {"app", "Steam"}}})),
              std::make_pair(false, std::string(ASKING_ON_SCREEN)));
    ASSERT_TRUE(a.waiting);
    a.waiting(ApplyResult{});
}

// A list that waits its turn behind another one's question within the
// bound is answered with its own result once it ran.
TEST(AgentApply, AListBehindAQuestionWaitsItsTurnAndAnswersItsResult) {
    Queueing a;
    const auto apply = apply_changes_provider(a, run_here, 20);
    std::thread person([&a] {
        while (a.count() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        a.run_all();
    });
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(apply(list_of("Call the bank")), std::make_pair(true, std::string(APPLIED)));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
    person.join();
    ApplyResult missed;
    missed.missed = {"Adding the task didn't go through."};
    std::thread later([&a, missed] {
        while (a.count() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        a.run_all(missed);
    });
    EXPECT_EQ(apply(list_of("Water the plants")),
              std::make_pair(false, std::string("Failed: Adding the task didn't go through.")));
    later.join();
}

// The same list sent again while it waits, or within a minute after it ran
// when its first answer was "queued", is handed over once; a list answered
// with its result and sent again is a new one, as is any other list.
TEST(AgentApply, TheSameListSentAgainIsAppliedOnce) {
    Queueing a;
    const auto apply = apply_changes_provider(a, run_here, 0.1);
    EXPECT_EQ(apply(list_of("Call the bank")).second, QUEUED);
    EXPECT_EQ(apply(list_of("Call the bank")).second, QUEUED);
    EXPECT_EQ(a.count(), 1);
    EXPECT_EQ(apply(list_of("Water the plants")).second, QUEUED);
    EXPECT_EQ(a.count(), 2);
    a.run_all();
    EXPECT_EQ(apply(list_of("Call the bank")), std::make_pair(true, std::string(APPLIED)));
    EXPECT_EQ(a.count(), 2) << "a list that ran was handed over again";

    ScriptedApplier now;
    const auto at_once = apply_changes_provider(now, nullptr);
    EXPECT_EQ(at_once(list_of("Stretch")).second, APPLIED);
    EXPECT_EQ(at_once(list_of("Stretch")).second, APPLIED);
    EXPECT_EQ(now.sources.size(), 2u) << "a list answered with its result, sent again, is a new one";
}

// Lists cannot pile up behind a question without end: past the bound a
// list is refused unsubmitted, and room comes back as the waiting ones run.
// Only a few request threads wait for their turn; the others are answered
// queued at once.
TEST(AgentApply, OnlySoManyListsAndRequestsWaitBehindAQuestion) {
    Queueing a;
    const auto apply = apply_changes_provider(a, run_here, 0);
    for (int i = 0; i < MAX_WAITING_CHANGE_LISTS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(apply(list_of("task " + std::to_string(i))), std::make_pair(true, std::string(QUEUED)));
    }
    EXPECT_EQ(apply(list_of("one more")), std::make_pair(false, std::string(NOT_APPLIED)));
    EXPECT_EQ(apply(list_of("and another")).second, NOT_APPLIED);
    EXPECT_EQ(a.count(), MAX_WAITING_CHANGE_LISTS) << "a refused list is never submitted";
    a.run_all();
    EXPECT_EQ(apply(list_of("one more")).second, QUEUED);

    Queueing b;
    const auto waits = apply_changes_provider(b, run_here, 30);
    std::vector<std::thread> held;
    std::vector<std::pair<bool, std::string>> answers(MAX_WAITING_REQUESTS);
    for (int i = 0; i < MAX_WAITING_REQUESTS; ++i)
        held.emplace_back([&, i] { answers[i] = waits(list_of("held " + std::to_string(i))); });
    while (b.count() < MAX_WAITING_REQUESTS) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(waits(list_of("one too many")), std::make_pair(true, std::string(QUEUED)));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    b.run_all();
    for (std::thread& t : held) t.join();
    for (const auto& answer : answers) EXPECT_EQ(answer.second, APPLIED);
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
    EXPECT_EQ(apply(kOne), std::make_pair(true, std::string(QUEUED)));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    off.join();
    ASSERT_TRUE(a.waiting);  // it still applies once the question is answered
    a.waiting(ApplyResult{});
}

}  // namespace
}  // namespace orvane::agent
