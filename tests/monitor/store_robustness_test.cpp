// Damaged and hostile files under every loader of a file: config.json,
// missions.json, learning.json and stats.json.  Each must start (never
// crash, never hang), keep the file it could not read, and never write over
// it.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "core/config_manager.h"
#include "core/json.h"
#include "core/log_capture.h"
#include "data/learning_store.h"
#include "data/mission_store.h"
#include "fakes/test_util.h"
#include "monitor/usage_stats.h"
#include "oslayer/fake/fake_os.h"

namespace orvane {
namespace {

std::string today() { return QDate::currentDate().toString(Qt::ISODate).toStdString(); }

// One loader: its file name, a small valid document, whether a fresh
// object on the file sees that document's content, and a change that saves.
struct Loader {
    const char* file;
    std::function<std::string()> valid;
    std::function<bool(const std::string& path)> sees_content;
    std::function<void(const std::string& path)> change_and_save;
};

std::vector<Loader> loaders() {
    return {
        {"config.json", [] { return std::string(R"({"settings": {"mark": "kept"}})"); },
         [](const std::string& path) {
             ConfigManager cfg(path, json::parse(R"({"settings": {"mark": "default"}})"));
             return cfg.get({"settings", "mark"}) == json("kept");
         },
         [](const std::string& path) {
             ConfigManager cfg(path, json::parse(R"({"settings": {"mark": "default"}})"));
             cfg.set({"settings", "mark"}, "changed");
         }},
        {"missions.json",
         [] { return std::string(R"({"missions": {}, "tombstones": [{"id": "2020-01-01", "deleted_at": 1.0}]})"); },
         [](const std::string& path) { return !MissionStore(path).tombstones().empty(); },
         [](const std::string& path) {
             MissionStore store(path);
             store.record_tombstone("2021-01-01", 2.0);
             store.save();
         }},
        {"learning.json",
         [] { return std::string(R"({"items": [], "tombstones": [{"id": "a", "deleted_at": 1.0}]})"); },
         [](const std::string& path) { return !LearningStore(path).tombstones().empty(); },
         [](const std::string& path) {
             LearningStore store(path);
             store.record_tombstone("b", 2.0);
             store.save();
         }},
        {"stats.json", [] { return R"({")" + today() + R"(": {"code": 5.0}})"; },
         [](const std::string& path) { return !StatsManager(path).get_today().empty(); },
         [](const std::string& path) {
             StatsManager stats(path);
             stats.record("code", 1.0);
             stats.save();
         }},
    };
}

bool exists(const std::string& path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }
std::string bytes(const std::string& path) { return test::read_bytes(path).toStdString(); }
void put(const std::string& path, const std::string& text) { test::write_bytes(path, QByteArray::fromStdString(text)); }
namespace fs = std::filesystem;

struct StoreRobustness : ::testing::Test {
    os::fake::ScopedFakePlatform fp;
    test::TempDir dir;
};

TEST_F(StoreRobustness, DeepNestingIsRefusedAndSetAsideWithoutCrashing) {
    // 100,000 levels overflow any recursive walk of the tree; the last key
    // is where a save's dump would reach it.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    for (const Loader& l : loaders()) {
        SCOPED_TRACE(l.file);
        const std::string path = dir.file(l.file);
        std::string text = l.valid();
        text.insert(text.size() - 1, std::string(R"(, "deep": )") +
                                         (std::string(l.file) == "stats.json" ? "{\"x\": " + deep + "}" : deep));
        test::write_bytes(path, QByteArray::fromStdString(text));
        EXPECT_FALSE(l.sees_content(path));
        EXPECT_EQ(test::read_bytes(path + ".bad").toStdString(), text);

        // Nesting within the limit still loads.
        const std::string fine = std::string(500, '[') + std::string(500, ']');
        text = l.valid();
        text.insert(text.size() - 1, std::string(R"(, "deep": )") +
                                         (std::string(l.file) == "stats.json" ? "{\"x\": " + fine + "}" : fine));
        test::write_bytes(path, QByteArray::fromStdString(text));
        EXPECT_TRUE(l.sees_content(path));
    }
}

TEST_F(StoreRobustness, AFileThatCannotBeSetAsideIsNeverWrittenOver) {
    for (const Loader& l : loaders()) {
        SCOPED_TRACE(l.file);
        const std::string path = dir.file(l.file);
        const std::string damaged = "{ not json";

        // A folder holds the usual name: the file goes to the next free one.
        put(path, damaged);
        fs::create_directories(path + ".bad/inside");
        EXPECT_FALSE(l.sees_content(path));
        EXPECT_EQ(bytes(path + ".bad.1"), damaged);

        // Every name taken: the file stays, and nothing is written over it
        // (not even by a change, which stays in memory).
        put(path, damaged);
        fs::remove(path + ".bad.1");
        for (int i = 1; i <= 100; ++i) fs::create_directories(path + ".bad." + std::to_string(i));
        test::LogCapture logs;
        l.change_and_save(path);
        EXPECT_EQ(bytes(path), damaged);
        EXPECT_EQ(logs.warnings("could not be set aside"), 1);
        fs::remove_all(path + ".bad");
        for (int i = 1; i <= 100; ++i) fs::remove_all(path + ".bad." + std::to_string(i));
        fs::remove(path);
    }
}

TEST_F(StoreRobustness, OnlyRegularFilesAreReadAndOthersAreRefusedAtOnce) {
    for (const Loader& l : loaders()) {
        SCOPED_TRACE(l.file);
        struct Case {
            const char* what;
            std::function<void(const std::string&)> make;
            const char* problem;
        };
        const Case cases[] = {
            // Opening a FIFO would wait for a writer for ever.
            {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is not a regular file"},
            {"a link to a device", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
             "is not a regular file"},
            {"a folder", [](const std::string& p) { fs::create_directories(p + "/x"); }, "is a folder"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::string path = dir.file(l.file);
            c.make(path);
            test::LogCapture logs;
            EXPECT_FALSE(l.sees_content(path));
            // It was set aside; a fresh file works.
            EXPECT_TRUE(exists(path + ".bad"));
            if (std::string(l.file) != "stats.json") { EXPECT_TRUE(logs.mentions(c.problem)); }
            fs::remove_all(path + ".bad");
            fs::remove_all(path);
        }
    }
}

TEST_F(StoreRobustness, ALinkedFileIsSavedThroughTheLinkAndARestrictiveModeIsKept) {
    for (const Loader& l : loaders()) {
        SCOPED_TRACE(l.file);
        const std::string real = dir.file(std::string("elsewhere/") + l.file);
        const std::string path = dir.file(l.file);
        fs::create_directories(dir.file("elsewhere"));
        put(real, l.valid());
        fs::create_symlink(real, path);
        l.change_and_save(path);
        EXPECT_TRUE(fs::is_symlink(path));
        EXPECT_NE(bytes(real), l.valid());  // the change reached the real file
        EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_TRUE(l.sees_content(path) || std::string(l.file) == "config.json");
        fs::remove(path);

        // Read-only to its owner: read, but never replaced; one warning.
        put(path, l.valid());
        fs::permissions(path, fs::perms::owner_read, fs::perm_options::replace);
        EXPECT_TRUE(l.sees_content(path));
        test::LogCapture logs;
        l.change_and_save(path);
        EXPECT_EQ(bytes(path), l.valid());
        EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read);
        EXPECT_EQ(logs.warnings("read-only"), 1);
        fs::remove(path);
    }
}

TEST_F(StoreRobustness, AnOversizedConfigIsSetAsideBeforeItIsParsed) {
    const std::string path = dir.file("config.json");
    // A 17 MB string: over the cap of config.json, so never parsed.
    put(path, R"({"settings": {"mark": ")" + std::string(17 << 20, 'x') + R"("}})");
    test::LogCapture logs;
    ConfigManager cfg(path, json::parse(R"({"settings": {"mark": "default"}})"));
    EXPECT_EQ(cfg.get({"settings", "mark"}), json("default"));
    EXPECT_TRUE(exists(path + ".bad"));
    EXPECT_EQ(logs.warnings("Config file unreadable (is larger than 16 MB)"), 1);
}

}  // namespace
}  // namespace orvane
