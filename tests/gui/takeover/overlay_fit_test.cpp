// The height budget, the margins that centre a card on the usable part of
// its screen, and the pinned scroll region.
#include <gtest/gtest.h>

#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include "gui/nudges/takeover/overlay_fit.h"
#include "takeover/fake_screens.h"

using namespace orvane;
namespace fit = orvane::gui::overlay_fit;

TEST(OverlayFit, BudgetFollowsTheUsableHeight) {
    struct Case {
        int avail;
        fit::Budget want;
    };
    const Case cases[] = {
        {720, {720, 672, true}},    // 1080p laptop at 150 %
        {1040, {1040, 992, false}},
        {800, {800, 752, false}},   // 800 is not compact ...
        {799, {799, 751, true}},    // ... 799 is
        {230, {230, 200, true}},    // the 200 floor beats 230 - 48
        {150, {150, 150, true}},    // never taller than the screen
    };
    for (const auto& c : cases) EXPECT_EQ(fit::budget(c.avail), c.want) << c.avail;
}

TEST(OverlayFit, HeightsAndRectanglesOfScreensAndOverrides) {
    test::FakeScreens screens;
    screens.usable[screens.left] = QRect(0, 0, 1920, 1040);

    // The screen under the cursor, its usable area.
    EXPECT_EQ(fit::target_screen(), screens.left);
    EXPECT_EQ(fit::available_height(), 1040);
    EXPECT_EQ(fit::budget(), (fit::Budget{1040, 992, false}));
    EXPECT_EQ(fit::target_rect(), QRect(0, 0, 1920, 1040));
    screens.cursor = screens.right;
    EXPECT_EQ(fit::available_height(), 768);
    screens.cursor = nullptr;
    EXPECT_EQ(fit::target_screen(), screens.left) << "the primary screen when no screen is under the cursor";

    // A screen that reports a usable height of 0: its full height.
    screens.usable[screens.left] = QRect(0, 0, 1920, 0);
    EXPECT_EQ(fit::available_height(screens.left), 1080);
    EXPECT_FALSE(fit::screen_rect(screens.left).has_value());

    // A forced height: the window is the pretend screen.
    screens.usable[screens.left] = QRect(0, 0, 1920, 1040);
    fit::force_height(600);
    EXPECT_TRUE(fit::is_forced());
    EXPECT_EQ(fit::available_height(), 600);
    EXPECT_FALSE(fit::target_rect().has_value());
    EXPECT_EQ(fit::screen_rect(screens.left), QRect(0, 0, 1920, 1040)) << "a real screen is unaffected";
    fit::force_height(-5);
    EXPECT_FALSE(fit::is_forced());

    // A forced rectangle: a docked laptop inside a large desktop.
    fit::force_rect(QRect(100, 50, 1366, 720));
    EXPECT_TRUE(fit::is_forced());
    EXPECT_EQ(fit::target_rect(), QRect(100, 50, 1366, 720));
    EXPECT_EQ(fit::available_height(), 720);
    fit::force_rect(QRect(0, 0, 0, 720));
    EXPECT_FALSE(fit::forced_rect().has_value()) << "a malformed rectangle clears";

    // A forced screen is a real screen: not a pretend one.
    fit::force_screen(screens.right);
    screens.cursor = screens.left;
    EXPECT_FALSE(fit::is_forced());
    EXPECT_EQ(fit::target_screen(), screens.right);
    fit::force_screen(nullptr);

    // No screen at all.
    screens.list.clear();
    screens.cursor = nullptr;
    screens.primary = nullptr;
    EXPECT_EQ(fit::target_screen(), nullptr);
    EXPECT_EQ(fit::budget(), (fit::Budget{768, 720, true}));
    EXPECT_FALSE(fit::target_rect().has_value());
}

TEST(OverlayFit, ConfineCentresOnTheUsableAreaOrClears) {
    QWidget window;
    auto* outer = new QVBoxLayout(&window);
    window.setGeometry(0, 0, 1920, 1080);

    EXPECT_EQ(fit::confine(&window, outer, QRect(0, 0, 1920, 1040)), QMargins(0, 0, 0, 40));
    EXPECT_EQ(outer->contentsMargins(), QMargins(0, 0, 0, 40));
    // A taskbar on the left and at the top.
    EXPECT_EQ(fit::confine(&window, outer, QRect(60, 30, 1860, 1050)), QMargins(60, 30, 0, 0));
    // A rectangle outside the window leaves no room: the margins are cleared.
    EXPECT_EQ(fit::confine(&window, outer, QRect(3000, 0, 800, 600)), QMargins(0, 0, 0, 0));
    EXPECT_EQ(outer->contentsMargins(), QMargins(0, 0, 0, 0));
    // Nothing to confine to, or nothing to confine: zeros, nothing changed.
    EXPECT_EQ(fit::confine(nullptr, outer, QRect(0, 0, 10, 10)), QMargins());
    outer->setContentsMargins(5, 5, 5, 5);
    EXPECT_EQ(fit::unconfine(outer), QMargins());
    EXPECT_EQ(outer->contentsMargins(), QMargins(0, 0, 0, 0));
}

TEST(OverlayFit, FitScrollCapsTheBodyAndKeepsShortContentExact) {
    QWidget card;
    auto* scroll = fit::make_scroll(&card);
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* filler = new QWidget;
    filler->setFixedHeight(40);
    layout->addWidget(filler);
    scroll->setWidget(body);

    const fit::Budget b{720, 672, true};
    // A 40 px body gets a region exactly 40 tall, no scroll bar needed.
    EXPECT_EQ(fit::fit_scroll(scroll, body, 580, 200, b), 472);
    EXPECT_EQ(scroll->minimumHeight(), 40);
    EXPECT_EQ(scroll->maximumHeight(), 472);
    // Chrome taller than the cap still leaves the body 96 pixels.
    EXPECT_EQ(fit::fit_scroll(scroll, body, 580, 900, b), fit::MIN_BODY_H);
    EXPECT_EQ(scroll->maximumHeight(), 96);
    // Content taller than the cap scrolls.
    filler->setFixedHeight(2000);
    EXPECT_EQ(fit::fit_scroll(scroll, body, 580, 200, b), 472);
    EXPECT_EQ(scroll->minimumHeight(), 472);
    EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST(OverlayFit, WrappedLabelsAreMeasuredAtTheirWidth) {
    QWidget body;
    auto* layout = new QVBoxLayout(&body);
    auto* label = new QLabel(QString(400, QChar('w')).replace(QRegularExpression("(w{8})"), "\\1 "));
    label->setWordWrap(true);
    layout->addWidget(label);
    EXPECT_GT(fit::body_height_for(&body, 200), fit::body_height_for(&body, 600));
    EXPECT_EQ(fit::body_height_for(nullptr, 200), 0);
}
