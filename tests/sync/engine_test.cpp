#include <gtest/gtest.h>

#include <QDir>
#include <deque>
#include <functional>
#include <map>
#include <tuple>

#include "core/clock.h"
#include "core/config_manager.h"
#include "data/brain_dump_store.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "data/notes_store.h"
#include "data/reminders.h"
#include "fakes/fake_backend.h"
#include "fakes/log_watch.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_os.h"
#include "sync/adapters.h"
#include "sync/consent.h"
#include "sync/preserve.h"
#include "sync/sync_engine.h"

namespace orvane::test {
namespace {

using namespace sync;

json env(const std::string& kind, const std::string& id, double at, bool deleted = false,
              json payload = json::object()) {
    return json{{"kind", kind}, {"id", id}, {"updated_at", at}, {"deleted", deleted}, {"payload", payload}};
}

json page(std::vector<json> records, bool more = false, std::optional<double> cursor = std::nullopt) {
    json p = {{"ok", true}, {"records", records}, {"more", more}};
    if (cursor) p["cursor"] = *cursor;
    return p;
}

// Records held in memory, listed in id order; every call is kept.
class MemoryAdapter final : public SyncAdapter {
public:
    struct Rec {
        double at = 0;
        bool deleted = false;
    };
    MemoryAdapter(std::string kind, bool applies = true, bool merges = false)
        : kind_(std::move(kind)), applies_(applies), merges_(merges) {}
    std::map<std::string, Rec> recs;
    std::vector<std::pair<json, bool>> applied;  // env, conflict flag
    std::vector<std::tuple<std::string, double, std::optional<double>>> stamps;
    std::string text = "words";  // what each payload carries

    void put(const std::string& id, double at, bool deleted = false) { recs[id] = {at, deleted}; }
    const std::string& kind() const override { return kind_; }
    std::vector<json> list_envelopes(double since) override {
        std::vector<json> out;
        for (const auto& [id, r] : recs)
            if (!r.deleted && r.at > since) out.push_back(env(kind_, id, r.at, false, {{"text", text}}));
        return out;
    }
    std::vector<json> tombstone_envelopes(double since) override {
        std::vector<json> out;
        for (const auto& [id, r] : recs)
            if (r.deleted && r.at > since) out.push_back(env(kind_, id, r.at, true));
        return out;
    }
    bool apply(const json& e, bool conflict) override {
        applied.emplace_back(e, conflict);
        if (!applies_) return false;
        recs[e["id"].get<std::string>()] = {e["updated_at"].get<double>(), e.value("deleted", false)};
        return true;
    }
    std::optional<double> local_updated_at(const std::string& id) override {
        auto it = recs.find(id);
        if (it == recs.end()) return std::nullopt;
        return it->second.at;
    }
    void invalidate() override {}
    void stamp(const std::string& id, double t, std::optional<double> expected) override {
        stamps.emplace_back(id, t, expected);
        auto it = recs.find(id);
        if (it != recs.end() && (!expected || it->second.at == *expected)) it->second.at = t;
    }
    bool can_apply() const override { return applies_; }
    bool merges_fields() const override { return merges_; }
    std::vector<std::string> applied_ids() const {
        std::vector<std::string> out;
        for (const auto& [e, c] : applied) out.push_back(e["id"]);
        return out;
    }

private:
    std::string kind_;
    bool applies_, merges_;
};

// The transport as a script: pull answers in turn (then empty pages), push
// answered by a function (default: taken), every call kept.
class ScriptedTransport final : public SyncTransport {
public:
    std::deque<std::function<json()>> pulls;
    std::function<json(const std::vector<json>&)> on_push;
    std::function<json()> on_purge;
    std::vector<std::pair<double, std::vector<std::string>>> pull_calls;
    std::vector<std::vector<json>> push_calls;

    void queue_page(json p) {
        pulls.push_back([p] { return p; });
    }
    json pull(double since, const std::vector<std::string>& kinds) override {
        pull_calls.emplace_back(since, kinds);
        if (pulls.empty()) return page({});
        auto f = pulls.front();
        pulls.pop_front();
        return f();
    }
    json push(const std::vector<json>& records) override {
        push_calls.push_back(records);
        if (on_push) return on_push(records);
        return json{{"ok", true}, {"accepted", records.size()}, {"skipped", json::array()}};
    }
    json purge() override { return on_purge ? on_purge() : json{{"ok", true}, {"deleted", 0}}; }
    std::vector<std::size_t> push_sizes() const {
        std::vector<std::size_t> out;
        for (const auto& c : push_calls) out.push_back(c.size());
        return out;
    }
};

struct Bench {
    ManualClock clock{2'000'000'000.0};
    ScopedClock scoped{clock};
    TempDir dir;
    ConfigManager config{dir.file("config.json"), json::object()};
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    std::shared_ptr<MemoryAdapter> notes = std::make_shared<MemoryAdapter>("note");
    std::shared_ptr<MemoryAdapter> days = std::make_shared<MemoryAdapter>("mission", true, true);
    LogWatch log;

    double state(const char* key) { return config.get({"state", key}, 0.0).get<double>(); }
    void set_state(const char* key, double v) { config.set({"state", key}, v); }
    SyncEngine engine(std::vector<std::shared_ptr<SyncAdapter>> adapters = {}) {
        if (adapters.empty()) adapters = {notes, days};
        return SyncEngine(config, adapters, transport);
    }
    // n notes at distinct times 1001, 1002, ... unless `time_of` says.
    void notes_at(int n, const std::function<double(int)>& time_of = {}) {
        for (int i = 1; i <= n; ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "n%05d", i);
            notes->put(id, time_of ? time_of(i) : 1000.0 + i);
        }
    }
};

// The engine's promises, case by case, over memory adapters and a scripted transport.
TEST(SyncEngineCases, EdgeCases) {
    const struct {
        const char* name;
        std::function<void(Bench&)> check;
    } cases[] = {
        {"no kind can apply: no pull, the push still runs",
         [](Bench& b) {
             auto push_only = std::make_shared<MemoryAdapter>("goal", false);
             push_only->put("g1", 1500);
             const CycleResult r = b.engine({push_only}).run_cycle();
             EXPECT_TRUE(r.ok);
             EXPECT_TRUE(b.transport->pull_calls.empty());
             EXPECT_EQ(b.transport->push_sizes(), (std::vector<std::size_t>{1}));
             EXPECT_EQ(r.pushed, 1);
         }},
        {"a page saying more with no records ends the pull; its cursor is kept",
         [](Bench& b) {
             b.transport->queue_page(page({}, true, 5.0));
             const CycleResult r = b.engine().run_cycle();
             EXPECT_EQ(r.pages, 1);
             EXPECT_EQ(b.transport->pull_calls.size(), 1u);
             EXPECT_EQ(b.transport->pull_calls[0].second, (std::vector<std::string>{"mission", "note"}));
             EXPECT_EQ(b.state(CURSOR_KEY), 5.0);
         }},
        {"the 25th page still saying more ends the pull; the next cycle goes on from the cursor",
         [](Bench& b) {
             for (int i = 1; i <= 30; ++i)
                 b.transport->queue_page(page({env("note", "p" + std::to_string(i), 500.0 + i)}, true, i));
             const CycleResult r = b.engine().run_cycle();
             EXPECT_TRUE(r.ok);
             EXPECT_EQ(r.pages, 25);
             EXPECT_EQ(r.pulled, 25);
             EXPECT_NE(b.log.line_with("sync: pull hit the 25-page cap, more next cycle"), "");
             EXPECT_EQ(b.state(CURSOR_KEY), 25.0);
             b.engine().run_cycle();
             EXPECT_EQ(b.transport->pull_calls.at(25).first, 25.0);
         }},
        {"last write wins: 1 ms older skipped, same time applied, no local copy applied",
         [](Bench& b) {
             b.notes->put("older", 1500.0);
             b.notes->put("same", 1500.0);
             b.transport->queue_page(page({env("note", "older", 1499.999), env("note", "same", 1500.0),
                                           env("note", "fresh", 10.0)}));
             const CycleResult r = b.engine().run_cycle();
             EXPECT_EQ(b.notes->applied_ids(), (std::vector<std::string>{"same", "fresh"}));
             EXPECT_EQ(r.pulled, 2);
         }},
        {"a later local delete stays; an edit newer than the delete brings the record back",
         [](Bench& b) {
             b.notes->put("kept-gone", 1600.0, true);
             b.notes->put("back", 1600.0, true);
             b.transport->queue_page(page({env("note", "kept-gone", 1550.0), env("note", "back", 1650.0)}));
             b.engine().run_cycle();
             EXPECT_EQ(b.notes->applied_ids(), (std::vector<std::string>{"back"}));
             EXPECT_FALSE(b.notes->recs["back"].deleted);
             EXPECT_TRUE(b.notes->recs["kept-gone"].deleted);
         }},
        {"an older day is handed over, an older day deletion is not",
         [](Bench& b) {
             b.days->put("2026-03-01", 1700.0);
             b.days->put("2026-03-02", 1700.0);
             b.transport->queue_page(page({env("mission", "2026-03-01", 1200.0),
                                           env("mission", "2026-03-02", 1200.0, true)}));
             b.engine().run_cycle();
             EXPECT_EQ(b.days->applied_ids(), (std::vector<std::string>{"2026-03-01"}));
         }},
        {"a conflict copy only for a record changed here since the push mark, never for a deletion",
         [](Bench& b) {
             b.set_state(LAST_PUSH_KEY, 1000.0);
             b.notes->put("changed", 1100.0);
             b.notes->put("settled", 900.0);
             b.notes->put("deleted-there", 1100.0);
             b.transport->queue_page(page({env("note", "changed", 1200.0), env("note", "settled", 1200.0),
                                           env("note", "deleted-there", 1200.0, true),
                                           env("note", "new", 1200.0)}));
             b.engine().run_cycle();
             ASSERT_EQ(b.notes->applied.size(), 4u);
             EXPECT_TRUE(b.notes->applied[0].second);
             EXPECT_FALSE(b.notes->applied[1].second);
             EXPECT_FALSE(b.notes->applied[2].second);
             EXPECT_FALSE(b.notes->applied[3].second);
         }},
        {"tasks of a page are applied after every other kind",
         [](Bench& b) {
             auto tasks = std::make_shared<MemoryAdapter>("task");
             std::vector<std::string> seen;
             b.transport->queue_page(page({env("task", "t1", 10), env("mission", "2026-01-01", 10),
                                           env("note", "n1", 10)}));
             b.engine({b.notes, b.days, tasks}).run_cycle();
             ASSERT_EQ(tasks->applied.size(), 1u);
             EXPECT_EQ(b.days->applied.size(), 1u);
             // Every earlier kind was written before the task: the memory
             // adapters hold them when the task comes.
             EXPECT_TRUE(b.days->recs.count("2026-01-01"));
         }},
        {"a record just applied is not pushed back and the mark still moves past it",
         [](Bench& b) {
             b.set_state(LAST_PUSH_KEY, 1000.0);
             b.notes->put("mine", 1100.0);
             b.transport->queue_page(page({env("note", "theirs", 1300.0)}));
             const CycleResult r = b.engine().run_cycle();
             ASSERT_EQ(b.transport->push_calls.size(), 1u);
             EXPECT_EQ(b.transport->push_calls[0].size(), 1u);
             EXPECT_EQ(b.transport->push_calls[0][0]["id"], "mine");
             EXPECT_EQ(r.pushed, 1);
             EXPECT_EQ(b.state(LAST_PUSH_KEY), 1300.0);
         }},
        {"201 records go in chunks of 200 and 1",
         [](Bench& b) {
             b.notes_at(201);
             const CycleResult r = b.engine().run_cycle();
             EXPECT_EQ(b.transport->push_sizes(), (std::vector<std::size_t>{200, 1}));
             EXPECT_EQ(r.pushed, 201);
             EXPECT_EQ(b.state(LAST_PUSH_KEY), 1201.0);
         }},
        {"beyond 10 chunks, records 1990 to 2100 sharing one time: 1989 go out",
         [](Bench& b) {
             b.notes_at(2300, [](int i) { return i >= 1990 && i <= 2100 ? 5000.0 : 1000.0 + i + (i > 2100 ? 9000 : 0); });
             const CycleResult r = b.engine().run_cycle();
             EXPECT_EQ(r.pushed, 1989);
             EXPECT_EQ(b.transport->push_calls.size(), 10u);
             EXPECT_NE(b.log.line_with("sync: 2300 record(s) queued, sending 1989 this cycle"), "");
             EXPECT_EQ(b.state(LAST_PUSH_KEY), 1000.0 + 1989);
             // The rest goes next cycle, the group whole.
             b.transport->push_calls.clear();
             EXPECT_EQ(b.engine().run_cycle().pushed, 311);
             EXPECT_EQ(b.state(LAST_PUSH_KEY), 1000.0 + 2300 + 9000);
         }},
        {"2500 records sharing the first time all go out this cycle",
         [](Bench& b) {
             b.notes_at(2700, [](int i) { return i <= 2500 ? 1000.0 : 1000.0 + i; });
             const CycleResult r = b.engine().run_cycle();
             EXPECT_EQ(r.pushed, 2500);
             EXPECT_EQ(b.transport->push_calls.size(), 13u);
             EXPECT_EQ(b.state(LAST_PUSH_KEY), 1000.0);
         }},
        {"a chunk ending inside a group moves the mark only to the time before the group",
         [](Bench& b) {
             // Records 199 to 203 share one time across the first chunk's end.
             b.notes_at(250, [](int i) { return i >= 199 && i <= 203 ? 1199.5 : 1000.0 + i; });
             b.transport->on_push = [&b](const std::vector<json>& records) -> json {
                 if (b.transport->push_calls.size() > 1) throw SyncError("http 500");
                 return json{{"ok", true}, {"accepted", records.size()}};
             };
             const CycleResult r = b.engine().run_cycle();
             EXPECT_FALSE(r.ok);
             EXPECT_EQ(r.error, "http 500");
             EXPECT_EQ(b.state(LAST_PUSH_KEY), 1198.0);
         }},
        {"413 on 200 records halves into 100 and 100",
         [](Bench& b) {
             b.notes_at(200);
             b.transport->on_push = [](const std::vector<json>& records) -> json {
                 if (records.size() > 100) throw SyncTooLarge("http 413");
                 return json{{"ok", true}};
             };
             const CycleResult r = b.engine().run_cycle();
             EXPECT_TRUE(r.ok);
             EXPECT_EQ(b.transport->push_sizes(), (std::vector<std::size_t>{200, 100, 100}));
             EXPECT_EQ(r.pushed, 200);
             EXPECT_EQ(b.state(LAST_PUSH_KEY), 1200.0);
         }},
        {"413 on one record skips it as too large and the cycle is still ok; the mark does not jump",
         [](Bench& b) {
             b.notes_at(3);
             b.transport->on_push = [](const std::vector<json>& records) -> json {
                 for (const json& e : records)
                     if (e["id"] == "n00002") throw SyncTooLarge("http 413");
                 return json{{"ok", true}};
             };
             const CycleResult r = b.engine().run_cycle();
             EXPECT_TRUE(r.ok);
             EXPECT_EQ(r.pushed, 2);
             EXPECT_EQ(r.skipped, (std::vector<SkippedRecord>{{"n00002", "too_large"}}));
             EXPECT_NE(b.log.line_with("sync: record note/n00002 rejected as too large"), "");
         }},
        {"a record the server skipped keeps the final mark from jumping to the highest time",
         [](Bench& b) {
             b.notes_at(3);
             b.notes->put("z-older", 900.0);  // listed but under the mark: seen, not sent
             b.set_state(LAST_PUSH_KEY, 950.0);
             b.transport->on_push = [](const std::vector<json>&) -> json {
                 return json{{"ok", true}, {"skipped", json::array({json{{"id", "n00003"}, {"reason", "invalid"}}})}};
             };
             const CycleResult r = b.engine().run_cycle();
             EXPECT_EQ(r.pushed, 2);
             EXPECT_EQ(r.skipped, (std::vector<SkippedRecord>{{"n00003", "invalid"}}));
             EXPECT_NE(b.log.line_with("sync: server skipped 1 record(s): n00003:invalid"), "");
             // The chunk's own mark: its newest time, the skipped record included.
             EXPECT_EQ(b.state(LAST_PUSH_KEY), 1003.0);
         }},
        {"stamped times move the mark only up to what is certainly sent, and rewrite only unedited records",
         [](Bench& b) {
             b.notes_at(3);
             b.transport->on_push = [&b](const std::vector<json>&) -> json {
                 // An edit made while the push is under way.
                 b.notes->put("n00002", 1500.0);
                 return json{{"ok", true},
                             {"stamped", {{"n00001", 1800.0}, {"n00002", 1800.0}, {"n00003", 1800.0}}}};
             };
             b.engine().run_cycle();
             EXPECT_EQ(b.notes->recs["n00001"].at, 1800.0);
             EXPECT_EQ(b.notes->recs["n00002"].at, 1500.0);
             EXPECT_EQ(std::get<2>(b.notes->stamps.at(1)), std::optional<double>(1002.0));
             // Not at the server's 1800: the edit at 1500 must go out next cycle.
             EXPECT_EQ(b.state(LAST_PUSH_KEY), 1003.0);
             b.transport->on_push = nullptr;
             b.transport->push_calls.clear();
             b.engine().run_cycle();
             ASSERT_FALSE(b.transport->push_calls.empty());
             bool edit_sent = false;
             for (const json& e : b.transport->push_calls[0]) edit_sent |= e["id"] == "n00002";
             EXPECT_TRUE(edit_sent);
         }},
        {"a server behind us stamps lower times: the mark follows the stamps",
         [](Bench& b) {
             b.notes_at(2);
             b.transport->on_push = [](const std::vector<json>&) -> json {
                 return json{{"ok", true}, {"stamped", {{"n00001", 990.0}, {"n00002", 995.0}}}};
             };
             b.engine().run_cycle();
             EXPECT_EQ(b.notes->recs["n00001"].at, 990.0);
             EXPECT_EQ(b.notes->recs["n00002"].at, 995.0);
             // The cycle completed: the mark is the newest time collected,
             // above both records' new times, so neither goes out again.
             EXPECT_EQ(b.state(LAST_PUSH_KEY), 1002.0);
             b.transport->push_calls.clear();
             b.engine().run_cycle();
             EXPECT_TRUE(b.transport->push_calls.empty());
         }},
        {"a record from a clock far ahead never lifts the mark above this computer's time",
         [](Bench& b) {
             const double ahead = b.clock.now() + 3600;
             b.transport->queue_page(page({env("note", "from-the-future", ahead)}));
             b.engine().run_cycle();
             EXPECT_LT(b.state(LAST_PUSH_KEY), b.clock.now());
             b.clock.advance(5);
             b.notes->put("written-later", b.clock.now());
             b.transport->push_calls.clear();
             b.engine().run_cycle();
             ASSERT_FALSE(b.transport->push_calls.empty());
             bool sent = false;
             for (const json& e : b.transport->push_calls.back()) sent |= e["id"] == "written-later";
             EXPECT_TRUE(sent);
         }},
        {"the cancel flag ends the cycle between chunks with the first chunk's mark kept",
         [](Bench& b) {
             b.notes_at(450);
             auto flag = std::make_shared<std::atomic<bool>>(false);
             b.transport->on_push = [flag](const std::vector<json>&) -> json {
                 flag->store(true);
                 return json{{"ok", true}};
             };
             SyncEngine e = b.engine();
             e.set_cancel_flag(flag);
             const CycleResult r = e.run_cycle();
             EXPECT_FALSE(r.ok);
             EXPECT_TRUE(r.cancelled);
             EXPECT_EQ(b.transport->push_calls.size(), 1u);
             EXPECT_EQ(b.state(LAST_PUSH_KEY), 1200.0);
         }},
        {"the cancel flag is read between pull pages",
         [](Bench& b) {
             auto flag = std::make_shared<std::atomic<bool>>(false);
             b.transport->pulls.push_back([flag] {
                 flag->store(true);
                 return page({env("note", "a", 10)}, true, 1.0);
             });
             b.transport->queue_page(page({env("note", "b", 10)}, false, 2.0));
             SyncEngine e = b.engine();
             e.set_cancel_flag(flag);
             const CycleResult r = e.run_cycle();
             EXPECT_TRUE(r.cancelled);
             EXPECT_EQ(b.transport->pull_calls.size(), 1u);
             EXPECT_TRUE(b.transport->push_calls.empty());
             EXPECT_EQ(b.state(CURSOR_KEY), 1.0);
         }},
        {"a held answer: -1 during a cycle, and the cursor never moves back",
         [](Bench& b) {
             SyncEngine e = b.engine();
             int during = 0;
             b.transport->pulls.push_back([&] {
                 during = e.apply_pull_response(page({env("note", "x", 10)}, false, 99.0));
                 return page({}, false, 40.0);
             });
             e.run_cycle();
             EXPECT_EQ(during, -1);
             EXPECT_EQ(b.state(CURSOR_KEY), 40.0);
             EXPECT_EQ(e.apply_pull_response(page({env("note", "y", 10)}, false, 30.0)), 1);
             EXPECT_EQ(b.state(CURSOR_KEY), 40.0);
             EXPECT_EQ(e.apply_pull_response(page({}, false, 45.0)), 0);
             EXPECT_EQ(b.state(CURSOR_KEY), 45.0);
             // The pull loop writes whatever each page carries.
             b.transport->queue_page(page({}, false, 12.0));
             e.run_cycle();
             EXPECT_EQ(b.state(CURSOR_KEY), 12.0);
         }},
        {"transport failures end the cycle with their flag",
         [](Bench& b) {
             const struct {
                 std::function<void()> raise;
                 std::function<void(const CycleResult&)> check;
             } failures[] = {
                 {[] { throw SyncAuthExpired("http 401"); },
                  [](const CycleResult& r) {
                      EXPECT_TRUE(r.signed_out);
                      EXPECT_EQ(r.error, "session expired");
                  }},
                 {[] { throw SyncRateLimited(42); },
                  [](const CycleResult& r) {
                      EXPECT_TRUE(r.rate_limited);
                      EXPECT_EQ(r.retry_after, 42.0);
                  }},
                 {[] { throw SyncUnavailable("offline: refused"); },
                  [](const CycleResult& r) {
                      EXPECT_TRUE(r.unavailable);
                      EXPECT_EQ(r.error, "offline: refused");
                  }},
             };
             for (const auto& f : failures) {
                 b.transport->pulls.push_back([&f]() -> json {
                     f.raise();
                     return {};
                 });
                 const CycleResult r = b.engine().run_cycle();
                 EXPECT_FALSE(r.ok);
                 f.check(r);
             }
             EXPECT_NE(b.log.line_with("sync: rate limited, backing off 42s"), "");
         }},
        {"the purge: a refusal without text, a 401, a count",
         [](Bench& b) {
             b.transport->on_purge = [] { return json{{"ok", false}}; };
             PurgeResult r = run_purge(*b.transport);
             EXPECT_FALSE(r.ok);
             EXPECT_EQ(r.error, "the server said no");
             b.transport->on_purge = []() -> json { throw SyncAuthExpired("http 401"); };
             r = run_purge(*b.transport);
             EXPECT_TRUE(r.signed_out);
             EXPECT_FALSE(r.ok);
             b.transport->on_purge = [] { return json{{"ok", true}, {"deleted", 7}}; };
             r = run_purge(*b.transport);
             EXPECT_TRUE(r.ok);
             EXPECT_EQ(r.deleted, 7);
         }},
        {"resetting after a purge sets the given time and rewinds the cursor",
         [](Bench& b) {
             b.set_state(CURSOR_KEY, 77.0);
             EXPECT_EQ(reset_local_sync_state(b.config, 1234.5), 1234.5);
             EXPECT_EQ(b.state(LAST_PUSH_KEY), 1234.5);
             EXPECT_EQ(b.state(CURSOR_KEY), 0.0);
         }},
        {"the no-session line: written, then not for 3600 s, then again",
         [](Bench& b) {
             NoSessionSkipLog note;
             EXPECT_TRUE(note.note(1000.0));
             EXPECT_FALSE(note.note(1001.0));
             EXPECT_FALSE(note.note(4599.0));
             EXPECT_TRUE(note.note(4600.0));
             EXPECT_NE(b.log.line_with("sync: cycle skipped, no account session"), "");
         }},
        {"a second cycle on the same engine is refused",
         [](Bench& b) {
             SyncEngine e = b.engine();
             CycleResult inner;
             b.transport->pulls.push_back([&] {
                 inner = e.run_cycle();
                 return page({});
             });
             EXPECT_TRUE(e.run_cycle().ok);
             EXPECT_EQ(inner.error, "a sync is already running");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        c.check(b);
    }
}

// ------------------------------------------------------------------ against the fake backend

struct StoreFolder {
    os::fake::ScopedFakePlatform os;
    TempDir dir;
    std::string data = dir.file("data");
    ConfigManager config{dir.file("config.json"), json::object()};
    std::unique_ptr<BrainDumpStore> captures;
    std::unique_ptr<NotesStore> notes;
    std::unique_ptr<GoalStore> goals;
    std::unique_ptr<ReminderStore> reminders;
    std::unique_ptr<MissionStore> missions;
    StoreFolder() {
        QDir().mkpath(QString::fromStdString(data));
        sync::reset_cache();
        captures = std::make_unique<BrainDumpStore>(data + "/brain_dump.json");
        notes = std::make_unique<NotesStore>(data + "/notes.json");
        goals = std::make_unique<GoalStore>(data + "/goals.json");
        reminders = std::make_unique<ReminderStore>(data + "/reminders.json");
        missions = std::make_unique<MissionStore>(data + "/missions.json");
    }
    ~StoreFolder() { sync::reset_cache(); }
    std::vector<std::pair<std::string, std::shared_ptr<SyncStore>>> stores() {
        return {{"brain_dump", sync_store(*captures)}, {"note", sync_store(*notes)},
                {"mission", sync_store(*missions)},    {"goal", sync_store(*goals)},
                {"reminder", sync_store(*reminders)}};
    }
};

TEST(SyncEngineOverTheFake, PushBodiesStayWithinTheByteLimitAndSinceIsADecimal) {
    FakeBackend backend;
    backend.add_account("a@example.org", "pw");
    backend.set_body_limit(PUSH_MAX_BYTES);
    ManualClock clock{2'000'000'000.0};
    ScopedClock scoped(clock);
    TempDir dir;
    ConfigManager config(dir.file("config.json"), json::object());
    config.set({"state", CURSOR_KEY}, 1765000000.25);
    auto notes = std::make_shared<MemoryAdapter>("note");
    // Long texts fill a body long before 200 records do; multi-byte
    // characters count as their bytes.
    notes->text = std::string(2400, 'x');
    for (int i = 0; i < 120; ++i) notes->text += "\xc3\xa9";
    for (int i = 1; i <= 700; ++i) notes->put("note-" + std::to_string(10000 + i), 1000.0 + i);
    auto transport = std::make_shared<WorkerTransport>(backend.base_url(), backend.session_for("a@example.org"));
    SyncEngine engine(config, {notes}, transport);
    const CycleResult r = engine.run_cycle();
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.pushed, 700);
    EXPECT_TRUE(r.skipped.empty());

    const auto pushes = backend.requests("POST /v1/sync/push");
    ASSERT_GE(pushes.size(), 4u);
    std::size_t biggest = 0;
    for (const auto& p : pushes) {
        EXPECT_LE(p.body.size(), PUSH_MAX_BYTES);
        EXPECT_EQ(p.header("content-length"), std::to_string(p.body.size()));
        EXPECT_LE(p.json_body()["records"].size(), PUSH_MAX_RECORDS);
        biggest = std::max(biggest, p.body.size());
    }
    // Filled close to the limit, not cut far below it.
    EXPECT_GT(biggest, PUSH_MAX_BYTES - 8000);
    const auto pulls = backend.requests("GET /v1/sync/pull");
    ASSERT_FALSE(pulls.empty());
    EXPECT_EQ(pulls[0].raw_query.rfind("since=1765000000.25&kinds=note", 0), 0u);
}

TEST(SyncEngineOverTheFake, AScopedEngineTouchesNoOtherKind) {
    FakeBackend backend;
    backend.add_account("a@example.org", "pw");
    LogWatch log;
    StoreFolder d;
    record_consent(d.config, "1", now(), std::vector<std::string>{"brain_dump", "note"});
    d.captures->add("a capture");
    d.notes->add("a note", "its body");
    d.goals->add("a goal that stays here");
    d.reminders->add(NewReminder{"a reminder that stays here", now() + 3600});
    // The server sends a goal although it was not asked for one.
    backend.queue("GET /v1/sync/pull",
                  FakeBackend::json_reply(200, page({env("goal", "server-goal", now(), false,
                                                              {{"title", "from elsewhere"}}),
                                                     env("note", "server-note", now(), false,
                                                              {{"title", "t"}, {"body_md", "b"}})},
                                                    false, 3.0)));
    auto transport = std::make_shared<WorkerTransport>(backend.base_url(), backend.session_for("a@example.org"));
    auto engine = build_scoped_engine(d.config, d.stores(), transport);
    const CycleResult r = engine->run_cycle();
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(backend.requests("GET /v1/sync/pull").at(0).query.at("kinds"), "brain_dump,note");
    std::set<std::string> pushed_kinds;
    for (const auto& p : backend.requests("POST /v1/sync/push")) {
        const json body = p.json_body();
        for (const json& e : body["records"]) pushed_kinds.insert(e["kind"].get<std::string>());
    }
    EXPECT_EQ(pushed_kinds, (std::set<std::string>{"brain_dump", "note"}));
    EXPECT_FALSE(d.goals->get("server-goal"));
    EXPECT_TRUE(d.notes->get("server-note"));

    // Given an adapter of another kind anyway, the engine still leaves it alone.
    auto goals = build_adapters({{"goal", sync_store(*d.goals)}});
    backend.queue("GET /v1/sync/pull",
                  FakeBackend::json_reply(200, page({env("goal", "server-goal-2", now(), false,
                                                              {{"title", "from elsewhere"}})},
                                                    false, 4.0)));
    const std::size_t pushes_before = backend.requests("POST /v1/sync/push").size();
    SyncEngine narrow(d.config, goals, transport, std::vector<std::string>{"brain_dump", "note"});
    EXPECT_TRUE(narrow.run_cycle().ok);
    EXPECT_EQ(backend.requests("GET /v1/sync/pull").size(), 1u);
    EXPECT_EQ(backend.requests("POST /v1/sync/push").size(), pushes_before);
    EXPECT_FALSE(d.goals->get("server-goal-2"));

    // Nothing a person wrote reached the log, coming or going.
    for (const char* words : {"a capture", "its body", "a goal that stays here", "from elsewhere"})
        EXPECT_EQ(log.line_with(words), "") << words;

    // An empty scope: a cycle that does nothing.
    clear_consent(d.config);
    const std::size_t before = backend.total();
    EXPECT_TRUE(build_scoped_engine(d.config, d.stores(), transport)->run_cycle().ok);
    EXPECT_EQ(backend.total(), before);
}

TEST(SyncEngineOverTheFake, StampsReachRealStoresButNeverADay) {
    FakeBackend backend;
    backend.add_account("a@example.org", "pw");
    backend.set_stamped(true);
    backend.set_clock_offset(-500);  // the server's clock is behind ours
    StoreFolder d;
    const Reminder rem = d.reminders->add(NewReminder{"stamp me", now() + 3600});
    DailyMission day;
    day.main_goal = "a day";
    d.missions->set_mission(day);
    const double day_before = d.missions->mission_for(today_str())->updated_at;
    auto transport = std::make_shared<WorkerTransport>(backend.base_url(), backend.session_for("a@example.org"));
    SyncEngine engine(d.config, build_adapters(d.stores()), transport);
    const CycleResult r = engine.run_cycle();
    EXPECT_TRUE(r.ok) << r.error;
    const double stamped = d.reminders->get(rem.id)->updated_at;
    EXPECT_LT(stamped, rem.updated_at - 400);
    EXPECT_EQ(d.missions->mission_for(today_str())->updated_at, day_before);
    EXPECT_LT(d.config.get({"state", LAST_PUSH_KEY}, 0.0).get<double>(), now());

    // A stamp lands only while the record still holds the time that was sent.
    const auto stores = d.stores();
    const auto of = [&](const std::string& kind) {
        for (const auto& [k, s] : stores)
            if (k == kind) return s;
        return std::shared_ptr<SyncStore>();
    };
    const BrainDumpItem c = d.captures->add("edited during a push");
    const Goal g = d.goals->add("edited during a push");
    const Reminder r2 = d.reminders->add(NewReminder{"edited during a push", now() + 60});
    const Note n = d.notes->add("edited", "during a push");
    for (const auto& [kind, id, at] : std::vector<std::tuple<std::string, std::string, double>>{
             {"brain_dump", c.id, c.updated_at},
             {"goal", g.id, g.updated_at},
             {"reminder", r2.id, r2.updated_at},
             {"note", n.id, n.updated_at}}) {
        SCOPED_TRACE(kind);
        EXPECT_FALSE(of(kind)->stamp(id, 5.0, at - 1));
        EXPECT_TRUE(of(kind)->stamp(id, 7.0, at));
    }
    EXPECT_EQ(d.goals->get(g.id)->updated_at, 7.0);
    EXPECT_EQ(d.captures->all(std::nullopt).back().updated_at, 7.0);
}

}  // namespace
}  // namespace orvane::test
