// The typing test of the dictation bench on a private X server with
// openbox: the sample typed through XTest into another program's field
// arrives intact with the time a keystroke took; our own window left in
// front gets nothing; a third window taking the front stops the typing
// after the piece it was on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>

#include "dev_outlets_rig.h"
#include "fakes/private_home.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "gui/developer/dev_probes/dev_dictation.h"
#include "oslayer/key_injection.h"
#include "oslayer/text_typing.h"

using namespace orvane;
using namespace std::chrono_literals;

namespace {

// Another program's window with one text field, which prints its text.
class Field {
public:
    bool start() {
        child_ = test::Child::spawn({ORVANE_TYPING_FIELD}, true);
        if (!child_) return false;
        for (int i = 0; i < 300; ++i) {
            const auto line = child_->read_line(100ms);
            if (line && line->rfind("ready ", 0) == 0) {
                window_ = std::stoull(line->substr(6));
                return true;
            }
        }
        return false;
    }
    std::uint64_t window() const { return window_; }
    // Reads what the field printed so far, for up to `ms`, until `done`.
    std::string text(const std::function<bool(const std::string&)>& done, int ms = 5000) {
        test::spin_until(
            [&] {
                while (const auto line = child_->read_line(20ms))
                    if (line->rfind("text ", 0) == 0) text_ = line->substr(5);
                    else if (*line == "text") text_.clear();
                return done(text_);
            },
            ms);
        return text_;
    }

private:
    std::unique_ptr<test::Child> child_;
    std::uint64_t window_ = 0;
    std::string text_;
};

std::string sample_utf8() { return QString::fromStdU16String(gui::dev_probes::DEV_TYPING_SAMPLE).toStdString(); }

struct TypingOnX : ::testing::Test {
    test::OutletRecorder rec;
    test::FakeUiPorts ui;
    gui::dev_probes::DictationSources sources;
    std::unique_ptr<gui::dev_probes::DictationBench> bench;
    // The program's answers: this display's key injection and window stack.
    TypingOnX() { sources.machine = gui::dev_probes::dictation_machine(nullptr); }
    void press() {
        bench = std::make_unique<gui::dev_probes::DictationBench>(ui, sources, rec.outlets());
        bench->dictation_typing_test();
        // The countdown is the test's own wait: it runs at once.
        ui.run_timers();
    }
    bool wait_for_result(int ms = 30000) {
        return test::spin_until([&] { return !rec.seen.empty() && rec.last().what == "result"; }, ms);
    }
};

TEST_F(TypingOnX, TheSampleArrivesIntactInAnotherProgramsField) {
    Field field;
    ASSERT_TRUE(field.start());
    ASSERT_TRUE(test::spin_until(
        [&] {
            if (!os::focus_window(field.window())) return false;
            test::spin_until([] { return false; }, 300);
            return os::foreground_window() == field.window();
        },
        10000));
    ASSERT_TRUE(os::can_type());
    press();
    ASSERT_TRUE(wait_for_result());
    EXPECT_EQ(rec.last().title, "Typing test");
    EXPECT_FALSE(rec.last().error);
    const std::string want = sample_utf8();
    EXPECT_EQ(field.text([&](const std::string& t) { return t == want; }), want);
    const QString text = rec.last().text;
    EXPECT_TRUE(text.startsWith("296 characters, ")) << text.toStdString();
    EXPECT_TRUE(text.contains(" SendInput call(s): ")) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\n\\nAbout \\d+\\.\\d ms a keystroke\\."))))
        << text.toStdString();
    EXPECT_FALSE(text.contains("stopped early"));
    EXPECT_FALSE(text.contains("Nothing went in"));
}

TEST_F(TypingOnX, OurOwnWindowLeftInFrontGetsNothing) {
    Field other;
    ASSERT_TRUE(other.start());
    QLineEdit own;
    own.setWindowTitle(QStringLiteral("Orvane"));
    own.resize(400, 40);
    own.show();
    ASSERT_TRUE(test::spin_until([&] { return own.isVisible(); }, 5000));
    ASSERT_TRUE(test::spin_until([&] { return os::focus_window(own.winId()); }, 5000));
    press();
    ASSERT_TRUE(wait_for_result(5000));
    EXPECT_EQ(rec.last().text,
              "Orvane was still in front, so I typed nothing. Press the button again and click into "
              "another app's text field during the countdown.");
    EXPECT_EQ(bench->last_worker(), nullptr);
    test::spin_until([] { return false; }, 500);
    EXPECT_TRUE(own.text().isEmpty());
    EXPECT_EQ(other.text([](const std::string&) { return false; }, 300), "");
}

TEST_F(TypingOnX, AThirdWindowTakingTheFrontStopsAfterTheCurrentPiece) {
    Field third;
    Field first;
    ASSERT_TRUE(third.start());
    ASSERT_TRUE(first.start());
    // A window mapped a moment ago may still take the focus: the first
    // field must hold the front for a while before the press.
    ASSERT_TRUE(test::spin_until(
        [&] {
            if (!os::focus_window(first.window())) return false;
            test::spin_until([] { return false; }, 300);
            return os::foreground_window() == first.window();
        },
        10000));
    // A pause between pieces leaves time to switch windows after the first.
    sources.typing_options.gap_s = 1.5;
    press();
    const std::string got_first = first.text([](const std::string& t) { return !t.empty(); }, 10000);
    ASSERT_FALSE(got_first.empty());
    ASSERT_TRUE(os::focus_window(third.window()));
    ASSERT_TRUE(wait_for_result());
    EXPECT_TRUE(
        rec.last().text.endsWith("It stopped early because a different window came to the front, which is on "
                                 "purpose: the rest would have landed in the wrong app."))
        << rec.last().text.toStdString();
    const std::string want = sample_utf8();
    const std::string typed = first.text([](const std::string&) { return false; }, 500);
    EXPECT_LT(typed.size(), want.size());
    EXPECT_EQ(want.compare(0, typed.size(), typed), 0) << "what went in is the sample's start, unbroken";
    EXPECT_EQ(third.text([](const std::string&) { return false; }, 300), "");
}

}  // namespace

int main(int argc, char** argv) {
    // The bench logs and reads settings: never in the real home.
    test::PrivateHome home("typing-x11");
    if (!home.valid()) {
        std::printf("typing test: no private home could be made\n");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    test::XSession session;
    if (const std::string why = session.start(); !why.empty()) {
        std::printf("typing test skipped: %s\n", why.c_str());
        return 77;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
