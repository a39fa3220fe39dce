// The cached card shadow: tiles shared between cards, the nine-slice, and
// what a window and a grab show (pixel checks).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "gui/toolkit/controls/card_shadow.h"

namespace orvane::gui::controls {
namespace {

const QColor kShadow(0, 0, 0, 60);

class CardShadowTest : public ::testing::Test {
protected:
    void SetUp() override { clear_shadow_cache(); }
    void TearDown() override { clear_shadow_cache(); }
};

TEST_F(CardShadowTest, CardsOfOneParityShareATile) {
    // edge = 12 + 2 + 72 = 86; the shortest stretchable side is 174.
    EXPECT_EQ(shadow_edge(12, 24), 86);
    auto a = tile_for(400, 300, 12, 24, 24, kShadow);
    auto b = tile_for(600, 500, 12, 24, 24, kShadow);
    EXPECT_EQ(a, b);
    EXPECT_EQ(shadow_stats().made, 1);
    EXPECT_EQ(shadow_stats().hits, 1);
    EXPECT_EQ(a->width, 174);
    EXPECT_EQ(a->picture.size(), QSize(174 + 48, 174 + 48));

    auto odd = tile_for(401, 301, 12, 24, 24, kShadow);  // odd lengths, odd tile
    EXPECT_NE(odd, a);
    EXPECT_EQ(odd->width, 175);
    EXPECT_EQ(odd->height, 175);
    auto shorter = tile_for(100, 60, 12, 24, 24, kShadow);  // short sides: one for one
    EXPECT_EQ(shorter->width, 100);
    EXPECT_EQ(shorter->height, 60);
    EXPECT_EQ(shadow_stats().made, 3);
}

TEST_F(CardShadowTest, SpansStretchOnlyTheStraightRun) {
    EXPECT_EQ(shadow_spans(100, 100, 24, 86), (std::vector<ShadowSpan>{{0, 148, 0, 148}}));
    EXPECT_EQ(shadow_spans(400, 174, 24, 86),
              (std::vector<ShadowSpan>{{0, 110, 0, 110}, {110, 2, 110, 228}, {112, 110, 338, 110}}));
}

TEST_F(CardShadowTest, OnlyTheBandsRoundTheCardAndItsCornersAreDrawn) {
    // 200 x 100 frame, pad 24, drop 4, inset 13, rim 2.
    const auto parts = shadow_shown_parts(200, 100, 24, 4, 13, 2);
    const QRect top(0, 0, 248, 22), bottom(0, 118, 248, 30), left(0, 22, 26, 96), right(222, 22, 26, 96);
    ASSERT_GE(parts.size(), 4u);
    EXPECT_EQ(parts[0], top);
    EXPECT_EQ(parts[1], bottom);
    EXPECT_EQ(parts[2], left);
    EXPECT_EQ(parts[3], right);
    EXPECT_EQ(parts.size(), 8u);  // four corner squares of 11
    for (std::size_t i = 4; i < parts.size(); ++i) EXPECT_EQ(parts[i].width(), 11);
    for (std::size_t i = 0; i < parts.size(); ++i)
        for (std::size_t j = i + 1; j < parts.size(); ++j) EXPECT_FALSE(parts[i].intersects(parts[j]));
}

TEST_F(CardShadowTest, TheFortyNinthTileEvictsTheLeastRecentlyUsed) {
    for (int pad = 1; pad <= kMaxShadowTiles; ++pad) tile_for(10, 10, 2, 1, pad, kShadow);
    tile_for(10, 10, 2, 1, 1, kShadow);  // the first becomes the most recent
    EXPECT_EQ(shadow_stats().hits, 1);
    tile_for(10, 10, 2, 1, 99, kShadow);  // the 49th key
    EXPECT_EQ(shadow_cache_size(), kMaxShadowTiles);
    const int made = shadow_stats().made;
    tile_for(10, 10, 2, 1, 1, kShadow);
    EXPECT_EQ(shadow_stats().made, made);  // still there
    tile_for(10, 10, 2, 1, 2, kShadow);
    EXPECT_EQ(shadow_stats().made, made + 1);  // the least recent went
}

// A white window with red cards that each carry the shadow.
struct Scene {
    QWidget window;
    std::vector<QWidget*> cards;
    Scene() {
        window.setAutoFillBackground(true);
        QPalette p = window.palette();
        p.setColor(QPalette::Window, Qt::white);
        window.setPalette(p);
        window.resize(400, 400);
    }
    QWidget* card(QWidget* parent, QRect at, int alpha = 60) {
        auto* c = new QWidget(parent);
        c->setAutoFillBackground(true);
        QPalette p = c->palette();
        p.setColor(QPalette::Window, Qt::red);
        c->setPalette(p);
        c->setGeometry(at);
        add_card_shadow(c, 24, 4, alpha);
        cards.push_back(c);
        return c;
    }
};

bool is_red(const QImage& img, int x, int y) { return img.pixelColor(x, y) == QColor(Qt::red); }
bool is_white(const QImage& img, int x, int y) { return img.pixelColor(x, y) == QColor(Qt::white); }

TEST_F(CardShadowTest, AWholeWindowGrabShowsEachCardOnceWithItsShadow) {
    Scene s;
    s.card(&s.window, {50, 50, 100, 80});
    s.card(&s.window, {200, 220, 150, 100});
    s.window.show();
    QApplication::processEvents();
    const QImage img = s.window.grab().toImage();
    EXPECT_TRUE(is_red(img, 100, 90));
    EXPECT_TRUE(is_red(img, 275, 270));
    EXPECT_FALSE(is_red(img, 180, 170));  // where the first card would land at twice its offset
    EXPECT_FALSE(is_red(img, 380, 390));
    // The shadow darkens just below a card and fades out further away.
    EXPECT_LT(img.pixelColor(100, 134).lightness(), 255);
    EXPECT_TRUE(is_white(img, 100, 180));
    EXPECT_TRUE(is_white(img, 20, 20));
    const int made = shadow_stats().made;
    (void)s.window.grab();
    EXPECT_EQ(shadow_stats().made, made);  // the next frame makes no tile
}

TEST_F(CardShadowTest, AGrabOfOneCardGoesThroughAFreshCopy) {
    Scene s;
    QWidget* c = s.card(&s.window, {60, 60, 120, 90});
    s.window.show();
    QApplication::processEvents();
    const QImage img = c->grab().toImage();
    EXPECT_TRUE(is_red(img, 60, 45));
    EXPECT_TRUE(is_red(img, 2, 2));
    EXPECT_GT(static_cast<CardShadowEffect*>(c->graphicsEffect())->copies_made(), 0);
}

TEST_F(CardShadowTest, ACardMovedByAScrollIsNeverDrawnAtItsOldPlace) {
    Scene s;
    auto* area = new QScrollArea(&s.window);
    area->setGeometry(0, 0, 400, 400);
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    content->setPalette(s.window.palette());
    content->setFixedSize(380, 1200);
    s.card(content, {60, 40, 200, 80});
    area->setWidget(content);
    s.window.show();
    QApplication::processEvents();
    QImage img = s.window.grab().toImage();
    ASSERT_TRUE(is_red(img, 150, 80));
    area->verticalScrollBar()->setValue(300);  // the viewport scrolls its pixels
    QApplication::processEvents();
    img = s.window.grab().toImage();
    EXPECT_FALSE(is_red(img, 150, 80));
    EXPECT_FALSE(is_red(img, 150, 60));
}

TEST_F(CardShadowTest, NothingIsDrawnWithAlphaZeroOrForAOnePixelCard) {
    Scene s;
    s.card(&s.window, {50, 50, 100, 80}, 0);
    s.card(&s.window, {250, 50, 1, 80});
    s.window.show();
    QApplication::processEvents();
    const QImage img = s.window.grab().toImage();
    EXPECT_TRUE(is_white(img, 100, 134));
    EXPECT_TRUE(is_white(img, 253, 100));
    EXPECT_EQ(shadow_stats().made, 0);
}

TEST_F(CardShadowTest, AtScaleTwoPadAndDropDoubleAndTheBlurStays) {
    Scene s;
    QWidget* c = s.card(&s.window, {50, 50, 200, 100});
    s.window.show();
    QApplication::processEvents();
    clear_shadow_cache();
    QPixmap pic(800, 800);
    pic.setDevicePixelRatio(2.0);
    pic.fill(Qt::white);
    s.window.render(&pic);
    EXPECT_EQ(shadow_stats().made, 1);
    // The one tile: the card's device size, radius 24, blur 24 unscaled, pad 48.
    tile_for(400, 200, 24, 24, 48, kShadow);
    EXPECT_EQ(shadow_stats().made, 1);
    EXPECT_EQ(shadow_stats().hits, 1);
    const QImage img = pic.toImage();
    EXPECT_TRUE(img.pixelColor(300, 200) == QColor(Qt::red));
    // The drop doubles: the shadow reaches further below than above.
    const auto darkness = [&](int y) { return 255 - img.pixelColor(300, y).lightness(); };
    EXPECT_GT(darkness(300 + 8), darkness(100 - 8));
    (void)c;
}

TEST_F(CardShadowTest, TheEffectAnswersLikeTheLiveDropShadow) {
    QWidget card;
    CardShadowEffect* e = add_card_shadow(&card);
    EXPECT_EQ(card.graphicsEffect(), e);
    EXPECT_DOUBLE_EQ(e->blurRadius(), 24);
    EXPECT_DOUBLE_EQ(e->yOffset(), 4);
    EXPECT_EQ(e->color(), kShadow);
    EXPECT_DOUBLE_EQ(e->cornerRadius(), 12);
    EXPECT_EQ(e->boundingRectFor(QRectF(0, 0, 100, 50)), QRectF(-24, -20, 148, 98));
}

}  // namespace
}  // namespace orvane::gui::controls
