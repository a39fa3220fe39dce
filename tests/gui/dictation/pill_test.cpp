// The dictation pill, its waveform, the bottom card and the hands-free
// bubble, offscreen.
#include "gui/anywhere/dictation/dictation_pill.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <limits>
#include <memory>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/test_util.h"
#include "gui/anywhere/dictation/dictation_state.h"
#include "gui/anywhere/shortcuts/tap_hold.h"
#include "gui/toolkit/surfaces/circle_button.h"

namespace orvane::gui::dictation {
namespace {

void settle_windows() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

class PillTest : public ::testing::Test {
public:
    ~PillTest() override {
        if (pill_) pill_->close();
        settle_windows();
    }
    DictationIndicator* shown_pill() {
        pill_ = new DictationIndicator;
        pill_->show_bottom();
        return pill_;
    }
    bool seen() const { return config_.setting("seen_hands_free_tip", false).get<bool>(); }

    test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json"), default_config()};
    QPointer<DictationIndicator> pill_;
};

TEST_F(PillTest, EveryFloatingSurfaceNeverTakesTheFocus) {
    DictationIndicator pill;
    DictationToast toast(QStringLiteral("Typing…"), 0);
    HandsFreeBubble bubble;
    for (QWidget* w : std::initializer_list<QWidget*>{&pill, &toast, &bubble}) {
        const Qt::WindowFlags f = w->windowFlags();
        EXPECT_TRUE(f.testFlag(Qt::Tool)) << w->metaObject()->className();
        EXPECT_TRUE(f.testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(f.testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(f.testFlag(Qt::WindowDoesNotAcceptFocus));
        EXPECT_TRUE(f.testFlag(Qt::NoDropShadowWindowHint));
        EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_TRUE(w->testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
    }
}

TEST_F(PillTest, ListeningThenWritingUpNeverGoesBack) {
    DictationIndicator* pill = shown_pill();
    EXPECT_TRUE(pill->listening());
    EXPECT_FALSE(pill->waveform()->isHidden());
    EXPECT_FALSE(pill->confirm_button()->isHidden());
    EXPECT_FALSE(pill->style_button()->isHidden());
    EXPECT_EQ(pill->cancel_button()->toolTip(), QStringLiteral("Cancel  (discard)"));
    EXPECT_EQ(pill->confirm_button()->toolTip(), QStringLiteral("Insert what you said"));
    const QPoint where = pill->pos();

    pill->set_transcribing();
    EXPECT_EQ(pill->status_label()->text(), QStringLiteral("Transcribing…"));
    EXPECT_FALSE(pill->status_label()->isHidden());
    EXPECT_TRUE(pill->waveform()->isHidden());
    EXPECT_TRUE(pill->confirm_button()->isHidden());
    EXPECT_TRUE(pill->style_button()->isHidden());
    EXPECT_TRUE(pill->can_cancel());
    EXPECT_EQ(pill->cancel_button()->toolTip(), QStringLiteral("Cancel (nothing will be typed)"));
    EXPECT_EQ(pill->pos(), where) << "the status change only resizes";

    pill->set_polishing();
    EXPECT_EQ(pill->status_label()->text(), QStringLiteral("Polishing…"));
    EXPECT_TRUE(pill->can_cancel());

    QSignalSpy cancelled(pill, &DictationIndicator::cancelled);
    QTest::mousePress(pill->cancel_button(), Qt::LeftButton);
    EXPECT_EQ(cancelled.count(), 1) << "the cross still discards while writing up";
}

TEST_F(PillTest, TheStyleMenuEmitsItsKeysAndNamesThePickOnTheButton) {
    DictationIndicator* pill = shown_pill();
    QSignalSpy chosen(pill, &DictationIndicator::style_chosen);
    QSignalSpy words(pill, &DictationIndicator::dictionary_requested);
    QSignalSpy history(pill, &DictationIndicator::history_requested);
    QStringList labels;
    for (QAction* a : pill->style_menu()->actions()) labels << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(labels, (QStringList{"Default", "Clean up", "Professional", "Casual", "Concise", "Off (raw)", "-",
                                   "My words...", "Everything I have said..."}));

    const struct {
        int index;
        const char* key;
        const char* tooltip;
    } rows[] = {{1, "cleanup", "Style: Clean up"}, {5, "off", "Style: Off (raw)"}, {0, "", "Style: Default"}};
    for (const auto& row : rows) {
        pill->style_menu()->actions().at(row.index)->trigger();
        ASSERT_FALSE(chosen.isEmpty());
        EXPECT_EQ(chosen.takeLast().at(0).toString(), QString::fromUtf8(row.key));
        EXPECT_EQ(pill->style_button()->toolTip(), QString::fromUtf8(row.tooltip));
    }
    pill->style_menu()->actions().at(7)->trigger();
    pill->style_menu()->actions().at(8)->trigger();
    EXPECT_EQ(words.count(), 1);
    EXPECT_EQ(history.count(), 1);
}

TEST_F(PillTest, TheStyleMenuOpensUpwardFromItsButton) {
    DictationIndicator* pill = shown_pill();
    QPoint opened_at;
    QTimer::singleShot(0, pill, [pill, &opened_at] {
        opened_at = pill->style_menu()->pos();
        pill->style_menu()->close();
    });
    pill->open_style_menu();
    const QPoint button = pill->style_button()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(opened_at.x(), button.x());
    EXPECT_LT(opened_at.y(), button.y());
}

// The newest bar is drawn at the right: how tall and how opaque it is.
struct Bar {
    int height = 0;
    int max_alpha = 0;
};
Bar newest_bar(Waveform& wave) {
    QImage img(wave.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    wave.render(&img);
    const int x = wave.width() - 2;
    Bar bar;
    for (int y = 0; y < img.height(); ++y) {
        const int a = qAlpha(img.pixel(x, y));
        if (a > 40) ++bar.height;
        bar.max_alpha = std::max(bar.max_alpha, a);
    }
    return bar;
}

TEST_F(PillTest, LevelsAreClampedAndDrawnFullOrSilent) {
    Waveform wave(nullptr, QStringLiteral("#18C8C8"));
    EXPECT_EQ(wave.size(), QSize(84, 24));
    const struct {
        double level;
        double stored;
        int min_height, max_height, min_alpha, max_alpha;
    } rows[] = {
        {1.7, 1.0, 21, 24, 250, 255},
        {std::numeric_limits<double>::quiet_NaN(), 0.0, 2, 5, 100, 125},
        {-3.0, 0.0, 2, 5, 100, 125},
        {std::numeric_limits<double>::infinity(), 0.0, 2, 5, 100, 125},
    };
    for (const auto& row : rows) {
        wave.push(row.level);
        EXPECT_DOUBLE_EQ(wave.levels().back(), row.stored) << row.level;
        const Bar bar = newest_bar(wave);
        EXPECT_GE(bar.height, row.min_height) << row.level;
        EXPECT_LE(bar.height, row.max_height) << row.level;
        EXPECT_GE(bar.max_alpha, row.min_alpha) << row.level;
        EXPECT_LE(bar.max_alpha, row.max_alpha) << row.level;
    }
    // The ring keeps the last twenty, newest at the right.
    for (int i = 0; i < 25; ++i) wave.push(i / 100.0);
    EXPECT_DOUBLE_EQ(wave.levels().front(), 0.05);
    EXPECT_DOUBLE_EQ(wave.levels().back(), 0.24);
    wave.set_accent(QString());
    EXPECT_EQ(wave.accent(), QColor("#18C8C8"));
    wave.set_accent(QStringLiteral("#FF0000"));
    EXPECT_EQ(wave.accent(), QColor("#FF0000"));
    // set_level on the pill reaches its waveform.
    DictationIndicator pill;
    pill.set_level(1.7);
    EXPECT_DOUBLE_EQ(pill.waveform()->levels().back(), 1.0);
}

TEST_F(PillTest, AToastThatGrowsOnScreenStaysCentredAndOneOffScreenOnlyResizes) {
    QPointer<DictationToast> on = new DictationToast(QStringLiteral("Typing…"), 0);
    on->show_bottom();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const auto centre = [](QWidget* w) { return w->x() + w->width() / 2; };
    EXPECT_NEAR(centre(on), area.center().x(), 1);
    EXPECT_EQ(on->y() + on->height(), area.bottom() + 1 - 22);
    const int narrow = on->width();
    on->set_message(QStringLiteral("Only part of that went in. All of it is in your history."));
    EXPECT_GT(on->width(), narrow);
    EXPECT_NEAR(centre(on), area.center().x(), 1);
    EXPECT_EQ(on->message(), QStringLiteral("Only part of that went in. All of it is in your history."));

    QPointer<DictationToast> off = new DictationToast(QStringLiteral("Typing…"), 0);
    off->move(5, 7);
    const int before = off->sizeHint().width();
    off->set_message(QStringLiteral("A much longer message than the one before"));
    EXPECT_FALSE(off->isVisible());
    EXPECT_EQ(off->pos(), QPoint(5, 7));
    EXPECT_GT(off->width(), before);
    on->close();
    off->close();
    settle_windows();
    EXPECT_TRUE(on.isNull()) << "deleted when closed";
}

TEST_F(PillTest, AToastClosesItselfAfterItsLifetime) {
    QPointer<DictationToast> quick = new DictationToast(QStringLiteral("Inserted"));
    EXPECT_EQ(quick->close_timer()->interval(), 1900);
    EXPECT_TRUE(quick->close_timer()->isActive());
    QPointer<DictationToast> until_told = new DictationToast(QStringLiteral("Typing…"), 0);
    EXPECT_FALSE(until_told->close_timer()->isActive());
    until_told->close_after(-4);
    EXPECT_EQ(until_told->close_timer()->interval(), 0);
    QTest::qWait(30);
    settle_windows();
    EXPECT_TRUE(until_told.isNull());
    quick->close();
    settle_windows();
}

TEST_F(PillTest, TheBubbleSitsAboveThePillOnItsScreenAndClosesOnAPress) {
    DictationIndicator* pill = shown_pill();
    QPointer<HandsFreeBubble> bubble = pill->show_hands_free_bubble();
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->message(), QStringLiteral("Hands free. Tap again to stop."));
    EXPECT_EQ(bubble->close_timer()->interval(), 5000);
    EXPECT_EQ(bubble->y() + bubble->height() + HandsFreeBubble::GAP, pill->frameGeometry().top());
    EXPECT_NEAR(bubble->x() + bubble->width() / 2, pill->frameGeometry().center().x(), 1);
    EXPECT_EQ(pill->hands_free_bubble(), bubble.data());
    // Near the screen's left edge the bubble stays on the screen.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    pill->move(area.left() - 40, area.top() + 3);
    bubble->show_above(pill);
    EXPECT_EQ(bubble->x(), area.left());
    EXPECT_EQ(bubble->y(), area.top());

    QTest::mousePress(bubble.data(), Qt::LeftButton);
    settle_windows();
    EXPECT_TRUE(bubble.isNull());
    EXPECT_EQ(pill->hands_free_bubble(), nullptr);
}

TEST_F(PillTest, TheBubbleIsNeverShownOnceTheStatusShowsAndTheStatusClosesIt) {
    DictationIndicator* pill = shown_pill();
    QPointer<HandsFreeBubble> bubble = pill->show_hands_free_bubble(2);
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->close_timer()->interval(), 2000);
    pill->set_transcribing();
    settle_windows();
    EXPECT_TRUE(bubble.isNull()) << "the status change closes it at once";
    EXPECT_EQ(show_hands_free_tip_once(pill, &config_), nullptr);
    EXPECT_FALSE(seen());
    // Hidden pills show none either; hiding closes one.
    DictationIndicator hidden;
    EXPECT_EQ(hidden.show_hands_free_bubble(), nullptr);
    DictationIndicator* again = new DictationIndicator;
    again->show_bottom();
    QPointer<HandsFreeBubble> b2 = again->show_hands_free_bubble();
    ASSERT_TRUE(b2);
    again->close();
    settle_windows();
    EXPECT_TRUE(b2.isNull());
}

TEST_F(PillTest, OnlyTheFirstTapStartedDictationEverShowsTheBubble) {
    // The dictation key over a pretend dictation that makes a pill on start.
    bool active = false;
    QPointer<DictationIndicator> current;
    shortcuts::TapOrHold key({.is_active = [&] { return active; },
                              .start =
                                  [&] {
                                      active = true;
                                      current = new DictationIndicator;
                                      current->show_bottom();
                                  },
                              .stop = [&] { active = false; },
                              .cancel = [&] { active = false; }},
                             shortcuts::HOLD_THRESHOLD_S, false);
    key.add_listener(hands_free_listener([&]() -> DictationIndicator* { return active ? current.data() : nullptr; },
                                         &config_));
    const auto end_pill = [&] {
        active = false;
        if (current) current->close();
        settle_windows();
    };
    // A hold, a cancel and an ignored press show nothing.
    key.pressed();
    key.released(0.4);
    EXPECT_FALSE(current && current->hands_free_bubble());
    end_pill();
    key.pressed();
    key.aborted();
    end_pill();
    EXPECT_FALSE(seen());
    // The first tap shows it for five seconds.
    key.pressed();
    key.released(0.39);
    ASSERT_TRUE(active);
    ASSERT_TRUE(current && current->hands_free_bubble());
    EXPECT_EQ(current->hands_free_bubble()->close_timer()->interval(), 5000);
    EXPECT_TRUE(seen());
    key.pressed();
    key.released(0.1);  // the second tap stops it
    end_pill();
    // No later one does.
    key.pressed();
    key.released(0.1);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->hands_free_bubble(), nullptr);
    end_pill();
    // Without a pill or a configuration: nothing, and nothing remembered.
    EXPECT_EQ(show_hands_free_tip_once(nullptr, &config_), nullptr);
    DictationIndicator* pill = shown_pill();
    EXPECT_EQ(show_hands_free_tip_once(pill, nullptr), nullptr);
}

TEST_F(PillTest, WritingUpTurnsThePillAndEndsTheRecording) {
    DictationState state;
    state.active = true;
    writing_up(state);  // no pill: only the flag
    EXPECT_FALSE(state.active);
    state.active = true;
    state.ind = shown_pill();
    writing_up(state);
    EXPECT_FALSE(state.active);
    EXPECT_EQ(state.ind->status_label()->text(), QStringLiteral("Transcribing…"));
}

}  // namespace
}  // namespace orvane::gui::dictation
