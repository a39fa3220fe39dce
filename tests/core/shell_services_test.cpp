// The start-up's neighbours before they exist: the
// bridge stand-in, the other slots, and the optional-facility log.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include "core/facilities.h"
#include "core/log_capture.h"
#include "core/shell_services.h"

using namespace orvane;

TEST(ShellServiceStandIns, AnswerWhatTheStartUpGetsWithoutTheirArea) {
    ShellServices s;
    fill_stand_ins(s);
    // The bridge: one line on standard error, exit code 1.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const int saved = ::dup(2);
    ::dup2(fds[1], 2);
    const int rc = s.bridge_main({"--mcp-bridge", "--port", "9000"});
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(fds[1]);
    char buf[256] = {};
    const auto n = ::read(fds[0], buf, sizeof buf - 1);
    ::close(fds[0]);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(std::string(buf, n > 0 ? n : 0), std::string(kBridgeMissing) + "\n");

    EXPECT_FALSE(s.apply_pending_restore("/root", "/root/data").has_value());
    auto hotkeys = s.make_hotkeys(nullptr);
    test::LogCapture log;
    EXPECT_FALSE(hotkeys->register_hotkey("quick_capture_hotkey", "<ctrl>+<alt>+a", [] {}));
    EXPECT_EQ(hotkeys->current("quick_capture_hotkey", "<ctrl>+<alt>+a"), "<ctrl>+<alt>+a");
    EXPECT_FALSE(hotkeys->rebind("quick_capture_hotkey", "<ctrl>+q"));
    EXPECT_EQ(log.infos("quick_capture_hotkey not bound"), 1);
}

TEST(ShellServiceStandIns, BridgeGetsEveryArgumentAfterTheProgramName) {
    const char* with[] = {"Orvane", "--port", "9000", "--mcp-bridge"};
    const auto args = bridge_arguments(4, with);
    ASSERT_TRUE(args);
    EXPECT_EQ(*args, (std::vector<std::string>{"--port", "9000", "--mcp-bridge"}));
    const char* without[] = {"Orvane", "--selftest"};
    EXPECT_FALSE(bridge_arguments(2, without));
    const char* only_name[] = {"--mcp-bridge"};  // the program's own name never counts
    EXPECT_FALSE(bridge_arguments(1, only_name));
}

TEST(OptionalFacilities, MissingOnesAreLoggedWithTheirFeature) {
    std::vector<OptionalFacility> table = {
        {"audio resampler", "high-quality dictation resampling", "install it", [] { return false; }},
        {"zstd decoder", "modern Anki deck import", "install it", [] { return true; }},
        {"crash-report client", "crash reporting", "install it",
         []() -> bool { throw std::runtime_error("cannot tell"); }},
    };
    test::LogCapture log;
    EXPECT_EQ(log_missing_facilities(table), 1);
    EXPECT_EQ(log.warnings("Dependency missing: audio resampler \xe2\x80\x94 high-quality dictation resampling will be "
                           "degraded/disabled."),
              1);
    EXPECT_FALSE(log.mentions("zstd"));
    EXPECT_FALSE(log.mentions("crash reporting"));
    // The program's own table: six checks, none for the widget kit it does not use.
    const auto real = optional_facilities();
    ASSERT_EQ(real.size(), 6u);
    for (const auto& f : real) EXPECT_EQ(f.name.find("fluent"), std::string::npos);
}

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/test_util.h"

// What the main window relies on of the configuration: a registered setting
// that was never stored answers the registry's default, and a set is read
// back at once and is in the file when the call returns.
TEST(ConfigContract, DefaultsFromTheRegistryAndSetsReachTheFile) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), default_config());
    EXPECT_FALSE(settings::tray_notice_shown.get(config));
    EXPECT_TRUE(settings::window_geometry.get(config).is_null());
    EXPECT_EQ(settings::theme.get(config), settings::theme.default_value());

    settings::tray_notice_shown.set(config, true);
    settings::window_geometry.set(config, json::array({10, 20, 900, 660}));
    EXPECT_TRUE(settings::tray_notice_shown.get(config));
    const json file = json::parse(test::read_bytes(dir.file("config.json")).toStdString());
    EXPECT_EQ(file["state"]["tray_notice_shown"], true);
    EXPECT_EQ(file["settings"]["window_geometry"], json::array({10, 20, 900, 660}));
}
