// A configuration in a temporary folder and a clean design-system state
// (default accent, stored key palettes, motion on) for each test.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <ostream>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "gui/theme/chevrons.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "fakes/test_util.h"

// Readable failures for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace orvane::test {

class ThemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        gui::theme::palettes::reset_for_tests();
        config = std::make_unique<ConfigManager>(dir.file("config.json"), default_config());
    }
    void TearDown() override {
        gui::theme::palettes::reset_for_tests();
        // A live look test switches reduced motion on; the suites after it
        // animate.
        gui::theme::motion::set_reduce_motion(false);
    }

    void set(std::string_view key, const json& value) { config->set({"settings", key}, value); }

    TempDir dir;
    std::unique_ptr<ConfigManager> config;
};

}  // namespace orvane::test
