// The data-safety rows of the start-up's job table over a temporary data
// root with the fake credential store, their delays shortened: the weekly
// snapshot and the encrypted backup each run on their own named worker,
// never on the GUI thread, and say so in the log.
#include <gtest/gtest.h>

#include <atomic>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <filesystem>
#include <mutex>

#include "backup_jobs.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/log.h"
#include "core/settings.h"
#include "fakes/test_util.h"
#include "monitor/quieting.h"
#include "oslayer/fake/fake_os.h"
#include "safety/data_backup.h"
#include "safety/encrypted_backup.h"

namespace orvane::app {
namespace {

namespace fs = std::filesystem;

// Which thread wrote each log line.
class ThreadedLog {
public:
    ThreadedLog() {
        id_ = log::add_sink([this](log::Level, const std::string& m) {
            std::lock_guard lock(mu_);
            lines_.push_back({m, QThread::currentThread(), QThread::currentThread()->objectName()});
        });
    }
    ~ThreadedLog() { log::remove_sink(id_); }
    struct Line {
        std::string text;
        QThread* thread;
        QString name;
    };
    std::optional<Line> find(const std::string& part) const {
        std::lock_guard lock(mu_);
        for (const Line& l : lines_)
            if (l.text.find(part) != std::string::npos) return l;
        return std::nullopt;
    }
    int count(const std::string& part) const {
        std::lock_guard lock(mu_);
        int n = 0;
        for (const Line& l : lines_) n += l.text.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

private:
    mutable std::mutex mu_;
    std::vector<Line> lines_;
    int id_ = 0;
};

TEST(BackupJobs, RowsKeepTheStartUpsTimes) {
    JobWorkers workers;
    const auto rows = backup_job_rows({}, workers);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "data-backup");
    EXPECT_EQ(rows[0].first_ms, 90000);
    EXPECT_EQ(rows[0].repeat_ms, 0) << "once a launch";
    EXPECT_EQ(rows[1].name, "encrypted-backup");
    EXPECT_EQ(rows[1].first_ms, 120000);
    EXPECT_EQ(rows[1].repeat_ms, 21600000);
}

TEST(BackupJobs, BothRunOffTheGuiThreadOnTheirOwnWorkers) {
    os::fake::ScopedFakePlatform platform;
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), default_config());
    fs::create_directories(dir.file("data"));
    test::write_bytes(dir.file("data/missions.json"), R"({"days":{}})");
    test::write_bytes(dir.file("stats.json"), "{}");
    ASSERT_TRUE(safety::set_backup_password("pw"));
    settings::encrypted_backup_enabled.set(config, true);
    ThreadedLog log_lines;

    JobServices s;
    s.config = &config;
    s.spawn = thread_per_job();
    s.timers = qt_job_timers;
    quiet::set_all(config, true);  // the weekly AI jobs stay out of it
    BackgroundJobs jobs(std::move(s));
    // What shows the last backup's time hears of each one written.
    std::atomic<int> told{0};
    add_backup_jobs(jobs, {.config = &config, .base_dir = dir.path(), .snapshot_first_ms = 40,
                           .backup_first_ms = 80, .backup_every_ms = 300, .backup_written = [&told] { ++told; }});
    jobs.arm();

    QTRY_VERIFY_WITH_TIMEOUT(log_lines.find("Weekly data snapshot: ") && log_lines.find("Encrypted backup written: "),
                             20000);
    const auto snapshot = log_lines.find("Weekly data snapshot: ");
    const auto backup = log_lines.find("Encrypted backup written: ");
    QThread* gui = QThread::currentThread();
    EXPECT_NE(snapshot->thread, gui);
    EXPECT_NE(backup->thread, gui);
    EXPECT_EQ(snapshot->name, QStringLiteral("data-backup"));
    EXPECT_EQ(backup->name, QStringLiteral("encrypted-backup"));
    EXPECT_EQ(safety::list_backups(safety::default_backup_dir(dir.path())).size(), 1u);
    EXPECT_TRUE(fs::is_directory(dir.file("backups/data")));
    QTRY_COMPARE_WITH_TIMEOUT(told.load(), 1, 5000);

    // The next ticks find it not due yet (weekly): nothing more is written,
    // and the snapshot does not come again.
    QTest::qWait(800);
    EXPECT_EQ(safety::list_backups(safety::default_backup_dir(dir.path())).size(), 1u);
    EXPECT_EQ(log_lines.count("Weekly data snapshot: "), 1);
    EXPECT_EQ(told.load(), 1);  // a tick that wrote nothing tells nothing
    EXPECT_FALSE(log_lines.find("\"pw\"") || log_lines.find(": pw"));
    while (jobs.workers().running() > 0) QTest::qWait(20);
}

}  // namespace
}  // namespace orvane::app
