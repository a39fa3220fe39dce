// The teleprompter offscreen over a configuration in a temporary folder,
// the fake OS layer and a fake microphone: the settings and controls, the
// shared instance behind the window's hook, the reading engine (word
// snapping, pace, read head, markers, countdown) and voice pacing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QAbstractTextDocumentLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/teleprompter_settings.h"
#include "dictation/voice_activity.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/dashboard/neighbours.h"
#include "gui/anywhere/teleprompter/teleprompter.h"
#include "gui/anywhere/teleprompter/teleprompter_hook.h"
#include "oslayer/fake/fake_audio_input.h"
#include "oslayer/fake/fake_os.h"
#include "oslayer/fake/fake_overlay_window.h"

namespace orvane::gui::teleprompter {
namespace {

using os::fake::FakeAudioInput;
using os::fake::FakeOverlayWindow;

// A long script of numbered sentences, one paragraph each.
QString long_script(int paragraphs) {
    QStringList out;
    for (int i = 0; i < paragraphs; ++i)
        out << QStringLiteral("Paragraph %1 says a few plain words so the line wraps at least once in the view "
                              "and the reader has something to follow along with.")
                   .arg(i + 1);
    return out.join(QLatin1Char('\n'));
}

class TeleprompterTest : public ::testing::Test {
public:
    TeleprompterTest() : config_(dir_.file("config.json"), default_config()), audio_scope_(&audio_) {}
    ~TeleprompterTest() override { delete shared_teleprompter(); }

    void store(const json& section) {
        config_.update([&](json& tree) { tree["teleprompter"] = section; });
    }
    json section() const { return config_.get({"teleprompter"}, json::object()); }

    std::unique_ptr<TeleprompterOverlay> make() {
        auto o = std::make_unique<TeleprompterOverlay>(&config_);
        return o;
    }
    std::unique_ptr<TeleprompterOverlay> shown(const QString& script, int w = 620, int h = 560) {
        store({{"speed_scale_v2", true}, {"script", script.toStdString()}, {"countdown", false},
               {"geo", json::array({40, 30, w, h})}});
        auto o = make();
        o->show_prompter();
        QApplication::processEvents();
        return o;
    }

    test::TempDir dir_;
    ConfigManager config_;
    os::fake::ScopedFakePlatform os_;
    FakeOverlayWindow overlay_window_;
    os::fake::ScopedOverlayWindow overlay_scope_{&overlay_window_};
    FakeAudioInput audio_;
    os::fake::ScopedAudioInput audio_scope_;
};

// ------------------------------------------------------------ word snapping

TEST(TeleprompterWords, LitEndSnapsToWholeWordsAndHoldsProgressToTheLine) {
    const QString line = QStringLiteral("one two three four five");
    struct Case {
        double progress;
        int expected;
    };
    for (const Case& c : {Case{0.0, 3}, Case{0.5, 13}, Case{0.79, 18}, Case{0.8, 23}, Case{1.0, 23},
                          Case{-0.4, 3}, Case{7.0, 23}})
        EXPECT_EQ(lit_end(line, 0, 23, c.progress), c.expected) << c.progress;
    // A line of spaces lights nothing; an empty or reversed line neither.
    const QString spaces = QStringLiteral("abc\n      \ndef");
    EXPECT_EQ(lit_end(spaces, 4, 10, 0.9), 4);
    EXPECT_EQ(lit_end(line, 8, 8, 0.5), 8);
    EXPECT_EQ(lit_end(line, 9, 4, 0.5), 9);
    // Positions are in the whole text: a line in the middle of it.
    EXPECT_EQ(lit_end(QStringLiteral("xx one two\nyy"), 3, 10, 0.0), 6);
}

TEST(TeleprompterWords, ThePaceIsInLinesAMinute) {
    const int expected[] = {5, 11, 16, 22, 27, 32, 38, 43, 49, 54};
    for (int dial = 1; dial <= 10; ++dial) {
        EXPECT_EQ(lines_per_minute(dial), expected[dial - 1]) << dial;
        for (double line_h : {20.0, 45.0, 101.0})
            EXPECT_NEAR(speed_px_per_sec(dial, line_h) / line_h * 60.0, 5.4 * dial, 1e-9) << dial;
    }
    EXPECT_DOUBLE_EQ(speed_lines_per_sec(0), speed_lines_per_sec(1));
    EXPECT_DOUBLE_EQ(speed_lines_per_sec(25), speed_lines_per_sec(10));
}

// ------------------------------------------------------ settings and controls

TEST_F(TeleprompterTest, SettingsAndControlsKeepTheirRules) {
    struct Case {
        const char* name;
        json stored;
        std::function<void(TeleprompterOverlay&, TeleprompterTest&)> check;
    };
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const std::vector<Case> cases = {
        {"without speed_scale_v2 the dial is 5 and both keys are written",
         {{"speed", 9}},
         [](TeleprompterOverlay& o, TeleprompterTest& t) {
             EXPECT_EQ(o.speed(), 5);
             EXPECT_EQ(t.section().value("speed", 0), 5);
             EXPECT_EQ(t.section().value("speed_scale_v2", false), true);
             o.show_prompter();
             EXPECT_TRUE(o.hint()->text().contains(QStringLiteral("speed 5 (27 lines/min)"))) << o.hint()->text().toStdString();
         }},
        {"a stored font of 100 stays until the first change clamps it",
         {{"speed_scale_v2", true}, {"font_px", 100}},
         [](TeleprompterOverlay& o, TeleprompterTest& t) {
             EXPECT_EQ(o.font_px(), 100);
             o.change_font(2);
             EXPECT_EQ(o.font_px(), 72);
             EXPECT_EQ(t.section().value("font_px", 0), 72);
         }},
        {"an opacity of 0 reads as 0.92",
         {{"speed_scale_v2", true}, {"opacity", 0}},
         [](TeleprompterOverlay& o, TeleprompterTest&) { EXPECT_DOUBLE_EQ(o.opacity(), 0.92); }},
        {"opacity cycles through its steps",
         {{"speed_scale_v2", true}},
         [](TeleprompterOverlay& o, TeleprompterTest& t) {
             std::vector<double> seen{o.opacity()};
             for (int i = 0; i < 5; ++i) {
                 o.cycle_opacity();
                 seen.push_back(o.opacity());
             }
             EXPECT_EQ(seen, (std::vector<double>{0.92, 0.8, 0.65, 0.5, 1.0, 0.92}));
             EXPECT_NEAR(o.windowOpacity(), 0.92, 1.0 / 255);
             EXPECT_DOUBLE_EQ(t.section().value("opacity", 0.0), 0.92);
         }},
        {"from 0.7 the nearest step is 0.65, so the next is 0.5",
         {{"speed_scale_v2", true}, {"opacity", 0.7}},
         [](TeleprompterOverlay& o, TeleprompterTest&) {
             o.cycle_opacity();
             EXPECT_DOUBLE_EQ(o.opacity(), 0.5);
         }},
        {"the position button goes top, left, right",
         {{"speed_scale_v2", true}},
         [area](TeleprompterOverlay& o, TeleprompterTest& t) {
             const int w = o.width();
             o.cycle_position();
             EXPECT_EQ(o.pos(), QPoint(area.left() + (area.width() - w) / 2, area.top() + 24));
             EXPECT_EQ(t.section().value("position", ""), "top");
             o.cycle_position();
             EXPECT_EQ(o.pos(), QPoint(area.left() + 40, area.top() + 80));
             o.cycle_position();
             EXPECT_EQ(o.pos(), QPoint(std::max(area.left(), area.right() - w - 40), area.top() + 80));
             EXPECT_EQ(o.width(), w);
         }},
        {"a stored geometry of 300 by 100 opens at the minimum size in its place",
         {{"speed_scale_v2", true}, {"geo", {100, 120, 300, 100}}},
         [](TeleprompterOverlay& o, TeleprompterTest&) {
             EXPECT_EQ(o.geometry(), QRect(100, 120, 560, 220));
         }},
        {"a place on a monitor that is gone moves onto the screen",
         {{"speed_scale_v2", true}, {"geo", {5000, -3000, 600, 400}}},
         [area](TeleprompterOverlay& o, TeleprompterTest&) {
             EXPECT_TRUE(area.contains(o.geometry().topLeft())) << o.x() << "," << o.y();
             EXPECT_EQ(o.size(), QSize(600, 400));
         }},
        {"a fresh window sits at the right of the area",
         json::object(),
         [area](TeleprompterOverlay& o, TeleprompterTest&) {
             EXPECT_EQ(o.geometry(), QRect(area.right() - 620 - 40, area.top() + 80, 620, 560));
         }},
        {"the hint says the state, and the click-through words while it is on",
         {{"speed_scale_v2", true}},
         [](TeleprompterOverlay& o, TeleprompterTest&) {
             EXPECT_TRUE(o.hint()->text().isEmpty());  // until the first show
             o.show_prompter();
             const QString base = QStringLiteral(
                 "paused \u00b7 speed 5 (27 lines/min) \u00b7 30px \u00b7 92% \u00b7 hidden from recording");
             EXPECT_EQ(o.hint()->text(), base);
             o.set_click_through(true);
             EXPECT_EQ(o.hint()->text(), base + QStringLiteral("  \u00b7  CLICK-THROUGH (Ctrl+Alt+P to control)"));
             EXPECT_TRUE(o.controls().click_through->isChecked());
         }},
        {"speed and font keep to their ranges",
         {{"speed_scale_v2", true}, {"speed", 9}, {"font_px", 16}},
         [](TeleprompterOverlay& o, TeleprompterTest& t) {
             o.change_speed(1);
             o.change_speed(1);
             EXPECT_EQ(o.speed(), 10);
             o.change_font(-2);
             o.change_font(-2);
             EXPECT_EQ(o.font_px(), 14);
             EXPECT_EQ(t.section().value("speed", 0), 10);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.stored);
        auto o = make();
        c.check(*o, *this);
    }
}

TEST_F(TeleprompterTest, TheStoredStateIsWrittenWholeOnPauseAndHide) {
    store({{"speed_scale_v2", true}, {"reading_marker", "bar"}});
    auto o = make();
    EXPECT_EQ(o->marker(), "bar");
    EXPECT_FALSE(section().contains("reading_guide"));  // building saves nothing
    o->show_prompter();
    o->script_view()->setPlainText(QStringLiteral("Hello there, camera."));
    o->hide();
    const json s = section();
    EXPECT_EQ(s.value("script", ""), "Hello there, camera.");
    EXPECT_EQ(s.value("reading_marker", ""), "bar");
    EXPECT_EQ(s.value("reading_guide", false), true);
    EXPECT_EQ(s.value("countdown", false), true);
    EXPECT_EQ(s.value("capture_hidden", false), true);
    ASSERT_TRUE(s.contains("geo"));
    EXPECT_EQ(s["geo"].size(), 4u);
}

TEST_F(TeleprompterTest, CaptureExclusionAndClickThroughGoThroughTheOsLayer) {
    FakeOverlayWindow& ow = overlay_window_;
    auto o = shown(QStringLiteral("Words."));
    const auto win = static_cast<std::uint64_t>(o->winId());
    ASSERT_FALSE(ow.calls.empty());
    EXPECT_EQ(ow.calls.back(), (FakeOverlayWindow::Call{FakeOverlayWindow::Op::CaptureExcluded, win, true}));
    EXPECT_EQ(o->controls().eye->glyph(), "icon_eye_off");

    ow.calls.clear();
    o->controls().eye->click();
    EXPECT_EQ(ow.calls, (std::vector<FakeOverlayWindow::Call>{{FakeOverlayWindow::Op::CaptureExcluded, win, false}}));
    EXPECT_EQ(o->controls().eye->glyph(), "icon_eye");
    EXPECT_EQ(o->controls().eye->toolTip(), "Visible in screen recording (click to hide from capture)");
    EXPECT_TRUE(o->hint()->text().endsWith(QStringLiteral("visible in recording")));
    EXPECT_EQ(section().value("capture_hidden", true), false);

    ow.calls.clear();
    o->controls().click_through->click();
    o->controls().click_through->click();
    EXPECT_EQ(ow.calls, (std::vector<FakeOverlayWindow::Call>{{FakeOverlayWindow::Op::ClickThrough, win, true},
                                                              {FakeOverlayWindow::Op::ClickThrough, win, false}}));
    EXPECT_FALSE(section().contains("click_through"));  // never stored

    // Where the system has no capture exclusion, the button and the hint
    // still follow the person's choice.
    ow.capture_supported = false;
    o->controls().eye->click();
    EXPECT_TRUE(o->capture_hidden());
    EXPECT_EQ(o->controls().eye->glyph(), "icon_eye_off");
    EXPECT_TRUE(o->hint()->text().endsWith(QStringLiteral("hidden from recording")));
}

TEST_F(TeleprompterTest, TheHotkeyTakesClickThroughBackBeforeItHides) {
    store({{"speed_scale_v2", true}});
    TeleprompterOverlay* o = toggle_teleprompter(&config_);
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->isVisible());
    o->set_click_through(true);
    EXPECT_EQ(toggle_teleprompter(nullptr), o);
    EXPECT_TRUE(o->isVisible());
    EXPECT_FALSE(o->click_through());
    EXPECT_EQ(toggle_teleprompter(nullptr), o);
    EXPECT_FALSE(o->isVisible());
    EXPECT_EQ(toggle_teleprompter(nullptr), o);  // the same one again
    EXPECT_TRUE(o->isVisible());
    delete o;
    TeleprompterOverlay* fresh = toggle_teleprompter(&config_);
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(shared_teleprompter(), fresh);
}

TEST_F(TeleprompterTest, TheWindowsToggleReachesTheSharedOverlay) {
    // The frame hands the window's toggle to the overlay's way in.
    struct Parts : test::BareFrame {
        void toggle_teleprompter(dashboard::Dashboard& w) override { toggle_for_window(w); }
    } parts;
    dashboard::Dashboard window(orvane::test::program_ports(), parts, &config_, true, dashboard::WindowStores{}, orvane::test::placeholder_pages());
    window.toggle_teleprompter();
    ASSERT_NE(shared_teleprompter(), nullptr);
    EXPECT_TRUE(shared_teleprompter()->isVisible());
    window.toggle_teleprompter();
    EXPECT_FALSE(shared_teleprompter()->isVisible());
}

TEST_F(TeleprompterTest, HidingEndsVoiceCountdownAndClickThroughAndShowingStartsPaused) {
    store({{"speed_scale_v2", true}, {"script", "A few words to read."}});
    TeleprompterOverlay* o = toggle_teleprompter(&config_);
    ASSERT_NE(o, nullptr);
    o->toggle_play();
    EXPECT_TRUE(o->countdown_running());
    o->set_voice(true);
    ASSERT_TRUE(o->voice_on());
    o->set_click_through(true);
    toggle_teleprompter(nullptr);  // takes click-through back
    toggle_teleprompter(nullptr);  // hides
    EXPECT_FALSE(o->isVisible());
    EXPECT_FALSE(o->voice_on());
    EXPECT_EQ(o->voice_detector(), nullptr);
    EXPECT_EQ(audio_.streams_open(), 0);
    EXPECT_FALSE(o->countdown_running());
    EXPECT_EQ(o->countdown_value(), 0);
    EXPECT_FALSE(o->countdown_label()->isVisible());
    EXPECT_FALSE(o->playing());
    toggle_teleprompter(nullptr);
    EXPECT_TRUE(o->isVisible());
    EXPECT_FALSE(o->playing());
    EXPECT_FALSE(o->click_through());
    EXPECT_FALSE(o->controls().voice->isChecked());
    EXPECT_TRUE(o->hint()->text().startsWith(QStringLiteral("paused")));
}

TEST_F(TeleprompterTest, KeysReachingTheWindowDriveIt) {
    auto o = shown(QStringLiteral("Some words."));
    QTest::keyClick(o.get(), Qt::Key_Up);
    EXPECT_EQ(o->speed(), 6);
    QTest::keyClick(o.get(), Qt::Key_Down);
    QTest::keyClick(o.get(), Qt::Key_Down);
    EXPECT_EQ(o->speed(), 4);
    QTest::keyClick(o.get(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(o->font_px(), 32);
    QTest::keyClick(o.get(), Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(o.get(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(o->font_px(), 28);
    QTest::keyClick(o.get(), Qt::Key_Space);
    EXPECT_TRUE(o->playing());  // countdown is off here
    QTest::keyClick(o.get(), Qt::Key_Escape);
    EXPECT_FALSE(o->isVisible());
    EXPECT_FALSE(o->playing());
}

// ---------------------------------------------------------- reading engine

// Ticks until playing stops (at most `limit` ticks); answers how many ran.
int run_to_end(TeleprompterOverlay& o, int limit = 100000) {
    int n = 0;
    while (o.playing() && n < limit) {
        o.tick();
        ++n;
    }
    return n;
}

TEST_F(TeleprompterTest, ABlankScriptShowsNoMarkerPlaysAtOnceAndStopsPastTheFirstLine) {
    store({{"speed_scale_v2", true}, {"script", "   \n\n  "}});
    auto o = make();
    o->show_prompter();
    EXPECT_FALSE(o->highlight_active());
    EXPECT_TRUE(o->script_view()->extraSelections().isEmpty());
    o->toggle_play();
    EXPECT_FALSE(o->countdown_running());
    EXPECT_TRUE(o->playing());
    const int ticks = run_to_end(*o);
    EXPECT_FALSE(o->playing());
    const QTextBlock first = o->script_view()->document()->firstBlock();
    const double first_bottom =
        o->script_view()->document()->documentLayout()->blockBoundingRect(first).bottom();
    EXPECT_LE(o->read_pos(), first_bottom);
    // The first line's height at 27 lines a minute: well under 3 s of ticks.
    EXPECT_LE(ticks, 100);
    EXPECT_TRUE(o->script_view()->extraSelections().isEmpty());
}

TEST_F(TeleprompterTest, AScriptEndingInBlankLinesStopsOnItsLastWordsAndPlaysAgainFromTheTop) {
    auto o = shown(long_script(12) + QStringLiteral("\n\n\n   \n"));
    QTextDocument* doc = o->script_view()->document();
    QTextBlock last_words = doc->lastBlock();
    while (last_words.text().trimmed().isEmpty()) last_words = last_words.previous();
    const double end = doc->documentLayout()->blockBoundingRect(last_words).bottom() - 1;
    EXPECT_DOUBLE_EQ(o->read_end(), end);
    EXPECT_LT(end, doc->size().height() - 10);

    o->change_speed(5);  // dial 10 for a shorter run
    o->set_playing(true);
    run_to_end(*o);
    EXPECT_FALSE(o->playing());
    EXPECT_DOUBLE_EQ(o->read_pos(), end);
    // The read line stands on the last line with words.
    EXPECT_EQ(o->script_view()->cursorForPosition(QPoint(0, o->read_offset_px())).block().blockNumber(),
              last_words.blockNumber());
    o->set_playing(true);
    EXPECT_DOUBLE_EQ(o->read_pos(), 0.0);
    EXPECT_EQ(o->script_view()->verticalScrollBar()->value(), 0);
}

TEST_F(TeleprompterTest, ThePaceStaysInLinesAMinuteAcrossAFontChange) {
    auto o = shown(long_script(40));
    o->set_playing(true);
    for (int font_step : {0, 10}) {
        o->change_font(font_step);
        const double before = o->read_pos();
        o->tick();
        const double lines_per_min = (o->read_pos() - before) / o->line_height() * (60000.0 / kTickMs);
        EXPECT_NEAR(lines_per_min, 27.0, 1e-6) << "font " << o->font_px();
    }
    o->change_speed(2);
    const double before = o->read_pos();
    o->tick();  // the new dial takes effect on the next tick
    EXPECT_NEAR((o->read_pos() - before) / o->line_height() * 2000.0, 37.8, 1e-6);
}

TEST_F(TeleprompterTest, AHandScrollWhilePausedMovesTheReadHead) {
    auto o = shown(long_script(40));
    QScrollBar* bar = o->script_view()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 600);
    const int row = o->read_offset_px();
    bar->setValue(400);
    EXPECT_DOUBLE_EQ(o->read_pos(), 400.0 + row);
    // Play goes on from the line under the read line.
    o->set_playing(true);
    o->tick();
    EXPECT_GT(o->read_pos(), 400.0 + row);
    EXPECT_LT(o->read_pos(), 400.0 + row + 5);
}

TEST_F(TeleprompterTest, AtTheTopAndBottomTheReadLineMovesThroughTheView) {
    auto o = shown(long_script(30));
    QScrollBar* bar = o->script_view()->verticalScrollBar();
    const int anchor = static_cast<int>(o->script_view()->viewport()->height() * kReadAnchor);
    o->change_speed(5);
    o->set_playing(true);
    // At the top: the read line starts at the view's top and moves down
    // to the middle before the script moves.
    EXPECT_EQ(o->read_offset_px(), 0);
    std::vector<int> rows;
    while (o->read_pos() < anchor - 2) {
        o->tick();
        EXPECT_EQ(bar->value(), 0);
        rows.push_back(o->read_offset_px());
    }
    ASSERT_GT(rows.size(), 3u);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    EXPECT_GT(rows.back(), anchor - 10);
    // In the middle the read line holds its row.
    while (o->read_pos() < anchor + 200) o->tick();
    EXPECT_NEAR(o->read_offset_px(), anchor, 1);
    // At the bottom the script stops moving and the read line goes on down.
    run_to_end(*o);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_GT(o->read_offset_px(), anchor + 20);
}

TEST_F(TeleprompterTest, TheMarkerLightsWordsWithoutTouchingTheDocument) {
    const QString script = long_script(20);
    auto o = shown(script);
    QTextDocument* doc = o->script_view()->document();
    const int revision = doc->revision();
    o->set_playing(true);
    for (int i = 0; i < 400; ++i) o->tick();
    ASSERT_TRUE(o->highlight_active());
    const auto marks = o->script_view()->extraSelections();
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks[0].cursor.selectionStart(), 0);
    EXPECT_EQ(marks[0].format.foreground().color(), QColor(QString::fromLatin1(kReadColor)));
    EXPECT_EQ(marks[1].cursor.selectionStart(), marks[0].cursor.selectionEnd());
    EXPECT_EQ(marks[1].format.foreground().color(), QColor(QString::fromLatin1(kAccent)));
    // Whole words only: the lit part ends before a space or at the line's end.
    const int lit = marks[1].cursor.selectionEnd();
    EXPECT_TRUE(lit == script.size() || script.at(lit).isSpace()) << lit;
    EXPECT_FALSE(doc->isModified());
    EXPECT_EQ(doc->revision(), revision);
    EXPECT_EQ(o->script_view()->toPlainText(), script);

    o->cycle_marker();  // the band
    EXPECT_EQ(o->marker(), "bar");
    EXPECT_TRUE(o->script_view()->extraSelections().isEmpty());
    EXPECT_TRUE(o->band()->isVisible());
    EXPECT_EQ(o->caption()->text(), o->controls().marker->desc());
    o->cycle_marker();
    EXPECT_EQ(o->marker(), "off");
    EXPECT_FALSE(o->band()->isVisible());
    EXPECT_FALSE(o->controls().marker->isChecked());
    o->cycle_marker();
    EXPECT_EQ(o->marker(), "words");
    EXPECT_TRUE(o->controls().marker->isChecked());
    EXPECT_EQ(section().value("reading_marker", ""), "words");
}

TEST_F(TeleprompterTest, TheCountdownPlaysThreeSecondsAfterThePress) {
    store({{"speed_scale_v2", true}, {"script", "Ready when you are."}});
    auto o = make();
    o->show_prompter();
    QElapsedTimer since_press;
    since_press.start();
    o->controls().play->click();
    EXPECT_TRUE(o->countdown_label()->isVisible());
    EXPECT_EQ(o->countdown_label()->text(), "3");
    EXPECT_FALSE(o->playing());
    // A loaded machine may fire the one-second steps late, never early, so
    // the test waits for each step and checks only that none came too soon.
    QTRY_COMPARE_WITH_TIMEOUT(o->countdown_label()->text(), QString("2"), 5000);
    EXPECT_GE(since_press.elapsed(), 900);
    QTRY_COMPARE_WITH_TIMEOUT(o->countdown_label()->text(), QString("1"), 5000);
    EXPECT_GE(since_press.elapsed(), 1850);
    EXPECT_FALSE(o->playing());
    QTRY_VERIFY_WITH_TIMEOUT(o->playing(), 5000);
    EXPECT_GE(since_press.elapsed(), 2800);
    EXPECT_FALSE(o->countdown_label()->isVisible());
    EXPECT_EQ(o->countdown_value(), 0);
}

TEST_F(TeleprompterTest, APressDuringTheCountdownCancelsItSoAPauseStaysPaused) {
    store({{"speed_scale_v2", true}, {"script", "Ready when you are."}});
    auto o = make();
    o->show_prompter();
    o->toggle_play();
    ASSERT_TRUE(o->countdown_running());
    o->toggle_play();  // play at once
    EXPECT_TRUE(o->playing());
    EXPECT_FALSE(o->countdown_running());
    EXPECT_FALSE(o->countdown_label()->isVisible());
    o->toggle_play();  // pause
    QTest::qWait(1100);
    EXPECT_FALSE(o->playing());
}

// ------------------------------------------------------------ voice pacing

TEST_F(TeleprompterTest, VoicePacingMovesDuringSpeechAndHoldsHalfASecondAfterIt) {
    using Piece = FakeAudioInput::Piece;
    audio_.set_signal(FakeAudioInput::script({Piece{Piece::Silence, 1.5, 0, 0}, Piece{Piece::Tone, 1.0, 4000, 220},
                                              Piece{Piece::Silence, 3.0, 0, 0}}));
    auto o = shown(long_script(60));
    double now = 100.0;
    o->set_clock([&] { return now; });
    o->set_voice(true);
    ASSERT_TRUE(o->voice_on());
    ASSERT_TRUE(o->playing());  // no countdown
    const auto opens = audio_.open_calls();
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_TRUE(opens[0].is_float);
    EXPECT_EQ(opens[0].rate, 16000);
    EXPECT_EQ(opens[0].frames, 1024);
    EXPECT_TRUE(o->hint()->text().startsWith(QStringLiteral("voice-paced")));

    // The audio runs in 64 ms blocks beside the 30 ms ticks.
    double audio_t = 0.0;
    double last_speech = 0.0;  // stream time of the last tick that heard speech
    int moved_in_burst = 0;
    for (double t = 0.03; t < 5.0; t += 0.03) {
        now = 100.0 + t;
        while (audio_t + 0.064 <= t) {
            audio_.pump(1);
            audio_t += 0.064;
        }
        const bool speaking = o->voice_detector()->is_speaking();
        if (speaking) last_speech = t;
        const double before = o->read_pos();
        o->tick();
        const bool moved = o->read_pos() > before;
        if (t < 0.5 - 1e-9) {
            EXPECT_TRUE(moved) << t;  // the first half second in silence moves
        } else if (t > 0.55 && t < 1.5) {
            EXPECT_FALSE(moved) << t;  // then it holds
        } else if (t > 1.65 && t < 2.5) {
            EXPECT_TRUE(speaking) << t;
            EXPECT_TRUE(moved) << t;
            ++moved_in_burst;
        } else if (t > 2.5) {
            EXPECT_EQ(moved, t - last_speech <= kVoiceHoldSeconds + 1e-9) << t;
        }
    }
    EXPECT_GT(moved_in_burst, 20);
    // The detector hears the end of the burst within a few blocks.
    EXPECT_GT(last_speech, 2.5);
    EXPECT_LT(last_speech, 2.5 + 0.3);

    o->set_voice(false);
    EXPECT_FALSE(o->playing());
    EXPECT_EQ(audio_.streams_open(), 0);
    EXPECT_TRUE(o->hint()->text().startsWith(QStringLiteral("paused")));
}

TEST_F(TeleprompterTest, VoicePacingKeepsSayingSoAfterTheEnd) {
    audio_.set_signal(FakeAudioInput::script({{FakeAudioInput::Piece::Tone, 100.0, 4000, 220}}));
    auto o = shown(QStringLiteral("Short take."));
    o->set_voice(true);
    audio_.pump(3);
    run_to_end(*o);
    EXPECT_FALSE(o->playing());
    EXPECT_TRUE(o->voice_on());
    EXPECT_TRUE(o->hint()->text().startsWith(QStringLiteral("voice-paced")));
}

TEST_F(TeleprompterTest, AMicrophoneThatWillNotOpenLeavesVoiceOff) {
    audio_.refuse_device(0);
    auto o = shown(QStringLiteral("Words to read."));
    o->controls().voice->click();
    EXPECT_FALSE(o->voice_on());
    EXPECT_FALSE(o->controls().voice->isChecked());
    EXPECT_FALSE(o->playing());
    EXPECT_EQ(o->voice_detector(), nullptr);
    EXPECT_EQ(o->caption()->text(), QString::fromUtf8(kMicFailed));
    EXPECT_TRUE(o->hint()->text().startsWith(QStringLiteral("paused")));
}

TEST(TeleprompterVoice, TheDetectorFollowsLoudnessOverAnAdaptiveFloor) {
    dictation::VoiceActivity v(nullptr);
    std::vector<float> block(1024, 0.0f);
    v.feed(block.data(), 1024);
    EXPECT_FALSE(v.is_speaking());  // not started: never speaking
    EXPECT_NEAR(v.noise_floor(), 0.018, 1e-12);  // falls fast towards silence
    std::fill(block.begin(), block.end(), 0.2f);
    v.feed(block.data(), 1024);
    EXPECT_NEAR(v.level(), 0.09, 1e-6);
    EXPECT_NEAR(v.noise_floor(), 0.999 * 0.018 + 0.001 * 0.2, 1e-6);  // rises slowly
}

}  // namespace
}  // namespace orvane::gui::teleprompter
