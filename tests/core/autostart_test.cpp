// Start at log-on: the entry's command rewritten for a mode, switched on and
// off, matched to the saved choices at start; the XDG autostart file as the
// Linux entry; developer mode.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/autostart.h"
#include "core/config_manager.h"
#include "core/launch_mode.h"
#include "core/settings.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_logon.h"
#include "oslayer/logon_entry.h"

using namespace orvane;

namespace {
const std::string kInstalled = R"("C:\Program Files\Orvane\Orvane.exe" --logon-start)";
}

TEST(Autostart, ModeChangesKeepTheLauncherExactly) {
    struct Case {
        std::string command, mode, want;
    };
    const std::string spaced = R"("C:\My   Tools\Orvane.exe")";
    const std::vector<Case> cases = {
        {kInstalled, "tray", R"("C:\Program Files\Orvane\Orvane.exe" --quiet-start)"},
        {R"("C:\Program Files\Orvane\Orvane.exe" --quiet-start)", "window", kInstalled},
        {kInstalled, "hello", R"("C:\Program Files\Orvane\Orvane.exe" --quiet-start --startup-hello)"},
        {spaced + " --logon-start", "tray", spaced + " --quiet-start"},
        {spaced + " --quiet-start --startup-hello", "window", spaced + " --logon-start"},
        {"--logon-start", "tray", autostart::default_command("tray")},
        {"  --quiet-start   --startup-hello ", "hello", autostart::default_command("hello")},
        {"", "window", autostart::default_command("window")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(launch::apply_mode(c.command, c.mode, autostart::default_command(c.mode)), c.want) << c.command;
    EXPECT_EQ(autostart::default_command().front(), '"');
    EXPECT_NE(autostart::default_command().find("\" --logon-start"), std::string::npos);
}

TEST(Autostart, SwitchAndModeOnTheEntry) {
    os::fake::ScopedFakeLogonEntry fake;
    auto& e = fake.entry;
    EXPECT_FALSE(autostart::is_enabled());
    EXPECT_EQ(autostart::current_mode(), "window");
    EXPECT_FALSE(autostart::set_mode("tray"));  // no entry: nothing to rewrite
    EXPECT_EQ(e.writes(), 0);

    e.seed(autostart::EARLIER_ENTRY_NAME, kInstalled);
    EXPECT_EQ(autostart::current_command(), kInstalled);  // the earlier name stands in
    ASSERT_TRUE(autostart::set_mode("tray"));
    EXPECT_EQ(e.peek("Orvane"), R"("C:\Program Files\Orvane\Orvane.exe" --quiet-start)");
    EXPECT_EQ(e.peek(autostart::EARLIER_ENTRY_NAME), std::nullopt);
    EXPECT_EQ(autostart::current_mode(), "tray");
    const int writes = e.writes();
    EXPECT_TRUE(autostart::set_mode("tray"));  // already right: nothing written
    EXPECT_EQ(e.writes(), writes);

    EXPECT_TRUE(autostart::set_enabled(false));
    EXPECT_FALSE(autostart::is_enabled());
    EXPECT_TRUE(autostart::set_enabled(true, std::nullopt, "hello"));
    EXPECT_EQ(e.peek("Orvane"), autostart::default_command("hello"));

    e.fail_writes = true;
    EXPECT_FALSE(autostart::set_enabled(false));
    EXPECT_FALSE(autostart::set_mode("window"));
    e.fail_writes = false;
    e.fail_reads = true;
    EXPECT_EQ(autostart::current_command(), std::nullopt);
    EXPECT_FALSE(autostart::set_mode("window"));
}

TEST(Autostart, ReconcileAtStart) {
    struct Case {
        const char* name;
        std::optional<std::string> orvane, earlier;
        bool enabled;
        std::string mode;
        bool fail_writes;
        std::string word;
        std::optional<std::string> want_orvane, want_earlier;
    };
    const std::string tray = R"("C:\Program Files\Orvane\Orvane.exe" --quiet-start)";
    const std::vector<Case> cases = {
        {"on, no entry: never created", {}, {}, true, "window", false, "absent", {}, {}},
        {"off, no entry", {}, {}, false, "window", false, "absent", {}, {}},
        {"off, entry removed", kInstalled, kInstalled, false, "window", false, "removed", {}, {}},
        {"off, removal refused", kInstalled, {}, false, "window", true, "failed", kInstalled, {}},
        {"on, right mode", kInstalled, {}, true, "window", false, "unchanged", kInstalled, {}},
        {"on, only the earlier value, right mode", {}, kInstalled, true, "window", false, "unchanged", {}, kInstalled},
        {"on, only the earlier value, new mode", {}, kInstalled, true, "tray", false, "updated", tray, {}},
        {"on, new mode", kInstalled, {}, true, "tray", false, "updated", tray, {}},
        {"on, new mode, write refused", kInstalled, {}, true, "tray", true, "failed", kInstalled, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        os::fake::ScopedFakeLogonEntry fake;
        if (c.orvane) fake.entry.seed("Orvane", *c.orvane);
        if (c.earlier) fake.entry.seed(autostart::EARLIER_ENTRY_NAME, *c.earlier);
        fake.entry.fail_writes = c.fail_writes;
        EXPECT_EQ(autostart::reconcile(c.enabled, c.mode), c.word);
        EXPECT_EQ(fake.entry.peek("Orvane"), c.want_orvane);
        EXPECT_EQ(fake.entry.peek(autostart::EARLIER_ENTRY_NAME), c.want_earlier);
    }
}

TEST(Autostart, DeveloperModeFromTheVariableThenTheSetting) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    {
        test::ScopedEnv env("ZUVEVE_DEV", " Yes ");
        EXPECT_TRUE(autostart::is_dev_mode());
        EXPECT_TRUE(autostart::is_dev_mode(&config));
    }
    {
        test::ScopedEnv env("ZUVEVE_DEV", "2");
        EXPECT_FALSE(autostart::is_dev_mode());
        EXPECT_FALSE(autostart::is_dev_mode(&config));
        settings::dev_mode.set(config, true);
        EXPECT_TRUE(autostart::is_dev_mode(&config));
        EXPECT_FALSE(autostart::is_dev_mode());  // without the configuration the variable alone decides
    }
    test::ScopedEnv env("ZUVEVE_DEV", std::nullopt);
    EXPECT_TRUE(autostart::is_dev_mode(&config));
}

TEST(XdgAutostart, TheDesktopFileCarriesTheExactCommand) {
    test::TempDir dir;
    test::ScopedEnv xdg("XDG_CONFIG_HOME", dir.path());
    os::set_logon_entry(nullptr);
    os::LogonEntry& entry = os::native_logon_entry();
    EXPECT_EQ(entry.read("Orvane"), std::nullopt);
    EXPECT_TRUE(entry.remove("Orvane"));  // a missing entry is fine

    // A command quoted by the desktop-entry rules.
    const std::string command = R"("/opt/My  Apps/\$HOME\`x\`/100% \\ orvane" --quiet-start --startup-hello)";
    ASSERT_TRUE(entry.write("Orvane", command));
    const std::string path = dir.file("autostart/orvane.desktop");
    const std::string text = test::read_bytes(path).toStdString();
    EXPECT_EQ(text,
              "[Desktop Entry]\nType=Application\nName=Orvane\n"
              R"(Exec="/opt/My  Apps/\\$HOME\\`x\\`/100%% \\\\ orvane" --quiet-start --startup-hello)"
              "\nX-GNOME-Autostart-enabled=true\n");
    EXPECT_EQ(entry.read("Orvane"), command);

    // Through the entry rules: the earlier file stands for the earlier value
    // and goes with the first write.
    test::write_bytes(dir.file("autostart/zuveve.desktop"),
                      "# old\n[Desktop Entry]\nName=Zuveve\nExec=\"/usr/bin/zuveve\" --logon-start\n");
    EXPECT_TRUE(entry.remove("Orvane"));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(autostart::current_command(), R"("/usr/bin/zuveve" --logon-start)");
    EXPECT_EQ(autostart::reconcile(true, "tray"), "updated");
    EXPECT_EQ(entry.read("Orvane"), R"("/usr/bin/zuveve" --quiet-start)");
    EXPECT_FALSE(std::filesystem::exists(dir.file("autostart/zuveve.desktop")));
    EXPECT_EQ(autostart::reconcile(false, "tray"), "removed");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(XdgAutostart, FolderFromTheEnvironmentAndUnwritableFolders) {
    test::TempDir dir;
    {
        test::ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
        test::ScopedEnv home("HOME", dir.path());
        EXPECT_EQ(os::xdg_autostart_folder(), dir.path() + "/.config/autostart");
    }
    {
        test::ScopedEnv xdg("XDG_CONFIG_HOME", "relative/config");
        test::ScopedEnv home("HOME", dir.path());
        EXPECT_EQ(os::xdg_autostart_folder(), dir.path() + "/.config/autostart");
    }
    test::write_bytes(dir.file("blocker"), "a file where the folder should be");
    test::ScopedEnv xdg("XDG_CONFIG_HOME", dir.file("blocker"));
    os::LogonEntry& entry = os::native_logon_entry();
    EXPECT_FALSE(entry.write("Orvane", "\"/usr/bin/orvane\" --logon-start"));
    EXPECT_EQ(entry.read("Orvane"), std::nullopt);
}

// The entry as the desktop reads it: for program folders whose names need
// quoting, desktop-file-validate passes the file and GLib's own parser and
// launcher start exactly that program with the mode's flags.
TEST(XdgAutostart, TheDesktopAndGLibStartExactlyTheProgramInAnyFolder) {
#ifndef ORVANE_DESKTOP_ENTRY_LAUNCH
    GTEST_SKIP() << "GLib's launcher is not built here";
#else
    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validate.isEmpty()) GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
    test::TempDir dir;
    test::ScopedEnv xdg("XDG_CONFIG_HOME", dir.file("config"));
    os::set_logon_entry(nullptr);
    // GLib's launcher reaches for the session bus: a dead address keeps it
    // from starting a bus of its own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + QString::fromStdString(dir.file("no-bus")));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));

    struct Case {
        const char* folder;
        const char* mode;
    };
    const Case cases[] = {
        {"My Apps", "window"},
        {"100% sure", "hello"},
        {"$HOME and ${PATH}", "tray"},
        {"`id` and $(id)", "window"},
        {"back\\slash \\\\ twice", "hello"},
        {"say \"hi\" there", "window"},
        {"\xc3\x89milie \xc3\x9e\xc3\xb3r \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "tray"},
        {"all of it: \"$x\" `y` 50% \\z 'q' \xc3\xa9", "hello"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = dir.file("apps" + std::to_string(n++) + "/" + c.folder);
        std::filesystem::create_directories(folder);
        const std::string program = folder + "/orvane";
        const std::string record = folder + "/argv";
        // Records the words it was started with, one per NUL.
        test::write_bytes(
            program,
            "#!/bin/sh\n"
            "here=\"$(dirname \"$0\")\"\n"
            "printf '%s\\0' \"$0\" \"$@\" >\"$here/argv.part\" && mv \"$here/argv.part\" \"$here/argv\"\n");
        ASSERT_EQ(::chmod(program.c_str(), 0755), 0);

        const std::string command = autostart::command_for(program, c.mode);
        ASSERT_TRUE(autostart::set_enabled(true, command));
        EXPECT_EQ(autostart::current_command(), command);
        EXPECT_EQ(autostart::current_mode(), c.mode);
        const QString entry = QString::fromStdString(dir.file("config/autostart/orvane.desktop"));

        QProcess check;
        check.setProcessEnvironment(env);
        check.start(validate, {entry});
        ASSERT_TRUE(check.waitForFinished(30000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString()
                                       << test::read_bytes(entry.toStdString()).toStdString();

        QProcess launch;
        launch.setProcessEnvironment(env);
        launch.start(QStringLiteral(ORVANE_DESKTOP_ENTRY_LAUNCH), {entry});
        ASSERT_TRUE(launch.waitForFinished(30000));
        ASSERT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().toStdString()
                                        << test::read_bytes(entry.toStdString()).toStdString();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(std::filesystem::exists(record)) << "the program was not started";
        std::vector<std::string> words;
        for (const QByteArray& w : test::read_bytes(record).split('\0')) words.push_back(w.toStdString());
        if (!words.empty() && words.back().empty()) words.pop_back();
        std::vector<std::string> want{program};
        for (const std::string& flag : launch::flags_for_mode(c.mode)) want.push_back(flag);
        EXPECT_EQ(words, want);
        ASSERT_TRUE(autostart::set_enabled(false));
    }
#endif
}
