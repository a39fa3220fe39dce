// The Claude app shell's Linux backend, read-only: the ".mcpb" handler that
// xdg-mime names over a private set of desktop folders, root as elevated,
// no start as another user, and which paths count as present (a link that
// leads nowhere does).  Nothing is opened or started.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <fstream>
#include <string>

#include "fakes/test_util.h"
#include "fakes/x11_session.h"
#include "oslayer/claude_app.h"

namespace {

namespace os = orvane::os;
namespace fs = std::filesystem;
using orvane::test::ScopedEnv;
using orvane::test::TempDir;

bool have_xdg_mime() {
    for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"})
        if (::access((std::string(dir) + "/xdg-mime").c_str(), X_OK) == 0) return true;
    return false;
}

TEST(LinuxClaudeAppShell, TheHandlerIsWhatXdgMimeNamesForTheBundleType) {
    if (!have_xdg_mime()) GTEST_SKIP() << "xdg-mime is not installed";
    TempDir home;
    const fs::path config = fs::path(home.path()) / "config";
    const fs::path apps = fs::path(home.path()) / "data" / "applications";
    fs::create_directories(config);
    fs::create_directories(apps);
    ScopedEnv h("HOME", home.path());
    ScopedEnv c("XDG_CONFIG_HOME", config.string());
    ScopedEnv d("XDG_DATA_HOME", (fs::path(home.path()) / "data").string());
    ScopedEnv dirs("XDG_DATA_DIRS", (fs::path(home.path()) / "share").string());
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", std::nullopt);
    os::ClaudeAppShell& shell = os::native_claude_app_shell();
    EXPECT_EQ(shell.mcpb_handler(), "") << "no handler registered";
    std::ofstream(apps / "claude-desktop.desktop")
        << "[Desktop Entry]\nType=Application\nName=Claude\nExec=/bin/true %f\nMimeType=application/x-mcpb;\n";
    std::ofstream(config / "mimeapps.list") << "[Default Applications]\napplication/x-mcpb=claude-desktop.desktop\n";
    EXPECT_EQ(shell.mcpb_handler(), "claude-desktop.desktop");
}

TEST(LinuxClaudeAppShell, ElevationStartAsUserAndPresence) {
    os::ClaudeAppShell& shell = os::native_claude_app_shell();
    EXPECT_EQ(shell.is_elevated(), ::geteuid() == 0);
    EXPECT_THROW(shell.start_as_user("/bin/true", "/tmp/Orvane.mcpb"), os::StartRefused);
    bool nothing_to_show = true;
    shell.reveal("", [&](bool shown) { nothing_to_show = !shown; });
    EXPECT_TRUE(nothing_to_show);

    TempDir dir;
    const fs::path file = fs::path(dir.path()) / "claude-desktop.exe";
    std::ofstream(file) << "x";
    const fs::path dangling = fs::path(dir.path()) / "alias.exe";
    fs::create_symlink(fs::path(dir.path()) / "gone", dangling);
    EXPECT_TRUE(shell.file_or_link_exists(file.string()));
    EXPECT_TRUE(shell.file_or_link_exists(dangling.string())) << "an alias is a link its check need not follow";
    EXPECT_FALSE(shell.file_or_link_exists(dir.path())) << "a folder is not the program";
    EXPECT_FALSE(shell.file_or_link_exists((fs::path(dir.path()) / "missing.exe").string()));
    EXPECT_FALSE(shell.file_or_link_exists(""));
    const std::string data = shell.installed_data_folder();
    EXPECT_EQ(fs::path(data).filename(), "orvane");
    EXPECT_EQ(fs::path(data).parent_path().filename(), "share");
}

}  // namespace

namespace {

// In a fresh process (the desktop folders are read once per process): the
// program registered for the bundle's type is started with the bundle.  The
// program is a script of this test that only notes its argument.
int open_and_wait(const TempDir& home) {
    const fs::path config = fs::path(home.path()) / "config";
    const fs::path apps = fs::path(home.path()) / "data" / "applications";
    fs::create_directories(config);
    fs::create_directories(apps);
    const fs::path marker = fs::path(home.path()) / "opened-with";
    const fs::path opener = fs::path(home.path()) / "opener.sh";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << marker.string() << ".tmp' && mv '"
                          << marker.string() << ".tmp' '" << marker.string() << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    std::ofstream(apps / "claude-desktop.desktop") << "[Desktop Entry]\nType=Application\nName=Claude\nExec="
                                                   << opener.string() << " %f\nMimeType=application/x-mcpb;\n";
    std::ofstream(config / "mimeapps.list") << "[Default Applications]\napplication/x-mcpb=claude-desktop.desktop\n";
    ::setenv("HOME", home.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (fs::path(home.path()) / "data").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (fs::path(home.path()) / "share").c_str(), 1);
    ::unsetenv("XDG_CURRENT_DESKTOP");
    const fs::path bundle = fs::path(home.path()) / "Orvane.mcpb";
    std::ofstream(bundle) << "PK";
    try {
        os::native_claude_app_shell().open_by_association(bundle.string());
    } catch (const os::StartRefused&) {
        return 2;
    }
    for (int i = 0; i < 200; ++i) {
        std::ifstream in(marker);
        std::string got;
        if (in && std::getline(in, got)) return got == bundle.string() ? 0 : 3;
        ::usleep(50 * 1000);
    }
    return 4;
}

void open_with_registered_program() {
    int code = 5;
    {
        TempDir home;
        code = open_and_wait(home);
    }
    std::_Exit(code);
}

TEST(LinuxClaudeAppShell, OpensTheBundleWithTheProgramRegisteredForItsType) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(open_with_registered_program(), ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

using namespace std::chrono_literals;

// A file manager on the bus that takes ShowItems and never answers it: it
// says "ready" once it owns its name, then "asked <uri>" for each call.
constexpr const char* kSilentFileManager = R"(
from gi.repository import Gio, GLib
XML = """<node><interface name='org.freedesktop.FileManager1'>
<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' direction='in'/></method>
</interface></node>"""
held = []
def call(conn, sender, path, iface, method, params, invocation):
    held.append(invocation)
    print("asked " + params.unpack()[0][0], flush=True)
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.register_object("/org/freedesktop/FileManager1", Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0], call, None, None)
Gio.bus_own_name_on_connection(bus, "org.freedesktop.FileManager1", 0, lambda *a: print("ready", flush=True), None)
GLib.MainLoop().run()
)";

struct RevealAnswer {
    std::mutex mu;
    std::condition_variable cv;
    std::optional<bool> shown;
    std::thread::id on;
};

// Show the file while the file manager holds the call: the caller gets its
// hand back at once, and only once the call timed out does the answer come,
// on another thread, with the file's folder opened instead.
TEST(LinuxClaudeAppShell, ShowTheFileNeverWaitsOnAFileManagerThatDoesNotAnswer) {
    const std::string daemon = orvane::test::find_program("dbus-daemon");
    if (daemon.empty()) GTEST_SKIP() << "dbus-daemon is not installed";
    if (orvane::test::find_program("python3").empty()) GTEST_SKIP() << "python3 is not installed";
    auto bus = orvane::test::Child::spawn({daemon, "--session", "--nofork", "--nopidfile", "--print-address=1"}, true);
    ASSERT_TRUE(bus);
    const auto address = bus->read_line(10s);
    ASSERT_TRUE(address && !address->empty());
    ScopedEnv at("DBUS_SESSION_BUS_ADDRESS", *address);
    auto file_manager = orvane::test::Child::spawn({orvane::test::find_program("python3"), "-u", "-c", kSilentFileManager}, true);
    ASSERT_TRUE(file_manager);
    const auto ready = file_manager->read_line(20s);
    if (!ready || *ready != "ready") GTEST_SKIP() << "the stand-in file manager did not start (python3-gi?)";

    // The folder is opened through xdg-open: here a script that notes it.
    TempDir dir;
    const fs::path tools = fs::path(dir.path()) / "bin";
    fs::create_directories(tools);
    const fs::path opened = fs::path(dir.path()) / "opened";
    std::ofstream(tools / "xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << ".tmp' && mv '"
                                      << opened.string() << ".tmp' '" << opened.string() << "'\n";
    fs::permissions(tools / "xdg-open", fs::perms::owner_all);
    ScopedEnv path("PATH", tools.string() + ":/usr/bin:/bin");
    const fs::path bundle = fs::path(dir.path()) / "Orvane.mcpb";
    std::ofstream(bundle) << "PK";

    RevealAnswer a;
    const auto start = std::chrono::steady_clock::now();
    os::native_claude_app_shell().reveal(bundle.string(), [&a](bool shown) {
        std::lock_guard lock(a.mu);
        a.shown = shown;
        a.on = std::this_thread::get_id();
        a.cv.notify_all();
    });
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms) << "the caller waited on the file manager";
    const auto asked = file_manager->read_line(10s);
    ASSERT_TRUE(asked);
    EXPECT_EQ(*asked, "asked file://" + bundle.string());
    {
        std::unique_lock lock(a.mu);
        EXPECT_FALSE(a.cv.wait_for(lock, 1s, [&] { return a.shown.has_value(); }))
            << "answered while the file manager still held the call";
        ASSERT_TRUE(a.cv.wait_for(lock, 15s, [&] { return a.shown.has_value(); }));
        EXPECT_TRUE(*a.shown);
        EXPECT_NE(a.on, std::this_thread::get_id());
    }
    std::string got;
    for (int i = 0; i < 100 && got.empty(); ++i) {
        std::ifstream in(opened);
        std::getline(in, got);
        if (got.empty()) std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(got, dir.path()) << "the fallback opens the file's folder";
}

}  // namespace
