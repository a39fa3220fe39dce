// Delete all data on a temporary data root with the fake credential store
// and a scripted lister: what goes, what stays, the credential targets and
// the two passes.
#include "safety/local_wipe.h"

#include <set>

#include "backup_fixture.h"
#include "core/log_capture.h"

namespace orvane::safety {
namespace local_wipe_test {

using namespace test_support;
namespace lw = local_wipe;

class LocalWipeTest : public BackupRoot {
protected:
    // Everything the program keeps, the models folder, and what the person keeps.
    void populate() {
        for (const char* f : {"config.json", "conversation.json", "stats.json", "usage_stats.json",
                              "config.json.tmp", "config.json.bad", "stats.json.tmp", "usage_stats.json.tmp"})
            write(f, "{}");
        write("data/missions.json", "{}");
        write("data/learning_media/a.mp3", "mp3");
        write("backups/data/2026-09-01_101010/config.json", "{}");
        write("backups/data/2026-09-02_101010-before-restore/data/notes.json", "{}");
        write("restore_pending/files/notes.json", "{}");
        write("restore_pending/manifest.json", R"({"files":["notes.json"]})");
        write("encrypted_backups/orvane-data-20260901-101010.zip", "PK");
        write("models/whisper/model.bin", "weights");
    }
    std::set<std::string> everything_left() {
        std::set<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(base()))
            if (e.is_regular_file()) out.insert(fs::relative(e.path(), base()).string());
        return out;
    }
    std::string models() { return root.file("models"); }
    json config_data() {
        return json{{"local_client_tokens", {{"cl_plain01", "tok"}, {"cl_both001", "tok"}}},
                    {"state",
                     {{"local_clients",
                       {{{"id", " cl_record1 "}}, {{"id", "cl_both001"}}, {{"id", ""}}, {{"name", "no id"}}, 5}}}}};
    }
    std::vector<std::string> listed = {"local_client_cl_orphan1", "local_client_cl_record1", "backup_password",
                                       "something_else", "local_client_"};
    lw::UserLister lister() {
        return [this](const std::string& service) {
            return service == "Vardenne" ? listed : std::vector<std::string>{};
        };
    }
};

TEST_F(LocalWipeTest, OnlyTheEncryptedBackupsAreLeft) {
    populate();
    creds().seed("Vardenne", "backup_password", "pw");
    const lw::Remaining before = lw::remaining(base(), config_data(), models(), &creds(), lister());
    EXPECT_EQ(before.files.size(), 12u);
    EXPECT_EQ(before.credentials, (std::vector<lw::Target>{{"Vardenne", "backup_password"}}));
    test::LogCapture log;
    const lw::WipeResult first = lw::wipe(base(), config_data(), models(), &creds(), lister());
    EXPECT_EQ(everything_left(), (std::set<std::string>{"encrypted_backups/orvane-data-20260901-101010.zip"}));
    // Eight files, then data, backups/data, restore_pending and the models.
    EXPECT_EQ(first.files, 12);
    EXPECT_TRUE(fs::exists(root.file("backups"))) << "only backups/data goes";
    EXPECT_EQ(log.infos("wipe: 12 file(s) or folder(s) and 1 credential(s) deleted"), 1);
    EXPECT_TRUE(lw::remaining(base(), config_data(), models(), &creds(), lister()).empty());
    const lw::WipeResult second = lw::wipe(base(), config_data(), models(), &creds(), lister());
    EXPECT_EQ(second.files, 0);
    EXPECT_EQ(second.credentials, 0);
}

TEST_F(LocalWipeTest, TheTargetsAreTheProgramsOwnCredentialsAndNoOthers) {
    const std::vector<lw::Target> expected{
        {"Vardenne", "anthropic_api_key"},
        {"Vardenne", "backup_password"},
        {"Orvane", "local_data_key"},
        {"Zuveve Session", "session_token"},
        {"Vardenne", "local_client_cl_record1"},
        {"Vardenne", "local_client_cl_both001"},
        {"Vardenne", "local_client_cl_plain01"},
        {"Vardenne", "local_client_cl_orphan1"},
    };
    EXPECT_EQ(lw::credential_targets(config_data(), lister()), expected);
    EXPECT_EQ(lw::names(expected)[4], "Vardenne / local_client_cl_record1");
    // A configuration that is not an object, and a lister that fails.
    const auto bare = lw::credential_targets(json::array(), [](const std::string&) -> std::vector<std::string> {
        throw std::runtime_error("locked");
    });
    EXPECT_EQ(bare, std::vector<lw::Target>(expected.begin(), expected.begin() + 4));

    // Against the store: every target that held a value goes and is
    // counted; the same prefix elsewhere and other names under Vardenne stay.
    for (const auto& [service, user] : expected) creds().seed(service, user, "secret");
    creds().seed("Vardenne", "local_client_cl_plain01", "");  // an empty entry is not counted
    creds().seed("Other", "local_client_cl_orphan1", "keep");
    creds().seed("Vardenne", "something_else", "keep");
    creds().seed("Vardenne", "local_client_cl_orphan2", "secret");  // not listed: the lister decides
    listed.push_back("local_client_cl_orphan2");
    test::LogCapture log;
    EXPECT_EQ(lw::delete_credentials(config_data(), &creds(), lister()), 8);
    for (const auto& [service, user] : expected) EXPECT_FALSE(creds().peek(service, user)) << user;
    EXPECT_FALSE(creds().peek("Vardenne", "local_client_cl_orphan2"));
    EXPECT_EQ(creds().peek("Other", "local_client_cl_orphan1"), "keep");
    EXPECT_EQ(creds().peek("Vardenne", "something_else"), "keep");
    EXPECT_FALSE(log.mentions("secret"));
    EXPECT_EQ(lw::delete_credentials(config_data(), &creds(), lister()), 0) << "a second pass counts zero";
}

TEST_F(LocalWipeTest, TheDefaultsAreTheOsStoreAndItsListing) {
    creds().seed("Vardenne", "local_client_cl_orphan9", "secret");
    creds().seed("Vardenne", "anthropic_api_key", "sk");
    EXPECT_EQ(lw::delete_credentials(json::object()), 2);
    EXPECT_EQ(creds().size(), 0u);
    // Without a credential store nothing is asked and the files still go.
    creds().seed("Vardenne", "anthropic_api_key", "sk");
    creds().set_mode(os::fake::FakeCredentialStore::Mode::Absent);
    populate();
    const auto r = lw::wipe(base(), json::object(), "");
    EXPECT_EQ(r.credentials, 0);
    EXPECT_GT(r.files, 0);
    creds().set_mode(os::fake::FakeCredentialStore::Mode::Working);
    EXPECT_EQ(creds().peek("Vardenne", "anthropic_api_key"), "sk");
    // Deletes that fail count what was held and raise nothing.
    creds().set_mode(os::fake::FakeCredentialStore::Mode::FailDelete);
    EXPECT_EQ(lw::delete_credentials(json::object(), &creds(), lister()), 1);
    EXPECT_EQ(lw::remaining(base(), json::object(), "", &creds(), lister()).credentials,
              (std::vector<lw::Target>{{"Vardenne", "anthropic_api_key"}}));
}

TEST_F(LocalWipeTest, TheFinalPassTakesWhatWasWrittenInBetween) {
    populate();
    lw::wipe(base(), config_data(), models(), &creds(), lister());
    const lw::FinalPass asked{base(), config_data(), models()};
    // A store and a quit handler write again between the passes, and a new
    // data key appears.
    write("data/missions.json", "{}");
    write("config.json", "{}");
    creds().seed("Orvane", "local_data_key", "k");
    const auto pass = lw::run_final_pass(asked);
    ASSERT_TRUE(pass);
    EXPECT_EQ(pass->files, 2);
    EXPECT_EQ(pass->credentials, 1);
    EXPECT_EQ(everything_left(), (std::set<std::string>{"encrypted_backups/orvane-data-20260901-101010.zip"}));
}

}  // namespace local_wipe_test
}  // namespace orvane::safety
