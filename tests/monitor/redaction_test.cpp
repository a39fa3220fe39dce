#include <gtest/gtest.h>

#include <QImage>

#include "monitor/lanczos.h"
#include "monitor/redaction.h"

namespace orvane::screen {

void PrintTo(const Box& b, std::ostream* os) { *os << "(" << b.x0 << "," << b.y0 << "," << b.x1 << "," << b.y1 << ")"; }

namespace {

const MonitorArea kMon{0, 0, 100, 100};

Win priv(std::uint64_t h, ScreenRect r) { return Win{h, r, true, true}; }
Win opaque(std::uint64_t h, ScreenRect r) { return Win{h, r, false, true}; }
Win see_through(std::uint64_t h, ScreenRect r) { return Win{h, r, false, false}; }

struct PlanCase {
    const char* name;
    std::vector<Win> windows;  // front first
    std::uint64_t judged;
    int hidden;
    std::vector<Box> rects;
};

TEST(Redaction, PlanTable) {
    const std::vector<PlanCase> cases = {
        {"nothing private", {opaque(1, {0, 0, 50, 50})}, 0, 0, {}},
        {"private alone", {priv(1, {10, 10, 30, 40})}, 0, 1, {{10, 10, 30, 40}}},
        {"wholly covered", {opaque(2, {0, 0, 60, 60}), priv(1, {10, 10, 50, 50})}, 0, 0, {}},
        {"half covered: L shape",
         {opaque(2, {20, 20, 60, 60}), priv(1, {0, 0, 40, 40})},
         0,
         1,
         {{0, 0, 40, 20}, {0, 20, 20, 40}}},
        {"see-through window in front clears nothing",
         {see_through(2, {0, 0, 100, 100}), priv(1, {0, 0, 40, 40})},
         0,
         1,
         {{0, 0, 40, 40}}},
        {"covered from the right: one rectangle",
         {opaque(2, {20, 0, 100, 100}), priv(1, {0, 0, 40, 40})},
         0,
         1,
         {{0, 0, 20, 40}}},
        {"judged window marked private is never hidden", {priv(1, {0, 0, 50, 50})}, 1, 0, {}},
        {"judged window clears what is behind it",
         {see_through(9, {0, 0, 100, 100}), priv(1, {0, 0, 40, 40})},
         9,
         0,
         {}},
        {"always-on-top private in front of the judged window stays black",
         {priv(3, {10, 10, 30, 30}), opaque(9, {0, 0, 100, 100}), priv(1, {50, 50, 80, 80})},
         9,
         1,
         {{10, 10, 30, 30}}},
        {"windows behind the back-most private one are ignored",
         {priv(1, {0, 0, 40, 40}), opaque(2, {0, 0, 100, 100})},
         0,
         1,
         {{0, 0, 40, 40}}},
        {"two private windows, one overlapping the other",
         {priv(2, {30, 30, 60, 60}), priv(1, {0, 0, 40, 40})},
         0,
         2,
         {{0, 0, 40, 30}, {0, 30, 60, 40}, {30, 40, 60, 60}}},
        {"window off the picture", {priv(1, {200, 200, 300, 300})}, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Redaction r = plan_redaction(c.windows, kMon, c.judged, 100, 100);
        EXPECT_EQ(r.has_hidden(), c.hidden > 0);
        EXPECT_EQ(r.has_hidden() ? r.hidden : 0, c.hidden);
        EXPECT_EQ(r.rects(), c.rects);
        if (r.has_hidden()) {
            EXPECT_TRUE(r.xs.count(0) && r.xs.count(100));
            EXPECT_TRUE(r.ys.count(0) && r.ys.count(100));
        }
    }
}

TEST(Redaction, OddInputGivesNothing) {
    const std::vector<Win> w{priv(1, {0, 0, 40, 40})};
    EXPECT_FALSE(plan_redaction(w, kMon, 0, 0, 100).has_hidden());
    EXPECT_FALSE(plan_redaction(w, kMon, 0, 100, -1).has_hidden());
    EXPECT_FALSE(plan_redaction(w, MonitorArea{0, 0, 0, 100}, 0, 100, 100).has_hidden());
    EXPECT_FALSE(plan_redaction({priv(1, {40, 40, 10, 10})}, kMon, 0, 100, 100).has_hidden());
}

TEST(Redaction, ImageBoxEdges) {
    const MonitorArea wide{0, 0, 2560, 1440};
    // 2560 -> 1024: a private window from x = 1280 to 2560 maps to 512 ... 1024 exactly.
    EXPECT_EQ(to_image_box({1280, 0, 2560, 1440}, wide, 1024, 576, true), (Box{512, 0, 1024, 576}));
    EXPECT_EQ(to_image_box({1280, 0, 2560, 1440}, wide, 1024, 576, false), (Box{512, 0, 1024, 576}));
    // An edge at 1281: a private one grows out to 512, a covering one shrinks in to 513.
    EXPECT_EQ(to_image_box({1281, 0, 2560, 1440}, wide, 1024, 576, true)->x0, 512);
    EXPECT_EQ(to_image_box({1281, 0, 2560, 1440}, wide, 1024, 576, false)->x0, 513);
    EXPECT_EQ(to_image_box({0, 0, 1279, 1440}, wide, 1024, 576, true)->x1, 512);
    EXPECT_EQ(to_image_box({0, 0, 1279, 1440}, wide, 1024, 576, false)->x1, 511);
    // A second monitor to the right; windows reaching past it are clamped.
    const MonitorArea second{2560, -100, 1280, 1024};
    EXPECT_EQ(to_image_box({2000, -300, 2880, 412}, second, 640, 512, true), (Box{0, 0, 160, 256}));
    // Wholly left of the monitor, or thinner than a pixel inward: none.
    EXPECT_FALSE(to_image_box({0, 0, 2560, 100}, second, 640, 512, true));
    EXPECT_FALSE(to_image_box({1281, 0, 1282, 1440}, wide, 1024, 576, false));
    EXPECT_TRUE(to_image_box({1281, 0, 1282, 1440}, wide, 1024, 576, true));
}

TEST(Redaction, LabelsWrapAfter255) {
    std::vector<Win> windows;
    for (int i = 0; i < 300; ++i) {
        const int x = (i % 20) * 10, y = (i / 20) * 10;
        windows.push_back(priv(static_cast<std::uint64_t>(i + 1), {x, y, x + 5, y + 5}));
    }
    const Redaction r = plan_redaction(windows, MonitorArea{0, 0, 200, 200}, 0, 200, 200);
    ASSERT_TRUE(r.has_hidden());
    EXPECT_EQ(r.hidden, 255);
    // Painted back to front: the back-most window takes label 1, the
    // frontmost (the 300th painted) label 300 - 255 = 45.
    EXPECT_EQ(r.mask[static_cast<std::size_t>(14 * 10 * 200 + 19 * 10)], 1);
    EXPECT_EQ(r.mask[0], 45);
    EXPECT_EQ(r.rects().size(), 300u);
}

TEST(Redaction, BlackOutPaintsOnlyTheMask) {
    const Redaction r =
        plan_redaction({opaque(2, {20, 20, 60, 60}), priv(1, {0, 0, 40, 40})}, kMon, 0, 100, 100);
    for (auto format : {QImage::Format_RGB888, QImage::Format_ARGB32}) {
        QImage img(100, 100, format);
        img.fill(QColor(200, 100, 50, 128));
        black_out(img, &r);
        EXPECT_EQ(img.pixel(0, 0), qRgba(0, 0, 0, 255));
        EXPECT_EQ(img.pixel(39, 19), qRgba(0, 0, 0, 255));
        EXPECT_EQ(img.pixel(19, 39), qRgba(0, 0, 0, 255));
        EXPECT_NE(img.pixel(20, 20), qRgba(0, 0, 0, 255));  // covered corner stays
        EXPECT_NE(img.pixel(40, 0), qRgba(0, 0, 0, 255));
    }
    QImage untouched(100, 100, QImage::Format_RGB888);
    untouched.fill(Qt::white);
    black_out(untouched, nullptr);
    const Redaction none = plan_redaction({}, kMon, 0, 100, 100);
    black_out(untouched, &none);
    EXPECT_EQ(untouched.pixel(0, 0), qRgb(255, 255, 255));

    QImage wrong(50, 100, QImage::Format_RGB888);
    try {
        black_out(wrong, &r);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "redaction mask does not match the image size");
    }
}

TEST(Lanczos, SameSizeIsExactAndConstantsStayConstant) {
    QImage img(37, 23, QImage::Format_RGB888);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) img.setPixel(x, y, qRgb((x * 7) % 256, (y * 11) % 256, (x * y) % 256));
    const QImage same = lanczos3_resize(img, 37, 23);
    ASSERT_EQ(same.size(), img.size());
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) ASSERT_EQ(same.pixel(x, y), img.pixel(x, y)) << x << "," << y;

    QImage flat(300, 200, QImage::Format_RGB32);
    flat.fill(qRgb(12, 200, 77));
    const QImage small = lanczos3_resize(flat, 97, 31);
    ASSERT_EQ(small.size(), QSize(97, 31));
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 97; ++x) ASSERT_EQ(small.pixel(x, y), qRgb(12, 200, 77));
}

TEST(Lanczos, DownscaleKeepsAnEdgeSharp) {
    // Left half black, right half white; halved, the edge stays within a
    // couple of pixels (ringing aside) and far pixels keep their value.
    QImage img(200, 10, QImage::Format_RGB888);
    img.fill(Qt::white);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 100; ++x) img.setPixel(x, y, qRgb(0, 0, 0));
    const QImage half = lanczos3_resize(img, 100, 5);
    EXPECT_EQ(qRed(half.pixel(10, 2)), 0);
    EXPECT_EQ(qRed(half.pixel(90, 2)), 255);
    EXPECT_LT(qRed(half.pixel(47, 2)), 20);
    EXPECT_GT(qRed(half.pixel(52, 2)), 235);
    EXPECT_TRUE(lanczos3_resize(QImage(), 10, 10).isNull());
}

}  // namespace
}  // namespace orvane::screen
