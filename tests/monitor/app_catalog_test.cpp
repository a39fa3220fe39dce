#include <gtest/gtest.h>

#include <filesystem>

#include "core/app_names.h"
#include "monitor/app_catalog.h"
#include "monitor/block_categories.h"
#include "fakes/pretend_system.h"
#include "oslayer/fake/fake_os.h"
#include "oslayer/process_life.h"
#include "monitor_test_util.h"

using namespace orvane;
using namespace orvane::app_catalog;

class AppCatalog : public ::testing::Test {
protected:
    void SetUp() override { app_names::forget_learned(); }
    void TearDown() override { app_names::forget_learned(); }
    os::fake::ScopedFakePlatform os;
    test::TempDir dir;
    std::string exe(const std::string& name) {
        const std::string p = dir.file(name);
        test::write_bytes(p, "MZ");
        return p;
    }
};

// The executable is named with this system's ending: ".exe" on Windows only.
TEST_F(AppCatalog, EntriesAndLabels) {
    EXPECT_EQ(normalise("\"C:\\Program Files\\Google\\Chrome.EXE\""), "chrome");
    EXPECT_EQ(normalise(""), "");
    for (const bool windows : {true, false}) {
        test::PretendWindows pretend(windows);
        const std::string end = windows ? ".exe" : "";
        EXPECT_EQ((AppEntry{"foo", "foo"}).label(), "foo" + end);
        EXPECT_EQ((AppEntry{"foo", "Foo"}).label(), "foo" + end);
        EXPECT_EQ((AppEntry{"qf", "Quest Forge"}).label(), "Quest Forge  (qf" + end + ")");
        EXPECT_EQ((AppEntry{"", "Nameless"}).label(), "Nameless");
        EXPECT_EQ(describe("quest", {AppEntry{"questforge", "Quest Forge"}}), "Matches Quest Forge (questforge" + end + ").");
    }
}

// On Linux a program is named as the desktop names it: the menu entry whose
// program, TryExec or window class it runs as, else the executable's own
// name; and this program itself is never offered.
TEST_F(AppCatalog, NamesFromTheDesktopEntriesAndNeverThisProgram) {
    os.fake.installed_apps.folders = {"menu"};
    os::InstalledApp term{"Terminal", "/usr/bin/term-launcher"};
    term.runs_as = {"term-server", "term-window"};
    const std::string own = os::executable_base_name(os::executable_path());
    ASSERT_FALSE(own.empty());
    os.fake.installed_apps.entries["menu"] = {{"Gimp Image Editor", "/usr/bin/gimp-2.10"}, term,
                                              {"Orvane", "/opt/orvane/" + own}};
    const std::vector<RunningProcess> procs = {
        {"gimp-2.10", ""}, {"term-server", ""}, {"some-Daemon", ""}, {own, ""}, {"orvane", ""},
    };
    const auto all = entries(procs);
    std::vector<std::string> shown;
    for (const AppEntry& e : all) shown.push_back((e.running ? "open: " : "") + e.label());
    EXPECT_EQ(shown, (std::vector<std::string>{"open: Gimp Image Editor  (gimp-2.10)", "open: some-daemon",
                                               "open: Terminal  (term-server)", "Terminal  (term-launcher)"}));
    EXPECT_TRUE(is_this_program(normalise(own)));
    EXPECT_FALSE(is_this_program("gimp-2.10"));
}

TEST_F(AppCatalog, RunningAndInstalledMerge) {
    const std::string tool = exe("tool.exe"), qf = exe("qf.exe");
    os.fake.installed_apps.descriptions[tool] = "  Tool Deluxe ";
    os.fake.installed_apps.descriptions[qf] = "qf";
    os.fake.installed_apps.folders = {"menu"};
    os.fake.installed_apps.entries["menu"] = {
        {"Quest Forge", "C:\\Games\\qf.exe"}, {"", tool}, {"Editor", "C:\\Apps\\ed.exe"}, {"Sublime", "C:\\Apps\\sublime_text.exe"},
        {"Dup", "C:\\Other\\QF.EXE"}, {"Host", "C:\\Windows\\svchost.exe"},
    };
    const std::vector<RunningProcess> procs = {
        {"qf.exe", qf}, {"QF.exe", ""}, {"svchost.exe", ""}, {"steamwebhelper.exe", ""}, {"zzz_thing", ""},
    };
    const auto running = running_entries(procs);
    ASSERT_EQ(running.size(), 3u);  // one per pattern, no system process
    EXPECT_EQ(running[0].name, "qf");       // the description equals the pattern
    EXPECT_EQ(running[1].name, "Steam");    // a name the program already knows wins
    EXPECT_EQ(running[2].name, "zzz_thing");  // the executable's own name

    const auto installed = installed_entries();
    ASSERT_EQ(installed.size(), 4u);
    EXPECT_EQ(installed[0].name, "Editor");
    EXPECT_EQ(installed[1].name, "Quest Forge");
    EXPECT_EQ(installed[2].name, "Sublime Text");  // the known name wins over the menu's label
    EXPECT_EQ(installed[3].name, "Tool Deluxe");   // empty label: the target's description
    EXPECT_EQ(app_names::app_name("tool.exe"), "Tool Deluxe");  // taught to the display names

    const auto all = merge(running, installed);
    ASSERT_EQ(all.size(), 6u);
    EXPECT_TRUE(all[0].running);
    EXPECT_EQ(all[0].name, "Quest Forge");  // the menu's name, the running path
    EXPECT_EQ(all[0].path, qf);
    EXPECT_TRUE(all[2].running);
    EXPECT_FALSE(all[3].running);
    EXPECT_EQ(all[3].name, "Editor");
    EXPECT_EQ(entries(procs).size(), 6u);
}

TEST_F(AppCatalog, DescribeWhatAPatternCatches) {
    std::vector<AppEntry> pool = {{"steam", "Steam"}, {"steamwebhelper", "Steam Web"}, {"a1x", "A1"},
                                  {"a2x", "A2"},      {"a3x", "A3"},                  {"a4x", "A4"}, {"a5x", "A5"}};
    EXPECT_EQ(matches("Steam.exe", pool).size(), 2u);
    EXPECT_TRUE(matches("", pool).empty());
    EXPECT_EQ(describe("  ", pool), "Nothing typed yet.");
    EXPECT_EQ(describe("Zork", pool),
              "Nothing on this computer is called zork right now. The rule still works if you install it later.");
    EXPECT_EQ(describe("webhelper", pool), "Matches Steam Web (steamwebhelper).");
    EXPECT_EQ(describe("x", pool), "Matches 5 apps: A1, A2, A3, and 2 more.");
    EXPECT_EQ(describe("steam", pool), "Matches 2 apps: Steam, Steam Web.");
}

TEST(BlockCategories, TablesMatchTheirBlurbs) {
    const auto& cats = block_categories::CATEGORIES();
    ASSERT_EQ(cats.size(), 6u);
    for (const auto& c : cats) {
        const std::string blurb = c.blurb;
        if (!c.apps.empty()) {
            EXPECT_NE(blurb.find(std::to_string(c.apps.size()) + " "), std::string::npos) << c.key;
        }
        EXPECT_NE(blurb.find(std::to_string(c.sites.size()) + " "), std::string::npos) << c.key;
        for (const auto& s : c.sites) {
            EXPECT_EQ(s, QString::fromStdString(s).toLower().toStdString());
            EXPECT_NE(s.rfind("www.", 0), 0u) << s;
        }
    }
    EXPECT_EQ(block_categories::find("streaming")->sites.size(), 18u);
    EXPECT_EQ(block_categories::apps_for({"video_games", "nope"}).size(), 16u);
    EXPECT_EQ(block_categories::apps_for({"video_games", "video_games"}).size(), 32u);
    EXPECT_TRUE(block_categories::sites_for({}).empty());
    EXPECT_EQ(block_categories::sites_for({"adult", "gambling"}).size(), 15u);
}

TEST(Browsers, ExactExecutableNames) {
    EXPECT_EQ(browsers::BROWSER_PROCESS_NAMES().size(), 17u);
    for (const char* yes : {"Chrome", "chrome", "CHROME.EXE", " firefox ", "opera_gx.exe"})
        EXPECT_TRUE(browsers::is_browser_process(yes)) << yes;
    for (const char* no : {"msedgewebview2.exe", "chromedriver.exe", "", "chrome.exe.exe"})
        EXPECT_FALSE(browsers::is_browser_process(no)) << no;
}

TEST_F(AppCatalog, LinuxBrowsersTheListDoesNotNameCountToo) {
    // A browser the menu files under WebBrowser, started through a link
    // whose name differs from the program's own; and one that is no browser.
    const std::string real = exe("surf-engine");
    const std::string link = dir.file("surf");
    std::filesystem::create_symlink(real, link);
    os.fake.installed_apps.folders = {"/apps"};
    os.fake.installed_apps.entries["/apps"] = {{"Surf", link, true}, {"Notes", exe("notes"), false}};
    browsers::forget_installed();

    for (const char* yes : {"firefox-esr", "chromium", "google-chrome-stable", "brave-browser", "vivaldi-bin",
                            "microsoft-edge", "opera", "Firefox-ESR", "surf", "surf-engine"})
        EXPECT_TRUE(browsers::is_browser_process(yes)) << yes;
    for (const char* no : {"notes", "firefox-esr-helper", "chromium-driver"})
        EXPECT_FALSE(browsers::is_browser_process(no)) << no;
    browsers::forget_installed();
}
