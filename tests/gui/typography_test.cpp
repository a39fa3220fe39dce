// The UI font: the family choice, the font stack, the default font and the
// shipped files registered for real.
#include <QFontDatabase>
#include <QFontInfo>

#include "gui/theme/tokens.h"
#include "gui/theme/typography.h"
#include "fakes/test_util.h"

using namespace orvane::gui::theme;
namespace ty = orvane::gui::theme::typography;

TEST(FontChoice, InterFirstThenTheFaceThenOwnRunTogetherNames) {
    struct Case {
        QStringList names;
        bool own;
        std::optional<QString> want;
    };
    const Case cases[] = {
        {{"Inter Variable", "Inter"}, false, "Inter"},
        {{"Inter Variable", " inter "}, false, " inter "},
        {{"Interstate", "Inter Variable Text"}, false, "Inter Variable Text"},
        {{"Interstate"}, false, std::nullopt},
        {{"Interstate"}, true, "Interstate"},
        {{"InterVariable"}, false, std::nullopt},
        {{"DejaVu Sans", "InterVariable"}, true, "InterVariable"},
        {{}, true, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ty::choose_family(c.names, c.own), c.want) << c.names.join('|').toStdString();
    EXPECT_TRUE(ty::is_inter_name("INTER display"));
    EXPECT_FALSE(ty::is_inter_name("Interstate"));
}

TEST(FontStack, WithAndWithoutTheFace) {
    EXPECT_EQ(ty::css_font_stack_for("Segoe UI"), "'Segoe UI', system-ui, sans-serif");
    EXPECT_EQ(ty::css_font_stack_for("Inter Variable Text"), "'Inter Variable Text', 'Segoe UI', system-ui, sans-serif");
}

// Runs in one order: nothing registered, then the shipped files.
TEST(AppFonts, NothingToLoadThenTheShippedFaces) {
    orvane::test::TempDir empty;
    ty::reset_for_tests();
    EXPECT_FALSE(ty::load_app_fonts(QString::fromStdString(empty.path())));
    EXPECT_FALSE(ty::is_inter_loaded());
    ASSERT_FALSE(ty::choose_family(QFontDatabase::families(), false).has_value())
        << "Inter is installed on this machine; the fallback cannot be tested";
    EXPECT_EQ(ty::resolve_family(), "Segoe UI");
    EXPECT_TRUE(ty::font_database_consulted());
    EXPECT_EQ(ty::css_font_stack(), "'Segoe UI', system-ui, sans-serif");
    const QFont fallback = ty::app_default_font();
    EXPECT_EQ(fallback.family(), "Segoe UI");
    EXPECT_EQ(fallback.pixelSize(), 13);
    EXPECT_EQ(fallback.hintingPreference(), QFont::PreferNoHinting);
    EXPECT_TRUE(fallback.styleStrategy() & QFont::PreferAntialias);

    ty::reset_for_tests();
    ASSERT_TRUE(ty::load_app_fonts()) << ty::fonts_folder().toStdString();
    EXPECT_TRUE(ty::is_inter_loaded());
    EXPECT_EQ(ty::resolve_family(), "Inter");
    EXPECT_EQ(FONT_FAMILY(), "Inter");
    EXPECT_EQ(font_stack(), "'Inter', 'Segoe UI', system-ui, sans-serif");
    EXPECT_TRUE(ty::load_app_fonts());  // found already: nothing registered again
    const QFont inter = ty::app_default_font(14, ty::WEIGHT_SEMIBOLD);
    EXPECT_EQ(QFontInfo(inter).family(), "Inter");
    EXPECT_EQ(inter.weight(), QFont::DemiBold);
}
