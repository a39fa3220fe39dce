// Look settings applied live, the companion's look changes and the change
// applier's stand-in.
#include <QApplication>

#include "core/change_applier.h"
#include "gui/theme/look_apply.h"
#include "gui/theme/look_settings.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/tokens.h"
#include "theme_fixture.h"

using namespace orvane;
using namespace orvane::gui::theme;
using orvane::test::ThemeTest;

TEST_F(ThemeTest, CompanionThemeAndPaletteChanges) {
    struct Case {
        json change;
        const char* accent;   // ui_accent afterwards
        const char* palette;  // ui_palette afterwards
        const char* current;  // the current accent afterwards
    };
    const Case cases[] = {
        {{{"action", "set_palette"}, {"value", "#abc"}}, "#abc", "sky", "#abc"},
        {{{"action", "set_palette"}, {"value", "abc"}}, "#abc", "sky", "#abc"},
        {{{"action", "set_palette"}, {"value", "F0709A"}}, "#F0709A", "sky", "#F0709A"},
        {{{"action", "set_palette"}, {"value", "Rose"}}, "", "rose", "#F0709A"},
        {{{"action", "set_palette"}, {"value", "rose"}}, "", "rose", "#F0709A"},
        {{{"action", "set_palette"}, {"value", "blue"}}, "#123456", "sky", "#18C8C8"},
    };
    for (const auto& c : cases) {
        palettes::reset_for_tests();
        set("ui_accent", "#123456");
        set("ui_palette", "sky");
        EXPECT_TRUE(look::apply_look_change(config.get(), c.change)) << c.change.dump();
        EXPECT_EQ(look::ui_accent(config.get()), c.accent) << c.change.dump();
        EXPECT_EQ(look::ui_palette(config.get()), c.palette) << c.change.dump();
        EXPECT_EQ(palettes::current_accent(), c.current) << c.change.dump();
    }

    const int sets = stylesheets::app_stylesheet_sets();
    EXPECT_TRUE(look::apply_look_change(config.get(), {{"action", "set_theme"}, {"value", "light"}}));
    EXPECT_EQ(look::theme(config.get()), "light");
    EXPECT_EQ(stylesheets::app_stylesheet_sets(), sets + 1);
    EXPECT_TRUE(look::apply_look_change(config.get(), {{"action", "set_theme"}, {"value", "purple"}}));
    EXPECT_EQ(look::theme(config.get()), "light");

    EXPECT_TRUE(look::apply_look_change(config.get(), {{"action", "set_setting"}, {"key", "ui_accent"}, {"value", "#F0709A"}}));
    EXPECT_EQ(BRAND_TEAL(), "#F0709A");
    EXPECT_FALSE(look::apply_look_change(config.get(), {{"action", "set_setting"}, {"key", "sounds_enabled"}, {"value", true}}));
    EXPECT_FALSE(look::apply_look_change(config.get(), {{"action", "block_app"}, {"app", "x"}}));
    palettes::set_raw_stylesheet(qobject_cast<QApplication*>(QCoreApplication::instance()), QString());
}

TEST_F(ThemeTest, LiveApplyOfEachLookSetting) {
    set("ui_palette", "coral");
    EXPECT_TRUE(look::apply_look_setting(config.get(), look::kUiPalette));
    EXPECT_EQ(palettes::current_accent(), "#FF7A66");
    set("ui_accent", "#3DD68C");
    EXPECT_TRUE(look::apply_look_setting(config.get(), look::kUiAccent));
    EXPECT_EQ(palettes::current_accent(), "#3DD68C");
    for (auto key : {look::kTheme, look::kHighContrast, look::kReduceMotion, look::kReadableFont}) {
        set(key, key == look::kTheme ? json("dark") : json(true));
        EXPECT_TRUE(look::apply_look_setting(config.get(), key));
    }
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    EXPECT_TRUE(app->styleSheet().contains("#36E0E0"));
    EXPECT_TRUE(app->styleSheet().contains("#3DD68C"));
    EXPECT_FALSE(look::apply_look_setting(config.get(), "sounds_enabled"));
    palettes::set_raw_stylesheet(app, QString());

    int dropped = 0;
    look::invalidate_ai_clients({[&] { ++dropped; }, nullptr, [] { throw std::runtime_error("gone"); }, [&] { ++dropped; }});
    EXPECT_EQ(dropped, 2);
}

TEST(ChangeApplier, TheStandInRecordsChangesWithoutPrivateKeys) {
    RecordingChangeApplier recorder;
    const json changes = json::array({{{"action", "remove_blocked_app"}, {"app", "x"}, {"_removed", json::array({"x"})}},
                                      {{"action", "add_reminder"}, {"_trigger_id", "forged"}, {"text", "tea"}},
                                      "not an object"});
    recorder.apply_ai_changes(changes, "adaptive");
    ASSERT_EQ(recorder.calls().size(), 1u);
    EXPECT_EQ(recorder.calls()[0].source, "adaptive");
    EXPECT_EQ(recorder.calls()[0].changes,
              json::array({{{"action", "remove_blocked_app"}, {"app", "x"}},
                           {{"action", "add_reminder"}, {"text", "tea"}},
                           "not an object"}));
    EXPECT_TRUE(recorder.last_ai_apply_ok());
    EXPECT_EQ(recorder.last_ai_apply_missed(), json::array());
    EXPECT_STREQ(change_keys::TRIGGER_ID, "_trigger_id");
    EXPECT_STREQ(change_keys::WINDOW_WHY, "_window_why");
}
