// The companion's own files (profile.json, conversation.json, ai_actions.json,
// proposal_feedback.json) under damage
// the loaders must survive: too deep to parse, not a regular file, and a
// damaged file that cannot be moved aside, which must then never be written
// over.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "ai/action_log.h"
#include "ai/conversation_store.h"
#include "ai/profile_store.h"
#include "core/log_capture.h"
#include "core/store_files.h"
#include "fakes/test_util.h"

namespace orvane::ai {
namespace {

namespace fs = std::filesystem;

struct Loader {
    const char* file;
    const char* unreadable;  // the start of its warning
    std::function<bool(const std::string& path)> sees_content;
    std::function<void(const std::string& path)> change_and_save;
    std::string valid;
};

std::vector<Loader> loaders() {
    return {
        {"profile.json", "Profile data unreadable (",
         [](const std::string& path) { return ProfileStore(path).memory_items(std::nullopt).size() == 1; },
         [](const std::string& path) {
             ProfileStore store(path);
             store.add_memory("fact", "likes tea");
             store.flush();
         },
         R"({"profile": {}, "memory": [{"id": "m1", "type": "fact", "content": "kept", "status": "active"}]})"},
        {"conversation.json", "Conversation history unreadable (",
         [](const std::string& path) { return ConversationStore(path).size() == 1; },
         [](const std::string& path) {
             ConversationStore store(path);
             store.add("user", "hi");
             store.flush();
         },
         R"({"messages": [{"role": "user", "content": "kept"}]})"},
        {"ai_actions.json", "Applied-changes log unreadable (",
         [](const std::string& path) { return AIActionLog(path).count() == 1; },
         [](const std::string& path) {
             AIActionLog log(path);
             log.log("block_app", "Blocked Steam");
             log.flush();
         },
         R"({"actions": [{"id": "a1", "ts": 1.0, "action": "block_app", "summary": "kept"}]})"},
        {"proposal_feedback.json", "Offer feedback unreadable (",
         [](const std::string& path) { return ProposalFeedbackStore(path).stats().contains("block_app"); },
         [](const std::string& path) {
             ProposalFeedbackStore store(path);
             store.record("block_app", "applied");
             store.flush();
         },
         R"({"actions": {"block_app": {"applied": 1, "dismissed": 0}}})"},
    };
}

std::string bytes(const std::string& path) { return test::read_bytes(path).toStdString(); }
void put(const std::string& path, const std::string& text) { test::write_bytes(path, QByteArray::fromStdString(text)); }

TEST(CompanionStoreFiles, DamagedFilesAreRefusedWithTheirReasonAndSetAside) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* reason;
    };
    const std::string deep = "{\"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    const Case cases[] = {
        {"nested too deep", [&](const std::string& p) { put(p, deep); }, "nested too deep"},
        {"not JSON", [](const std::string& p) { put(p, "{ not json"); }, "invalid JSON"},
        // Opening a FIFO would wait for a writer for ever.
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is not a regular file"},
        {"a folder", [](const std::string& p) { fs::create_directories(p + "/x"); }, "is a folder"},
    };
    for (const Loader& l : loaders()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(l.file) + ": " + c.what);
            test::TempDir dir;
            const std::string path = dir.file(l.file);
            c.make(path);
            test::LogCapture logs;
            EXPECT_FALSE(l.sees_content(path));
            EXPECT_TRUE(logs.mentions(c.reason));
            EXPECT_TRUE(fs::exists(fs::symlink_status(path + ".bad")));
            // The usual file works again.
            put(path, l.valid);
            EXPECT_TRUE(l.sees_content(path));
        }
    }
}

TEST(CompanionStoreFiles, DamageThreeTimesOverKeepsEveryDamagedCopy) {
    const std::string damage[] = {"{ damaged once", "[\"damaged\", twice", "{\"third\": \xff\xfe}"};
    for (const Loader& l : loaders()) {
        SCOPED_TRACE(l.file);
        test::TempDir dir;
        const std::string path = dir.file(l.file);
        for (const std::string& d : damage) {
            put(path, d);
            EXPECT_FALSE(l.sees_content(path));
        }
        const std::vector<std::string> copies = damaged_copies(path);
        ASSERT_EQ(copies.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(bytes(copies[i]), damage[i]) << i;
    }
}

TEST(CompanionStoreFiles, AFileThatCannotBeSetAsideIsNeverWrittenOver) {
    for (const Loader& l : loaders()) {
        SCOPED_TRACE(l.file);
        test::TempDir dir;
        const std::string path = dir.file(l.file);
        const std::string damaged = "{ not json";
        put(path, damaged);
        fs::create_directories(path + ".bad/inside");
        for (int i = 1; i <= 100; ++i) fs::create_directories(path + ".bad." + std::to_string(i));
        test::LogCapture logs;
        l.change_and_save(path);
        EXPECT_EQ(bytes(path), damaged);
        EXPECT_EQ(logs.warnings(l.unreadable), 1);
        EXPECT_EQ(logs.warnings("could not be set aside"), 1);
    }
}

}  // namespace
}  // namespace orvane::ai
