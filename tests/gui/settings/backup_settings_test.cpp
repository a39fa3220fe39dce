// The encrypted backups' Settings block, offscreen, on a temporary data
// root with the fake credential store: the switch that asks for a
// password, frequency and the number kept through autosave, the folder
// picker, Back up now on its worker (with the real cause of a failure),
// and the status labels.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/worker_threads.h"
#include "core/backup_settings.h"
#include "fakes/settings_services.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/preferences/settings/backup_settings.h"
#include "gui/preferences/settings/settings_page.h"
#include "oslayer/fake/fake_os.h"
#include "safety/encrypted_backup.h"

using namespace orvane;
using namespace orvane::gui::settings_page;
namespace st = orvane::settings;
namespace fs = std::filesystem;

namespace {

struct BackupRig {
    os::fake::ScopedFakePlatform platform;
    test::TempDir dir;
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<SettingsPage> page;
    EncBackupBlock* block = nullptr;
    QWidget* widget = nullptr;
    QStringList infos, successes, warnings, errors;
    std::vector<std::optional<QString>> answers;  // the password dialog's, in turn
    int asked = 0;
    QString folder_answer;
    QString folder_started_at;
    bool aes = true;
    std::vector<std::string> spawned;
    int notes = 0;
    // The password question, the folder picker and the toasts, answered and
    // sorted by kind from the rig's script; every toast is also recorded
    // with its options.
    struct BackupPorts : orvane::test::FakeUiPorts {
        BackupRig* rig = nullptr;
        std::optional<QString> ask_secret(QWidget* parent, const QString& title, const QString& label) override {
            FakeUiPorts::ask_secret(parent, title, label);
            ++rig->asked;
            if (rig->answers.empty()) return std::nullopt;
            auto a = rig->answers.front();
            rig->answers.erase(rig->answers.begin());
            return a;
        }
        QString pick_folder(QWidget* parent, const QString& title, const QString& start) override {
            FakeUiPorts::pick_folder(parent, title, start);
            rig->folder_started_at = start;
            return rig->folder_answer;
        }
        void toast(QWidget* over, const QString& kind, const QString& text) override {
            FakeUiPorts::toast(over, kind, text);
            sort(kind, text);
        }
        void toast_with(QWidget* over, const QString& kind, const QString& text,
                        const gui::surfaces::ToastOptions& options) override {
            FakeUiPorts::toast_with(over, kind, text, options);
            sort(kind, text);
        }
        void sort(const QString& kind, const QString& text) {
            if (kind == QLatin1String("info")) rig->infos << text;
            else if (kind == QLatin1String("success")) rig->successes << text;
            else if (kind == QLatin1String("warning")) rig->warnings << text;
            else rig->errors << text;
        }
    } ui;

    explicit BackupRig(std::function<void(BackupWindow&)> adjust = {}) {
        config = std::make_unique<ConfigManager>(dir.file("config.json"), default_config());
        fs::create_directories(dir.file("data"));
        test::write_bytes(dir.file("data/missions.json"), R"({"days":{}})");
        SettingsServices s = orvane::test::settings_services(*config);
        s.core.is_dev_mode = [] { return false; };
        s.hooks.poll_notes = [this] { ++notes; };
        page = std::make_unique<SettingsPage>(std::move(s));

        BackupWindow w;
        w.base_dir = dir.path();
        w.is_available = [this] { return aes; };
        w.back_up = forced_backup(*config, dir.path());
        w.spawn = [](const char* name, std::function<void()> work) { workers::start(name, std::move(work)); };
        ui.rig = this;
        if (adjust) adjust(w);
        block = new EncBackupBlock(*page, ui, std::move(w), page.get());
    }
    void build() {
        widget = block->enc_backup_settings_block();
        widget->resize(640, 320);
        widget->show();
    }
    ~BackupRig() { delete widget; }
    const EncBackupBlock::Controls& c() const { return block->controls(); }
    std::string backups() const { return safety::default_backup_dir(dir.path()); }
    int archive_count() const { return static_cast<int>(safety::list_backups(backups()).size()); }
    bool wait_finished(QSignalSpy& spy) { return spy.count() > 0 || spy.wait(20000); }
};

TEST(EncBackupBlock, ABlockWithoutItsCheckWorkOrSpawnIsRefused) {
    BackupRig rig;
    using Clear = void (*)(BackupWindow&);
    const std::pair<const char*, Clear> cases[] = {
        {"is_available", [](BackupWindow& w) { w.is_available = nullptr; }},
        {"back_up", [](BackupWindow& w) { w.back_up = nullptr; }},
        {"spawn", [](BackupWindow& w) { w.spawn = nullptr; }},
    };
    for (const auto& [slot, clear] : cases) {
        BackupWindow w;
        w.base_dir = rig.dir.path();
        w.is_available = [] { return true; };
        w.back_up = forced_backup(*rig.config, rig.dir.path());
        w.spawn = [](const char*, std::function<void()>) {};
        clear(w);
        EXPECT_THROW(EncBackupBlock(*rig.page, rig.ui, std::move(w)), std::invalid_argument) << slot;
    }
}

TEST(EncBackupBlock, SwitchingOnWithoutAPasswordAsksAndACancelLeavesItOff) {
    BackupRig rig;
    rig.build();
    QSignalSpy toggles(rig.c().enabled.data(), &QCheckBox::toggled);
    rig.c().enabled->setChecked(true);  // the dialog is cancelled
    EXPECT_EQ(rig.asked, 1);
    ASSERT_EQ(rig.ui.boxes.size(), 1u);
    EXPECT_EQ(rig.ui.boxes[0].rfind("secret: Backup password | Choose a password for your encrypted backups.", 0), 0u)
        << rig.ui.boxes[0];
    EXPECT_FALSE(rig.c().enabled->isChecked());
    EXPECT_EQ(toggles.count(), 1) << "unticked with its signals blocked: the handler did not run again";
    EXPECT_FALSE(st::encrypted_backup_enabled.get(*rig.config));

    rig.answers = {QStringLiteral("   ")};  // a blank answer
    rig.c().enabled->setChecked(true);
    EXPECT_EQ(rig.warnings, QStringList{QString::fromLatin1(kNoPasswordToast)});
    EXPECT_FALSE(rig.c().enabled->isChecked());
    EXPECT_FALSE(safety::has_backup_password());

    rig.answers = {QStringLiteral("  s3cret  ")};
    rig.c().enabled->setChecked(true);
    EXPECT_TRUE(rig.c().enabled->isChecked());
    EXPECT_TRUE(st::encrypted_backup_enabled.get(*rig.config));
    EXPECT_EQ(rig.platform.fake.credentials.peek("Vardenne", "backup_password"), "s3cret");
    EXPECT_EQ(rig.successes, QStringList{QString::fromLatin1(kPasswordSavedToast)});
    EXPECT_EQ(rig.c().password->text(), QStringLiteral("Password: set \u2713"));

    // With a password stored, switching on asks nothing.
    rig.c().enabled->setChecked(false);
    rig.c().enabled->setChecked(true);
    EXPECT_EQ(rig.asked, 3);
    EXPECT_GT(rig.notes, 0) << "every write went through autosave";
}

TEST(EncBackupBlock, PasswordStoreThatRefusesSaysSo) {
    BackupRig rig;
    rig.build();
    rig.platform.fake.credentials.set_mode(os::fake::FakeCredentialStore::Mode::RefuseWrites);
    rig.answers = {QStringLiteral("pw")};
    rig.c().enabled->setChecked(true);
    // It says why, and what to do.
    ASSERT_EQ(rig.errors.size(), 1);
    EXPECT_TRUE(rig.errors[0].startsWith(QString::fromLatin1(kPasswordNotSavedToast) + QStringLiteral("  ")));
    EXPECT_TRUE(rig.errors[0].contains(QStringLiteral("then enter it again"))) << rig.errors[0].toStdString();
    EXPECT_FALSE(rig.c().enabled->isChecked());
    EXPECT_EQ(rig.c().password->text(), QStringLiteral("Password: not set"));
}

TEST(EncBackupBlock, FrequencyKeepAndFolderSaveThroughAutosave) {
    BackupRig rig;
    st::encrypted_backup_frequency.set(*rig.config, "daily");
    st::encrypted_backup_keep.set(*rig.config, 10);
    rig.build();
    EXPECT_EQ(rig.c().frequency->currentText(), QStringLiteral("Daily"));
    EXPECT_EQ(rig.c().keep->currentText(), QStringLiteral("10 kept"));
    QStringList kept;
    for (int i = 0; i < rig.c().keep->count(); ++i) kept << rig.c().keep->itemText(i);
    EXPECT_EQ(kept, (QStringList{"3 kept", "5 kept", "10 kept", "20 kept", "30 kept", "50 kept"}));

    const int notes = rig.notes;
    rig.c().frequency->setCurrentIndex(0);
    EXPECT_EQ(st::encrypted_backup_frequency.get(*rig.config), "weekly");
    rig.c().keep->setCurrentIndex(rig.c().keep->findData(30));
    EXPECT_EQ(st::encrypted_backup_keep.get(*rig.config), 30);
    EXPECT_EQ(rig.notes, notes + 2);

    EXPECT_EQ(rig.c().folder->text(), QStringLiteral("Location: ") + QString::fromStdString(rig.backups()));
    rig.folder_answer.clear();  // cancelled
    rig.block->choose_enc_backup_dir();
    EXPECT_EQ(st::encrypted_backup_dir.get(*rig.config), "");
    EXPECT_EQ(rig.folder_started_at, QString::fromStdString(rig.backups()));
    EXPECT_EQ(rig.ui.steps, std::vector<std::string>({"folder: Choose backup folder in " + rig.backups()}));
    rig.folder_answer = QString::fromStdString(rig.dir.file("elsewhere"));
    rig.block->choose_enc_backup_dir();
    EXPECT_EQ(st::encrypted_backup_dir.get(*rig.config), rig.dir.file("elsewhere"));
    EXPECT_EQ(rig.c().folder->text(), QStringLiteral("Location: ") + rig.folder_answer);
}

TEST(EncBackupBlock, BackUpNowWithoutAPasswordAsksAndMakesNothing) {
    BackupRig rig;
    rig.build();
    rig.answers = {QStringLiteral("pw")};
    rig.c().back_up_now->click();
    EXPECT_EQ(rig.warnings, QStringList{QString::fromLatin1(kSetPasswordFirstToast)});
    EXPECT_EQ(rig.asked, 1);
    EXPECT_TRUE(safety::has_backup_password()) << "the dialog stored it";
    QTest::qWait(50);
    EXPECT_EQ(rig.archive_count(), 0) << "no backup in that click";
    EXPECT_TRUE(rig.infos.isEmpty());

    rig.aes = false;
    rig.c().back_up_now->click();
    EXPECT_EQ(rig.errors, QStringList{QString::fromLatin1(kNoAesToast)});
}

TEST(EncBackupBlock, BackUpNowRunsOffTheGuiThreadAndRefreshesTheLabels) {
    ManualClock clock(1'788'602'820.0);
    ScopedClock scoped(clock);
    clock.set_local(QDateTime(QDate(2026, 9, 5), QTime(9, 7, 30)));
    BackupRig rig;
    ASSERT_TRUE(safety::set_backup_password("pw"));
    rig.build();
    EXPECT_EQ(rig.c().last_run->text(), QStringLiteral("Last backup: never"));

    QSignalSpy done(rig.block, &EncBackupBlock::backup_finished);
    rig.c().back_up_now->click();
    EXPECT_EQ(rig.infos, QStringList{QString::fromUtf8(kCreatingBackupToast)});
    ASSERT_FALSE(rig.ui.toast_options.empty());
    EXPECT_EQ(rig.ui.toast_options.front().position, QStringLiteral("top")) << "said at the top of the window";
    EXPECT_FALSE(rig.c().back_up_now->isEnabled());
    ASSERT_TRUE(rig.wait_finished(done));
    EXPECT_TRUE(done.front().front().toBool());
    EXPECT_EQ(rig.successes, QStringList{QString::fromUtf8(kBackupCreatedToast)});
    EXPECT_EQ(rig.archive_count(), 1);
    EXPECT_TRUE(rig.c().back_up_now->isEnabled());
    EXPECT_EQ(rig.c().last_run->text(), QStringLiteral("Last backup: Sep 5, 9:07 AM"));
}

TEST(EncBackupBlock, BackUpNowReportsTheRealCause) {
    QThread* gui = QThread::currentThread();
    std::vector<QThread*> ran_on;
    std::vector<std::string> names;
    std::string cause;
    BackupRig rig([&](BackupWindow& w) {
        w.back_up = [&](std::string* failure) -> std::optional<std::string> {
            ran_on.push_back(QThread::currentThread());
            *failure = cause;
            return std::nullopt;
        };
        w.spawn = [&](const char* name, std::function<void()> work) {
            names.emplace_back(name);
            std::thread(std::move(work)).detach();
        };
    });
    ASSERT_TRUE(safety::set_backup_password("pw"));
    rig.build();
    struct Case {
        std::string cause;
        const char* says;
    };
    const Case cases[] = {
        {"No space left on device", "Your drive is full."},
        {"Permission denied", "read-only"},
        {"No such file or directory", "isn't there anymore"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        cause = c.cause;
        rig.errors.clear();
        QSignalSpy done(rig.block, &EncBackupBlock::backup_finished);
        rig.block->run_enc_backup_now();
        ASSERT_TRUE(rig.wait_finished(done));
        ASSERT_EQ(rig.errors.size(), 1);
        EXPECT_TRUE(rig.errors.front().startsWith(QStringLiteral("Backup failed.  "))) << rig.errors.front().toStdString();
        EXPECT_TRUE(rig.errors.front().contains(QString::fromLatin1(c.says))) << rig.errors.front().toStdString();
        EXPECT_FALSE(rig.errors.front().contains(QStringLiteral("Check the password")));
    }
    ASSERT_EQ(ran_on.size(), 3u);
    for (QThread* t : ran_on) EXPECT_NE(t, gui);
    EXPECT_EQ(names, std::vector<std::string>(3, kBackupNowThread));
}

TEST(EncBackupBlock, WithoutAesOnlyTheWarningShows) {
    BackupRig rig;
    rig.aes = false;
    rig.build();
    ASSERT_TRUE(rig.c().warning);
    EXPECT_TRUE(rig.c().warning->text().contains(QStringLiteral("Encryption library not installed.")));
    EXPECT_FALSE(rig.c().enabled);
    EXPECT_FALSE(rig.c().back_up_now);
}

TEST(EncBackupBlock, LastBackupText) {
    const QDateTime nine = QDateTime(QDate(2026, 9, 5), QTime(9, 7));
    const QDateTime late = QDateTime(QDate(2026, 12, 17), QTime(23, 45));
    EXPECT_EQ(last_backup_text(0), QStringLiteral("Last backup: never"));
    EXPECT_EQ(last_backup_text(nine.toSecsSinceEpoch()), QStringLiteral("Last backup: Sep 5, 9:07 AM"));
    EXPECT_EQ(last_backup_text(late.toSecsSinceEpoch()), QStringLiteral("Last backup: Dec 17, 11:45 PM"));
    EXPECT_EQ(last_backup_text(std::nan("")), QStringLiteral("Last backup: \u2014"));
}

}  // namespace
