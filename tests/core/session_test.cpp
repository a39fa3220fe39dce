#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "core/config_manager.h"
#include "core/credentials.h"
#include "core/session.h"
#include "fakes/test_util.h"
#include "log_capture.h"
#include "oslayer/fake/fake_os.h"

using orvane::ConfigManager;
using orvane::json;
using orvane::test::LogCapture;
using Mode = orvane::os::fake::FakeCredentialStore::Mode;
using Session = std::optional<std::pair<std::string, std::string>>;

namespace {

json session_json(const std::string& path) {
    return orvane::parse_or_discarded(orvane::test::read_bytes(path).toStdString());
}

void session_write(const std::string& path, const std::string& text) {
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    orvane::test::write_bytes(path, QByteArray::fromStdString(text));
}

struct SessionTest : ::testing::Test {
    orvane::os::fake::ScopedFakePlatform fp;
    orvane::os::fake::FakeCredentialStore& store = fp.fake.credentials;
    orvane::test::TempDir dir;
    std::string path = dir.file("config.json");

    void SetUp() override { restart(); }
    // What a new process starts with.
    void restart() {
        orvane::reset_credential_warnings();
        orvane::forget_session_memory();
    }
    std::unique_ptr<ConfigManager> config() {
        return std::make_unique<ConfigManager>(path, json::object());
    }
    std::optional<std::string> stored() const { return store.peek("Zuveve Session", "session_token"); }
};

}  // namespace

TEST_F(SessionTest, WorkingStoreKeepsTheTokenOutOfConfig) {
    auto cfg = config();
    EXPECT_TRUE(orvane::save_session(*cfg, "  me@example.org ", " tok-1 "));
    EXPECT_EQ(stored(), "tok-1");
    const json written = session_json(path);
    EXPECT_EQ(written["account_email"], json("me@example.org"));
    EXPECT_FALSE(written.contains("_session_token_fallback"));
    EXPECT_EQ(orvane::load_session(*cfg), Session({"me@example.org", "tok-1"}));
}

TEST_F(SessionTest, RefusingStoreHoldsTheTokenForTheRunOnly) {
    store.set_mode(Mode::RefuseWrites);
    LogCapture logs;
    auto cfg = config();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(orvane::save_session(*cfg, "me@example.org", "tok-2"));
    EXPECT_EQ(orvane::load_session(*cfg), Session({"me@example.org", "tok-2"}));
    EXPECT_EQ(logs.warnings("kept in memory for this run only"), 1);
    EXPECT_FALSE(orvane::test::read_bytes(path).contains("tok-2"));
    EXPECT_FALSE(logs.mentions("tok-2"));

    restart();
    EXPECT_EQ(orvane::load_session(*config()), std::nullopt);
}

TEST_F(SessionTest, StoreKeepingAnotherValueLosesItAndTheTokenStaysInMemory) {
    store.set_mode(Mode::StoreDifferent);
    auto cfg = config();
    EXPECT_TRUE(orvane::save_session(*cfg, "me@example.org", "tok-3"));
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_EQ(orvane::load_session(*cfg), Session({"me@example.org", "tok-3"}));
}

TEST_F(SessionTest, PlainTextCopyIsMovedIntoAWorkingStoreAndScrubbedEverywhere) {
    const std::string copy = R"({"account_email": "me@example.org", "_session_token_fallback": " tok-4 "})";
    session_write(path, copy);
    session_write(path + ".bad", copy);
    const std::string snapshot = dir.file("backups/data/2025-03-04_120000/config.json");
    session_write(snapshot, copy);
    auto cfg = config();
    LogCapture logs;
    EXPECT_EQ(orvane::load_session(*cfg), Session({"me@example.org", "tok-4"}));
    EXPECT_EQ(stored(), "tok-4");
    for (const std::string& p : {path, path + ".bad", snapshot}) {
        const json j = session_json(p);
        EXPECT_FALSE(j.contains("_session_token_fallback")) << p;
        EXPECT_EQ(j["account_email"], json("me@example.org")) << p;
    }
    EXPECT_EQ(logs.infos("session token migrated out of config.json into the credential store"), 1);
    EXPECT_EQ(orvane::load_session(*cfg), Session({"me@example.org", "tok-4"}));
}

TEST_F(SessionTest, PlainTextCopyStaysWhenTheStoreCannotTakeOrBeRead) {
    for (Mode m : {Mode::RefuseWrites, Mode::Locked, Mode::Absent}) {
        orvane::os::fake::ScopedFakePlatform local;
        auto& s = local.fake.credentials;
        s.seed("Zuveve Session", "session_token", "unreadable-or-foreign");
        s.set_mode(m);
        restart();
        session_write(path, R"({"_session_token_fallback": "tok-5"})");
        auto cfg = config();
        const Session got = orvane::load_session(*cfg);
        ASSERT_TRUE(got.has_value());
        if (m == Mode::RefuseWrites) {
            // Readable store: its token wins, the copy goes.
            EXPECT_EQ(got->second, "unreadable-or-foreign");
            EXPECT_FALSE(session_json(path).contains("_session_token_fallback"));
            continue;
        }
        EXPECT_EQ(got->second, "tok-5");
        EXPECT_EQ(session_json(path)["_session_token_fallback"], json("tok-5"));
        // Never written over a value it could not read.
        EXPECT_EQ(s.put_calls(), 0);
        EXPECT_EQ(s.remove_calls(), 0);
    }
}

// A store that answers but will not keep the copy: the copy stays readable,
// whatever the store kept instead is removed, and the warning comes once.
TEST_F(SessionTest, PlainTextCopyStaysWhenTheStoreKeepsSomethingElse) {
    store.set_mode(Mode::StoreDifferent);
    session_write(path, R"({"account_email": "me@example.org", "_session_token_fallback": "tok-8"})");
    auto cfg = config();
    LogCapture logs;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(orvane::load_session(*cfg), Session({"me@example.org", "tok-8"}));
        EXPECT_EQ(session_json(path)["_session_token_fallback"], json("tok-8"));
        EXPECT_EQ(stored(), std::nullopt);
    }
    EXPECT_EQ(logs.warnings("kept in memory for this run only"), 1);
    EXPECT_EQ(logs.infos("session token migrated"), 0);
    EXPECT_FALSE(logs.mentions("tok-8"));
}

TEST_F(SessionTest, StoredTokenWinsOverAPlainTextCopyAndIsTrimmed) {
    store.seed("Zuveve Session", "session_token", " key ");
    session_write(path, R"({"account_email": "me@example.org", "_session_token_fallback": "old"})");
    auto cfg = config();
    LogCapture logs;
    EXPECT_EQ(orvane::load_session(*cfg), Session({"me@example.org", "key"}));
    EXPECT_FALSE(session_json(path).contains("_session_token_fallback"));
    EXPECT_EQ(logs.infos("session token: dropping the unused plaintext copy"), 1);
    EXPECT_EQ(stored(), " key ");
}

TEST_F(SessionTest, AnEmailWithoutAnyTokenIsNoSession) {
    session_write(path, R"({"account_email": "me@example.org"})");
    EXPECT_EQ(orvane::load_session(*config()), std::nullopt);
}

TEST_F(SessionTest, ClearWithoutAStoreStillForgetsEverythingElse) {
    store.set_mode(Mode::RefuseWrites);
    auto cfg = config();
    orvane::save_session(*cfg, "me@example.org", "tok-6");
    cfg->set({"_session_token_fallback"}, "tok-old");
    store.set_mode(Mode::Absent);
    orvane::clear_session(*cfg);
    const json written = session_json(path);
    EXPECT_EQ(written["account_email"], json(""));
    EXPECT_FALSE(written.contains("_session_token_fallback"));
    EXPECT_EQ(orvane::load_session(*cfg), std::nullopt);

    store.set_mode(Mode::Working);
    store.seed("Zuveve Session", "session_token", "tok-7");
    orvane::clear_session(*cfg);
    EXPECT_EQ(stored(), std::nullopt);
}

// A signed-out run reads the session at every look at the app in front: a
// store that keeps failing is said once per spell of failing (and again for
// another failure), not at every read.
TEST_F(SessionTest, AStoreThatKeepsFailingIsSaidOncePerSpell) {
    constexpr char kFailed[] = "session token: reading the credential store failed";
    auto cfg = config();
    EXPECT_EQ(orvane::load_session(*cfg), std::nullopt);  // a read that works
    LogCapture log;
    store.set_mode(Mode::Locked);
    for (int read = 0; read < 5; ++read) EXPECT_EQ(orvane::load_session(*cfg), std::nullopt);
    EXPECT_EQ(log.infos(kFailed), 1);
    store.set_mode(Mode::Working);
    EXPECT_EQ(orvane::load_session(*cfg), std::nullopt);
    store.set_mode(Mode::Locked);
    EXPECT_EQ(orvane::load_session(*cfg), std::nullopt);
    EXPECT_EQ(orvane::load_session(*cfg), std::nullopt);
    EXPECT_EQ(log.infos(kFailed), 2);
}
