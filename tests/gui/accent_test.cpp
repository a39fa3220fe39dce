// Accent presets, shades, the substitution table and recolouring, the
// re-pointed tokens and key palettes.
#include <QApplication>
#include <QPushButton>

#include "gui/theme/look_apply.h"
#include "gui/theme/palettes.h"
#include "gui/theme/themes.h"
#include "gui/theme/tokens.h"
#include "theme_fixture.h"

using namespace orvane;
using namespace orvane::gui::theme;
using orvane::test::ThemeTest;

TEST(AccentShades, TealAndRoseRoundTiesToEven) {
    struct Case {
        const char* accent;
        const char *hover, *press, *deep, *soft;
    };
    const Case cases[] = {
        {"#18C8C8", "#34CFCF", "#14A8A8", "#119090", "#70DDDD"},
        {"#F0709A", "#F281A6", "#CA5E81", "#AD516F", "#F6A6C0"},
    };
    for (const auto& c : cases) {
        const auto s = palettes::shades_of(c.accent);
        EXPECT_EQ(s.hover, c.hover) << c.accent;
        EXPECT_EQ(s.press, c.press) << c.accent;
        EXPECT_EQ(s.deep, c.deep) << c.accent;
        EXPECT_EQ(s.soft, c.soft) << c.accent;
    }
    // 0x18 = 24: 24 + 231 * 0.5 = 139.5 goes to the even 140 (0x8C).
    EXPECT_EQ(palettes::lighten("#181818", 0.5), "#8C8C8C");
    EXPECT_EQ(palettes::lighten("#000000"), "#2E2E2E");  // t defaults to 0.18: 45.9
}

TEST(AccentParsing, ChannelsAndFailures) {
    using palettes::Rgb;
    EXPECT_EQ(palettes::parse_color("F0709A"), (Rgb{240, 112, 154}));
    EXPECT_EQ(palettes::parse_color("##abc"), (Rgb{0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(palettes::parse_color("#12345"), (Rgb{0x12, 0x34, 0x5}));
    EXPECT_EQ(palettes::parse_color("#1234567"), (Rgb{0x12, 0x34, 0x56}));
    for (const char* bad : {"#12", "#1", "#1234", "nonsense", "", "#12G456"})
        EXPECT_FALSE(palettes::parse_color(bad).has_value()) << bad;
}

TEST_F(ThemeTest, ResolveAccentFromCustomColourThenPreset) {
    struct Case {
        json accent;
        json palette;
        const char* want;
    };
    const Case cases[] = {
        {"F0709A", "teal", "#F0709A"},
        {" #abc ", "teal", "#abc"},
        {"#12", "rose", "#F0709A"},
        {"nonsense", "sky", "#3B9EFF"},
        {"", "rose", "#F0709A"},
        {"", "Rose", "#18C8C8"},
        {"", "", "#18C8C8"},
        {"", "no-such", "#18C8C8"},
        {42, 7, "#18C8C8"},
    };
    for (const auto& c : cases) {
        set("ui_accent", c.accent);
        set("ui_palette", c.palette);
        EXPECT_EQ(palettes::resolve_accent(config.get()), c.want) << c.accent.dump() << " " << c.palette.dump();
    }
    EXPECT_EQ(palettes::resolve_accent(nullptr), "#18C8C8");
}

TEST_F(ThemeTest, RoseRecoloursEveryTealTextKeepingAlpha) {
    set("ui_palette", "rose");
    EXPECT_EQ(palettes::apply(config.get()), "#F0709A");
    const QString in = "a { color: #0FA8A8; background: rgba(24,200,200,0.3); } b { color: #0FA8A8; border: #18C8C8; "
                       "x: rgba(24, 200, 200, 0.40); y: #6cebeb; z: #1FD3D3; }";
    EXPECT_EQ(palettes::remap(in, palettes::current_table()),
              "a { color: #CA5E81; background: rgba(240, 112, 154,0.3); } b { color: #CA5E81; border: #F0709A; "
              "x: rgba(240, 112, 154, 0.40); y: #F6A6C0; z: #F281A6; }");
    EXPECT_EQ(palettes::remap("", palettes::current_table()), "");
    EXPECT_EQ(palettes::remap(in, {}), in);
}

TEST_F(ThemeTest, AReplacementIsNeverReplacedAgain) {
    // A custom accent equal to a hover text: the base text becomes #2ED8D8,
    // which must not then be taken for a hover text and recoloured again.
    set("ui_accent", "#2ED8D8");
    palettes::apply(config.get());
    const QString hover = palettes::shades_of("#2ED8D8").hover;
    EXPECT_EQ(palettes::remap("#18C8C8 #2ED8D8", palettes::current_table()), "#2ED8D8 " + hover);
}

TEST_F(ThemeTest, DefaultAccentInAnyCaseHasNoTableButRepointsTokens) {
    set("ui_accent", "#18c8c8");
    palettes::apply(config.get());
    EXPECT_TRUE(palettes::current_table().empty());
    EXPECT_EQ(BRAND_TEAL_HOVER(), "#34CFCF");
    EXPECT_EQ(COLORS()["brand.teal-hover"], "#34CFCF");
    EXPECT_EQ(themes::DARK()["accent_hover"], "#34CFCF");
    const QString sheet = "QPushButton { background: #18C8C8; }";
    EXPECT_EQ(palettes::remap(sheet, palettes::current_table()), sheet);
}

TEST_F(ThemeTest, ApplyInstallsTheSetterOnceAndRepointsTokensNotTheActivePalette) {
    EXPECT_FALSE(palettes::recolouring_installed());
    set("ui_palette", "rose");
    palettes::apply(config.get());
    palettes::apply(config.get());
    EXPECT_EQ(palettes::recolouring_installs(), 1);
    EXPECT_EQ(palettes::current_accent(), "#F0709A");
    EXPECT_EQ(BRAND_TEAL(), "#F0709A");
    EXPECT_EQ(TEXT_BRAND(), "#F0709A");
    EXPECT_EQ(BORDER_BRAND(), "rgba(240, 112, 154, 0.40)");
    EXPECT_EQ(BORDER_BRAND_STRONG(), "rgba(240, 112, 154, 0.80)");
    EXPECT_EQ(BRAND_TEAL_DEEP(), "#AD516F");
    EXPECT_EQ(COLORS()["brand.teal"], "#F0709A");
    EXPECT_EQ(active()["brand.teal"], "#18C8C8");
    EXPECT_EQ(themes::LIGHT()["accent_text"], "#F6A6C0");
    EXPECT_EQ(dark()["brand.teal"], "#F0709A");
}

TEST_F(ThemeTest, WidgetSheetsAreRecolouredButSwatchesKeepTheirColour) {
    set("ui_palette", "rose");
    QPushButton before;
    palettes::set_stylesheet(&before, "QPushButton { background: #18C8C8; }");
    EXPECT_EQ(before.styleSheet(), "QPushButton { background: #18C8C8; }");  // nothing installed yet

    palettes::apply(config.get());
    QPushButton after, swatch;
    palettes::set_stylesheet(&after, "QPushButton { background: #18C8C8; }");
    EXPECT_EQ(after.styleSheet(), "QPushButton { background: #F0709A; }");
    look::style_accent_swatch(&swatch, "teal", true);
    EXPECT_TRUE(swatch.styleSheet().contains("#18C8C8"));
    EXPECT_TRUE(swatch.styleSheet().contains("#FFFFFF"));
    EXPECT_EQ(swatch.toolTip(), "Teal");
    EXPECT_EQ(swatch.size(), QSize(22, 22));
}

// An accent changed while the program runs: every sheet given through the
// recolouring setters, a sheet built from the accent tokens and the
// application's own included, takes the new accent at once, back to the
// default too; a sheet set as it is keeps its colours.
TEST_F(ThemeTest, AnAccentChangeRecoloursWhatIsShown) {
    const QString app_was = qApp->styleSheet();
    set("ui_palette", "rose");
    palettes::apply(config.get());
    QPushButton literal, from_tokens, swatch;
    palettes::set_stylesheet(&literal, "QPushButton { background: #18C8C8; border: 1px solid rgba(24, 200, 200, 0.40); }");
    palettes::set_stylesheet(&from_tokens, "QPushButton { color: " + BRAND_TEAL() + "; }");
    look::style_accent_swatch(&swatch, "teal", true);
    const QString swatch_sheet = swatch.styleSheet();
    palettes::set_app_stylesheet(qApp, "QLabel#accentProbe { color: #18C8C8; }");
    ASSERT_EQ(qApp->styleSheet(), "QLabel#accentProbe { color: #F0709A; }");

    struct Step {
        const char* palette;
        const char* accent;
        const char* border;
    };
    for (const Step& step : {Step{"sky", "#3B9EFF", "rgba(59, 158, 255, 0.40)"},
                             Step{"violet", "#B06CF0", "rgba(176, 108, 240, 0.40)"},
                             Step{"teal", "#18C8C8", "rgba(24, 200, 200, 0.40)"}}) {
        set("ui_palette", step.palette);
        palettes::apply(config.get());
        const QString accent = QString::fromLatin1(step.accent);
        EXPECT_EQ(literal.styleSheet(), "QPushButton { background: " + accent + "; border: 1px solid " +
                                            QString::fromLatin1(step.border) + "; }")
            << step.palette;
        EXPECT_EQ(from_tokens.styleSheet(), "QPushButton { color: " + accent + "; }") << step.palette;
        EXPECT_EQ(qApp->styleSheet(), "QLabel#accentProbe { color: " + accent + "; }") << step.palette;
        EXPECT_EQ(swatch.styleSheet(), swatch_sheet) << step.palette;
    }
    palettes::set_raw_stylesheet(qApp, app_was);
}

TEST(Tokens, ColourMapKeysAndLookups) {
    EXPECT_EQ(COLORS().size(), 35u);  // with text.disabled
    EXPECT_EQ(COLORS().keys().front(), "brand.teal");
    EXPECT_EQ(COLORS().keys().back(), "semantic.info");
    EXPECT_TRUE(active().contains("panel.row"));
    EXPECT_FALSE(active().contains("panel.row-border"));
    EXPECT_THROW(active()["brand.teel"], std::out_of_range);
    EXPECT_EQ(mono_stack(), "\"Cascadia Code\", \"Consolas\", \"Courier New\", monospace");
}

TEST(KeyPalettes, LightOnlyForTheExactNameAndHoverFallsBackToAccent) {
    EXPECT_EQ(&themes::get_palette("light"), &themes::LIGHT());
    for (const char* n : {"Light", "", "dark", "nonsense"}) EXPECT_EQ(&themes::get_palette(n), &themes::DARK()) << n;

    KeyPalette p = themes::DARK();
    p.erase("scrollbar_hover");
    p.set("accent", "#123456");
    const QString style = themes::build_style(p);
    EXPECT_TRUE(style.contains("QScrollBar::handle:vertical:hover { background: #123456;"));
    EXPECT_TRUE(style.contains("QScrollBar::handle:horizontal:hover { background: #123456;"));
}
