// The health check, Backup Data Now and the two data-safety rehearsals of
// the developer section, through their handlers, offscreen: the rows of a
// fresh install and of a window without an engine, the snapshot of an
// empty root, the restore rehearsal on a correct build and with one store
// that cannot be put back, and the delete-all rehearsal against its
// pretend credential store; each rehearsal in a scratch folder of its own
// that is gone afterwards, and the real keyring never asked.
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>

#include "ai/conversation_store.h"
#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/store_files.h"
#include "data/brain_dump_store.h"
#include "data/cowork.h"
#include "data/mission_store.h"
#include "data/rhythm.h"
#include "fakes/dev_results.h"
#include "fakes/developer_frame.h"
#include "fakes/scripted_engine.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/health_rehearsals.h"
#include "gui/developer/dev_tools/result_dialog.h"
#include "oslayer/fake/fake_os.h"
#include "safety/encrypted_backup.h"

namespace fs = std::filesystem;
using namespace orvane;
using namespace orvane::gui::dev_tools;
using orvane::gui::dashboard::Dashboard;

namespace {

using orvane::test::ShownResult;

struct HealthRows : ::testing::Test {
    os::fake::ScopedFakePlatform platform;
    test::ScopedEnv no_env{"ZUVEVE_DEV", std::nullopt};
    test::TempDir dir;
    // The scratch folders go here, so the test sees every one of them.
    test::TempDir tmp;
    test::ScopedEnv tmpdir{"TMPDIR", tmp.path()};
    ConfigManager config{dir.file("config.json"), default_config()};
    MissionStore missions{dir.file("data/missions.json")};
    ai::ProfileStore profiles{dir.file("data/profile.json")};
    ai::ConversationStore conversation{dir.file("conversation.json")};
    RhythmStore rhythm{dir.file("data/rhythm.json")};
    CoworkStore cowork{dir.file("data/cowork.json")};
    BrainDumpStore brain{dir.file("data/brain_dump.json")};
    orvane::test::DeveloperFrame frame;
    test::FakeUiPorts ui;
    test::DevResults results{ui};
    std::unique_ptr<Dashboard> window;
    DevTools* tools = nullptr;

    HealthRows() {
        gui::dashboard::WindowStores stores;
        stores.mission_store = &missions;
        stores.profile_store = &profiles;
        stores.conversation = &conversation;
        stores.rhythm_store = &rhythm;
        stores.cowork_store = &cowork;
        stores.brain_dump_store = &brain;
        window = std::make_unique<Dashboard>(ui, frame, &config, false, stores, orvane::test::placeholder_pages());
    }
    ~HealthRows() override {
        window.reset();
    }
    // Out of developer mode the settings page builds no section of its own;
    // this one is built as the page would, on a DevTools handed `forcing`.
    DevTools& make(DevTools::ForcingSources forcing = {}) {
        tools = new DevTools(*window, {}, std::move(forcing));
        tools->build_developer_section(QStringLiteral("#8A8F98"), window.get());
        return *tools;
    }
    DevTools& dev() { return tools ? *tools : make(); }
    QPushButton* button(const QString& label) {
        for (auto* b : dev().section()->findChildren<QPushButton*>())
            if (b->text() == label) return b;
        return nullptr;
    }
    // Presses and waits for the one result the press ends in.
    ShownResult press(const char* name) {
        const std::size_t before = results.shown().size();
        EXPECT_TRUE(dev().run_handler(name));
        EXPECT_TRUE(dev().wait_for_workers(60000));
        for (int i = 0; i < 500 && results.shown().size() == before; ++i) QTest::qWait(10);
        EXPECT_EQ(results.shown().size(), before + 1) << name;
        return results.shown().empty() ? ShownResult{} : results.last();
    }
    // The line of the health check's text that names the label.
    static QString row(const QString& text, const QString& label) {
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.mid(5, 24).trimmed() == label) return line;
        return {};
    }
    std::vector<std::string> scratch_left() const {
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(tmp.path())) left.push_back(entry.path().filename().string());
        return left;
    }
};

TEST_F(HealthRows, AFreshInstallPassesItsStoresAndFailsWithoutAnEngine) {
    const ShownResult r = press("_dev_run_health_check");
    EXPECT_EQ(r.title, QStringLiteral("Health check"));
    EXPECT_TRUE(r.error);
    const QString fresh = QStringLiteral("file doesn't exist yet (normal for new installs)");
    for (const char* label : {"mission_store", "brain_dump_store", "rhythm_store", "cowork_store"}) {
        SCOPED_TRACE(label);
        const QString line = row(r.message, QString::fromLatin1(label));
        EXPECT_TRUE(line.startsWith(QStringLiteral("  \u2713  "))) << line.toStdString();
        EXPECT_TRUE(line.endsWith(fresh)) << line.toStdString();
    }
    // A file that is there shows its path and its size.
    EXPECT_TRUE(row(r.message, QStringLiteral("config")).endsWith(QStringLiteral("bytes)")));
    EXPECT_TRUE(row(r.message, QStringLiteral("cowork")).endsWith(QStringLiteral("0 sessions, none active")));
    EXPECT_TRUE(row(r.message, QStringLiteral("AI engine")).endsWith(QStringLiteral("monitor or ai not set")));
    EXPECT_TRUE(row(r.message, QStringLiteral("AI client")).isEmpty());
    EXPECT_TRUE(row(r.message, QStringLiteral("chat widget")).startsWith(QStringLiteral("  \u2717  ")));
    // Two rows failed: the engine and the chat window.
    const int rows = static_cast<int>(r.message.count(QStringLiteral("\n  ")));
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("2 of %1 checks FAILED.\n\n").arg(rows)))
        << r.message.toStdString();
}

TEST_F(HealthRows, WithAnEngineTheClientAndChainAreChecked) {
    auto engine = std::make_shared<test::ScriptedEngine>();
    make({[engine]() -> std::shared_ptr<ai::ForcingEngine> { return engine; }, {}});
    QWidget chat;
    window->set_chat_widget(&chat);
    engine->answer("chain", json::array({"claude", "rule_based"}));
    ShownResult r = press("_dev_run_health_check");
    EXPECT_FALSE(r.error);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("All "))) << r.message.toStdString();
    EXPECT_EQ(
        row(r.message, QStringLiteral("AI client")),
        QStringLiteral("  \u2713  ") + QStringLiteral("AI client").leftJustified(24) + QStringLiteral("  constructed"));
    EXPECT_TRUE(
        row(r.message, QStringLiteral("provider chain (chat)")).endsWith(QStringLiteral("  claude, rule_based")));
    EXPECT_TRUE(row(r.message, QStringLiteral("chat widget")).endsWith(QStringLiteral("wired, cowork idle")));

    // No client and a chain that throws: two failed rows, the check goes on.
    engine->answer("client", false);
    engine->fail("chain", "router broke");
    r = press("_dev_run_health_check");
    EXPECT_TRUE(r.error);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("2 of "))) << r.message.toStdString();
    EXPECT_TRUE(row(r.message, QStringLiteral("AI client")).contains(QStringLiteral("couldn't construct")));
    EXPECT_TRUE(row(r.message, QStringLiteral("provider chain (chat)")).endsWith(QStringLiteral("  router broke")));
    window->set_chat_widget(nullptr);
}

TEST_F(HealthRows, BackupDataNowOfAnEmptyRootWritesNoFolder) {
    // Nothing of the snapshot's list is in the root.
    fs::remove(dir.file("config.json"));
    ASSERT_TRUE(dev().run_handler("_dev_backup_data_now"));
    EXPECT_FALSE(button(QStringLiteral("Backup Data Now"))->isEnabled());
    ASSERT_TRUE(dev().wait_for_workers(10000));
    QTRY_COMPARE_WITH_TIMEOUT(dev().backend_status()->text(), QStringLiteral("Nothing to back up"), 2000);
    EXPECT_TRUE(results.shown().empty());
    EXPECT_TRUE(button(QStringLiteral("Backup Data Now"))->isEnabled());
    const fs::path snapshots = fs::path(dir.path()) / "backups" / "data";
    EXPECT_TRUE(!fs::exists(snapshots) || fs::is_empty(snapshots));

    // With a store on disk the snapshot is written and named.
    write_text_atomic(dir.file("data/missions.json"), "{}");
    const ShownResult r = press("_dev_backup_data_now");
    EXPECT_EQ(r.title, QStringLiteral("Backup Data complete"));
    ASSERT_FALSE(fs::is_empty(snapshots));
    const fs::path folder = fs::directory_iterator(snapshots)->path();
    EXPECT_TRUE(r.message.contains(QString::fromStdString(folder.string())));
    EXPECT_TRUE(fs::exists(folder / "data" / "missions.json"));
}

TEST_F(HealthRows, TheRestoreRehearsalBringsEveryStoreBackAndLeavesNothing) {
    if (!safety::is_available()) GTEST_SKIP() << "no AES ZIP facility in this build";
    std::set<std::string> scratch;
    DevTools::ForcingSources forcing;
    forcing.before_restore_apply = [&](const std::string& data_dir) {
        scratch.insert(fs::path(data_dir).parent_path().parent_path().filename().string());
    };
    make(std::move(forcing));
    for (int press_no = 0; press_no < 2; ++press_no) {
        SCOPED_TRACE(press_no);
        ASSERT_TRUE(dev().run_handler("_dev_restore_rehearsal"));
        EXPECT_FALSE(button(QStringLiteral("Restore: rehearse on a scratch copy"))->isEnabled());
        ASSERT_TRUE(dev().wait_for_workers(60000));
        QTRY_COMPARE_WITH_TIMEOUT(static_cast<int>(results.shown().size()), press_no + 1, 5000);
        const ShownResult& r = results.last();
        EXPECT_EQ(r.title, QStringLiteral("Restore rehearsal"));
        EXPECT_FALSE(r.error) << r.message.toStdString();
        const QStringList lines = r.message.split(QLatin1Char('\n'));
        EXPECT_EQ(lines, (QStringList{QStringLiteral("Stores in the backup: 24"), QStringLiteral("Staged: 24"),
                                      QStringLiteral("Written over by the live stores before the restart: yes (that is "
                                                     "what the old restore lost)"),
                                      QStringLiteral("At the next start: applied"),
                                      QStringLiteral("Exactly as the backup had them: 24 of 24"),
                                      QStringLiteral("Copy of what was replaced: yes")}));
        EXPECT_TRUE(button(QStringLiteral("Restore: rehearse on a scratch copy"))->isEnabled());
        EXPECT_TRUE(scratch_left().empty());
    }
    ASSERT_EQ(scratch.size(), 2u);
    for (const std::string& name : scratch) EXPECT_EQ(name.rfind(kRestoreScratchPrefix, 0), 0u) << name;
    // The real data root was never written.
    EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "restore_pending"));
    EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "backups"));
}

TEST_F(HealthRows, AStoreThatCannotBePutBackIsNamedAsNotMatching) {
    if (!safety::is_available()) GTEST_SKIP() << "no AES ZIP facility in this build";
    DevTools::ForcingSources forcing;
    forcing.before_restore_apply = [](const std::string& data_dir) {
        fs::permissions(fs::path(data_dir) / "notes.json", fs::perms::owner_read, fs::perm_options::replace);
    };
    make(std::move(forcing));
    const ShownResult r = press("_dev_restore_rehearsal");
    EXPECT_EQ(r.title, QStringLiteral("Restore rehearsal"));
    EXPECT_TRUE(r.error);
    const QStringList lines = r.message.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 7) << r.message.toStdString();
    EXPECT_EQ(lines[3], QStringLiteral("At the next start: failed"));
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("Not matching: ")));
    EXPECT_TRUE(lines[6].mid(14).split(QStringLiteral(", ")).contains(QStringLiteral("notes.json")))
        << lines[6].toStdString();
    EXPECT_TRUE(scratch_left().empty());
}

TEST_F(HealthRows, TheDeleteAllRehearsalLeavesOnlyTheArchiveAndForeignCredentials) {
    auto& keyring = platform.fake.credentials;
    keyring.seed("Vardenne", "anthropic_api_key", "kept");
    const int reads = keyring.get_calls();
    for (int press_no = 0; press_no < 2; ++press_no) {
        SCOPED_TRACE(press_no);
        ASSERT_TRUE(dev().run_handler("_dev_delete_all_rehearsal"));
        EXPECT_FALSE(button(QStringLiteral("Delete all: rehearse on a scratch copy"))->isEnabled());
        ASSERT_TRUE(dev().wait_for_workers(60000));
        QTRY_COMPARE_WITH_TIMEOUT(static_cast<int>(results.shown().size()), press_no + 1, 5000);
        const ShownResult& r = results.last();
        EXPECT_EQ(r.title, QStringLiteral("Delete all rehearsal"));
        EXPECT_FALSE(r.error) << r.message.toStdString();
        const QStringList lines = r.message.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 11) << r.message.toStdString();
        EXPECT_EQ(lines[0],
                  QStringLiteral("Orvane credentials before: 8 (one of them an orphan the settings file had lost)"));
        EXPECT_EQ(lines[1], QStringLiteral("Orvane credentials left: 0"));
        EXPECT_EQ(lines[2], QStringLiteral("Other credentials untouched: 2 of 2"));
        EXPECT_EQ(lines[3], QStringLiteral("Files left: encrypted_backups/orvane-data-rehearsal.zip"));
        EXPECT_EQ(lines.mid(4), (QStringList{QStringLiteral("Deleted: Vardenne / anthropic_api_key"),
                                             QStringLiteral("Deleted: Vardenne / backup_password"),
                                             QStringLiteral("Deleted: Orvane / local_data_key"),
                                             QStringLiteral("Deleted: Zuveve Session / session_token"),
                                             QStringLiteral("Deleted: Vardenne / local_client_cl_claude01"),
                                             QStringLiteral("Deleted: Vardenne / local_client_cl_chrome01"),
                                             QStringLiteral("Deleted: Vardenne / local_client_cl_plain01")}));
        EXPECT_TRUE(scratch_left().empty());
    }
    // The OS credential store was never asked.
    EXPECT_EQ(keyring.get_calls(), reads);
    EXPECT_EQ(keyring.remove_calls(), 0);
    EXPECT_EQ(keyring.peek("Vardenne", "anthropic_api_key"), "kept");
    EXPECT_TRUE(fs::exists(dir.file("config.json")));
}

}  // namespace
