// Finding and starting a browser: the usual install places of both systems
// and the Linux backend over a private PATH, private menu folders, this
// process itself and a harmless script it starts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "fakes/test_util.h"
#include "oslayer/browser_launch.h"

using namespace orvane;

namespace {

void put_file(const std::string& path, const std::string& text, bool executable = false) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    test::write_bytes(path, QByteArray::fromStdString(text));
    if (executable) ::chmod(path.c_str(), 0755);
}

TEST(BrowserUsualPlaces, WindowsTriesEachSuffixUnderEachRootInOrderAndSkipsUnsetRoots) {
    const std::map<std::string, std::string> env{
        {"ProgramFiles", "C:\\Program Files"},
        {"LOCALAPPDATA", "C:\\Users\\ann\\AppData\\Local\\"},
    };
    const auto lookup = [&](const std::string& k) {
        const auto it = env.find(k);
        return it == env.end() ? std::string() : it->second;
    };
    EXPECT_EQ(os::windows_usual_places("opera_gx.exe", lookup),
              (std::vector<std::string>{
                  "C:\\Program Files\\Opera GX\\opera_gx.exe",
                  "C:\\Users\\ann\\AppData\\Local\\Opera GX\\opera_gx.exe",
                  "C:\\Users\\ann\\AppData\\Local\\Programs\\Opera GX\\opera_gx.exe",
                  "C:\\Program Files\\Programs\\Opera GX\\opera_gx.exe",
                  "C:\\Users\\ann\\AppData\\Local\\Programs\\Opera GX\\opera_gx.exe",
                  "C:\\Users\\ann\\AppData\\Local\\Programs\\Programs\\Opera GX\\opera_gx.exe",
                  "C:\\Program Files\\Opera GX\\opera.exe",
                  "C:\\Users\\ann\\AppData\\Local\\Opera GX\\opera.exe",
                  "C:\\Users\\ann\\AppData\\Local\\Programs\\Opera GX\\opera.exe",
              }));
    EXPECT_EQ(os::windows_usual_places("chromium.exe", lookup).front(),
              "C:\\Program Files\\Chromium\\Application\\chrome.exe");
    // No table entry, no roots at all: nothing to try.
    EXPECT_TRUE(os::windows_usual_places("arc.exe", lookup).empty());
    EXPECT_TRUE(os::windows_usual_places("chrome.exe", [](const std::string&) { return std::string(); }).empty());
    EXPECT_TRUE(os::windows_usual_places("chrome.exe", nullptr).empty());
}

TEST(BrowserUsualPlaces, LinuxNamesFullPathsForTheCommonBrowsersOnly) {
    for (const char* p : {"chrome.exe", "chromium.exe", "msedge.exe", "firefox.exe", "brave.exe", "vivaldi.exe",
                          "opera.exe"}) {
        const auto places = os::linux_usual_places(p);
        ASSERT_FALSE(places.empty()) << p;
        for (const std::string& place : places) EXPECT_EQ(place.front(), '/') << p;
    }
    EXPECT_TRUE(os::linux_usual_places("iexplore.exe").empty());
    EXPECT_TRUE(os::linux_usual_places("").empty());
}

TEST(LinuxBrowserLauncher, FindsCommandsOnPathAndBrowsersInTheMenu) {
    test::TempDir home, shared, bin, other;
    test::ScopedEnv data_home("XDG_DATA_HOME", home.path());
    test::ScopedEnv data_dirs("XDG_DATA_DIRS", shared.path());
    // A relative entry would depend on the working folder: passed over.
    test::ScopedEnv path("PATH", "relative:" + bin.path() + ":" + other.path());
    put_file(bin.file("google-chrome-stable"), "#!/bin/sh\n", true);
    put_file(other.file("google-chrome"), "#!/bin/sh\n", true);
    put_file(other.file("chrome"), "not executable\n");
    put_file(bin.file("firefox-esr"), "#!/bin/sh\n", true);

    os::BrowserLauncher& l = os::native_browser_launcher();
    EXPECT_EQ(l.registered_paths("chrome.exe", {"google-chrome-stable", "google-chrome", "chrome"}),
              (std::vector<std::string>{bin.file("google-chrome-stable"), other.file("google-chrome")}));
    EXPECT_TRUE(l.registered_paths("chrome.exe", {"../bin/evil", "/bin/sh", ""}).empty())
        << "only bare names are looked up";

    put_file(home.file("applications/firefox-esr.desktop"),
          "[Desktop Entry]\nType=Application\nName=Firefox ESR\nExec=firefox-esr %u\n"
          "Categories=Network;WebBrowser;\n");
    put_file(shared.file("applications/brave.desktop"),
          "[Desktop Entry]\nName=Brave\nExec=\"/opt/brave.com/brave/brave\" --incognito %U\n"
          "Categories=Network;WebBrowser;\n");
    put_file(shared.file("applications/editor.desktop"), "[Desktop Entry]\nName=Editor\nExec=/usr/bin/editor %F\n");
    put_file(shared.file("applications/netsurf.desktop"),
             "[Desktop Entry]\nName=NetSurf\nExec=netsurf %u\nCategories=Network;WebBrowser;\n");
    EXPECT_EQ(l.browser_commands(),
              (std::vector<std::string>{bin.file("firefox-esr"), "/opt/brave.com/brave/brave"}));

    EXPECT_TRUE(l.is_file(bin.file("firefox-esr")));
    EXPECT_FALSE(l.is_file(bin.path()));
    EXPECT_FALSE(l.is_file(bin.file("missing")));
    EXPECT_FALSE(l.is_file(""));
}

TEST(LinuxBrowserLauncher, ListsRunningProgramsWithTheirExecutables) {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    ASSERT_GT(n, 0);
    const std::string self(buf, static_cast<std::size_t>(n));
    bool found = false;
    for (const os::RunningProgram& r : os::native_browser_launcher().running_programs())
        if (r.path == self && r.name == std::filesystem::path(self).filename().string()) found = true;
    EXPECT_TRUE(found) << "this test program is running";
}

TEST(LinuxBrowserLauncher, StartsTheProgramWithOneArgumentInASessionOfItsOwnWithNothingInherited) {
    test::TempDir dir;
    const std::string out = dir.file("out.txt");
    const std::string script = dir.file("browser");
    // The descriptor a careless start would hand on, at a number the shell
    // itself leaves alone.
    const int mine = ::open(dir.path().c_str(), O_RDONLY);
    ASSERT_GE(mine, 0);
    ASSERT_GE(::dup2(mine, 77), 0);
    put_file(script,
          "#!/bin/sh\n"
          "if [ -e /proc/$$/fd/77 ]; then fd=leaked; else fd=closed; fi\n"
          "echo \"$# $(cut -d' ' -f6 /proc/$$/stat) $$ $fd $1\" > " + out + ".tmp && mv " + out + ".tmp " + out + "\n",
          true);
    const std::string page = "https://example.org/a?b=c&d=$(id)";
    std::string error;
    ASSERT_TRUE(os::native_browser_launcher().start(script, page, &error)) << error;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::close(77);
    ::close(mine);
    std::ifstream in(out);
    std::string argc, sid, pid, fd, arg;
    ASSERT_TRUE(in >> argc >> sid >> pid >> fd >> arg) << "the started program ran";
    EXPECT_EQ(argc, "1");
    EXPECT_EQ(sid, pid) << "a session of its own";
    EXPECT_EQ(fd, "closed");
    EXPECT_EQ(arg, page) << "passed as it is, never through a shell";

    EXPECT_FALSE(os::native_browser_launcher().start(dir.file("missing"), page, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find("example.org"), std::string::npos) << "the page stays out of the reason";
    EXPECT_FALSE(os::native_browser_launcher().start("sh", page, &error)) << "a bare name is never looked up";
}

}  // namespace
