// The application stylesheet: the bundle's order, composition and the
// window colour, chevrons, badges and the window backdrop.
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include "gui/theme/backdrop.h"
#include "gui/theme/badges.h"
#include "gui/theme/chevrons.h"
#include "gui/theme/popup_frames.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/themes.h"
#include "oslayer/fake/fake_os.h"
#include "theme_fixture.h"

using namespace orvane;
using namespace orvane::gui::theme;
using orvane::test::ThemeTest;

namespace {

QApplication* app() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

}  // namespace

TEST_F(ThemeTest, BundleJoinsTheBuildersInOrder) {
    namespace ss = stylesheets;
    const QStringList parts{ss::app_base(),
                            ss::global_primitives(),
                            ss::card("card"),
                            ss::card("hero_card", true),
                            ss::primary_button("primaryBtn"),
                            ss::secondary_button("secondaryBtn"),
                            ss::danger_button("dangerBtn"),
                            ss::text_input(),
                            ss::input_indicators(),
                            ss::sidebar("navSidebar"),
                            ss::sidebar_item("navItem"),
                            ss::sidebar_section_label("navSectionLabel"),
                            ss::toast("toast", "info"),
                            ss::label_styles(),
                            ss::text_color_classes()};
    EXPECT_EQ(ss::bundle(), parts.join('\n'));
    EXPECT_FALSE(ss::input_indicators().isEmpty());
    // The later tooltip rule (8px 12px) follows the base one (6px 10px).
    const QString b = ss::bundle();
    EXPECT_LT(b.indexOf("padding: 6px 10px"), b.indexOf("padding: 8px 12px; font-size: 12px"));
    EXPECT_TRUE(ss::toast("toast", "bogus").contains("border-left: 3px solid #6CEBEB"));
    EXPECT_TRUE(ss::toast("toast", "error").contains("border-left: 3px solid #FF6B6B"));
    EXPECT_TRUE(ss::label_styles().contains("QLabel#label_body_strong"));
    EXPECT_TRUE(ss::label_styles().contains("text-transform: uppercase"));
}

TEST_F(ThemeTest, ComposedStylesheetIsBaseThenBundleThenHighContrast) {
    const QString base = themes::build_style(themes::DARK());
    EXPECT_EQ(stylesheets::composed_app_stylesheet(config.get()), base + '\n' + stylesheets::bundle());
    set("high_contrast", true);
    set("theme", "light");  // read as dark
    EXPECT_EQ(stylesheets::composed_app_stylesheet(config.get()),
              base + '\n' + stylesheets::bundle() + '\n' + stylesheets::high_contrast_overrides());
}

TEST_F(ThemeTest, ComposingTwiceSetsTheStylesheetOnceWithTheAccent) {
    set("ui_palette", "rose");
    palettes::apply(config.get());
    set("high_contrast", true);
    const int before = stylesheets::app_stylesheet_sets();
    stylesheets::compose_app_stylesheet(config.get());
    stylesheets::compose_app_stylesheet(config.get());
    EXPECT_EQ(stylesheets::app_stylesheet_sets(), before + 1);
    EXPECT_FALSE(app()->styleSheet().contains("#18C8C8"));
    EXPECT_TRUE(app()->styleSheet().contains("#F0709A"));
    EXPECT_TRUE(app()->styleSheet().contains("#36E0E0"));  // the high-contrast focus colour stays teal
    palettes::set_raw_stylesheet(app(), QString());
}

TEST(WindowPalette, SetsTheWindowColourOnlyOnce) {
    QPalette pal = app()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    app()->setPalette(pal);
    EXPECT_TRUE(stylesheets::apply_window_palette(app()));
    EXPECT_FALSE(stylesheets::apply_window_palette(app()));
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(app()->palette().color(g, QPalette::Window), QColor("#262C3A"));
}

TEST(Chevrons, FilesInTheCacheAndAMemoThatSparesTheDisk) {
    test::TempDir cache;
    test::ScopedEnv env("XDG_CACHE_HOME", cache.path());
    chevrons::forget();
    EXPECT_EQ(chevrons::file_name("down", "#ACB4C2", 10, 1), "chevron1-down-_ACB4C2-10.png");
    EXPECT_EQ(chevrons::file_name("up", "rgba(1, 2, 3, 0.5)", 10, 2), "chevron1-up-rgba_1__2__3__0_5_-10@2x.png");

    const QString url = chevrons::chevron_url("down", "#ACB4C2");
    const QString folder = chevrons::cache_folder();
    ASSERT_TRUE(folder.startsWith(QString::fromStdString(cache.path())));
    EXPECT_EQ(url, folder + "/chevron1-down-_ACB4C2-10.png");
    ASSERT_TRUE(QFile::exists(url));
    ASSERT_TRUE(QFile::exists(folder + "/chevron1-down-_ACB4C2-10@2x.png"));
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(QImage(url).size(), QSize(10, 10));
    EXPECT_EQ(QImage(folder + "/chevron1-down-_ACB4C2-10@2x.png").size(), QSize(20, 20));

    QFile::remove(url);
    EXPECT_EQ(chevrons::chevron_url("down", "#ACB4C2"), url);  // remembered
    EXPECT_FALSE(QFile::exists(url));                          // and the disk not touched
    chevrons::forget();
    EXPECT_EQ(chevrons::chevron_url("down", "#ACB4C2"), url);
    EXPECT_TRUE(QFile::exists(url));
    EXPECT_THROW(chevrons::chevron_url("left", "#ACB4C2"), std::invalid_argument);
    chevrons::forget();
}

// A submenu's chevron is the drop-down's turned on its side, the same line.
TEST(Chevrons, RightIsDownTurnedOnItsSide) {
    for (int scale : {1, 2}) {
        const QImage down = chevrons::draw("down", "#ACB4C2", 10, scale);
        const QImage right = chevrons::draw("right", "#ACB4C2", 10, scale);
        ASSERT_EQ(right.size(), down.size());
        ASSERT_EQ(right.width(), right.height());
        int ink = 0;
        for (int y = 0; y < right.height(); ++y)
            for (int x = 0; x < right.width(); ++x) {
                // The same line, up to the rounding of its smoothed edge.
                EXPECT_NEAR(qAlpha(right.pixel(x, y)), qAlpha(down.pixel(y, x)), 8) << scale << " at " << x << "," << y;
                ink += qAlpha(right.pixel(x, y)) > 0;
            }
        EXPECT_GT(ink, 0) << scale;
    }
}

// The window a drop-down's list opens in is see-through with no fill, so
// only the list's own dark card shows; other pop-ups are left as they are.
TEST(PopupFrames, OnlyTheDropDownListWindowIsMadeSeeThrough) {
    ASSERT_EQ(install_popup_frame_filter(), install_popup_frame_filter());
    QWidget host;
    host.resize(300, 200);
    auto* combo = new QComboBox(&host);
    combo->addItems({QStringLiteral("Dark"), QStringLiteral("Darker")});
    auto* other = new QWidget(&host, Qt::Popup);
    host.show();
    combo->showPopup();
    QWidget* list_window = combo->view()->window();
    ASSERT_NE(list_window, &host);
    QTRY_VERIFY(list_window->isVisible());
    EXPECT_TRUE(list_window->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(list_window->autoFillBackground());
    EXPECT_EQ(list_window->palette().color(QPalette::Window).alpha(), 0);
    EXPECT_EQ(list_window->palette().color(QPalette::Base).alpha(), 0);
    combo->hidePopup();
    // Shown again, its drop-down hands it a fresh palette: cleared again.
    combo->showPopup();
    QTRY_VERIFY(list_window->isVisible());
    EXPECT_EQ(list_window->palette().color(QPalette::Window).alpha(), 0);
    combo->hidePopup();
    EXPECT_FALSE(other->testAttribute(Qt::WA_TranslucentBackground));
}

TEST(Chevrons, AnUnusableFolderAnswersEmptyUntilForgotten) {
    test::TempDir cache;
    test::ScopedEnv env("XDG_CACHE_HOME", cache.path());
    chevrons::forget();
    const QString folder = chevrons::cache_folder();
    QDir().mkpath(QFileInfo(folder).path());
    test::write_bytes(folder.toStdString(), "a file where the folder should be");
    EXPECT_EQ(chevrons::chevron_url("up", "#6A727F"), "");
    EXPECT_TRUE(stylesheets::input_indicators().isEmpty());
    QFile::remove(folder);
    EXPECT_EQ(chevrons::chevron_url("up", "#6A727F"), "");  // still remembered
    chevrons::forget();
    EXPECT_FALSE(chevrons::chevron_url("up", "#6A727F").isEmpty());
    chevrons::forget();
}

TEST(Badges, RadiusIsHalfTheMeasuredHeight) {
    EXPECT_TRUE(badges::pill_style(false, 15 / 2).contains("border-radius: 7px"));
    EXPECT_TRUE(badges::pill_style(true, 11 / 2).contains("border-radius: 5px"));
    for (bool small : {false, true}) {
        std::unique_ptr<QLabel> pill(badges::beta_pill("BETA", small));
        EXPECT_EQ(pill->text(), "BETA");
        EXPECT_EQ(pill->minimumHeight(), pill->maximumHeight());
        EXPECT_TRUE(pill->styleSheet().contains(QString("border-radius: %1px").arg(pill->height() / 2)))
            << pill->styleSheet().toStdString();
        EXPECT_EQ(pill->toolTip(), badges::kBetaTooltip);
    }
    EXPECT_TRUE(badges::is_beta("roadmap"));
    EXPECT_TRUE(badges::is_beta("ambient_learning"));
    EXPECT_FALSE(badges::is_beta("notes"));
}

TEST(Backdrop, CallsThroughTheOsLayer) {
    using Call = os::fake::FakeWindowMaterial::Call;
    os::fake::ScopedFakePlatform fp;
    auto& wm = fp.fake.window_material;
    QWidget w;
    const auto h = static_cast<std::uint64_t>(w.winId());

    EXPECT_TRUE(backdrop::apply_mica(&w));
    EXPECT_EQ(wm.calls, (std::vector<Call>{{h, 20, 1}, {h, 38, 2}}));
    const std::pair<const char*, std::uint32_t> kinds[] = {{"mica_alt", 4}, {"tabbed", 4}, {"acrylic", 3},
                                                           {"none", 1},     {"auto", 0},   {"sparkle", 2}};
    for (const auto& [kind, number] : kinds) {
        wm.calls.clear();
        EXPECT_TRUE(backdrop::apply_mica(&w, kind, false));
        EXPECT_EQ(wm.calls, (std::vector<Call>{{h, 20, 0}, {h, 38, number}})) << kind;
    }
    wm.failing = {38};
    EXPECT_FALSE(backdrop::apply_mica(&w));
    wm.failing.clear();

    // Windows 10 and Windows 11 before 22621: no backdrop, but corners and
    // the border are still set.
    for (auto [major, build] : {std::pair{10, 19045}, std::pair{10, 22000}}) {
        wm.major = major;
        wm.build = build;
        wm.calls.clear();
        EXPECT_FALSE(backdrop::apply_mica(&w));
        EXPECT_TRUE(wm.calls.empty());
        EXPECT_TRUE(backdrop::disable_window_rounded_corners(&w));
        EXPECT_TRUE(backdrop::remove_window_border(&w));
        EXPECT_EQ(wm.calls, (std::vector<Call>{{h, 33, 1}, {h, 34, 4294967294u}}));
    }
    wm.build = std::nullopt;
    EXPECT_FALSE(backdrop::apply_mica(&w));
    wm.windows = false;
    EXPECT_FALSE(backdrop::disable_window_rounded_corners(&w));
    EXPECT_FALSE(backdrop::remove_window_border(&w));
    EXPECT_FALSE(backdrop::apply_mica(nullptr));
}

TEST(Backdrop, X11AnswersFalse) {
    auto* wm = os::native_platform().window_material;
    ASSERT_NE(wm, nullptr);
    QWidget w;
    EXPECT_FALSE(wm->backdrop_supported());
    EXPECT_FALSE(backdrop::disable_window_rounded_corners(&w));
    EXPECT_FALSE(backdrop::apply_mica(&w));
}
