#include "safety/data_backup.h"

#include <chrono>

#include "backup_fixture.h"
#include "core/backup_settings.h"

namespace orvane::safety {
namespace {

using namespace test_support;

class SnapshotTest : public BackupRoot {
protected:
    std::string stamp_now() const {
        return local_now().toString(QStringLiteral("yyyy-MM-dd_HHmmss")).toStdString();
    }
    std::string snapshots() const { return root.file("backups/data"); }
};

TEST_F(SnapshotTest, CopiesTheThirteenFilesWithTheirTimesAndConfigWithoutSecrets) {
    config->set({"api_key"}, "sk-plaintext-fallback");
    config->set({"settings", "theme"}, "dark");
    config->set({"state", "mcp_token"}, "agent-token");
    config->set({"goals"}, "Caf\u00e9 daily");
    config->set({"local_client_tokens"}, json{{"c1", "tok"}});
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(50);
    int n = 0;
    for (std::string_view rel : kSnapshotFiles) {
        if (rel == "config.json") continue;
        write(std::string(rel), "{\"n\":" + std::to_string(++n) + "}");
        fs::last_write_time(root.file(std::string(rel)), old - std::chrono::minutes(n));
    }
    write("data/notes.json", "[]");  // not one of the files
    fs::last_write_time(root.file("config.json"), old);

    const std::optional<std::string> folder = snapshot_all_stores(base());
    ASSERT_TRUE(folder);
    EXPECT_EQ(fs::path(*folder), fs::path(snapshots()) / stamp_now());
    EXPECT_EQ(mode_of(snapshots()), 0700u);
    EXPECT_EQ(mode_of(*folder), 0700u);
    EXPECT_EQ(mode_of(*folder + "/data"), 0700u);
    EXPECT_FALSE(fs::exists(*folder + "/data/notes.json"));
    EXPECT_FALSE(fs::exists(*folder + "/_errors.txt"));
    for (std::string_view rel_view : kSnapshotFiles) {
        const std::string rel(rel_view);
        SCOPED_TRACE(rel);
        const std::string copy = *folder + "/" + rel;
        ASSERT_TRUE(fs::exists(copy));
        EXPECT_EQ(fs::last_write_time(copy), fs::last_write_time(root.file(rel)));
        EXPECT_EQ(mode_of(copy), 0600u);
        if (rel != "config.json") {
            EXPECT_EQ(bytes_of(copy), bytes_of(root.file(rel)));
        }
    }
    const std::string cfg = bytes_of(*folder + "/config.json");
    const json copy = json::parse(cfg);
    EXPECT_FALSE(copy.contains("api_key"));
    EXPECT_FALSE(copy.contains("local_client_tokens"));
    EXPECT_FALSE(copy["state"].contains("mcp_token"));
    EXPECT_EQ(copy["settings"]["theme"], "dark");
    EXPECT_EQ(copy["goals"], "Caf\u00e9 daily");
    EXPECT_NE(cfg.find("Caf\\u00e9"), std::string::npos) << "indent 2, non-ASCII escaped";
    EXPECT_EQ(cfg.find("sk-plaintext-fallback"), std::string::npos);
    EXPECT_EQ(cfg.find("agent-token"), std::string::npos);
    EXPECT_EQ(cfg.substr(0, 4), "{\n  ");

    // A store encrypted at rest stays encrypted in the snapshot.
    const std::string raw = write_encrypted("data/profile.json", R"({"about":"x"})");
    clock_.advance(1);
    const auto second = snapshot_all_stores(base());
    ASSERT_TRUE(second);
    EXPECT_EQ(bytes_of(*second + "/data/profile.json"), raw);
}

TEST_F(SnapshotTest, AFileThatVanishesBeforeItsCopyIsNoted) {
    write("stats.json", "{}");
    write("data/missions.json", "{}");
    write("data/task_log.json", "[]");
    const auto folder = snapshot_all_stores(base(), [&](const std::string& src) {
        if (fs::path(src).filename() == "missions.json") fs::remove(src);
    });
    ASSERT_TRUE(folder);
    EXPECT_TRUE(fs::exists(*folder + "/stats.json"));
    EXPECT_TRUE(fs::exists(*folder + "/data/task_log.json"));
    EXPECT_EQ(bytes_of(*folder + "/_errors.txt"),
              root.file("data/missions.json") + " -> " + *folder + "/data/missions.json: No such file or directory");
}

TEST_F(SnapshotTest, ConfigThatIsNotJsonIsLeftOutRatherThanCopiedWithItsSecrets) {
    configure(nullptr);
    config.reset();
    write("config.json", "{\"api_key\": \"sk-in-a-broken-file\"");
    write("stats.json", "{}");
    const auto folder = snapshot_all_stores(base());
    ASSERT_TRUE(folder);
    EXPECT_FALSE(fs::exists(*folder + "/config.json"));
    EXPECT_TRUE(fs::exists(*folder + "/stats.json"));
    EXPECT_NE(bytes_of(*folder + "/_errors.txt").find("config.json: is not readable JSON"), std::string::npos);
}

TEST_F(SnapshotTest, FreshInstallMakesOnlyTheRootAndTheStampThenWaitsSixDays) {
    configure(nullptr);
    ConfigManager elsewhere(root.file("settings-elsewhere/config.json"));
    fs::remove(root.file("config.json"));
    const double start = now();
    EXPECT_FALSE(maybe_run_weekly_snapshot(base(), elsewhere));
    EXPECT_TRUE(fs::is_directory(snapshots()));
    EXPECT_TRUE(fs::is_empty(snapshots()));
    EXPECT_EQ(settings::last_data_backup_at.get(elsewhere), start);

    write("stats.json", "{}");
    clock_.advance(5 * 86400 + 23 * 3600);
    EXPECT_FALSE(maybe_run_weekly_snapshot(base(), elsewhere)) << "5 d 23 h: skipped";
    EXPECT_EQ(settings::last_data_backup_at.get(elsewhere), start);
    clock_.advance(3600);
    const auto taken = maybe_run_weekly_snapshot(base(), elsewhere);
    ASSERT_TRUE(taken) << "6 d: taken";
    EXPECT_EQ(settings::last_data_backup_at.get(elsewhere), now());

    // A root that cannot be made fails and leaves the stamp.
    settings::last_data_backup_at.set(elsewhere, 0);
    write("blocked", "a file");
    EXPECT_THROW(maybe_run_weekly_snapshot(root.file("blocked"), elsewhere), std::runtime_error);
    EXPECT_EQ(settings::last_data_backup_at.get(elsewhere), 0.0);
}

TEST_F(SnapshotTest, KeepsTheTenNewestFoldersWhateverTheirNames) {
    write("stats.json", "{}");
    fs::create_directories(snapshots());
    const auto t0 = fs::file_time_type::clock::now() - std::chrono::hours(24 * 100);
    // The oldest is a restore's safety copy; nine snapshots after it.
    const std::string safety = "2026-01-01_000000-before-restore";
    fs::create_directories(snapshots() + "/" + safety);
    fs::last_write_time(snapshots() + "/" + safety, t0);
    for (int i = 1; i <= 9; ++i) {
        const std::string name = "2025-0" + std::to_string(i) + "-01_000000";  // names older than the copy's
        fs::create_directories(snapshots() + "/" + name);
        fs::last_write_time(snapshots() + "/" + name, t0 + std::chrono::hours(24 * i));
    }
    write("backups/data/loose.txt", "not a folder");
    const auto folder = snapshot_all_stores(base());
    ASSERT_TRUE(folder);
    int folders = 0;
    for (const auto& e : fs::directory_iterator(snapshots())) folders += e.is_directory() ? 1 : 0;
    EXPECT_EQ(folders, 10);
    EXPECT_FALSE(fs::exists(snapshots() + "/" + safety)) << "the oldest by time went";
    EXPECT_TRUE(fs::exists(snapshots() + "/2025-01-01_000000"));
    EXPECT_TRUE(fs::exists(snapshots() + "/loose.txt"));
}

}  // namespace
}  // namespace orvane::safety
