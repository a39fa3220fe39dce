// The interface scale read from config.json before the application exists.
#include <gtest/gtest.h>

#include "fakes/test_util.h"
#include "gui/shell/ui_scale.h"

using namespace orvane;
using namespace orvane::gui::shell;

TEST(UiScale, TableAndFile) {
    struct Case {
        const char* file;  // nullptr: no file
        const char* want;  // nullptr: unset
    };
    const Case cases[] = {
        {R"({"settings": {"ui_scale": "LARGE"}})", "1.15"},
        {R"({"settings": {"ui_scale": "larger"}})", "1.30"},
        {R"({"settings": {"ui_scale": "huge"}})", nullptr},
        {R"({"settings": {"ui_scale": "normal"}})", nullptr},
        {R"({"settings": {"ui_scale": 2}})", nullptr},
        {R"({"settings": {}})", nullptr},
        {"{not json", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        test::TempDir dir;
        test::ScopedEnv env("QT_SCALE_FACTOR", std::nullopt);
        if (c.file) test::write_bytes(dir.file("config.json"), c.file);
        const auto factor = apply_ui_scale(read_raw_config(dir.file("config.json")));
        const char* set = std::getenv("QT_SCALE_FACTOR");
        if (c.want) {
            ASSERT_TRUE(factor);
            EXPECT_EQ(*factor, c.want);
            ASSERT_NE(set, nullptr);
            EXPECT_STREQ(set, c.want);
        } else {
            EXPECT_FALSE(factor);
            EXPECT_EQ(set, nullptr);
        }
    }
}
