#include <gtest/gtest.h>

#include <QDir>

#include "core/config_manager.h"
#include "core/log_capture.h"
#include "core/store_files.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_os.h"
#include "sync/preserve.h"

namespace orvane::test {
namespace {

using sync::PreservedFields;

struct Preserve : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    TempDir dir;
    std::string folder = dir.file("data");
    std::string file = folder + "/sync_unknown.json";
    Preserve() {
        QDir().mkpath(QString::fromStdString(folder));
        sync::reset_cache();
    }
    ~Preserve() override { sync::reset_cache(); }
    std::shared_ptr<PreservedFields> stash() { return sync::store_for(folder + "/reminders.json"); }
    json on_disk() { return json::parse(read_text(file)); }
};

TEST_F(Preserve, KeptFieldsRideAlongAfterARestartUntilTheyGo) {
    stash()->remember("reminder", "r1", json{{"reminder_lead_minutes", 15}});
    sync::reset_cache();  // a restart reads the file again
    EXPECT_EQ(stash()->merge_into("reminder", "r1", json{{"id", "r1"}, {"content", "x"}}),
              (json{{"id", "r1"}, {"content", "x"}, {"reminder_lead_minutes", 15}}));
    // Arriving again without it removes it.
    stash()->remember("reminder", "r1", json::object());
    EXPECT_EQ(stash()->extras("reminder", "r1"), json::object());
    EXPECT_EQ(on_disk(), (json{{"version", 1}, {"kinds", json::object()}}));
    // A deletion forgets it.
    stash()->remember("reminder", "r2", json{{"phone_colour", "teal"}});
    stash()->forget("reminder", "r2");
    EXPECT_EQ(stash()->count("reminder"), 0u);
    EXPECT_FALSE(on_disk()["kinds"].contains("reminder"));
}

TEST_F(Preserve, OnceDeclaredTheLocalValueWinsAndTheKeptCopyGoes) {
    stash()->remember("reminder", "r1", json{{"lead", 15}, {"colour", "teal"}});
    const json out = stash()->merge_into("reminder", "r1", json{{"id", "r1"}, {"lead", 5}});
    EXPECT_EQ(out, (json{{"id", "r1"}, {"lead", 5}, {"colour", "teal"}}));
    EXPECT_EQ(stash()->extras("reminder", "r1"), (json{{"colour", "teal"}}));
    EXPECT_EQ(on_disk()["kinds"]["reminder"]["r1"], (json{{"colour", "teal"}}));
}

TEST_F(Preserve, TheOldestRecordOfAFullKindGoesAndNoOtherKind) {
    // A full kind, as an earlier run left it (writing it one record at a
    // time would rewrite the file five thousand times).
    json reminders = json::object();
    for (std::size_t i = 0; i < sync::MAX_RECORDS_PER_KIND; ++i) reminders["r" + std::to_string(i)] = json{{"x", 1}};
    write_bytes(file, QByteArray::fromStdString(
                          json{{"version", 1}, {"kinds", {{"goal", {{"g1", {{"x", 1}}}}}, {"reminder", reminders}}}}.dump()));
    auto s = stash();
    // Remembering an old one again makes it the newest.
    s->remember("reminder", "r0", json{{"x", 2}});
    s->remember("reminder", "r-new", json{{"x", 1}});
    EXPECT_EQ(s->count("reminder"), sync::MAX_RECORDS_PER_KIND);
    EXPECT_EQ(s->extras("reminder", "r1"), json::object());
    EXPECT_EQ(s->extras("reminder", "r0"), (json{{"x", 2}}));
    EXPECT_EQ(s->extras("reminder", "r2"), (json{{"x", 1}}));
    EXPECT_EQ(s->extras("goal", "g1"), (json{{"x", 1}}));
}

TEST_F(Preserve, OneFilePerFolderSharedByEveryKind) {
    auto a = sync::store_for(folder + "/reminders.json");
    auto b = sync::store_for(folder + "/../data/goals.json");
    EXPECT_EQ(a, b);
    a->remember("reminder", "r1", json{{"x", 1}});
    b->remember("goal", "g1", json{{"y", 2}});
    const json kinds = on_disk()["kinds"];
    EXPECT_EQ(kinds["reminder"]["r1"]["x"], 1);
    EXPECT_EQ(kinds["goal"]["g1"]["y"], 2);
    EXPECT_EQ(sync::store_for(""), nullptr);
}

TEST_F(Preserve, NothingKeptWritesNoFile) {
    stash()->remember("reminder", "r1", json::object());
    stash()->forget("reminder", "r1");
    EXPECT_EQ(stash()->merge_into("reminder", "r1", json{{"id", "r1"}}), (json{{"id", "r1"}}));
    stash()->remember("", "r1", json{{"x", 1}});
    stash()->remember("reminder", "", json{{"x", 1}});
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
}

TEST_F(Preserve, WithEncryptionAtRestTheFileIsSealedAndReadsBack) {
    ConfigManager config(std::string(), json::object());
    configure(&config);
    config.set({"settings", "encrypt_local_data"}, true);
    stash()->remember("reminder", "r1", json{{"secret_field", "words"}});
    const std::string raw = read_bytes(file).toStdString();
    EXPECT_EQ(raw.substr(0, MAGIC.size()), MAGIC);
    EXPECT_EQ(raw.find("secret_field"), std::string::npos);
    sync::reset_cache();
    EXPECT_EQ(stash()->extras("reminder", "r1"), (json{{"secret_field", "words"}}));
    configure(nullptr);
}

TEST_F(Preserve, ADamagedFileIsSetAsideAndReplacedAtTheFirstChange) {
    write_bytes(file, "{ not json");
    LogCapture logs;
    EXPECT_EQ(stash()->count("reminder"), 0u);
    EXPECT_EQ(logs.warnings("sync: kept unknown fields unreadable"), 1);
    EXPECT_EQ(read_bytes(file + ".bad").toStdString(), "{ not json");
    stash()->remember("reminder", "r1", json{{"x", 1}});
    EXPECT_EQ(on_disk()["kinds"]["reminder"]["r1"]["x"], 1);
}

TEST_F(Preserve, AFileSealedWithALostKeyIsNeverWrittenOver) {
    ConfigManager config(std::string(), json::object());
    configure(&config);
    config.set({"settings", "encrypt_local_data"}, true);
    stash()->remember("reminder", "r1", json{{"x", 1}});
    const QByteArray sealed = read_bytes(file);
    configure(nullptr);
    // The key is gone (another machine's file, or a lost keyring).
    os.fake.credentials.set_mode(os::fake::FakeCredentialStore::Mode::Locked);
    sync::reset_cache();
    LogCapture logs;
    EXPECT_EQ(stash()->count("reminder"), 0u);
    EXPECT_EQ(logs.warnings("sync: kept unknown fields unreadable"), 1);
    stash()->remember("reminder", "r2", json{{"y", 2}});
    // The sealed file was moved aside whole before the new one was written.
    EXPECT_EQ(read_bytes(file + ".undecryptable"), sealed);
    EXPECT_EQ(on_disk()["kinds"]["reminder"]["r2"]["y"], 2);
}

}  // namespace
}  // namespace orvane::test
