// The run marker: the verdict on the run before, the lines it logs, the
// heartbeat, the exit record, the hand-over between two copies, and real
// processes that crash or are killed.
#include <gtest/gtest.h>

#include <QProcess>
#include <csignal>
#include <filesystem>
#include <functional>
#include <limits>

#include "core/clock.h"
#include "core/json.h"
#include "core/log_capture.h"
#include "core/run_marker.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;

namespace {

std::string local_text(double t) {
    return local_from_epoch(t).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

json marker_json(const std::string& path) { return json::parse(test::read_bytes(path).toStdString()); }

bool marker_exists(const std::string& path) { return std::filesystem::exists(path); }

RunMarker marker_with_pid(std::int64_t pid) {
    return RunMarker([pid] { return pid; });
}

}  // namespace

TEST(RunMarkerVerdict, TableOfWhatTheFolderHolds) {
    struct Case {
        const char* name;
        std::function<void(const test::TempDir&)> setup;
        bool legacy;  // whether the earlier ".running" path is passed
        PreviousRun want;
    };
    const auto marker = [](const test::TempDir& d, const std::string& text) { test::write_bytes(d.file("run.marker"), text.c_str()); };
    const auto last = [](const test::TempDir& d, const std::string& text) { test::write_bytes(d.file("last_exit.json"), text.c_str()); };
    const std::vector<Case> cases = {
        {"clean", [&](auto& d) { last(d, R"({"reason":"tray Quit","at":1700000000.5,"pid":11,"version":"1.2","completed":true})"); },
         false, {"clean", "tray Quit", 11, "1.2", 1700000000.5, 0, true}},
        {"clean, never completed", [&](auto& d) { last(d, R"({"reason":"","at":1700000001,"pid":12,"version":"1.2"})"); },
         false, {"clean", exit_reason::SOURCE_NOT_RECORDED, 12, "1.2", 1700000001, 0, false}},
        {"crashed", [&](auto& d) {
             marker(d, R"({"pid":13,"version":"1.3","started_at":1700000000,"last_seen":1700000060,"crash_bytes":10})");
             test::write_bytes(d.file("crash.log"), QByteArray(25, 'x'));
         }, false, {"crashed", "", 13, "1.3", 1700000060, 15, true}},
        {"unclean (crash.log unchanged)", [&](auto& d) {
             marker(d, R"({"pid":14,"version":"1.3","started_at":1700000000,"crash_bytes":25})");
             test::write_bytes(d.file("crash.log"), QByteArray(25, 'x'));
         }, false, {"unclean", "", 14, "1.3", 1700000000, 0, true}},
        {"unclean (crash.log shrank)", [&](auto& d) {
             marker(d, R"({"pid":15,"version":"1.3","last_seen":1700000002,"crash_bytes":999})");
         }, false, {"unclean", "", 15, "1.3", 1700000002, 0, true}},
        {"marker beats an exit record", [&](auto& d) {
             marker(d, R"({"pid":16,"version":"2","last_seen":1700000003,"crash_bytes":0})");
             last(d, R"({"reason":"tray Quit","at":1,"pid":1,"version":"1","completed":true})");
         }, false, {"unclean", "", 16, "2", 1700000003, 0, true}},
        {"earlier .running marker", [&](auto& d) { test::write_bytes(d.file(".running"), "pid=4321 started=1690000000.25 extra"); },
         true, {"unclean", "", 4321, "", 1690000000.25, 0, true}},
        {"corrupt marker and exit record", [&](auto& d) { marker(d, "{not json"); last(d, "[1, 2]"); },
         false, PreviousRun{}},
        {"corrupt marker, good exit record", [&](auto& d) {
             marker(d, "\"a text\"");
             last(d, R"({"reason":"wipe all data","at":5,"pid":3,"version":"v","completed":true})");
         }, false, {"clean", "wipe all data", 3, "v", 5, 0, true}},
        {"numbers beyond every whole number", [&](auto& d) {
             marker(d, R"({"pid":1e300,"version":"3","last_seen":1700000004,"crash_bytes":-9.3e18})");
             test::write_bytes(d.file("crash.log"), QByteArray(25, 'x'));
         }, false, {"crashed", "", std::numeric_limits<std::int64_t>::max(), "3", 1700000004, 25, true}},
        {"an exit record with a pid below every whole number", [&](auto& d) {
             last(d, R"({"reason":"tray Quit","at":6,"pid":-1e300,"version":"v","completed":true})");
         }, false, {"clean", "tray Quit", std::numeric_limits<std::int64_t>::min(), "v", 6, 0, true}},
        {"first run", [](auto&) {}, true, PreviousRun{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir d;
        c.setup(d);
        const PreviousRun got = describe_previous_run(d.path(), c.legacy ? d.file(".running") : std::string());
        EXPECT_EQ(got.verdict, c.want.verdict);
        EXPECT_EQ(got.reason, c.want.reason);
        EXPECT_EQ(got.pid, c.want.pid);
        EXPECT_EQ(got.version, c.want.version);
        EXPECT_DOUBLE_EQ(got.last_seen, c.want.last_seen);
        EXPECT_EQ(got.fault_bytes, c.want.fault_bytes);
        EXPECT_EQ(got.completed, c.want.completed);
    }
}

TEST(RunMarkerVerdict, ASelfTestIsSkippedAndLeavesTheLiveMarkerByteForByte) {
    test::TempDir d;
    const QByteArray live = R"({"pid":77,"version":"1","started_at":1,"last_seen":2,"crash_bytes":0})";
    test::write_bytes(d.file("run.marker"), live);
    test::write_bytes(d.file(".running"), "pid=1 started=2");
    RunMarker self = marker_with_pid(78);
    self.disable();
    test::LogCapture log;
    const PreviousRun got = self.begin_run("v", d.path(), d.file(".running"));
    EXPECT_EQ(got.verdict, "skipped");
    EXPECT_FALSE(got.unclean());
    EXPECT_EQ(log.infos("Previous run: not checked, this process is a selftest and leaves the real marker alone"), 1);
    self.record_exit(exit_reason::SOURCE_NOT_RECORDED);
    self.note_shutdown_complete();
    EXPECT_FALSE(self.touch());
    EXPECT_EQ(test::read_bytes(d.file("run.marker")), live);
    EXPECT_TRUE(marker_exists(d.file(".running")));
    EXPECT_FALSE(marker_exists(d.file("last_exit.json")));
    EXPECT_FALSE(self.owns_marker());
}

TEST(RunMarkerText, SummaryLinesAndDurations) {
    const double t = 1700000000.0;
    const std::string when = local_text(t);
    struct Case {
        PreviousRun run;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{"clean", "tray Quit", 42, "1.0", t, 0, true}, "exited cleanly at " + when + ", reason: tray Quit (pid 42, version 1.0)"},
        {{"clean", "", 0, "", t, 0, false},
         "began a clean exit at " + when + ", reason: quit (source not recorded), but never finished shutting down"},
        {{"crashed", "", 42, "", t, 321, true},
         "CRASHED: no exit was recorded, and crash.log grew by 321 bytes after the last heartbeat at " + when + " (pid 42)"},
        {{"unclean", "", 0, "2.0", 0, 0, true},
         "did NOT shut down cleanly: no exit was recorded and crash.log holds no new fault, so this was a kill, a power "
         "loss or an out of memory and I cannot tell which. Last alive an unknown time (version 2.0)"},
        {{"skipped"}, "not checked, this process is a selftest and leaves the real marker alone"},
        {{"first_run"}, "nothing on record, so this is a first launch here or the log folder was cleared"},
    };
    for (const Case& c : cases) EXPECT_EQ(summarize(c.run), c.line);

    const std::vector<std::pair<double, std::string>> durations = {
        {3600, "1h 0m"}, {3700, "1h 1m"}, {60, "1m 0s"}, {61, "1m 1s"}, {59, "59s"},
        {0, "0s"},       {-5, "0s"},      {std::nan(""), "?"}};
    for (const auto& [s, text] : durations) EXPECT_EQ(run_duration_text(s), text) << s;
}

TEST(RunMarkerRun, BeginClaimsTheMarkerAndDeletesTheOldRecords) {
    test::TempDir d;
    ManualClock clock(1'800'000'000.1234);
    ScopedClock use(clock);
    test::write_bytes(d.file("last_exit.json"), R"({"reason":"tray Quit","at":5,"pid":3,"version":"v","completed":true})");
    test::write_bytes(d.file(".running"), "pid=9 started=1");
    test::write_bytes(d.file("crash.log"), "0123456789");
    RunMarker m = marker_with_pid(500);
    test::LogCapture log;
    const PreviousRun prev = m.begin_run("3.1", d.path(), d.file(".running"));
    EXPECT_EQ(prev.verdict, "clean");  // the exit record outranks the earlier file
    EXPECT_EQ(log.infos("Previous run: exited cleanly at "), 1);
    EXPECT_EQ(m.previous_run()->verdict, "clean");
    EXPECT_FALSE(marker_exists(d.file("last_exit.json")));
    EXPECT_FALSE(marker_exists(d.file(".running")));
    EXPECT_TRUE(m.owns_marker());
    EXPECT_EQ(m.marker_path(), d.file("run.marker"));
    const QByteArray raw = test::read_bytes(d.file("run.marker"));
    EXPECT_FALSE(raw.contains('\n'));
    const json j = json::parse(raw.toStdString());
    EXPECT_EQ(j.dump(), R"({"pid":500,"version":"3.1","started_at":1800000000.123,"last_seen":1800000000.123,"crash_bytes":10})");
    EXPECT_FALSE(raw.contains(QByteArray::fromStdString(d.path())));  // no path in the marker
}

TEST(RunMarkerRun, HeartbeatWritesAtMostEveryTwentySeconds) {
    test::TempDir d;
    ManualClock clock(1'800'000'000.0);
    ScopedClock use(clock);
    RunMarker m = marker_with_pid(501);
    m.begin_run("v", d.path());
    clock.advance(19.9);
    EXPECT_FALSE(m.touch());
    EXPECT_DOUBLE_EQ(marker_json(d.file("run.marker"))["last_seen"].get<double>(), 1'800'000'000.0);
    clock.advance(0.1);
    test::write_bytes(d.file("crash.log"), "abc");
    EXPECT_TRUE(m.touch());
    json j = marker_json(d.file("run.marker"));
    EXPECT_DOUBLE_EQ(j["last_seen"].get<double>(), 1'800'000'020.0);
    EXPECT_DOUBLE_EQ(j["started_at"].get<double>(), 1'800'000'000.0);
    EXPECT_EQ(j["crash_bytes"], 3);
    clock.advance(10);
    EXPECT_FALSE(m.touch());
    clock.advance(30);
    m.record_exit(exit_reason::TRAY_QUIT);
    EXPECT_FALSE(m.touch());  // after the exit, nothing brings the marker back
    EXPECT_FALSE(marker_exists(d.file("run.marker")));
}

TEST(RunMarkerRun, TrayQuitThenAboutToQuitRecordsOneExit) {
    test::TempDir d;
    ManualClock clock(1'800'000'000.0);
    ScopedClock use(clock);
    RunMarker m = marker_with_pid(502);
    m.begin_run("4.0", d.path());
    clock.advance(3725);
    test::LogCapture log;
    m.record_exit(std::string("  ") + exit_reason::TRAY_QUIT + "  ");
    m.record_exit(exit_reason::SOURCE_NOT_RECORDED);  // the application's about-to-quit
    EXPECT_EQ(log.infos("Exit: "), 1);
    EXPECT_EQ(log.infos("Exit: tray Quit (up 1h 2m)"), 1);
    EXPECT_FALSE(marker_exists(d.file("run.marker")));
    json last = marker_json(d.file("last_exit.json"));
    EXPECT_EQ(last.dump(), R"({"reason":"tray Quit","at":1800003725.0,"pid":502,"version":"4.0","completed":false})");
    clock.advance(2);
    m.note_shutdown_complete();
    last = marker_json(d.file("last_exit.json"));
    EXPECT_EQ(last["completed"], true);
    EXPECT_DOUBLE_EQ(last["at"].get<double>(), 1'800'003'727.0);
    EXPECT_EQ(last["reason"], "tray Quit");

    RunMarker next = marker_with_pid(503);
    const PreviousRun prev = next.begin_run("4.0", d.path());
    EXPECT_TRUE(prev.clean());
    EXPECT_EQ(prev.reason, "tray Quit");
    EXPECT_TRUE(prev.completed);
}

TEST(RunMarkerRun, AnEmptyReasonAndACopyThatNeverClaimedTheMarker) {
    test::TempDir d;
    RunMarker m = marker_with_pid(504);
    test::LogCapture log;
    m.record_exit("   ");  // a second launch that stood down before begin_run
    EXPECT_EQ(log.infos("Exit: quit (source not recorded)"), 1);
    EXPECT_EQ(log.infos("(up "), 0);
    m.note_shutdown_complete();
    EXPECT_FALSE(marker_exists(d.file("last_exit.json")));
}

TEST(RunMarkerRun, AHandOverLeavesTheNewOwnersMarker) {
    test::TempDir d;
    RunMarker old_copy = marker_with_pid(600);
    old_copy.begin_run("1", d.path());
    RunMarker elevated = marker_with_pid(601);
    const PreviousRun prev = elevated.begin_run("1", d.path());
    EXPECT_EQ(prev.verdict, "unclean");
    EXPECT_EQ(prev.pid, 600);
    old_copy.record_exit(exit_reason::RESTART_AS_ADMIN);  // the old copy quits after the new one claimed
    ASSERT_TRUE(marker_exists(d.file("run.marker")));
    EXPECT_EQ(marker_json(d.file("run.marker"))["pid"], 601);
    EXPECT_TRUE(elevated.owns_marker());
}

TEST(RunMarkerRun, AnUnreadableMarkerIsDeletedAtExit) {
    test::TempDir d;
    RunMarker m = marker_with_pid(602);
    m.begin_run("1", d.path());
    test::write_bytes(d.file("run.marker"), "garbage");
    m.record_exit(exit_reason::WINDOW_QUIT);
    EXPECT_FALSE(marker_exists(d.file("run.marker")));
}

TEST(RunMarkerRun, AFolderThatCannotHoldTheMarkerRunsOnWithoutIt) {
    test::TempDir d;
    test::write_bytes(d.file("blocker"), "a file where the folder should be");
    RunMarker m = marker_with_pid(603);
    test::LogCapture log;
    const PreviousRun prev = m.begin_run("1", d.file("blocker") + "/logs");
    EXPECT_EQ(prev.verdict, "first_run");
    EXPECT_FALSE(m.owns_marker());
    EXPECT_EQ(log.infos("run marker: could not be written, an unclean exit will not be detectable next boot"), 1);
    EXPECT_FALSE(m.touch());
    m.record_exit("x");
}

TEST(DiskSpace, ThresholdsAndFailuresNeverWarnWrongly) {
    os::fake::ScopedFakePlatform fp;
    fp.fake.system.free_bytes = std::uint64_t{150} * 1048576;
    EXPECT_DOUBLE_EQ(free_space_mb("/any"), 150.0);
    EXPECT_TRUE(is_disk_low("/any", 150.0));
    EXPECT_TRUE(is_disk_low("/any", 200.0));
    EXPECT_FALSE(is_disk_low("/any", 149.0));
    EXPECT_FALSE(is_disk_low("/any", 0.0));
    EXPECT_FALSE(is_disk_low("/any", -1.0));
    EXPECT_FALSE(is_disk_low("/any", std::nullopt));
    fp.fake.system.free_bytes = std::nullopt;  // the volume cannot be read
    EXPECT_DOUBLE_EQ(free_space_mb("/any"), kFreeSpaceUnknownMb);
    EXPECT_FALSE(is_disk_low("/any", 200.0));
}

TEST(DiskSpace, TheRealVolumeAndAnUnreadablePath) {
    os::set_platform(nullptr);
    test::TempDir d;
    EXPECT_GT(free_space_mb(d.path()), 0.0);
    EXPECT_FALSE(is_disk_low(d.path(), 0.0));
    EXPECT_FALSE(is_disk_low("/no/such/folder/anywhere", 1e9));
}

// ------------------------------------------------------- real processes

#ifdef ORVANE_CRASH_CHILD
TEST(RunMarkerProcess, AKilledChildLeavesAnUncleanRun) {
    test::TempDir d;
    QProcess child;
    child.start(QStringLiteral(ORVANE_CRASH_CHILD), {QString::fromStdString(d.path()), "hang", "marker"});
    ASSERT_TRUE(child.waitForReadyRead(30000));
    ASSERT_TRUE(marker_exists(d.file("run.marker")));
    const auto pid = child.processId();
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(30000));
    const PreviousRun prev = describe_previous_run(d.path());
    EXPECT_EQ(prev.verdict, "unclean");
    EXPECT_EQ(prev.pid, pid);
    EXPECT_EQ(prev.version, "child");
    EXPECT_EQ(prev.fault_bytes, 0);
}

TEST(RunMarkerProcess, ASegfaultGrowsCrashLogAndReadsAsCrashed) {
    test::TempDir d;
    test::write_bytes(d.file("crash.log"), "an earlier crash\n");
    QProcess child;
    child.start(QStringLiteral(ORVANE_CRASH_CHILD), {QString::fromStdString(d.path()), "segv", "marker"});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(d.file("crash.log")));
    const PreviousRun prev = describe_previous_run(d.path());
    EXPECT_EQ(prev.verdict, "crashed");
    EXPECT_EQ(prev.fault_bytes, size - 17);
    EXPECT_GT(prev.fault_bytes, 0);
    EXPECT_TRUE(prev.unclean());
}
#endif
