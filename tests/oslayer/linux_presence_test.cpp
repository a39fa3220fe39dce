// The Linux side of the presence readings that needs no X server.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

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

namespace {

const char* kSources =
    "0\talsa_output.pci-0000_00_1f.3.analog-stereo.monitor\tmodule-alsa-card.c\ts16le 2ch 44100Hz\tSUSPENDED\n"
    "1\talsa_input.pci-0000_00_1f.3.analog-stereo\tmodule-alsa-card.c\ts16le 2ch 44100Hz\tRUNNING\n";

std::string stream(int index, int source, long pid, bool corked = false) {
    return "Source Output #" + std::to_string(index) +
           "\n\tDriver: protocol-native.c\n\tOwner Module: 9\n\tClient: 12\n\tSource: " +
           std::to_string(source) + "\n\tSample Specification: s16le 1ch 44100Hz\n\tCorked: " +
           (corked ? "yes" : "no") + "\n\tSource Latency: 0 usec\n\tProperties:\n\t\tmedia.name = \"rec\"\n" +
           "\t\tapplication.process.id = \"" + std::to_string(pid) + "\"\n\n";
}

}  // namespace

TEST(LinuxMicrophone, OnlyLiveStreamsOfOthersFromRealSources) {
    struct Case {
        const char* what;
        std::string listing;
        bool in_use;
    };
    const Case cases[] = {
        {"no streams", "", false},
        {"a call recording the microphone", stream(5, 1, 4000), true},
        {"a screen recorder taking the speakers' monitor", stream(5, 0, 4000), false},
        {"our own stream", stream(5, 1, 77), false},
        {"a paused stream", stream(5, 1, 4000, true), false},
        {"a monitor stream beside a real one", stream(5, 0, 4000) + stream(6, 1, 4001), true},
        {"an unknown source counts", stream(5, 9, 4000), true},
    };
    for (const auto& c : cases) EXPECT_EQ(lb::source_outputs_in_use(c.listing, kSources, 77), c.in_use) << c.what;
}

TEST(LinuxMicrophone, AsksTheSoundServerTool) {
    orvane::test::TempDir dir;
    const std::string outputs = dir.file("outputs.txt");
    const std::string tool = dir.file("pactl");
    {
        std::ofstream(dir.file("sources.txt")) << kSources;
        std::ofstream f(tool);
        f << "#!/bin/sh\n"
          << "case \"$*\" in\n"
          << "  'list source-outputs') cat '" << outputs << "' || exit 1 ;;\n"
          << "  'list short sources') cat '" << dir.file("sources.txt") << "' ;;\n"
          << "  *) exit 2 ;;\n"
          << "esac\n";
    }
    ::chmod(tool.c_str(), 0755);
    lb::X11Presence presence(":65001", tool);

    EXPECT_FALSE(presence.microphone_in_use());  // the tool fails: no sound server
    std::ofstream(outputs) << stream(3, 0, 4000);
    EXPECT_FALSE(presence.microphone_in_use());
    std::ofstream(outputs) << stream(3, 1, 4000);
    EXPECT_TRUE(presence.microphone_in_use());
    std::ofstream(outputs) << stream(3, 1, ::getpid());
    EXPECT_FALSE(presence.microphone_in_use());
}

TEST(LinuxMicrophone, NoSoundServerIsNotInUse) {
    // Here no sound server runs; with the real tool, or none, the answer is false.
    orvane::test::ScopedEnv server("PULSE_SERVER", std::string("unix:/nonexistent/pulse/native"));
    lb::X11Presence presence(":65002");
    EXPECT_FALSE(presence.microphone_in_use());
}
