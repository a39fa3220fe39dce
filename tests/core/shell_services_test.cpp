// The start-up's neighbours: the bridge switch's arguments and the
// optional-facility log.
#include <gtest/gtest.h>

#include "core/facilities.h"
#include "core/log_capture.h"
#include "core/shell_services.h"

using namespace orvane;

TEST(ShellServices, BridgeGetsEveryArgumentAfterTheProgramName) {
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
