// The corner and full-screen cards offscreen, with a recording clip player:
// audio-only cards, the reveal, the full-screen card's keys, the ways a
// card ends, the front's size, the corner card's place and fixed height,
// a long back that scrolls, and a card that cannot be placed.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "gui/flashcards/learning/card_parts.h"
#include "gui/flashcards/learning/card_surface.h"
#include "gui/nudges/takeover/overlay_fit.h"
#include "gui/nudges/takeover/screen_dim.h"
#include "learning/learning_fixture.h"

using namespace orvane;
using namespace orvane::gui::learning;
namespace fit = orvane::gui::overlay_fit;

namespace {

class CardSurfaceTest : public test::LearningFixture {
protected:
    ~CardSurfaceTest() override { fit::force_height(0); }

    // The surface with its two signals counted.
    struct Watched {
        QPointer<CardSurface> surface;
        int closed = 0;
        int reviewed = 0;
    };
    std::unique_ptr<Watched> watch(CardSurface* s) {
        auto w = std::make_unique<Watched>();
        w->surface = s;
        QObject::connect(s, &CardSurface::closed, [p = w.get()] { ++p->closed; });
        QObject::connect(s, &CardSurface::reviewed, [p = w.get()] { ++p->reviewed; });
        return w;
    }
    static void drain() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    QString clip_path(const std::string& name) const { return QString::fromStdString(store_.media_dir() + "/" + name); }
};

}  // namespace

TEST_F(CardSurfaceTest, AnAudioOnlyCardShowsItsPlayButtonAndPlaysOnlyWhenAsked) {
    const LearningItem card = add("", "perro", "Spanish", make_clip("front.wav"), make_clip("back.wav"));
    for (const bool full : {false, true}) {
        test::played_clips().clear();
        const auto players = test::recording_players();
        CardSurface* s = full ? static_cast<CardSurface*>(new LearningOverlay(&store_, card, players))
                              : new LearningPopup(&store_, card, players, QStringLiteral("top_right"));
        auto w = watch(s);
        s->present();
        EXPECT_EQ(s->front_label()->text(), full ? "Listen and identify  (P to replay)" : "Listen and identify");
        ASSERT_TRUE(s->front_play_button());
        EXPECT_EQ(s->front_play_button()->toolTip(), "Play audio");
        EXPECT_TRUE(s->back_play_button()->isHidden());
        EXPECT_TRUE(test::played_clips().empty()) << "nothing plays by itself";

        s->front_play_button()->click();
        EXPECT_EQ(test::played_clips(), std::vector<QString>{clip_path("front.wav")});
        s->show_answer_button()->click();
        EXPECT_FALSE(s->back_play_button()->isHidden());
        EXPECT_EQ(test::played_clips().back(), clip_path("back.wav")) << "the reveal plays the back clip at once";
        if (full) {
            QTest::keyClick(s, Qt::Key_P);
            EXPECT_EQ(test::played_clips().size(), 3u);
            EXPECT_EQ(test::played_clips().back(), clip_path("back.wav")) << "P replays the back after the reveal";
        }
        s->dismiss();
        drain();
    }
}

TEST_F(CardSurfaceTest, AClipWhoseFileIsMissingHasNoButton) {
    const LearningItem card = add("hola", "hello", "", "nowhere.mp3", "");
    LearningPopup popup(&store_, card, test::recording_players());
    EXPECT_FALSE(popup.front_play_button());
    EXPECT_EQ(popup.front_label()->text(), "hola");
    EXPECT_TRUE(popup.front_clip().isEmpty());
}

TEST_F(CardSurfaceTest, TheFullScreenKeysBeforeAndAfterTheReveal) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        bool revealed;
        int quality;  // 0: not graded
        bool closed;
        int plays;
    };
    const std::vector<Case> cases = {
        {"1, 2 and 3 do nothing before the reveal", {Qt::Key_1, Qt::Key_2, Qt::Key_3}, false, 0, false, 0},
        {"P before the reveal plays the front", {Qt::Key_P}, false, 0, false, 1},
        {"Space reveals", {Qt::Key_Space}, true, 0, false, 1},
        {"Space after the reveal does nothing", {Qt::Key_Space, Qt::Key_Space}, true, 0, false, 1},
        {"Enter reveals, a second Enter grades Good", {Qt::Key_Return, Qt::Key_Return}, true, GRADE_GOOD, true, 1},
        {"the keypad's Enter too", {Qt::Key_Enter, Qt::Key_Enter}, true, GRADE_GOOD, true, 1},
        {"1 after the reveal grades Again", {Qt::Key_Space, Qt::Key_1}, true, GRADE_AGAIN, true, 1},
        {"2 after the reveal grades Good", {Qt::Key_Space, Qt::Key_2}, true, GRADE_GOOD, true, 1},
        {"3 after the reveal grades Easy", {Qt::Key_Space, Qt::Key_3}, true, GRADE_EASY, true, 1},
        {"Escape before the reveal is Later", {Qt::Key_Escape}, false, 0, true, 0},
        {"Escape after the reveal is Later", {Qt::Key_Space, Qt::Key_Escape}, true, 0, true, 1},
    };
    const std::string front = make_clip("f.wav");
    const std::string back = make_clip("b.wav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::played_clips().clear();
        const LearningItem card = add("word", "meaning", "", front, back);
        auto* overlay = new LearningOverlay(&store_, card, test::recording_players());
        auto w = watch(overlay);
        overlay->show_overlay();
        for (int key : c.keys)
            if (w->surface) QTest::keyClick(w->surface.data(), static_cast<Qt::Key>(key));
        if (w->surface) {
            EXPECT_EQ(w->surface->revealed(), c.revealed);
        }
        EXPECT_EQ(w->closed, c.closed ? 1 : 0);
        EXPECT_EQ(w->reviewed, c.quality ? 1 : 0);
        EXPECT_EQ(static_cast<int>(test::played_clips().size()), c.plays);
        const auto stored = store_.get(card.id);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->review_count, c.quality ? 1 : 0);
        if (c.quality == GRADE_AGAIN) {
            EXPECT_NEAR(stored->ease, 1.96, 1e-9);
        }
        if (c.quality == GRADE_EASY) {
            EXPECT_NEAR(stored->ease, 2.6, 1e-9);
        }
        if (w->surface) w->surface->dismiss();
        drain();
        EXPECT_FALSE(w->surface) << "the surface deletes itself";
        store_.remove(card.id);
    }
}

TEST_F(CardSurfaceTest, LaterTheCloseButtonAndEscapeLeaveTheCardDueAndCloseOnce) {
    const LearningItem card = add("ciao", "hi");
    for (int way = 0; way < 5; ++way) {
        SCOPED_TRACE(way);
        const bool full = way >= 2;
        const auto players = test::recording_players();
        CardSurface* s = full ? static_cast<CardSurface*>(new LearningOverlay(&store_, card, players))
                              : new LearningPopup(&store_, card, players, QStringLiteral("bottom_left"));
        auto w = watch(s);
        s->present();
        if (way == 0 || way == 2) s->later_button()->click();
        else if (way == 1 || way == 3) s->close_button()->click();
        else QTest::keyClick(s, Qt::Key_Escape);
        EXPECT_EQ(w->closed, 1);
        if (w->surface) w->surface->close();  // a second way out announces nothing more
        drain();
        EXPECT_EQ(w->closed, 1);
        EXPECT_EQ(w->reviewed, 0);
        EXPECT_FALSE(w->surface);
        EXPECT_EQ(store_.get(card.id)->review_count, 0);
        EXPECT_EQ(store_.due().size(), 1u) << "the card stays due";
    }
}

TEST_F(CardSurfaceTest, TheFrontsSizeFollowsItsLengthAndTheCompactLook) {
    struct Case {
        int height;
        const char* front;
        int px;
    };
    for (const Case& c : std::vector<Case>{{1000, "abc", 76}, {1000, "abcdefghijk", 34}, {700, "abc", 59},
                                           {700, "abcdefghijk", 26}, {1000, "abcdefghij", 52}, {1000,
                                           "a front of well over thirty characters", 24}}) {
        SCOPED_TRACE(c.front);
        fit::force_height(c.height);
        LearningOverlay overlay(&store_, add(c.front), test::recording_players());
        EXPECT_EQ(overlay.budget().compact, c.height < 800);
        EXPECT_EQ(overlay.front_label()->font().pixelSize(), c.px);
        EXPECT_EQ(overlay.grade_row()->findChild<QPushButton*>()->minimumHeight(), c.height < 800 ? 38 : 46);
    }
    EXPECT_EQ(front_pixel_size(QStringLiteral("  abc  "), false), 76) << "the length of the trimmed text";
}

TEST_F(CardSurfaceTest, NeitherSurfaceIsBuiltWithoutItsClipPlayers) {
    const LearningItem card = add("hola");
    EXPECT_THROW(LearningOverlay(&store_, card, {}), std::invalid_argument);
    EXPECT_THROW(LearningPopup(&store_, card, {}), std::invalid_argument);
}

TEST_F(CardSurfaceTest, TheCornerCardHugsItsCornerAndKeepsItsHeightOnTheReveal) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const LearningItem card = add("What is the capital of Australia?",
                                  "Canberra, chosen in 1908 as a compromise between Sydney and Melbourne.", "Geography");
    for (const char* corner : {"bottom_right", "bottom_left", "top_right", "top_left", "sideways"}) {
        SCOPED_TRACE(corner);
        auto* popup = new LearningPopup(&store_, card, test::recording_players(), QString::fromLatin1(corner));
        auto w = watch(popup);
        popup->show_in_corner();
        EXPECT_EQ(popup->width(), POPUP_WIDTH);
        const QRect g = popup->geometry();
        const QString c = popup->corner();
        EXPECT_EQ(c.startsWith("bottom") ? g.bottom() : g.top(),
                  c.startsWith("bottom") ? area.bottom() - 24 : area.top() + 24);
        EXPECT_EQ(c.endsWith("left") ? g.left() : g.right(),
                  c.endsWith("left") ? area.left() + 24 : area.right() - 24);
        EXPECT_TRUE(popup->testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_TRUE(popup->windowFlags() & Qt::WindowDoesNotAcceptFocus);

        const int before = popup->height();
        popup->reveal();
        QCoreApplication::processEvents();
        EXPECT_EQ(popup->height(), before);
        EXPECT_EQ(popup->geometry(), g) << "the reveal never moves or resizes the window";
        popup->dismiss();
        drain();
    }
    // Raised to the area's top-left corner when the window is taller than the area.
    EXPECT_EQ(corner_position(QRect(0, 0, 300, 200), QSize(360, 500), QStringLiteral("bottom_right")), QPoint(24, 24));
}

TEST_F(CardSurfaceTest, ALongBackScrollsWhileTheGradesAndLaterStayOnScreen) {
    fit::force_height(560);
    std::string back;
    for (int i = 0; i < 60; ++i) back += "A long answer line that keeps going. ";
    auto* overlay = new LearningOverlay(&store_, add("Explain everything", back), test::recording_players());
    auto w = watch(overlay);
    overlay->resize(1000, 560);
    overlay->show_overlay();
    overlay->reveal();
    QCoreApplication::processEvents();
    EXPECT_LE(overlay->card_frame()->height(), overlay->budget().max_card_h);
    EXPECT_GT(overlay->scroll()->verticalScrollBar()->maximum(), 0) << "the back scrolls";
    EXPECT_FALSE(overlay->grade_row()->isHidden());
    EXPECT_FALSE(overlay->grade_row()->isAncestorOf(overlay->scroll()));
    EXPECT_FALSE(overlay->scroll()->widget()->isAncestorOf(overlay->grade_row()));
    EXPECT_FALSE(overlay->scroll()->widget()->isAncestorOf(overlay->later_button()));
    overlay->dismiss();
    drain();
}

TEST_F(CardSurfaceTest, AFullScreenCardThatCannotBePlacedClosesUngraded) {
    const LearningItem card = add("lost");
    auto* overlay = new LearningOverlay(&store_, card, test::recording_players());
    auto w = watch(overlay);
    overlay->show_overlay();
    overlay->card_frame()->setFixedSize(120, 40);  // too small for anyone to use
    QCoreApplication::processEvents();
    EXPECT_EQ(overlay->takeover()->check_now(), "replacing");
    EXPECT_EQ(overlay->takeover()->check_now(), "lost");
    EXPECT_EQ(w->closed, 1);
    EXPECT_EQ(w->reviewed, 0);
    drain();
    EXPECT_FALSE(w->surface);
    EXPECT_EQ(store_.get(card.id)->review_count, 0);
}
