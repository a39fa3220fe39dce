// A question waiting on screen and the agent-access server: the list that
// asked waits for the person, the changes of other calls queue behind it
// without holding a request thread, and reads, tools/list and a store read
// through the GUI hop are answered meanwhile.  The server runs on a real
// port over the plain providers, with its GUI hop onto this test's main
// thread, where an applier with the dispatcher's ways holds its question
// in a nested event loop, as the question box does.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "agent/apply_provider.h"
#include "agent/mcp_server.h"
#include "agent/server_limits.h"
#include "agent/status_record.h"
#include "core/change_applier.h"
#include "core/config_manager.h"
#include "data/library_seam.h"
#include "fakes/event_wait.h"
#include "raw_http.h"

namespace orvane::test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kToken = "open-question-token-0123456789abcdef";

// One list at a time on the GUI thread; a list asks the person before it
// applies (the question stays open in a nested event loop until they say
// yes), and a list handed over while one runs waits its turn.
class AskingApplier final : public ChangeApplier {
public:
    std::atomic<bool> asking{false};
    std::atomic<bool> said_yes{false};

    ApplyResult apply_ai_changes(const json& changes, const std::string& source) override {
        ApplyResult out;
        submit_ai_changes(changes, source, [&out](const ApplyResult& r) { out = r; });
        return out;
    }
    void submit_ai_changes(const json& changes, const std::string&,
                           std::function<void(const ApplyResult&)> done) override {
        queue_.push_back({changes, std::move(done)});
        if (busy_) return;
        while (!queue_.empty()) {
            Waiting next = std::move(queue_.front());
            queue_.erase(queue_.begin());
            run(next);
        }
    }
    bool last_ai_apply_ok() const override { return true; }
    json last_ai_apply_missed() const override { return json::array(); }

    std::vector<std::string> applied() {
        std::lock_guard lock(mu_);
        return applied_;
    }

private:
    struct Waiting {
        json changes;
        std::function<void(const ApplyResult&)> done;
    };
    void run(Waiting& list) {
        busy_ = true;
        if (!said_yes) {
            asking = true;
            QEventLoop question;
            QTimer answer;
            QObject::connect(&answer, &QTimer::timeout, [&] {
                if (said_yes) question.quit();
            });
            answer.start(2);
            question.exec();
            asking = false;
        }
        {
            std::lock_guard lock(mu_);
            applied_.push_back(list.changes.at(0).value("title", std::string()));
        }
        busy_ = false;
        if (list.done) list.done(ApplyResult{});
    }

    bool busy_ = false;
    std::vector<Waiting> queue_;
    std::mutex mu_;
    std::vector<std::string> applied_;
};

// One note, read on the GUI thread through the hop.
class QuestionNotes final : public NotesLibrary {
public:
    std::string path() const override { return {}; }
    std::vector<LibraryNote> all() const override {
        LibraryNote n;
        n.id = "n1";
        n.title = "Plan";
        n.body_md = "# Plan\n- ship";
        return {n};
    }
    std::optional<LibraryNote> get(const std::string&) const override { return std::nullopt; }
};

struct Answer {
    json reply;
    Clock::duration took{};
};

Answer call(int port, const json& message) {
    const auto t0 = Clock::now();
    const RawReply r = raw_exchange(port, raw_request("POST", "/mcp",
                                                      {"Host: 127.0.0.1:" + std::to_string(port),
                                                       "Authorization: Bearer " + std::string(kToken)},
                                                      message.dump()));
    return {r.json_body(), Clock::now() - t0};
}

json tool_call(const std::string& name, const json& args) {
    return json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"},
                {"params", {{"name", name}, {"arguments", args}}}};
}

json add_task(const std::string& title) { return tool_call("add_task", {{"title", title}}); }

std::string text_of(const json& reply) { return reply["result"]["content"][0].value("text", std::string()); }

// The first list asks the person; the others, each from its own
// connection, queue behind it.  A few request threads wait for their list's
// turn and answer its result; the rest are answered at once as queued, not
// as failed; reads are answered meanwhile; a call sent again while its list
// waits, or after the list ran, is never applied twice.
TEST(OpenQuestion, ReadsAndOtherCallsAreAnsweredWhileTheQuestionWaits) {
    AskingApplier applier;
    ConfigManager config(std::string(), json::object());
    QuestionNotes notes;
    agent::PlainProviderInputs in;
    in.config = &config;
    in.notes = &notes;
    in.applier = &applier;
    const agent::RunOnGui hop = agent::hop_through([](std::function<void()> fn) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
    });
    agent::OrvaneMCP server(kToken, agent::plain_providers(in, hop));
    const int port = server.start(0);
    ASSERT_GT(port, 0);

    // More change calls than there are request threads, each of its own
    // connection, as many clients would send them.
    constexpr int kOthers = agent::REQUEST_THREADS + 4;
    constexpr int kAtOnce = kOthers - agent::MAX_WAITING_REQUESTS;
    static_assert(kOthers < agent::MAX_WAITING_CHANGE_LISTS);
    Answer asked;
    std::vector<Answer> others(kOthers);
    std::vector<std::pair<std::string, Answer>> reads;
    std::vector<Answer> again;
    std::atomic<int> answered{0};
    std::atomic<bool> finished{false};
    std::thread driver([&] {
        std::thread first([&] { asked = call(port, add_task("asks first")); });
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (!applier.asking && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::vector<std::thread> callers;
        for (int i = 0; i < kOthers; ++i)
            callers.emplace_back([&, i] {
                others[i] = call(port, add_task("waits " + std::to_string(i)));
                ++answered;
            });
        // Those that cannot wait are answered at once.
        const auto soon = Clock::now() + std::chrono::seconds(10);
        while (answered < kAtOnce && Clock::now() < soon) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        for (const auto& [what, message] :
             {std::pair{"tools/list", json{{"jsonrpc", "2.0"}, {"id", 2}, {"method", "tools/list"}}},
              std::pair{"get_status", tool_call("get_status", json::object())},
              std::pair{"notes_list", tool_call("notes_list", json::object())}})
            reads.emplace_back(what, call(port, message));
        // A client told "queued" sends its call again: it is the same list.
        for (int i = 0; i < kOthers; ++i) again.push_back(call(port, add_task("waits " + std::to_string(i))));
        applier.said_yes = true;
        for (std::thread& t : callers) t.join();
        first.join();
        // And once more after it ran, one that was told "queued".
        for (int i = 0; i < kOthers; ++i)
            if (text_of(others[i].reply) == agent::QUEUED) {
                again.push_back(call(port, add_task("waits " + std::to_string(i))));
                break;
            }
        finished = true;
    });
    EXPECT_TRUE(run_events_until([&] { return finished.load(); }, 90000));
    driver.join();
    // Every list applies once the person has said yes, the one that asked
    // first, and none twice.
    EXPECT_TRUE(run_events_until([&] { return applier.applied().size() == std::size_t(kOthers + 1); }, 5000));
    run_events_for(200);
    server.stop();

    EXPECT_EQ(text_of(asked.reply), agent::APPLIED);
    int waited = 0, queued = 0;
    for (int i = 0; i < kOthers; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(others[i].reply["result"]["isError"], false) << others[i].reply.dump();
        const std::string text = text_of(others[i].reply);
        if (text == agent::APPLIED) {
            ++waited;
        } else {
            EXPECT_EQ(text, agent::QUEUED);
            EXPECT_LT(others[i].took, std::chrono::seconds(1)) << "a queued call held a request thread";
            ++queued;
        }
    }
    EXPECT_EQ(waited, agent::MAX_WAITING_REQUESTS);
    EXPECT_EQ(queued, kAtOnce);
    for (const Answer& a : again) {
        EXPECT_EQ(a.reply["result"]["isError"], false) << a.reply.dump();
        EXPECT_LT(a.took, std::chrono::seconds(1));
    }
    ASSERT_EQ(reads.size(), 3u);
    for (const auto& [what, a] : reads) {
        SCOPED_TRACE(what);
        EXPECT_LT(a.took, std::chrono::milliseconds(100));
        EXPECT_TRUE(a.reply.contains("result")) << a.reply.dump();
        EXPECT_NE(a.reply["result"].value("isError", false), true) << a.reply.dump();
    }
    EXPECT_EQ(reads[0].second.reply["result"]["tools"].size(), 14u);
    EXPECT_NE(text_of(reads[2].second.reply).find("\"Plan\""), std::string::npos);
    const std::vector<std::string> applied = applier.applied();
    ASSERT_EQ(applied.size(), std::size_t(kOthers + 1));
    EXPECT_EQ(applied.front(), "asks first");
    EXPECT_EQ(std::set<std::string>(applied.begin(), applied.end()).size(), applied.size()) << "a list ran twice";
}

}  // namespace
}  // namespace orvane::test
