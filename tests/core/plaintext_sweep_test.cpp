#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/json.h"
#include "core/plaintext_sweep.h"
#include "fakes/test_util.h"
#include "log_capture.h"

using orvane::json;
using orvane::test::LogCapture;

namespace {

void sweep_write(const std::string& path, const std::string& text, int age_seconds = 0) {
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.data(), static_cast<qint64>(text.size()));
    f.flush();  // or closing would stamp the file anew
    if (age_seconds)
        f.setFileTime(QDateTime::currentDateTime().addSecs(-age_seconds), QFileDevice::FileModificationTime);
}

bool sweep_exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }
std::string read(const std::string& path) { return orvane::test::read_bytes(path).toStdString(); }

}  // namespace

TEST(PlaintextSweep, OnlyAStaleTempFileHoldingTheKeyIsDeleted) {
    struct Case {
        const char* name;
        std::string text;
        int age;
        bool deleted;
    };
    const Case cases[] = {
        {"stale with the key", R"({"api_key": "sk-1"})", 120, true},
        {"stale, broken, key text inside", R"({"api_key": "sk-1)", 120, true},
        {"young: a save may be in progress", R"({"api_key": "sk-1"})", 10, false},
        {"stale with an empty value", R"({"api_key": ""})", 120, false},
        {"stale without the key", R"({"other": "sk-1"})", 120, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orvane::test::TempDir dir;
        const std::string tmp = dir.file("config.json.tmp");
        sweep_write(tmp, c.text, c.age);
        LogCapture logs;
        orvane::sweep_config_copies(dir.file("config.json"), "api_key", "API key");
        EXPECT_EQ(sweep_exists(tmp), !c.deleted);
        EXPECT_EQ(logs.warnings("removed a stale config temp file that still held the plaintext API key "
                                "(config.json.tmp)"),
                  c.deleted ? 1 : 0);
    }
}

TEST(PlaintextSweep, CopiesLoseOnlyTheKeyAndUnreadableOnesAreLeft) {
    orvane::test::TempDir dir;
    const std::string bad = dir.file("config.json.bad");
    const std::string later_bad = dir.file("config.json.bad.1");  // a second damaged copy
    const std::string snap1 = dir.file("backups/data/2025-01-01_0100/config.json");
    const std::string snap2 = dir.file("backups/data/2025-01-02_0100/config.json");
    const std::string snap3 = dir.file("backups/data/2025-01-03_0100/config.json");
    sweep_write(bad, "{\"_session_token_fallback\": \"tok\", \"name\": \"J\xc3\xb6rg\", \"n\": [1, 2]}\xff");
    sweep_write(later_bad, R"({"b": 2, "_session_token_fallback": "tok"})");
    sweep_write(snap1, R"({"a": 1, "_session_token_fallback": "tok"})");
    sweep_write(snap2, R"({"_session_token_fallback": "tok", "a": )");
    sweep_write(snap3, R"({"_session_token_fallback": "", "a": 1})");
    const std::string snap3_before = read(snap3);
    LogCapture logs;
    orvane::sweep_config_copies(dir.file("config.json"), "_session_token_fallback", "session token");

    // Bad bytes are dropped, the rest is kept, written as indented ASCII.
    EXPECT_EQ(read(bad), "{\n  \"name\": \"J\\u00f6rg\",\n  \"n\": [\n    1,\n    2\n  ]\n}");
    EXPECT_EQ(orvane::parse_or_discarded(read(later_bad)), json::parse(R"({"b": 2})"));
    EXPECT_EQ(orvane::parse_or_discarded(read(snap1)), json::parse(R"({"a": 1})"));
    EXPECT_EQ(read(snap2), R"({"_session_token_fallback": "tok", "a": )");
    EXPECT_EQ(read(snap3), snap3_before);
    // Copies are named by their place in the data folder, never by a full path.
    EXPECT_EQ(logs.infos("scrubbed a plaintext session token out of "), 3);
    EXPECT_EQ(logs.infos("scrubbed a plaintext session token out of config.json.bad.1"), 1);
    EXPECT_EQ(logs.infos("scrubbed a plaintext session token out of backups/data/2025-01-01_0100/config.json"), 1);
    EXPECT_EQ(logs.warnings("backups/data/2025-01-02_0100/config.json holds a plaintext session token but is not "
                            "readable JSON"),
              1);
    EXPECT_FALSE(logs.mentions(dir.path()));
    EXPECT_FALSE(sweep_exists(bad + ".scrub"));
    const auto perms = QFileInfo(QString::fromStdString(bad)).permissions();
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

TEST(PlaintextSweep, NeverThrowsOnOddPaths) {
    orvane::test::TempDir dir;
    EXPECT_NO_THROW(orvane::sweep_config_copies("", "api_key", "API key"));
    EXPECT_NO_THROW(orvane::sweep_config_copies(dir.file("nowhere/config.json"), "api_key", "API key"));
    // A folder where a copy should be: the rewrite fails, is logged, nothing thrown.
    QDir().mkpath(QString::fromStdString(dir.file("config.json.bad")));
    EXPECT_NO_THROW(orvane::sweep_config_copies(dir.file("config.json"), "api_key", "API key"));
}
