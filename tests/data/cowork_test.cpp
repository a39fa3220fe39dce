// The co-work session store on a temporary file: one running session, the
// 80 % verdict, healing the sessions a killed program left running, the
// trim at load and a file that cannot be read.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "core/clock.h"
#include "core/store_files.h"
#include "data/cowork.h"
#include "fakes/test_util.h"

namespace orvane {
namespace {

constexpr double T0 = 1'774'600'000.0;

class Cowork : public ::testing::Test {
protected:
    Cowork() : scoped_(clk_) { QDir().mkpath(QString::fromStdString(dir_.file("data"))); }

    CoworkStore& store() {
        if (!store_) {
            store_ = std::make_unique<CoworkStore>(path_);
            QObject::connect(store_.get(), &CoworkStore::session_started, [this](const json&) { ++started_; });
            QObject::connect(store_.get(), &CoworkStore::session_ended, [this](const json&) { ++ended_; });
        }
        return *store_;
    }
    void write_file(const json& doc) {
        store_.reset();
        test::write_bytes(path_, QByteArray::fromStdString(dump(doc, 2, false)));
    }
    json file_json() {
        store().flush();
        return json::parse(test::read_bytes(path_).toStdString());
    }
    static json session(const std::string& id, double started, long long minutes, const char* status = "active",
                        double ended = 0.0) {
        return json{{"id", id}, {"intent", "write"}, {"duration_minutes", minutes}, {"started_at", started},
                    {"ended_at", ended}, {"status", status}};
    }

    ManualClock clk_{T0};
    ScopedClock scoped_;
    test::TempDir dir_;
    std::string path_ = dir_.file("data/cowork.json");
    std::unique_ptr<CoworkStore> store_;
    int started_ = 0, ended_ = 0;
};

TEST_F(Cowork, StartEndAndTheVerdict) {
    const CoworkSession s = store().start("  finish the report  ", 0);
    EXPECT_EQ(s.intent, "finish the report");
    EXPECT_EQ(s.duration_minutes, 1);
    EXPECT_EQ(started_, 1);
    // Starting again hands back the running session and starts nothing.
    EXPECT_EQ(store().start("something else", 30).id, s.id);
    EXPECT_EQ(started_, 1);
    EXPECT_EQ(store().all().size(), 1u);
    EXPECT_EQ(file_json()["active_id"], s.id);

    struct Case {
        double ran;
        const char* status;
    };
    const Case cases[] = {{40 * 60.0, "completed"}, {40 * 60.0 - 1, "abandoned"}};
    for (const Case& c : cases) {
        store().end(store().active()->id);
        clk_.set(T0);
        const CoworkSession run = store().start("write", 50);
        clk_.advance(c.ran);
        const auto done = store().end(run.id);
        ASSERT_TRUE(done);
        EXPECT_EQ(done->status, c.status) << c.ran;
        EXPECT_EQ(done->elapsed_seconds, c.ran);
        EXPECT_FALSE(store().active());
        // An ended session comes back unchanged and says nothing.
        const int heard = ended_;
        clk_.advance(100);
        EXPECT_EQ(store().end(run.id, true)->to_json(), done->to_json());
        EXPECT_EQ(ended_, heard);
        store().start("placeholder", 5);
    }
    EXPECT_FALSE(store().end("no-such-id"));
    EXPECT_EQ(store().bump_suggestion("no-such-id"), 0);
    const std::string id = store().active()->id;
    EXPECT_EQ(store().bump_suggestion(id), 1);
    EXPECT_EQ(store().bump_suggestion(id), 2);
    store().mark_halfway_done(id);
    EXPECT_TRUE(store().active()->halfway_checkin_done);
    EXPECT_EQ(store().force_abandon_active()->status, "abandoned");
    EXPECT_FALSE(store().force_abandon_active());
}

TEST_F(Cowork, RemainingGoesBelowZeroPastTheTarget) {
    const CoworkSession s = store().start("write", 50);
    clk_.advance(55 * 60);
    EXPECT_EQ(store().active()->remaining_seconds(), -300.0);
    EXPECT_EQ(s.elapsed_now(), 55 * 60.0);
}

TEST_F(Cowork, SessionsLeftRunningAreHealedAtLoad) {
    struct Case {
        const char* name;
        double age;
        long long minutes;
        const char* status;
        double elapsed;
    };
    const Case cases[] = {
        {"two hours into fifty minutes", 2 * 3600.0, 50, "abandoned", 3000},
        {"seven hours into eight hours", 7 * 3600.0, 480, "abandoned", 21600},
        {"seven hours into five hours", 7 * 3600.0, 300, "abandoned", 18000},
        {"ten minutes into fifty", 600.0, 50, "active", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(json{{"active_id", "s1"}, {"sessions", json::array({session("s1", T0 - c.age, c.minutes)})}});
        const CoworkSession s = store().all().at(0);
        EXPECT_EQ(s.status, c.status);
        EXPECT_EQ(s.elapsed_seconds, c.elapsed);
        EXPECT_EQ(s.ended_at, c.elapsed == 0 ? 0.0 : T0 - c.age + c.elapsed);
        EXPECT_EQ(store().active().has_value(), c.elapsed == 0);
        // The healed file is saved.
        EXPECT_EQ(file_json()["sessions"][0]["status"], c.status);
        EXPECT_EQ(file_json()["active_id"].is_null(), c.elapsed != 0);
    }
}

// An active id that names no session, or one that had ended, is cleared at
// load; the file keeps what it said in a copy first.  A session a killed
// program left running is the program's own to close: no copy for that.
TEST_F(Cowork, ADanglingActiveIdIsKeptInACopyBeforeItIsCleared) {
    const json ended = session("s1", T0 - 3600, 25, "completed", T0 - 2000);
    for (const json& doc : {json{{"active_id", "gone"}, {"sessions", json::array({ended})}},
                            json{{"active_id", "s1"}, {"sessions", json::array({ended})}}}) {
        SCOPED_TRACE(doc.dump());
        for (const std::string& copy : damaged_copies(path_)) QFile::remove(QString::fromStdString(copy));
        write_file(doc);
        EXPECT_FALSE(store().active().has_value());
        EXPECT_TRUE(file_json()["active_id"].is_null());
        const std::vector<std::string> copies = damaged_copies(path_);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(json::parse(test::read_bytes(copies[0]).toStdString()), doc);
    }
    for (const std::string& copy : damaged_copies(path_)) QFile::remove(QString::fromStdString(copy));
    write_file(json{{"active_id", "s2"}, {"sessions", json::array({session("s2", T0 - 7200, 50)})}});
    EXPECT_EQ(store().all().at(0).status, "abandoned");
    EXPECT_TRUE(file_json()["active_id"].is_null());
    EXPECT_TRUE(damaged_copies(path_).empty());
}

TEST_F(Cowork, TrimAtLoadAndHistory) {
    json sessions = json::array();
    for (int i = 0; i < 70; ++i)
        sessions.push_back(session("e" + std::to_string(i), T0 - 90000 + i * 100, 25, "completed",
                                   T0 - 90000 + i * 100 + 1500));
    sessions.push_back(session("run", T0 - 60, 50));
    write_file(json{{"active_id", "run"}, {"sessions", sessions}});
    const auto all = store().all();
    ASSERT_EQ(all.size(), 60u);
    EXPECT_EQ(all[0].id, "run");
    EXPECT_EQ(all[1].id, "e69");
    EXPECT_EQ(all[59].id, "e11");
    std::vector<std::string> ids;
    for (const CoworkSession& s : store().history(3)) ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"e69", "e68", "e67"}));
    EXPECT_EQ(store().history().size(), 30u);
}

TEST_F(Cowork, AFileThatIsNotJsonIsSetAside) {
    store_.reset();
    test::write_bytes(path_, "not json {");
    EXPECT_TRUE(store().all().empty());
    EXPECT_FALSE(store().active());
    EXPECT_EQ(test::read_bytes(path_ + ".bad"), QByteArray("not json {"));
    store().start("fresh", 25);
    const json fresh = file_json();
    EXPECT_EQ(fresh["sessions"].size(), 1u);
    EXPECT_EQ(test::read_bytes(path_ + ".bad"), QByteArray("not json {"));
    // The file form: indent 2, the fields in their order.
    std::vector<std::string> keys;
    for (auto it = fresh["sessions"][0].begin(); it != fresh["sessions"][0].end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "intent", "duration_minutes", "started_at", "ended_at",
                                              "elapsed_seconds", "status", "halfway_checkin_done",
                                              "suggestions_enabled", "suggestions_fired", "notes"}));
    EXPECT_TRUE(test::read_bytes(path_).startsWith("{\n  \"active_id\""));
}

}  // namespace
}  // namespace orvane
