// Putting a backup back and deleting all data, the window's side, offscreen
// over a temporary data root with the fake OS layer: the restore's
// questions, passwords and refusals over real archives, the restart, the
// report at start, and the wipe's questions and the order of its steps.
// Every box is answered by the fake ports; nothing real is touched.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <deque>
#include <filesystem>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/log_capture.h"
#include "core/store_files.h"
#include "fakes/settings_services.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/preferences/settings/data_safety.h"
#include "gui/toolkit/surfaces/system_words.h"
#include "gui/settings/safety_window.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "monitor/enforcer.h"
#include "monitor/hosts_file.h"
#include "oslayer/fake/fake_os.h"
#include "oslayer/fake/fake_process_life.h"
#include "safety/encrypted_backup.h"
#include "safety/restore_staging.h"

namespace orvane::gui::settings_page {
namespace data_safety_test {

namespace fs = std::filesystem;
namespace rs = safety::restore_staging;
namespace lw = safety::local_wipe;

constexpr char kPassword[] = "right one";

class DataSafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root.file("data"));
        config = std::make_unique<ConfigManager>(root.file("config.json"), default_config());
        configure(config.get());
    }
    void TearDown() override { configure(nullptr); }

    // The real staging over the temporary root; everything else recorded.
    std::unique_ptr<DataSafety> make(bool agent_access = true) {
        DataSafetyOptional optional;
        if (agent_access) optional.stop_agent_access = [this] { steps.push_back("agent access"); };
        return std::make_unique<DataSafety>(*config, window, ui, DataSafetyPlaces{root.path(), root.file("models")},
                                            std::move(optional));
    }
    // A fresh script for the next case of a table.
    void fresh() {
        steps.clear();
        ui.boxes.clear();
        ui.confirms.clear();
        ui.secrets.clear();
    }
    std::string backup() {
        write_text_atomic(root.file("data/notes.json"), R"([{"text":"caf\u00e9"}])");
        write_text_atomic(root.file("stats.json"), "{}");
        const std::string zip = safety::create_encrypted_backup(root.file("data"), root.file("encrypted_backups"),
                                                                kPassword, {root.file("stats.json")});
        return zip;
    }

    os::fake::ScopedFakePlatform platform;
    os::fake::ScopedFakeProcessLife lives;
    test::TempDir root;
    std::unique_ptr<ConfigManager> config;
    test::FakeUiPorts ui = [] {
        test::FakeUiPorts p;
        p.stage = [](const std::string& zip, const std::string& r, const std::string& password) {
            return rs::stage(zip, r, password);
        };
        p.set_aside = [](const std::string& r) { return rs::set_aside(r); };
        p.hosts = {true, 2};
        return p;
    }();
    std::vector<std::string>& steps = ui.steps;
    test::SafetyWindow window{ui.steps};
};

// ------------------------------------------------------------ restore

TEST_F(DataSafetyTest, ThreePasswordsAreAskedAndTheRightOneStages) {
    ui.picked = QString::fromStdString(backup());
    struct Case {
        const char* name;
        std::vector<std::optional<QString>> typed;
        int prompts;
        bool staged;
        const char* last_alert;  // empty: none beyond the restart's
    };
    const Case cases[] = {
        {"right first", {QStringLiteral("  right one ")}, 1, true, ""},
        {"right third", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("right one")}, 3, true, ""},
        {"wrong three times",
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
         3,
         false,
         "alert: Restore | Couldn't unlock the backup.  Wrong password."},
        {"cancelled at the second", {QStringLiteral("a"), std::nullopt}, 2, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        steps.clear();
        rs::discard(root.path());
        fresh();
        ui.confirms = {true};
        ui.secrets.assign(c.typed.begin(), c.typed.end());
        auto safety = make();
        safety->restore_from_backup();
        EXPECT_EQ(ui.count("secret: Backup password | This backup is encrypted.  Enter its password:"), c.prompts);
        EXPECT_EQ(rs::pending(root.path()).size(), c.staged ? 2u : 0u);
        if (c.staged) {
            EXPECT_EQ(steps, (std::vector<std::string>{
                                 "pick: Choose a backup to restore in " + root.file("encrypted_backups") +
                                     " Backup archives (*.zip)",
                                 "relaunch", "exit: restart to put a backup back", "monitor saved", "quit"}));
            EXPECT_EQ(ui.boxes.back(),
                      "alert: Putting your backup back | 2 file(s) from the backup are ready.  Orvane closes now and "
                      "opens again in a moment with them in place.");
        } else {
            EXPECT_EQ(steps.size(), 1u) << "only the picker: no restart, no quit";
            if (*c.last_alert) {
                EXPECT_EQ(ui.boxes.back(), c.last_alert);
            }
        }
    }
}

TEST_F(DataSafetyTest, ThePasswordBoxNeverShowsWhatIsTyped) {
    ui.picked = QString::fromStdString(backup());
    // The program's own boxes: the question is answered Yes, then the
    // password box is looked at and cancelled.
    ui.real_boxes = true;
    auto safety = make();
    int questions = 0;
    bool masked = false, seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* m = qobject_cast<controls::ZuveveModal*>(top);
            if (!m || !m->isVisible()) continue;
            if (!m->input()) {
                ++questions;
                m->ok_button()->click();
                continue;
            }
            seen = true;
            masked = m->input()->echoMode() == QLineEdit::Password;
            m->reject();
        }
    });
    poll.start();
    safety->restore_from_backup();
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(masked);
    EXPECT_FALSE(fs::exists(rs::pending_dir(root.path()))) << "a cancelled password stages nothing";
}

TEST_F(DataSafetyTest, TheQuestionComesFirstAndNoChangesNothing) {
    ui.picked = QString::fromStdString(backup());
    fresh();  // No to the question
    auto safety = make();
    safety->restore_from_backup();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0], std::string("confirm: Put this backup back? | ") +
                                 controls::plain_html(QString::fromUtf8(RESTORE_CONFIRM_TEXT)).toStdString() +
                                 " [Yes/No]");
    EXPECT_FALSE(fs::exists(rs::pending_dir(root.path())));
    ui.picked.clear();  // the picker cancelled: not even the question
    safety->restore_from_backup();
    EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST_F(DataSafetyTest, WhatCannotBeReadIsSaidInPlainWordsAndChangesNothing) {
    const std::string not_zip = root.file("notes.zip");
    test::write_bytes(not_zip, "just some text");
    fs::create_directories(root.file("other"));
    test::write_bytes(root.file("other/readme.txt"), "no stores here");
    const std::string empty_zip = safety::create_encrypted_backup(root.file("other"), root.file("out"), kPassword, {});
    struct Case {
        const char* name;
        std::string zip;
        std::function<std::vector<std::string>(const std::string&, const std::string&, const std::string&)> stage;
        std::string alert;
    };
    const Case cases[] = {
        {"not a zip", not_zip, {}, "That file is not a backup Orvane can open. Nothing has been changed."},
        {"nothing recognisable", empty_zip, {}, "No recognisable Orvane data files in this backup."},
        {"unreadable",
         not_zip,
         [](const std::string&, const std::string&, const std::string&) -> std::vector<std::string> {
             throw safety::BackupUnreadable("notes.json in this backup is damaged, so it can't be put back. Nothing "
                                            "has been changed.");
         },
         "notes.json in this backup is damaged, so it can't be put back. Nothing has been changed."},
        {"no encryption library",
         not_zip,
         [](const std::string&, const std::string&, const std::string&) -> std::vector<std::string> {
             throw safety::EncryptionUnavailable();
         },
         kRestoreNoAesText},
        {"another failure",
         not_zip,
         [](const std::string&, const std::string&, const std::string&) -> std::vector<std::string> {
             throw std::system_error(std::make_error_code(std::errc::no_space_on_device));
         },
         "Couldn't read that backup (system error). Nothing has been changed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        steps.clear();
        ui.picked = QString::fromStdString(c.zip);
        fresh();
        ui.confirms = {true};
        const auto real_staging = ui.stage;
        if (c.stage) ui.stage = c.stage;
        auto safety = make();
        safety->restore_from_backup();
        ui.stage = real_staging;
        EXPECT_EQ(ui.boxes.back(), "alert: Restore | " + c.alert);
        EXPECT_EQ(ui.count("secret"), 0);
        EXPECT_EQ(steps.size(), 1u) << "no restart";
        EXPECT_FALSE(fs::exists(rs::pending_dir(root.path())));
    }
}

TEST_F(DataSafetyTest, AFailedRestartSaysToOpenOrvaneAgain) {
    ui.relaunch_ok = false;
    fresh();
    auto safety = make();
    EXPECT_FALSE(safety->finish_restore_by_restarting(24));
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1],
              "alert: Open Orvane again to finish | Orvane couldn't start again by itself.  Open it the way you "
              "usually do and your backup goes in before anything else loads.  Until then nothing has changed.");
    EXPECT_EQ(steps, (std::vector<std::string>{"relaunch", "exit: restart to put a backup back", "monitor saved",
                                               "quit"}));
}

TEST_F(DataSafetyTest, TheReportAtStartSaysWhatBecameOfIt) {
    struct Case {
        RestoreResult result;
        std::string box;
    };
    const std::vector<std::string> two{"notes.json", "stats.json"};
    const Case cases[] = {
        {{"applied", two, "/r/backups/data/x-before-restore"},
         "alert: Backup restored | Your backup is back: 2 file(s) put back in place.  What they replaced is kept in "
         "/r/backups/data/x-before-restore, in case you want any of it."},
        {{"applied", two, ""}, "alert: Backup restored | Your backup is back: 2 file(s) put back in place."},
        {{"waiting", two, ""},
         "alert: Your backup is still waiting | A backup is waiting to go back in, but the copy of Orvane that was "
         "closing had not finished yet, so everything was left as it was.  It goes in the next time Orvane starts."},
        {{"failed", two, "/r/s<1>", 1},
         "alert: Your backup did not go back in | Something went wrong part way through putting your backup back.  "
         "The backup's files are kept, and they all go back the next time Orvane starts.  A copy of what was here "
         "before is in /r/s&lt;1&gt;."},
        {{"failed", two, "", 2},
         "alert: Your backup did not go back in | Something went wrong part way through putting your backup back.  "
         "The backup's files are kept, and they all go back the next time Orvane starts.  Nothing here was "
         "replaced."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        fresh();
        auto safety = make();
        safety->report_restore_at_start(c.result);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0], c.box);
    }
    fresh();
    make()->report_restore_at_start(std::nullopt);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(DataSafetyTest, AStagingThatKeepsFailingCanBeSetAside) {
    fs::create_directories(root.file("restore_pending"));
    test::write_bytes(root.file("restore_pending/manifest.json"), R"({"files":["notes.json"],"failures":3})");
    for (bool take : {false, true}) {
        fresh();
        ui.confirms = {take};
        auto safety = make();
        safety->report_restore_at_start(RestoreResult{"failed", {"notes.json"}, "", 3});
        EXPECT_NE(ui.boxes[0].find("[Set the waiting backup aside/OK]"), std::string::npos);
        EXPECT_EQ(fs::exists(rs::pending_dir(root.path())), !take);
        if (take) {
            ASSERT_EQ(ui.boxes.size(), 2u);
            EXPECT_NE(ui.boxes[1].find("The waiting backup was set aside in " + root.file("backups/data/")),
                      std::string::npos);
            EXPECT_NE(ui.boxes[1].find("-restore-set-aside.  Nothing else was changed."), std::string::npos);
        }
    }
}

// ------------------------------------------------------------ delete all data

TEST_F(DataSafetyTest, EnterAtTheQuestionsCancels) {
    ui.picked = QString::fromStdString(backup());
    ui.real_boxes = true;
    for (bool wipe : {false, true}) {
        SCOPED_TRACE(wipe ? "wipe" : "restore");
        steps.clear();
        int asked = 0;
        bool cancel_default = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<controls::ZuveveModal*>(top); m && m->isVisible() && m->cancel_button()) {
                    ++asked;
                    cancel_default = m->cancel_button()->isDefault() && !m->ok_button()->isDefault();
                    QTest::keyClick(m, Qt::Key_Return);
                }
        });
        poll.start();
        auto safety = make();
        wipe ? safety->wipe_all_data() : safety->restore_from_backup();
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(cancel_default);
        EXPECT_EQ(steps.size(), wipe ? 0u : 1u) << "only the picker";
        EXPECT_FALSE(fs::exists(rs::pending_dir(root.path())));
    }
}

TEST_F(DataSafetyTest, CancelAtEitherBoxDoesNothing) {
    for (const std::deque<bool>& answers : {std::deque<bool>{false}, std::deque<bool>{true, false}}) {
        steps.clear();
        fresh();
        ui.confirms = answers;
        auto safety = make();
        safety->wipe_all_data();
        EXPECT_TRUE(steps.empty());
        EXPECT_EQ(ui.count("alert"), 0);
    }
}

TEST_F(DataSafetyTest, TheWipeStopsEveryWriterFirstAndSaysWhatItDid) {
    config->set_api_key("sk-ant-kept-until-the-wipe");
    fresh();
    ui.confirms = {true, true};
    // When the first file goes, the key is already gone from memory.
    std::string key_at_wipe = "unread";
    ui.wipe_with = [&](const std::string&, const json&, const std::string&) {
        key_at_wipe = config->get_api_key();
        return lw::WipeResult{};
    };
    test::LogCapture log;
    auto safety = make();
    safety->wipe_all_data();
    EXPECT_EQ(steps, (std::vector<std::string>{"monitor unsaved", "sync", "agent access",
                                               "wipe " + root.path() + " " + root.file("models"), "final pass asked",
                                               "log-on off", "hosts", "exit: wipe all data", "quit"}));
    EXPECT_EQ(key_at_wipe, "");
    // The configuration's saves stop before anything else, the files go last.
    EXPECT_EQ(log.lines_with("wipe: "),
              (std::vector<std::string>{"wipe: config saves off OK", "wipe: monitor OK", "wipe: sync OK",
                                        "wipe: agent access OK", "wipe: api_key OK", "wipe: files and credentials OK"}));
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[0], "confirm: Delete all Orvane data? | " + in_system_words(QString::fromUtf8(kWipeText)).toStdString() +
                                 " [Yes/Cancel]");
    EXPECT_EQ(ui.boxes[1], std::string("confirm: Really delete everything? | ") + kWipeAgainText + " [OK/Cancel]");
    EXPECT_EQ(ui.boxes[2], "alert: Orvane wiped | " + in_system_words(QString::fromUtf8(kWipedText)).toStdString());
#ifndef _WIN32
    // Linux keeps its keys in the login keyring: no box names Windows.
    for (const std::string& box : ui.boxes) {
        EXPECT_EQ(box.find("Credential Manager"), std::string::npos) << box;
        EXPECT_EQ(box.find("this PC"), std::string::npos) << box;
    }
    EXPECT_NE(ui.boxes[0].find("Every key Orvane keeps in your login keyring"), std::string::npos);
#endif
    for (const char* name : {"config saves off", "monitor", "sync", "agent access", "api_key", "files and credentials"})
        EXPECT_EQ(log.infos(std::string("wipe: ") + name + " OK"), 1) << name;
    EXPECT_EQ(log.infos("hosts cleanup ok=True removed=2"), 1);
}

TEST_F(DataSafetyTest, AFailingStepIsLoggedAndTheLastBoxSaysWhatIsLeft) {
    ui.hosts = {false, 0};  // no administrator rights
    ui.left.files = {"data"};
    ui.left.credentials = {{"Vardenne", "anthropic_api_key"}, {"Orvane", "local_data_key"}};
    window.sync = [] { throw std::runtime_error("sync is busy"); };
    fresh();
    test::LogCapture log;
    auto safety = make();
    safety->perform_wipe();
    EXPECT_EQ(log.warnings("wipe: sync failed: std::runtime_error"), 1);
    EXPECT_EQ(log.infos("hosts cleanup ok=False removed=0"), 1);
    EXPECT_EQ(steps.back(), "quit") << "every later step still ran";
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0],
              "alert: Orvane wiped | Orvane deleted what it could, but some of it is still on this computer:<br>"
              "&nbsp;&nbsp;\u2022 1 of its files or folders, which could not be deleted (the log names them)<br>"
              "&nbsp;&nbsp;\u2022 2 of its keys in " + credential_store_name().toStdString() +
                  ", which could not be removed<br>&nbsp;&nbsp;"
              "\u2022 Any lines Orvane added to the hosts file: removing them needs administrator rights<br><br>The "
              "app will now close.");
}

TEST_F(DataSafetyTest, TheWipeOverTheRealStepsLeavesOnlyTheEncryptedBackups) {
    // The configuration names a client; the credential store holds it.
    config->set({"state", "local_clients"}, json::array({json{{"id", "cl_00000001"}}}));
    auto& creds = platform.fake.credentials;
    creds.seed("Vardenne", "local_client_cl_00000001", "token");
    creds.seed("Vardenne", "backup_password", "pw");
    creds.seed("Zuveve Session", "session_token", "s");
    creds.seed("Other", "keep", "k");
    write_text_atomic(root.file("data/notes.json"), "[]");
    fs::create_directories(root.file("encrypted_backups"));
    fs::create_directories(root.file("models"));
    test::write_bytes(root.file("encrypted_backups/orvane-data-20260101-010101.zip"), "PK");
    test::write_bytes(root.file("models/m.gguf"), "weights");
    // A hosts file of our own with one tagged line; administrator rights.
    const std::string hosts_path = root.file("hosts");
    test::write_bytes(hosts_path, QByteArray::fromStdString("127.0.0.1 localhost\n127.0.0.1 example.com " + std::string(hosts::ZUVEVE_TAG) + "\n"));
    platform.fake.machine.admin = true;
    // The real wipe and its passes; the log-on entry, exit and quit recorded.
    ui.wipe_with = [](const std::string& r, const json& c, const std::string& m) { return lw::wipe(r, c, m); };
    ui.left_with = [](const std::string& r, const json& c, const std::string& m) { return lw::remaining(r, c, m); };
    std::optional<lw::FinalPass> final_pass;
    ui.final_pass_with = [&final_pass](const std::string& r, const json& c, const std::string& m) {
        final_pass = lw::FinalPass{r, c, m};
    };
    ui.hosts_with = [&] { return remove_all_zuveve_entries(HostsPaths{hosts_path, root.file("hosts.bak")}); };
    fresh();
    auto safety = make(/*agent_access=*/false);
    safety->perform_wipe();
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root.path()))
        if (e.is_regular_file()) files.push_back(fs::relative(e.path(), root.path()).string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"encrypted_backups/orvane-data-20260101-010101.zip", "hosts"}));
    EXPECT_EQ(test::read_bytes(hosts_path).toStdString(), "127.0.0.1 localhost\n");
    EXPECT_EQ(creds.size(), 1u);
    EXPECT_TRUE(creds.peek("Other", "keep"));
    EXPECT_EQ(ui.boxes.back(), "alert: Orvane wiped | " + in_system_words(QString::fromUtf8(kWipedText)).toStdString());
    ASSERT_TRUE(final_pass);
    // Saves stay off: a later setting change writes no config.json.
    config->set({"settings", "theme"}, "light");
    EXPECT_FALSE(fs::exists(root.file("config.json")));
    // The final pass takes what a writer made in between.
    write_text_atomic(root.file("data/notes.json"), "[]");
    EXPECT_EQ(lw::run_final_pass(*final_pass)->files, 1);
    EXPECT_EQ(steps, (std::vector<std::string>{"monitor unsaved", "sync",
                                               "wipe " + root.path() + " " + root.file("models"), "final pass asked",
                                               "log-on off", "hosts", "exit: wipe all data", "quit"}));
}

// ------------------------------------------------------------ the section

TEST_F(DataSafetyTest, TheSectionsButtonsRunTheFlows) {
    SettingsServices s = orvane::test::settings_services(*config);
    s.core.is_dev_mode = [] { return false; };
    SettingsPage page(std::move(s));
    auto safety = make();
    std::unique_ptr<surfaces::CollapsibleSection> section(safety->make_backup_restore_section(page, nullptr));
    const auto& c = safety->controls();
    ASSERT_TRUE(c.download && c.restore && c.wipe && c.backups);
    EXPECT_EQ(c.restore->text(), QStringLiteral("Restore from backup\u2026"));
    EXPECT_EQ(c.wipe->text(), QStringLiteral("Delete all Orvane data\u2026"));
    fresh();
    c.download->click();
    c.restore->click();  // the picker is cancelled
    c.wipe->click();     // the first box is cancelled
    c.export_config->click();
    c.import_config->click();
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0], "download");
    EXPECT_EQ(steps[1].rfind("pick: Choose a backup to restore", 0), 0u) << steps[1];
    EXPECT_EQ(steps[2], "export config");
    EXPECT_EQ(steps[3], "import config");
    EXPECT_EQ(ui.count("confirm: Delete all Orvane data?"), 1);
}

}  // namespace data_safety_test
}  // namespace orvane::gui::settings_page
