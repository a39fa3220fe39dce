#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <atomic>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "core/log.h"
#include "fakes/test_util.h"
#include "oslayer/process.h"

namespace fs = std::filesystem;
using namespace orvane;

namespace {

const std::regex kLine(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} \[(DEBUG|INFO|WARNING|ERROR|CRITICAL)\] vardenne: .*)");

std::vector<std::string> lines_of(const std::string& path) {
    std::istringstream in(test::read_bytes(path).toStdString());
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::vector<std::string> dated_files(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n.rfind("app.log.", 0) == 0) names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
}

QDateTime local(int y, int m, int d, int h, int min, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::LocalTime);
}

// Each test logs into its own folder and hands the logger back afterwards.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override { log::init(dir.path()); }
    void TearDown() override { log::init(); }
    std::string app_log() const { return dir.file("app.log"); }
    test::TempDir dir;
};

}  // namespace

TEST_F(LogTest, LinesHaveTheExactFormatInUtf8) {
    ManualClock clock;
    clock.set_local(local(2026, 12, 12, 9, 30, 5));
    ScopedClock use(clock);
    log::init(dir.path());

    log::info("hello");
    log::debug("never written");
    log::warningf("retry %s of %s", 2, 3);
    log::error("na\xC3\xAFve \xE2\x9C\x93");
    log::write(log::Level::Critical, "two\nlines");

    const auto lines = lines_of(app_log());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "2026-12-12 09:30:05 [INFO] vardenne: hello");
    EXPECT_EQ(lines[1], "2026-12-12 09:30:05 [WARNING] vardenne: retry 2 of 3");
    EXPECT_EQ(lines[2], "2026-12-12 09:30:05 [ERROR] vardenne: na\xC3\xAFve \xE2\x9C\x93");
    EXPECT_EQ(lines[3], "2026-12-12 09:30:05 [CRITICAL] vardenne: two");
    EXPECT_EQ(lines[4], "lines");
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(std::regex_match(lines[i], kLine)) << lines[i];
    EXPECT_EQ(log::get_log_dir(), dir.path());
    EXPECT_STREQ(log::get_logger().name(), "vardenne");
}

TEST_F(LogTest, ConcurrentWritersNeverInterleaveLines) {
    std::vector<std::thread> writers;
    for (int t = 0; t < 6; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < 150; ++i) log::infof("writer %s line %s %s", t, i, std::string(200, 'x'));
        });
    }
    for (auto& w : writers) w.join();
    const auto lines = lines_of(app_log());
    ASSERT_EQ(lines.size(), 900u);
    for (const auto& line : lines) ASSERT_TRUE(std::regex_match(line, kLine)) << line;
}

TEST_F(LogTest, RotatesAtTheFirstWriteAfterLocalMidnightAndKeepsSevenDatedFiles) {
    for (int d = 20; d <= 27; ++d) test::write_bytes(dir.file("app.log.2026-11-" + std::to_string(d)), "old\n");
    test::write_bytes(dir.file("app.log.notes"), "not ours\n");  // not a dated file: left alone

    ManualClock clock;
    clock.set_local(local(2026, 12, 5, 23, 59, 58));
    ScopedClock use(clock);
    log::init(dir.path());
    log::info("day one");
    clock.set_local(local(2026, 12, 5, 23, 59, 59));
    log::info("still day one");
    EXPECT_FALSE(fs::exists(dir.file("app.log.2026-12-05")));

    clock.set_local(local(2026, 12, 6, 0, 0, 1));
    log::info("day two");
    EXPECT_EQ(lines_of(dir.file("app.log.2026-12-05")),
              (std::vector<std::string>{"2026-12-05 23:59:58 [INFO] vardenne: day one",
                                        "2026-12-05 23:59:59 [INFO] vardenne: still day one"}));
    EXPECT_EQ(lines_of(app_log()), (std::vector<std::string>{"2026-12-06 00:00:01 [INFO] vardenne: day two"}));

    // Days without a line: the file is named after the day it covers.
    clock.set_local(local(2026, 12, 9, 10, 0, 0));
    log::info("later");
    EXPECT_EQ(lines_of(dir.file("app.log.2026-12-06")).size(), 1u);
    EXPECT_EQ(lines_of(app_log()).size(), 1u);

    EXPECT_EQ(dated_files(dir.path()),
              (std::vector<std::string>{"app.log.2026-11-23", "app.log.2026-11-24", "app.log.2026-11-25",
                                        "app.log.2026-11-26", "app.log.2026-11-27", "app.log.2026-12-05",
                                        "app.log.2026-12-06", "app.log.notes"}));
}

TEST_F(LogTest, ALogLeftByAnEarlierDayIsRotatedUnderThatDay) {
    test::write_bytes(app_log(), "2026-03-01 10:00:00 [INFO] vardenne: earlier run\n");
    const QDateTime written = local(2026, 3, 1, 10, 0, 0);
    QFile f(QString::fromStdString(app_log()));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
    f.close();

    ManualClock clock;
    clock.set_local(local(2026, 3, 4, 8, 0, 0));
    ScopedClock use(clock);
    log::init(dir.path());
    log::info("new run");
    EXPECT_EQ(lines_of(dir.file("app.log.2026-03-01")).size(), 1u);
    EXPECT_EQ(lines_of(app_log()), (std::vector<std::string>{"2026-03-04 08:00:00 [INFO] vardenne: new run"}));
}

TEST(LogFolder, LivesUnderTheDataBaseWithAFallbackBesideTheExecutable) {
    const std::string home = std::getenv("HOME");
    {
        test::ScopedEnv xdg("XDG_DATA_HOME", home + "/xdg-data");
        log::init();
        EXPECT_EQ(log::get_log_dir(), home + "/xdg-data/Vardenne/logs");
        EXPECT_TRUE(fs::is_directory(home + "/xdg-data/Vardenne/logs"));
    }
    {
        test::ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
        log::init();
        EXPECT_EQ(log::get_log_dir(), home + "/.local/share/Vardenne/logs");
    }
    {
        // A base that cannot hold folders: "logs" beside the executable.
        test::write_bytes(home + "/a-file", "x");
        test::ScopedEnv xdg("XDG_DATA_HOME", home + "/a-file");
        log::init();
        const std::string fallback = os::executable_dir() + "/logs";
        EXPECT_EQ(log::get_log_dir(), fallback);
        log::init(home + "/elsewhere");
        std::error_code ec;
        fs::remove_all(fallback, ec);
    }
    log::init();
}

// A line worth saying once a run: each key answers true once, from any
// thread, and one key's answer leaves the others alone.
TEST(LogOnce, EachKeyIsFirstExactlyOnceAcrossThreads) {
    std::atomic<int> firsts{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 50; ++k)
                if (log::first_time("log test key " + std::to_string(k))) ++firsts;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(firsts.load(), 50);
    EXPECT_FALSE(log::first_time("log test key 7"));
    EXPECT_TRUE(log::first_time("log test another key"));
}

// A line that says a change: the first state is only noted, each change
// after it answers true once, and a forgotten key starts afresh.
TEST(LogOnce, AStateChangeIsToldOnlyWhenItDiffersFromTheLastOne) {
    EXPECT_FALSE(log::state_changed("log test gate", "on"));
    EXPECT_FALSE(log::state_changed("log test gate", "on"));
    EXPECT_TRUE(log::state_changed("log test gate", "off"));
    EXPECT_FALSE(log::state_changed("log test gate", "off"));
    EXPECT_FALSE(log::state_changed("log test other gate", "off"));
    log::forget_state("log test gate");
    EXPECT_FALSE(log::state_changed("log test gate", "on"));
    EXPECT_TRUE(log::state_changed("log test gate", "off"));
}
