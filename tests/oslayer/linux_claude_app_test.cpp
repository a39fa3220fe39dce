// The Claude app shell's Linux backend, read-only: the ".mcpb" handler that
// xdg-mime names over a private set of desktop folders, root as elevated,
// no start as another user, and which paths count as present (a link that
// leads nowhere does).  Nothing is opened or started.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fakes/test_util.h"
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
    EXPECT_THROW(shell.reveal(""), os::StartRefused);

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
