#include <gtest/gtest.h>

#include "core/launch_mode.h"

namespace orvane::launch {
namespace {

TEST(LaunchMode, ArgumentsGiveTheModeAndTheLogOnFact) {
    struct Case {
        std::vector<std::string> args;
        const char* mode;
        bool logon;
    };
    const Case cases[] = {
        {{}, "window", false},
        {{"--logon-start"}, "window", true},
        {{"--quiet-start"}, "tray", true},
        {{"--quiet-start", "--startup-hello"}, "hello", true},
        {{"--startup-hello"}, "hello", true},
        {{"--selftest", "--logon-startx"}, "window", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mode_from_argv(c.args), c.mode);
        EXPECT_EQ(is_logon_launch(c.args), c.logon);
    }
    EXPECT_EQ(mode_of_command("\"C:\\Program Files\\Orvane\\Orvane.exe\"   --quiet-start  --startup-hello"), "hello");
}

TEST(LaunchMode, SavedValuesAreRead) {
    EXPECT_EQ(normalize_mode(" Tray "), "tray");
    EXPECT_EQ(normalize_mode("HELLO"), "hello");
    EXPECT_EQ(normalize_mode("trays"), "window");
    EXPECT_EQ(normalize_mode(""), "window");
    EXPECT_EQ(normalize_mode(3), "window");
    EXPECT_EQ(normalize_mode(nullptr), "window");
    EXPECT_EQ(flags_for_mode("nope"), std::vector<std::string>{"--logon-start"});
}

TEST(LaunchMode, CommandsKeepTheirLauncherAcrossModes) {
    const std::string window = "\"C:\\Program Files\\Orvane\\Orvane.exe\" --logon-start";
    const std::string tray = apply_mode(window, "tray", "unused");
    EXPECT_EQ(tray, "\"C:\\Program Files\\Orvane\\Orvane.exe\" --quiet-start");
    EXPECT_EQ(apply_mode(tray, "window", "unused"), window);
    EXPECT_EQ(apply_mode(tray, "hello", "unused"),
              "\"C:\\Program Files\\Orvane\\Orvane.exe\" --quiet-start --startup-hello");
    // Blanks inside the path stay as they are.
    EXPECT_EQ(apply_mode("\"C:\\My   Apps\\Orvane.exe\" --quiet-start", "window", "unused"),
              "\"C:\\My   Apps\\Orvane.exe\" --logon-start");
    // Only whole words are flags.
    EXPECT_EQ(strip_flags("x.exe --quiet-startup --logon-start"), "x.exe --quiet-startup");
    EXPECT_EQ(strip_flags("--logon-start x.exe"), "x.exe");
    // Nothing left of the launcher: the default command for the mode.
    EXPECT_EQ(apply_mode("  --logon-start --quiet-start ", "tray", "\"D:\\Orvane.exe\" --quiet-start"),
              "\"D:\\Orvane.exe\" --quiet-start");
}

}  // namespace
}  // namespace orvane::launch
