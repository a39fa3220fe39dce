// The Linux side of the presence readings that needs no X server.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "fakes/test_util.h"
#include "oslayer/x11/linux_backend.h"

namespace lb = orvane::os::linux_backend;
using namespace std::chrono_literals;

TEST(LinuxProcessNames, ExecutableFirstThenArgvThenKernelName) {
    using std::string_literals::operator""s;
    EXPECT_EQ(lb::process_name_from("/usr/share/code/code", "/usr/share/code/code\0--x\0"s, "code\n"), "code");
    EXPECT_EQ(lb::process_name_from("/opt/app/long-application-name (deleted)", "", "long-applicatio\n"),
              "long-application-name");
    // No executable link (another user's process): argv[0].
    EXPECT_EQ(lb::process_name_from("", "/usr/bin/long-application-name\0-v\0"s, "long-applicatio\n"),
              "long-application-name");
    // Kernel threads have neither.
    EXPECT_EQ(lb::process_name_from("", "", "kworker/0:1\n"), "kworker/0:1");
}

// A /proc entry as the list reads it: the short name may hold spaces and
// parentheses, the parent follows the last ')', and without an executable
// link the name comes from argv[0].
TEST(LinuxProcessNames, EntryReadFromAProcTree) {
    using std::string_literals::operator""s;
    orvane::test::TempDir dir;
    const auto write = [&](const std::string& rel, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(dir.file(rel)).parent_path());
        std::ofstream(dir.file(rel), std::ios::binary) << text;
    };
    write("42/stat", "42 (web (content) x) S 7 42 42 0 -1 4194560 1 0 0 0\n");
    write("42/cmdline", "/usr/lib/browser/web-content-process\0-childID\0"s);
    write("43/stat", "43 (kworker/0:1) I 2 0 0 0\n");
    std::filesystem::create_directories(dir.file("44"));  // gone half way: no stat

    const int root = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(root, 0);
    const auto web = lb::read_process_entry(root, "42");
    ASSERT_TRUE(web);
    EXPECT_EQ(web->name, "web-content-process");
    EXPECT_EQ(web->parent_pid, 7);
    const auto kernel = lb::read_process_entry(root, "43");
    ASSERT_TRUE(kernel);
    EXPECT_EQ(kernel->name, "kworker/0:1");
    EXPECT_EQ(kernel->parent_pid, 2);
    EXPECT_FALSE(lb::read_process_entry(root, "44"));
    EXPECT_FALSE(lb::read_process_entry(root, "45"));
    ::close(root);
}

TEST(LinuxProcessNames, OwnProcessAndList) {
    // This test program's name is longer than the kernel's 15-byte name.
    const auto own = static_cast<std::int64_t>(::getpid());
    EXPECT_EQ(lb::process_name(own), "orvane_oslayer_tests");
    EXPECT_FALSE(lb::process_name(0));
    EXPECT_FALSE(lb::process_name(own, "/nonexistent-proc"));

    lb::LinuxProcesses list;
    const auto all = list.list();
    EXPECT_GT(all.size(), 1u);
    bool found = false;
    for (const auto& p : all) found = found || (p.pid == own && p.name == "orvane_oslayer_tests");
    EXPECT_TRUE(found);
}

TEST(LinuxText, BrokenUtf8IsRepaired) {
    EXPECT_EQ(lb::repair_utf8("plain \xC3\xBC \xF0\x9F\x99\x82"), "plain \xC3\xBC \xF0\x9F\x99\x82");
    EXPECT_EQ(lb::repair_utf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(lb::repair_utf8("\xC3"), "\xEF\xBF\xBD");                 // cut short
    EXPECT_EQ(lb::repair_utf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // overlong '/'
    EXPECT_EQ(lb::repair_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // a surrogate
}

TEST(LinuxCommand, OutputExitAndTimeout) {
    auto r = lb::run_command({"/bin/sh", "-c", "echo \"$LC_ALL\"; exit 3"}, 5s);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(r.out, "C\n");

    const auto start = std::chrono::steady_clock::now();
    r = lb::run_command({"/bin/sh", "-c", "sleep 30"}, 300ms);
    EXPECT_FALSE(r.finished);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);

    EXPECT_FALSE(lb::run_command({"sh", "-c", "true"}, 1s).finished);  // no PATH search
    EXPECT_FALSE(lb::run_command({"/nonexistent/tool"}, 1s).finished);
}

TEST(LinuxMicrophone, OnlyLiveStreamsOfOthersFromRealSources) {
    // Source 0 is the speakers' monitor, source 1 a microphone.
    const std::set<std::uint32_t> monitors{0};
    using S = lb::MicStream;
    struct Case {
        const char* what;
        std::vector<S> streams;
        bool in_use;
    };
    const Case cases[] = {
        {"no streams", {}, false},
        {"a call recording the microphone", {S{1, 4000, false}}, true},
        {"a screen recorder taking the speakers' monitor", {S{0, 4000, false}}, false},
        {"our own stream", {S{1, 77, false}}, false},
        {"a paused stream", {S{1, 4000, true}}, false},
        {"a monitor stream beside a real one", {S{0, 4000, false}, S{1, 4001, false}}, true},
        {"an unknown source counts", {S{9, 4000, false}}, true},
        {"a stream that names no process counts", {S{1, std::nullopt, false}}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(lb::streams_in_use(c.streams, monitors, 77), c.in_use) << c.what;
}

namespace {

// A private sound server on a socket of its own, with a null sink (whose
// monitor is a monitor source) and a null source standing in for a
// microphone.  Skips the test where the server is not installed.
class PrivateSoundServer {
public:
    PrivateSoundServer()
        : socket_(dir_.file("native")), env_server_("PULSE_SERVER", "unix:" + socket_),
          env_home_("HOME", dir_.path()), env_runtime_("XDG_RUNTIME_DIR", dir_.path()) {
        if (::access("/usr/bin/pulseaudio", X_OK) != 0 || ::access("/usr/bin/parec", X_OK) != 0) return;
        pid_ = lb::spawn_process({"/usr/bin/pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                  "--disable-shm=yes", "--use-pid-file=no",
                                  "-L", "module-native-protocol-unix socket=" + socket_ + " auth-anonymous=1",
                                  "-L", "module-null-sink sink_name=speakers",
                                  "-L", "module-null-source source_name=mic"});
        for (int i = 0; i < 100 && ::access(socket_.c_str(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(50ms);
    }
    ~PrivateSoundServer() {
        stop_recording();
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool running() const { return pid_ > 0 && ::access(socket_.c_str(), F_OK) == 0; }
    void record(const std::string& source) {
        stop_recording();
        rec_ = lb::spawn_process({"/usr/bin/parec", "--server=unix:" + socket_, "-d", source});
    }
    void stop_recording() {
        if (rec_ <= 0) return;
        ::kill(rec_, SIGTERM);
        ::waitpid(rec_, nullptr, 0);
        rec_ = -1;
    }

private:
    orvane::test::TempDir dir_;
    std::string socket_;
    orvane::test::ScopedEnv env_server_, env_home_, env_runtime_;
    pid_t pid_ = -1;
    pid_t rec_ = -1;
};

bool becomes(lb::PulseMicrophone& mic, bool want) {
    for (int i = 0; i < 100; ++i) {
        if (mic.in_use() == want) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

}  // namespace

TEST(LinuxMicrophone, FollowsTheSoundServersStreamsWithoutPolling) {
    PrivateSoundServer server;
    if (!server.running()) GTEST_SKIP() << "no pulseaudio server to start";
    lb::PulseMicrophone mic(::getpid());
    EXPECT_FALSE(mic.in_use());

    server.record("mic");
    EXPECT_TRUE(becomes(mic, true));
    server.record("speakers.monitor");  // recording what the speakers play is no call
    EXPECT_TRUE(becomes(mic, false));
    server.record("mic");
    EXPECT_TRUE(becomes(mic, true));
    server.stop_recording();
    EXPECT_TRUE(becomes(mic, false));
    // All of it came from the one connection's events.
    EXPECT_EQ(mic.connect_attempts(), 1);
}

TEST(LinuxMicrophone, NoSoundServerIsNotInUseAndIsAskedAgainAtMostOnceAMinute) {
    orvane::test::TempDir dir;
    orvane::test::ScopedEnv server("PULSE_SERVER", "unix:" + dir.file("none"));
    lb::PulseMicrophone mic(::getpid());
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(mic.in_use());
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(mic.connect_attempts(), 1);
}
