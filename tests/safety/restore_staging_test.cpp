// The staged restore on a temporary data root with the fake OS layer: the
// staging, the apply at the next start (waiting for the closing copy,
// all or nothing, the safety copy) and the relaunch.
#include "safety/restore_staging.h"

#include <set>

#include "backup_fixture.h"
#include "core/log_capture.h"
#include "oslayer/fake/fake_process_life.h"
#include "safety/encrypted_backup.h"

namespace orvane::safety {
namespace restore_staging_test {

using namespace test_support;
namespace rs = restore_staging;

constexpr char kPassword[] = "h\xc3\xa9las password";
constexpr std::int64_t kStagingPid = 4242;  // the fake system's own pid while staging
constexpr std::int64_t kNewPid = 5151;      // the new copy's pid while applying

// Every restorable store's text, with non-ASCII words.
std::string text_for(std::string_view name, const std::string& tag) {
    return json{{"store", std::string(name)}, {"tag", tag}, {"words", "caf\xc3\xa9 \xe2\x80\x94 \xe6\x97\xa5\xe6\x9c\xac"}}
        .dump();
}

std::vector<std::string> all_names() {
    std::vector<std::string> names;
    for (auto n : DATA_STORES) names.emplace_back(n);
    for (auto n : ROOT_STORES) names.emplace_back(n);
    std::sort(names.begin(), names.end());
    return names;
}

class RestoreStagingTest : public BackupRoot {
protected:
    std::string current(const std::string& name) { return bytes_of(store_path(name, data())); }
    // Writes every store (or `only`) with `tag`; one of them encrypted at rest.
    void seed(const std::string& tag, const std::vector<std::string>& only = {}) {
        for (const std::string& name : only.empty() ? all_names() : only) {
            const std::string rel = fs::relative(store_path(name, data()), base()).string();
            if (name == "profile.json")
                write_encrypted(rel, text_for(name, tag));
            else
                write(rel, text_for(name, tag));
        }
    }
    // A backup of what is there now, then the folder emptied again.
    std::string backup_of(const std::string& tag, const std::vector<std::string>& only = {}) {
        seed(tag, only);
        const std::string zip = create_encrypted_backup(data(), root.file("out"), kPassword,
                                                        {root.file("conversation.json"), root.file("stats.json")});
        fs::remove_all(data());
        fs::remove(root.file("conversation.json"));
        fs::remove(root.file("stats.json"));
        fs::create_directories(data());
        clock_.advance(1);
        return zip;
    }
    // The next start runs as another process.
    void as_new_copy() { platform.fake.system.pid = kNewPid; }
    std::set<std::string> safety_folders() {
        std::set<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(root.file("backups/data"), ec)) out.insert(e.path().string());
        return out;
    }
    os::fake::FakeProcessLife& life() { return lives_.fake; }
    os::fake::ScopedFakeProcessLife lives_;
};

// ------------------------------------------------------------ staging

TEST_F(RestoreStagingTest, StagingChecksTheWholeBackupAndTheManifestComesLast) {
    life().add(kStagingPid, {.started = 1'788'600'000.5, .exits_after = 0.0});
    const std::string zip = backup_of("backup");
    test::LogCapture log;
    const std::vector<std::string> names = rs::stage(zip, base(), kPassword);
    EXPECT_EQ(names, all_names());
    EXPECT_EQ(rs::pending(base()), all_names());
    const auto manifest = rs::read_manifest(base());
    ASSERT_TRUE(manifest);
    EXPECT_EQ((*manifest)["version"], 1);
    EXPECT_EQ((*manifest)["state"], "staged");
    EXPECT_EQ((*manifest)["pid"], kStagingPid);
    EXPECT_DOUBLE_EQ((*manifest)["pid_started"].get<double>(), 1'788'600'000.5);
    EXPECT_DOUBLE_EQ((*manifest)["staged_at"].get<double>(), now());
    EXPECT_EQ(log.infos("restore staged: 24 store(s), applied at the next start"), 1);
    EXPECT_FALSE(log.mentions("caf"));
    // Nothing of the data folder was touched.
    EXPECT_TRUE(fs::is_empty(data()));

    // A second backup staged replaces the first; a refused one changes nothing.
    const std::string smaller = backup_of("second", {"notes.json", "stats.json"});
    EXPECT_EQ(rs::stage(smaller, base(), kPassword), (std::vector<std::string>{"notes.json", "stats.json"}));
    EXPECT_EQ(rs::pending(base()), (std::vector<std::string>{"notes.json", "stats.json"}));
    std::set<std::string> staged;
    for (const auto& e : fs::directory_iterator(rs::pending_dir(base()) + "/files")) staged.insert(e.path().filename());
    EXPECT_EQ(staged, (std::set<std::string>{"notes.json", "stats.json"}));
    EXPECT_THROW(rs::stage(zip, base(), "wrong"), BackupPasswordNeeded);
    EXPECT_THROW(rs::stage(root.file("none.zip"), base(), kPassword), FileNotFound);
    EXPECT_EQ(rs::pending(base()), (std::vector<std::string>{"notes.json", "stats.json"}));
}

TEST_F(RestoreStagingTest, APlainZipNeedsNoEncryptionLibraryAndAnEncryptedOneSaysSo) {
    const std::string plain = root.file("export.zip");
    python_plain_zip(plain, {{"data/missions.json", text_for("missions.json", "plain")}, {"README.txt", "hi"}});
    const std::string zip = backup_of("enc", {"notes.json"});
    encrypted_backup_detail::force_available(false);
    EXPECT_EQ(rs::stage(plain, base(), ""), (std::vector<std::string>{"missions.json"}));
    EXPECT_THROW(rs::stage(zip, base(), kPassword), EncryptionUnavailable);
    encrypted_backup_detail::force_available(std::nullopt);
    EXPECT_EQ(rs::pending(base()), (std::vector<std::string>{"missions.json"}));
}

TEST_F(RestoreStagingTest, ADownloadMyDataZipLeavesWhatItLacksAlone) {
    seed("current", {"missions.json", "dictation_history.json"});
    const std::string history = current("dictation_history.json");
    const std::string plain = root.file("orvane-export.zip");
    python_plain_zip(plain, {{"config.json", R"({"settings":{}})"},
                             {"data/missions.json", text_for("missions.json", "export")},
                             {"README.txt", "what is in here"}});
    // No password: the plain archive stages as it is.
    EXPECT_EQ(rs::stage(plain, base(), ""), (std::vector<std::string>{"missions.json"}));
    as_new_copy();
    const auto result = rs::apply_pending(base(), data(), 0.0);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, rs::APPLIED);
    EXPECT_EQ(current("missions.json"), text_for("missions.json", "export"));
    EXPECT_EQ(current("dictation_history.json"), history);
}

// ------------------------------------------------------------ applying

TEST_F(RestoreStagingTest, ApplyPutsEveryStoreBackAndKeepsWhatItReplaced) {
    const std::string zip = backup_of("backup");
    seed("current", {"missions.json", "conversation.json"});
    const std::string old_missions = current("missions.json");
    const auto old_time = fs::last_write_time(store_path("missions.json", data()));
    write("config.json", R"({"settings":{"x":1}})");
    const std::string config_before = bytes_of(root.file("config.json"));
    rs::stage(zip, base(), kPassword);
    as_new_copy();

    test::LogCapture log;
    const auto result = rs::apply_pending(base(), data(), 5.0);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, rs::APPLIED);
    EXPECT_EQ(result->files, all_names());
    for (const std::string& name : all_names()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read_text(store_path(name, data())), text_for(name, "backup"));
    }
    EXPECT_EQ(bytes_of(root.file("config.json")), config_before) << "config.json is never restored";
    // The safety copy holds the two files that were there, laid out like a
    // snapshot, with their times.
    ASSERT_FALSE(result->safety_dir.empty());
    EXPECT_EQ(fs::path(result->safety_dir).parent_path(), fs::path(root.file("backups/data")));
    EXPECT_TRUE(result->safety_dir.ends_with("-before-restore"));
    EXPECT_EQ(bytes_of(result->safety_dir + "/data/missions.json"), old_missions);
    EXPECT_EQ(fs::last_write_time(result->safety_dir + "/data/missions.json"), old_time);
    EXPECT_TRUE(fs::exists(result->safety_dir + "/conversation.json"));
    EXPECT_FALSE(fs::exists(result->safety_dir + "/data/notes.json"));
    EXPECT_FALSE(fs::exists(rs::pending_dir(base())));
    EXPECT_EQ(log.infos("restore applied: 24 store(s) put back"), 1);
    EXPECT_FALSE(rs::apply_pending(base(), data(), 5.0)) << "nothing staged any more";
}

TEST_F(RestoreStagingTest, NoStoreOnDiskMeansNoSafetyFolder) {
    const std::string zip = backup_of("backup", {"notes.json", "stats.json"});
    rs::stage(zip, base(), kPassword);
    as_new_copy();
    const auto result = rs::apply_pending(base());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, rs::APPLIED);
    EXPECT_EQ(result->safety_dir, "");
    EXPECT_TRUE(safety_folders().empty());
    EXPECT_EQ(current("stats.json"), text_for("stats.json", "backup"));
}

TEST_F(RestoreStagingTest, WhatIsNotAWholeStagingCountsAsNothing) {
    const std::string zip = backup_of("backup");
    seed("current", {"missions.json"});
    const std::string before = current("missions.json");
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const std::string files = rs::pending_dir(base()) + "/files";
    const auto cut_after = [&](int k) {
        return [&, k] {
            fs::create_directories(files);
            for (int i = 0; i < k; ++i) write("restore_pending/files/" + all_names()[i], "{}");
        };
    };
    const auto manifest = [&](const std::string& text) {
        return [&, text] {
            fs::create_directories(files);
            write("restore_pending/files/missions.json", "{}");
            write("restore_pending/manifest.json", text);
        };
    };
    std::vector<Case> cases;
    for (int k : {0, 1, 12, 24}) cases.push_back({"a staging cut before its manifest", cut_after(k)});
    cases.push_back({"manifest not JSON", manifest("{\"files\": [")});
    cases.push_back({"manifest an array", manifest(R"(["missions.json"])")});
    cases.push_back({"files not a list", manifest(R"({"version":1,"state":"staged","files":"missions.json"})")});
    cases.push_back({"no files", manifest(R"({"version":1,"state":"staged"})")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        as_new_copy();
        EXPECT_FALSE(rs::apply_pending(base(), data(), 0.0));
        EXPECT_FALSE(fs::exists(rs::pending_dir(base()))) << "the unfinished staging is removed";
        EXPECT_EQ(current("missions.json"), before);
        EXPECT_TRUE(safety_folders().empty());
    }
}

TEST_F(RestoreStagingTest, NamesOutsideTheRestorableSetAreIgnored) {
    write("restore_pending/files/notes.json", text_for("notes.json", "staged"));
    write("restore_pending/files/config.json", R"({"api_key":"sk-evil"})");
    write("restore_pending/manifest.json",
          json{{"version", 1},
               {"state", "staged"},
               {"files", {"config.json", "../../etc/passwd", "notes.json", 7, nullptr, "data/notes.json"}},
               {"pid", 0}}
              .dump());
    write("config.json", R"({"settings":{}})");
    const auto result = rs::apply_pending(base());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, rs::APPLIED);
    EXPECT_EQ(result->files, (std::vector<std::string>{"notes.json"}));
    EXPECT_EQ(current("notes.json"), text_for("notes.json", "staged"));
    EXPECT_EQ(bytes_of(root.file("config.json")), R"({"settings":{}})");
}

TEST_F(RestoreStagingTest, TheClosingCopyIsWaitedForUnlessItsIdWasTakenOver) {
    const std::string zip = backup_of("backup", {"notes.json"});
    seed("current", {"notes.json"});
    const double started = 1'788'600'000.0;
    struct Case {
        const char* name;
        os::fake::FakeProcessLife::Life life;
        bool waited;
        const char* status;
    };
    const Case cases[] = {
        {"still running past the wait", {.started = started, .exits_after = std::nullopt}, true, rs::WAITING},
        {"ends within the wait", {.started = started + 0.4, .exits_after = 2.0}, true, rs::APPLIED},
        {"id reused: start 1.5 s later", {.started = started + 1.5, .exits_after = std::nullopt}, false, rs::APPLIED},
        {"id reused: start 1.5 s earlier", {.started = started - 1.5, .exits_after = std::nullopt}, false, rs::APPLIED},
        {"start unreadable, still running", {.started = std::nullopt, .exits_after = std::nullopt}, true, rs::WAITING},
        {"the wait fails", {.started = started, .wait_fails = true}, true, rs::APPLIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform.fake.system.pid = kStagingPid;
        life().add(kStagingPid, {.started = started, .exits_after = 0.0});
        rs::stage(zip, base(), kPassword);
        life().add(kStagingPid, c.life);
        const json manifest_before = *rs::read_manifest(base());
        as_new_copy();
        const std::size_t waits_before = life().waits().size();
        test::LogCapture log;
        const auto result = rs::apply_pending(base(), data(), 3.0);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(result->files, (std::vector<std::string>{"notes.json"}));
        EXPECT_EQ(life().waits().size() - waits_before, c.waited ? 1u : 0u);
        if (c.waited) {
            EXPECT_EQ(life().waits().back(), std::make_pair(kStagingPid, 3.0));
        }
        if (std::string(c.status) == rs::WAITING) {
            EXPECT_EQ(log.infos("restore waiting: the Orvane that staged it is still closing"), 1);
            EXPECT_EQ(current("notes.json"), text_for("notes.json", "current")) << "nothing touched";
            EXPECT_EQ(*rs::read_manifest(base()), manifest_before);
            EXPECT_TRUE(safety_folders().empty());
            rs::discard(base());
        } else {
            EXPECT_EQ(current("notes.json"), text_for("notes.json", "backup"));
            seed("current", {"notes.json"});
        }
        life().remove(kStagingPid);
        fs::remove_all(root.file("backups"));
    }
}

TEST_F(RestoreStagingTest, AnApplyStoppedAtAnyStoreWritesEverythingAgainNextStart) {
    const std::string zip = backup_of("backup");
    const std::vector<std::string> order = all_names();
    for (std::size_t k = 0; k < order.size(); ++k) {
        SCOPED_TRACE(order[k]);
        seed("current");
        rs::stage(zip, base(), kPassword);
        as_new_copy();
        // The k-th store's place is taken by a folder, so its write fails.
        const std::string blocked = store_path(order[k], data());
        fs::remove(blocked);
        fs::create_directories(blocked);
        const auto failed = rs::apply_pending(base(), data(), 0.0);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->status, rs::FAILED);
        EXPECT_EQ(failed->files, order);
        EXPECT_EQ(failed->failures, 1);
        ASSERT_FALSE(failed->safety_dir.empty());
        const auto manifest = rs::read_manifest(base());
        ASSERT_TRUE(manifest) << "the staging is kept";
        EXPECT_EQ((*manifest)["state"], "applying");
        EXPECT_EQ((*manifest)["safety"], failed->safety_dir);
        const auto folders = safety_folders();
        EXPECT_EQ(folders.size(), 1u);

        fs::remove(blocked);
        clock_.advance(5);
        const auto applied = rs::apply_pending(base(), data(), 0.0);
        ASSERT_TRUE(applied);
        EXPECT_EQ(applied->status, rs::APPLIED);
        EXPECT_EQ(applied->safety_dir, failed->safety_dir) << "the first safety copy stands";
        EXPECT_EQ(safety_folders(), folders) << "no new safety copy";
        for (const std::string& name : order) EXPECT_EQ(read_text(store_path(name, data())), text_for(name, "backup"));
        // The safety copy holds what was there before the first attempt.
        const std::string probe = order[k] == "notes.json" ? "wins.json" : "notes.json";
        EXPECT_EQ(bytes_of(failed->safety_dir + "/data/" + probe), text_for(probe, "current"));
        fs::remove_all(root.file("backups"));
        platform.fake.system.pid = kStagingPid;
    }
}

TEST_F(RestoreStagingTest, AStagedFileThatCannotBeReadBackFailsBeforeAnythingIsReplaced) {
    const std::string zip = backup_of("backup", {"notes.json", "wins.json"});
    seed("current", {"notes.json", "wins.json"});
    rs::stage(zip, base(), kPassword);
    fs::remove(rs::pending_dir(base()) + "/files/wins.json");
    as_new_copy();
    for (int start = 1; start <= 3; ++start) {
        const auto result = rs::apply_pending(base(), data(), 0.0);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, rs::FAILED);
        EXPECT_EQ(result->safety_dir, "") << "nothing was replaced";
        EXPECT_EQ(result->failures, start);
        EXPECT_EQ(current("notes.json"), text_for("notes.json", "current"));
    }
    // After three failed starts the report offers to set it aside.
    const auto aside = rs::set_aside(base());
    ASSERT_TRUE(aside);
    EXPECT_TRUE(aside->ends_with("-restore-set-aside"));
    EXPECT_TRUE(fs::exists(*aside + "/manifest.json"));
    EXPECT_FALSE(fs::exists(rs::pending_dir(base())));
    EXPECT_FALSE(rs::apply_pending(base(), data(), 0.0));
    EXPECT_EQ(current("notes.json"), text_for("notes.json", "current"));
    EXPECT_FALSE(rs::set_aside(base()));
}

// ------------------------------------------------------------ relaunch

TEST_F(RestoreStagingTest, RelaunchStartsThisProgramWithTheFlagOnce) {
    const std::vector<std::string> command = rs::relaunch_command();
    ASSERT_EQ(command.size(), 2u);
    EXPECT_EQ(command[1], "--after-restore");
    EXPECT_TRUE(fs::exists(command[0]));
    EXPECT_TRUE(rs::relaunch());
    ASSERT_EQ(life().starts().size(), 1u);
    EXPECT_EQ(life().starts()[0].argv, command);
    EXPECT_EQ(life().starts()[0].workdir, fs::path(command[0]).parent_path().string());

    test::LogCapture log;
    life().fail_starts(1);
    EXPECT_FALSE(rs::relaunch());
    EXPECT_EQ(log.warnings("could not start Orvane again to finish a restore: the fake refused the start"), 1);
    EXPECT_FALSE(rs::relaunch([](const auto&, const auto&, std::string* e) {
        *e = "no";
        return false;
    }));
}

}  // namespace restore_staging_test
}  // namespace orvane::safety
