// The plan proposal store with an injected clock: its file byte for byte,
// encrypted at rest, an unreadable file set aside, expiry and removal at
// their edges, replacement by the same client and the cap of five waiting.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "core/config_manager.h"
#include "core/log_capture.h"
#include "core/store_files.h"
#include "data/plan_proposals.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_os.h"

namespace orvane {
namespace {

std::string read_all(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

void write_all(const std::string& path, const std::string& bytes) {
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

struct PlanProposals : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    test::TempDir dir;
    std::string path = dir.file("data/plan_proposals.json");
    double t = 1'790'000'000.5;
    test::LogCapture logs;

    std::unique_ptr<PlanProposalStore> open() {
        return std::make_unique<PlanProposalStore>(path, [this] { return t; });
    }
    json task_change(const std::string& title) {
        return json::array({json{{"kind", "add_task"}, {"date", "2026-09-30"}, {"title", title}}});
    }
};

TEST_F(PlanProposals, TheFileByteForByte) {
    auto store = open();
    const json p = store->add("cl_1", "Zebra app", task_change("Caf\u00e9 \u2615"), "A note", "tomorrow",
                              "Tomorrow: one task");
    store->flush();
    const std::string id = p["id"];
    ASSERT_EQ(id.size(), 13u);
    EXPECT_EQ(id.rfind("plan_", 0), 0u);
    EXPECT_EQ(id.substr(5).find_first_not_of("0123456789abcdef"), std::string::npos);
    const std::string want = R"({
 "version": 1,
 "proposals": [
  {
   "id": ")" + id + R"(",
   "client_id": "cl_1",
   "client_name": "Zebra app",
   "created_at": 1790000000.5,
   "changes": [
    {
     "kind": "add_task",
     "date": "2026-09-30",
     "title": "Café ☕"
    }
   ],
   "note": "A note",
   "span": "tomorrow",
   "summary": "Tomorrow: one task",
   "days": [],
   "status": "waiting",
   "decided_at": 0.0,
   "auto": false,
   "problems": [],
   "undo": {}
  }
 ]
})";
    EXPECT_EQ(read_all(path), want);
    EXPECT_EQ(logs.infos("plan proposal " + id + " from client cl_1: 1 change(s), 0 replaced"), 1);
    EXPECT_FALSE(logs.mentions("Caf")) << "no plan words in the log";

    // Read back as it was written.
    store.reset();
    EXPECT_EQ(open()->get(id), p);
}

TEST_F(PlanProposals, EncryptedAtRestAndReadBack) {
    ConfigManager config(std::string(), json::object());
    configure(&config);
    config.set({"settings", "encrypt_local_data"}, true);
    std::string id;
    {
        auto store = open();
        id = store->add("cl_1", "Zebra app", task_change("Zebra secret"))["id"];
        store->flush();
    }
    const std::string raw = read_all(path);
    EXPECT_EQ(raw.substr(0, MAGIC.size()), MAGIC);
    EXPECT_EQ(raw.find("Zebra"), std::string::npos);
    const auto back = open()->get(id);
    configure(nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)["changes"][0]["title"], "Zebra secret");
}

TEST_F(PlanProposals, AnUnreadableFileIsSetAsideAndNeverOverwritten) {
    write_all(path, "{not json Zebra");
    auto store = open();
    EXPECT_TRUE(store->all().empty());
    EXPECT_EQ(logs.warnings("plan proposals unreadable ("), 1);
    EXPECT_EQ(read_all(path + ".bad"), "{not json Zebra");
    store->add("cl_1", "Zebra app", task_change("Zebra"));
    store->flush();
    EXPECT_EQ(read_all(path + ".bad"), "{not json Zebra") << "the damaged copy stays as it was";
    EXPECT_NE(read_all(path).find("\"version\": 1"), std::string::npos);

    // An entry without an id is dropped; a later duplicate wins.
    write_all(path, R"({"version":1,"proposals":[{"note":"x","created_at":1790000000},)"
                    R"({"id":"plan_a","note":"1","created_at":1790000000},{"id":"plan_a","note":"2","created_at":1790000000}]})");
    const auto all = open()->all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]["note"], "2");
}

TEST_F(PlanProposals, ExpiryRemovalAndReplacement) {
    auto store = open();
    const std::string first = store->add("cl_1", "A", task_change("Zebra"))["id"];
    const std::string done = store->add("cl_2", "B", task_change("Zebra"))["id"];
    store->update(done, json{{"status", plan_status::APPLIED}});
    EXPECT_EQ((*store->get(done))["decided_at"], t);

    t += PlanProposalStore::TTL;
    EXPECT_EQ((*store->get(first))["status"], "waiting") << "exactly a day old still waits";
    t += 1;
    const auto expired = store->get(first);
    EXPECT_EQ((*expired)["status"], "expired");
    EXPECT_EQ((*expired)["decided_at"], t);
    EXPECT_EQ(logs.infos("plan proposal " + first + " expired unanswered"), 1);

    // Past two days: the decided one goes at the first read.
    const std::string late = store->add("cl_3", "C", task_change("Zebra"))["id"];
    t += PlanProposalStore::TTL;
    EXPECT_FALSE(store->get(done));
    EXPECT_FALSE(store->get(first));
    EXPECT_EQ((*store->get(late))["status"], "waiting");

    // A record still waiting past KEEP expires first and goes at the next read.
    PlanProposalStore mem({}, [this] { return t; });
    const std::string w = mem.add("cl_9", "Z", task_change("Zebra"))["id"];
    t += PlanProposalStore::KEEP + 5;
    EXPECT_EQ((*mem.get(w))["status"], "expired");
    EXPECT_FALSE(mem.get(w));

    // Update with waiting keeps decided_at; an unknown id writes nothing.
    const std::string again = mem.add("cl_9", "Z", task_change("Zebra"))["id"];
    mem.update(again, json{{"status", plan_status::WAITING}, {"note", "n"}});
    EXPECT_EQ((*mem.get(again))["decided_at"], 0.0);
    EXPECT_FALSE(mem.update("plan_nope", json{{"status", "declined"}}));
}

TEST_F(PlanProposals, OneWaitingPerClientAndFiveInAll) {
    PlanProposalStore mem;  // no path: nothing read or written
    const std::string a1 = mem.add("cl_a", "A", task_change("Zebra"))["id"];
    const std::string a2 = mem.add("cl_a", "A", task_change("Zebra"))["id"];
    EXPECT_EQ((*mem.get(a1))["status"], "replaced");
    EXPECT_EQ(mem.waiting().size(), 1u);
    EXPECT_EQ(mem.waiting()[0]["id"], a2);
    std::vector<std::string> ids{a2};
    for (const char* c : {"cl_b", "cl_c", "cl_d", "cl_e", "cl_f"}) ids.push_back(mem.add(c, "X", task_change("Zebra"))["id"]);
    EXPECT_EQ(mem.waiting().size(), 5u);
    EXPECT_EQ((*mem.get(a2))["status"], "replaced") << "the oldest waiting made room";
    EXPECT_TRUE(mem.get(a1)) << "a replaced plan can still be read";
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

// A file that holds more waiting plans than may wait (written by hand, or by
// a run that kept no limit): the newest five wait on, the others are
// replaced at load and the file says so; plans that no longer wait keep
// their status.
TEST_F(PlanProposals, TheLimitOfFiveHoldsForWhatTheFileHolds) {
    json records = json::array();
    for (int i = 0; i < 12; ++i)
        records.push_back(json{{"id", "plan_w" + std::to_string(i)},
                               {"client_id", "cl_" + std::to_string(i)},
                               {"created_at", t - 100 + i},
                               {"status", "waiting"},
                               {"decided_at", 0.0}});
    records.push_back(json{{"id", "plan_done"}, {"created_at", t - 200}, {"status", "applied"}, {"decided_at", t - 150}});
    write_all(path, dump(json{{"version", 1}, {"proposals", records}}, 1, false));
    {
        auto store = open();
        std::vector<std::string> waiting;
        for (const json& w : store->waiting()) waiting.push_back(w["id"]);
        EXPECT_EQ(waiting, (std::vector<std::string>{"plan_w7", "plan_w8", "plan_w9", "plan_w10", "plan_w11"}));
        EXPECT_EQ((*store->get("plan_w0"))["status"], "replaced");
        EXPECT_EQ((*store->get("plan_w0"))["decided_at"], t);
        EXPECT_EQ((*store->get("plan_done"))["status"], "applied");
        EXPECT_EQ(logs.infos("plan proposals: 7 waiting beyond the limit of 5 were replaced at load"), 1);
    }
    const json file = json::parse(read_all(path));
    int waiting = 0;
    for (const json& r : file["proposals"]) waiting += r["status"] == "waiting" ? 1 : 0;
    EXPECT_EQ(waiting, 5);
    EXPECT_EQ(open()->waiting().size(), 5u);  // and a later start finds the same
}

}  // namespace
}  // namespace orvane
