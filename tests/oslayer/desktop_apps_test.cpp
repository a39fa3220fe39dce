#include <gtest/gtest.h>

#include <QDir>
#include <filesystem>
#include <sys/stat.h>

#include "fakes/test_util.h"
#include "oslayer/x11/linux_backend.h"

using namespace orvane;

namespace {
void write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    test::write_bytes(path, QByteArray::fromStdString(text));
}
}  // namespace

TEST(DesktopEntryApps, ReadsTheXdgApplicationFolders) {
    test::TempDir home, shared, bin;
    test::ScopedEnv data_home("XDG_DATA_HOME", home.path());
    test::ScopedEnv data_dirs("XDG_DATA_DIRS", shared.path() + ":" + shared.path() + "/missing");
    test::ScopedEnv path("PATH", bin.path());
    write(bin.file("questforge"), "#!/bin/sh\n");
    ::chmod(bin.file("questforge").c_str(), 0755);

    write(home.file("applications/qf.desktop"),
          "[Desktop Entry]\nType=Application\nName=Quest Forge\nName[de]=Questschmiede\nExec=questforge %U\n"
          "[Desktop Action New]\nExec=other\n");
    write(shared.file("applications/sub/editor.desktop"),
          "# comment\n[Desktop Entry]\nName=Editor\nExec=\"/opt/My Editor/editor\" --new\n");
    write(shared.file("applications/hidden.desktop"), "[Desktop Entry]\nName=Hidden\nExec=hid\nNoDisplay=true\n");
    write(shared.file("applications/link.desktop"), "[Desktop Entry]\nType=Link\nName=Web\nURL=https://x\n");
    write(shared.file("applications/noexec.desktop"), "[Desktop Entry]\nName=Nothing\n");
    write(shared.file("applications/readme.txt"), "[Desktop Entry]\nName=Text\nExec=txt\n");

    os::linux_backend::DesktopEntryApps apps;
    const auto folders = apps.default_folders();
    ASSERT_EQ(folders, (std::vector<std::string>{home.path() + "/applications", shared.path() + "/applications"}));
    const auto list = apps.list(folders);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].label, "Quest Forge");
    EXPECT_EQ(list[0].target, bin.file("questforge"));  // a bare name resolved through PATH
    EXPECT_EQ(list[1].label, "Editor");
    EXPECT_EQ(list[1].target, "/opt/My Editor/editor");
    EXPECT_EQ(apps.file_description(list[1].target), "");
    EXPECT_TRUE(apps.list({"/nonexistent"}).empty());
}

// The names a running process may carry besides the started program's:
// TryExec's program and the window class, lower-cased; an Exec that sets
// variables through env names the program after them.
TEST(DesktopEntryApps, TheNamesAProgramRunsUnder) {
    test::TempDir home, shared;
    test::ScopedEnv data_home("XDG_DATA_HOME", home.path());
    test::ScopedEnv data_dirs("XDG_DATA_DIRS", shared.path());
    write(shared.file("applications/term.desktop"),
          "[Desktop Entry]\nType=Application\nName=Terminal\nExec=/usr/bin/term-launcher --new\n"
          "TryExec=/usr/bin/term-server\nStartupWMClass=Term-Window\n");
    write(shared.file("applications/envy.desktop"),
          "[Desktop Entry]\nName=Envy Paint\nExec=env GDK_BACKEND=x11 LANG=C /opt/envy/envy-paint %F\n"
          "StartupWMClass=envy-paint\n");
    os::linux_backend::DesktopEntryApps apps;
    const auto list = apps.list(apps.default_folders());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].label, "Envy Paint");
    EXPECT_EQ(list[0].target, "/opt/envy/envy-paint");
    EXPECT_TRUE(list[0].runs_as.empty());  // the class is the program's own name
    EXPECT_EQ(list[1].label, "Terminal");
    EXPECT_EQ(list[1].target, "/usr/bin/term-launcher");
    EXPECT_EQ(list[1].runs_as, (std::vector<std::string>{"term-server", "term-window"}));
}
