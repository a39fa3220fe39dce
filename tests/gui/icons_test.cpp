// Painted icons by name and the product mark (asset, tint, painted).
#include <QColor>
#include <QImage>
#include <QPainter>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "fakes/test_util.h"

using namespace orvane;
namespace icons = orvane::gui::theme::icons;
namespace palettes = orvane::gui::theme::palettes;

namespace {

QImage render(const QIcon& icon, int size, qreal dpr = 1.0) {
    return icon.pixmap(QSize(size, size), dpr).toImage().convertToFormat(QImage::Format_ARGB32);
}

int opaque_pixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += qAlpha(img.pixel(x, y)) > 0;
    return n;
}

int opaque_in(const QImage& img, QRect r) {
    int n = 0;
    r = r.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += qAlpha(img.pixel(x, y)) > 0;
    return n;
}

// Equal but for rounding in the painter (one step per channel).
bool same_picture(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qAlpha(p) - qAlpha(q)) > 2) return false;
            if (qAlpha(p) > 16 && (std::abs(qRed(p) - qRed(q)) > 3 || std::abs(qGreen(p) - qGreen(q)) > 3 ||
                                   std::abs(qBlue(p) - qBlue(q)) > 3))
                return false;
        }
    return true;
}

std::vector<int> scales(const QIcon& icon) {
    std::vector<int> out;
    for (const QSize& s : icon.availableSizes()) out.push_back(s.width());
    std::sort(out.begin(), out.end());
    return out;
}

// A shaded test asset: a vertical brightness ramp of one hue, half see-through.
QString make_asset(const test::TempDir& dir) {
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = 0; y < 32; ++y)
        for (int x = 8; x < 24; ++x) img.setPixelColor(x, y, QColor::fromHsv(180, 200, 40 + y * 6, y < 16 ? 255 : 128));
    const QString path = QString::fromStdString(dir.file("mark.png"));
    img.save(path);
    return path;
}

class MarkTest : public ::testing::Test {
protected:
    void SetUp() override { palettes::reset_for_tests(); }
    void TearDown() override { palettes::reset_for_tests(); }
    void accent(const char* colour) {
        ConfigManager config(dir.file("config.json"), default_config());
        config.set({"settings", "ui_accent"}, colour);
        palettes::apply(&config);
    }
    test::TempDir dir;
};

}  // namespace

TEST(Icons, EveryFactoryByNameAndTheOffVariants) {
    EXPECT_EQ(icons::icon_names().size(), 47);
    for (const QString& name : icons::icon_names()) {
        const auto icon = icons::icon_by_name(name, "#ACB4C2");
        ASSERT_TRUE(icon) << name.toStdString();
        EXPECT_GT(opaque_pixels(render(*icon, 18)), 0) << name.toStdString();
    }
    EXPECT_TRUE(icons::icon_by_name("bell_off", "#fff"));
    EXPECT_TRUE(icons::icon_by_name("icon_eye_off", "#fff"));
    EXPECT_FALSE(icons::icon_by_name("search_off", "#fff"));  // no variant
    EXPECT_FALSE(icons::icon_by_name("icon_unicorn", "#fff"));
    // Path icons offer 1x, 2x and 3x; the window glyphs and the microphone 1x only.
    EXPECT_EQ(scales(icons::icon_bell("#fff")), (std::vector<int>{16, 32, 48}));
    EXPECT_EQ(scales(icons::icon_overview("#fff")), (std::vector<int>{18, 36, 54}));
    EXPECT_EQ(scales(icons::make_close_icon("#fff")), (std::vector<int>{16}));
    EXPECT_EQ(scales(icons::icon_mic("#fff")), (std::vector<int>{18}));
}

TEST(Icons, StrikeFillAndFoldDirection) {
    // The strike runs corner to corner: pixels near the top-left corner.
    for (const char* name : {"icon_bell", "icon_eye"}) {
        const QImage plain = render(*icons::icon_by_name(name, "#FFFFFF", 32), 32);
        const QImage off = render(*icons::icon_by_name(QString(name) + "_off", "#FFFFFF", 32), 32);
        EXPECT_EQ(opaque_in(plain, QRect(3, 3, 4, 3)), 0) << name;
        EXPECT_GT(opaque_in(off, QRect(3, 3, 4, 3)), 0) << name;
    }
    // Filled: the inside of the pin's head and of the microphone's capsule.
    const QImage pin = render(icons::icon_pin("#FFFFFF", 32), 32);
    const QImage pin_full = render(icons::icon_pin("#FFFFFF", 32, true), 32);
    EXPECT_EQ(qAlpha(pin.pixel(16, 10)), 0);
    EXPECT_EQ(qAlpha(pin_full.pixel(16, 10)), 255);
    const QImage mic = render(icons::icon_mic("#FFFFFF", 36), 36);
    const QImage mic_full = render(icons::icon_mic("#FFFFFF", 36, true), 36);
    EXPECT_EQ(qAlpha(mic.pixel(18, 12)), 0);
    EXPECT_EQ(qAlpha(mic_full.pixel(18, 12)), 255);
    // The fold chevron points the way the rail will move: its tip at x 10
    // (left) unfolded, at x 12 (right) folded.
    const QImage open = render(icons::icon_sidebar_fold("#FFFFFF", false), 18, 3);
    const QImage folded = render(icons::icon_sidebar_fold("#FFFFFF", true), 18, 3);
    EXPECT_GT(opaque_in(open, QRect(28, 26, 3, 2)), 0);
    EXPECT_EQ(opaque_in(open, QRect(37, 26, 2, 2)), 0);
    EXPECT_GT(opaque_in(folded, QRect(36, 26, 3, 2)), 0);
    EXPECT_EQ(opaque_in(folded, QRect(28, 26, 2, 2)), 0);
}

TEST_F(MarkTest, AssetScaledUntintedWithTheDefaultAccent) {
    const QString asset = make_asset(dir);
    const QImage want = QImage(asset).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
    for (const char* teal : {"#18C8C8", "#FF0000"}) {
        const QImage got =
            icons::pixmap_zuveve_mark_small(16, teal, "#00FF00", asset).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_TRUE(same_picture(got, want)) << teal;
    }
}

TEST_F(MarkTest, ACustomAccentTakesHueAndSaturationKeepingBrightnessAndAlpha) {
    const QString asset = make_asset(dir);
    accent("#F0709A");
    const QImage source = QImage(asset).convertToFormat(QImage::Format_ARGB32);
    const QImage got =
        icons::pixmap_zuveve_mark_small(32, "#18C8C8", "#F2C230", asset).toImage().convertToFormat(QImage::Format_ARGB32);
    const QColor rose("#F0709A");
    for (QPoint p : {QPoint(10, 2), QPoint(12, 20), QPoint(20, 30)}) {
        const QColor in = source.pixelColor(p), out = got.pixelColor(p);
        EXPECT_EQ(out.alpha(), in.alpha());
        EXPECT_NEAR(out.hsvHue(), rose.hsvHue(), 2);
        EXPECT_NEAR(out.hsvSaturation(), rose.hsvSaturation(), 3);
        EXPECT_NEAR(out.value(), in.value(), 2);
    }
    EXPECT_EQ(qAlpha(got.pixel(2, 2)), 0);  // transparent stays transparent
}

TEST_F(MarkTest, PaintedWithoutTheAssetAndForSizesRoundingToZero) {
    const QString missing = QString::fromStdString(dir.file("missing.png"));
    accent("#3B9EFF");
    const QImage painted =
        icons::pixmap_zuveve_mark_small(64, "#18C8C8", "#F2C230", missing).toImage().convertToFormat(QImage::Format_ARGB32);
    bool amber = false, blue = false;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const QColor c = painted.pixelColor(x, y);
            if (c.alpha() < 250) continue;
            amber = amber || c == QColor("#F2C230");
            blue = blue || c == QColor("#3B9EFF");
        }
    EXPECT_TRUE(amber);  // the waves keep the amber
    EXPECT_TRUE(blue);   // the bubble takes the accent

    // With the asset present, a size that rounds to 0 is still painted.
    const QString asset = make_asset(dir);
    QImage tiny(4, 4, QImage::Format_ARGB32);
    tiny.fill(Qt::transparent);
    QPainter p(&tiny);
    icons::paint_zuveve_mark(p, 0, 0, 0.4, "#18C8C8", "#F2C230", asset);
    p.end();
    EXPECT_GT(opaque_pixels(tiny), 0);

    const QPixmap word = icons::pixmap_zuveve_wordmark(170, 44);
    EXPECT_EQ(word.size(), QSize(170, 44));
    EXPECT_GT(opaque_pixels(word.toImage().convertToFormat(QImage::Format_ARGB32).copy(52, 0, 100, 44)), 0);
}

TEST(Mark, ShippedAssetIsASquareOnATransparentGround) {
    const QImage asset(icons::mark_asset_path());
    ASSERT_FALSE(asset.isNull()) << icons::mark_asset_path().toStdString();
    EXPECT_EQ(asset.width(), asset.height());
    EXPECT_EQ(qAlpha(asset.pixel(0, 0)), 0);
}
