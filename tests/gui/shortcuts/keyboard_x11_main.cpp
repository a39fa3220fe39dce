// The keyboard tools on a private X server with a window manager, with
// xdotool standing in for the person and a small program of its own
// holding the text field in front: typing into it, a chord that takes its
// key, a paste sent while a chord's key is still held, a modifier tap and
// hold, a snippet shortcut, and a paste that gives the clipboard back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <mutex>

#include "dictation/insert_text.h"
#include "fakes/event_wait.h"
#include "fakes/private_home.h"
#include "fakes/x11_session.h"
#include "gui/anywhere/shortcuts/snippet_expander.h"
#include "oslayer/hotkeys.h"
#include "oslayer/key_injection.h"
#include "oslayer/text_typing.h"

using namespace orvane;
using namespace std::chrono_literals;

namespace {

// Runs the event loop until `done` or the time is up.
bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limit.count()) return false;
        orvane::test::run_events_once();
        QThread::msleep(5);
    }
    return true;
}

void spin_for(std::chrono::milliseconds span) {
    spin_until([] { return false; }, span);
}

class Field {
public:
    bool start() {
        child_ = test::Child::spawn({ORVANE_TYPING_FIELD}, true);
        if (!child_) return false;
        // Up to 30 s: a loaded machine can take long to start a Qt program
        // on the private display.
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
    // The field's text once it is `want` (or what it is after the time is up),
    // with our own event loop running meanwhile (it owns the clipboard).
    std::string wait_text(const std::string& want, std::chrono::milliseconds limit = 5000ms) {
        spin_until(
            [&] {
                while (const auto line = child_->read_line(50ms))
                    if (line->rfind("text ", 0) == 0) text_ = line->substr(5);
                    else if (*line == "text") text_.clear();
                return text_ == want;
            },
            limit);
        return text_;
    }

private:
    std::unique_ptr<test::Child> child_;
    std::uint64_t window_ = 0;
    std::string text_;
};

void xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{test::find_program("xdotool")};
    argv.insert(argv.end(), args.begin(), args.end());
    ASSERT_TRUE(test::x_tool(argv).has_value());
}

class Events {
public:
    os::HotkeyCallback callback() {
        return [this](os::HotkeyEvent e, double held) {
            std::lock_guard lock(mu_);
            seen_.emplace_back(e, held);
        };
    }
    std::vector<std::pair<os::HotkeyEvent, double>> seen() {
        std::lock_guard lock(mu_);
        return seen_;
    }
    std::size_t count(os::HotkeyEvent e) {
        std::size_t n = 0;
        for (const auto& [ev, held] : seen())
            if (ev == e) ++n;
        return n;
    }

private:
    std::mutex mu_;
    std::vector<std::pair<os::HotkeyEvent, double>> seen_;
};

class KeyboardX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(field_.start());
        ASSERT_TRUE(os::focus_window(field_.window()));
        EXPECT_EQ(os::foreground_window(), field_.window());
    }
    void TearDown() override { os::native_global_hotkeys().unbind_all(); }
    Field field_;
};

TEST_F(KeyboardX11, TextAndAnEmojiAreTypedIntoTheFieldInFront) {
    ASSERT_TRUE(os::can_type());
    os::TypeStats stats;
    ASSERT_TRUE(os::type_text(u"ab x cd \U0001F600", {}, &stats));
    EXPECT_EQ(os::outcome_of(stats, true), "typed");
    EXPECT_EQ(field_.wait_text("ab x cd \xF0\x9F\x98\x80"), "ab x cd \xF0\x9F\x98\x80");
}

TEST_F(KeyboardX11, AChordFiresOnceAndItsKeyNeverReachesTheField) {
    Events events;
    const auto b = os::native_global_hotkeys().bind("<ctrl>+<alt>+a", events.callback());
    ASSERT_TRUE(b) << b.reason;
    EXPECT_TRUE(b.gestures);
    xdotool({"key", "ctrl+alt+a"});
    xdotool({"type", "z"});
    EXPECT_EQ(field_.wait_text("z"), "z");
    EXPECT_EQ(events.count(os::HotkeyEvent::Activated), 1u);
    // And again: the chord's state came back to idle.
    xdotool({"key", "ctrl+alt+a"});
    EXPECT_TRUE(spin_until([&] { return events.count(os::HotkeyEvent::Activated) == 2; }, 3000ms));
}

TEST_F(KeyboardX11, APasteSentTheMomentAChordFiresReachesTheFieldOnceItsKeyIsUp) {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText(QStringLiteral("from the chord"));
    ASSERT_TRUE(spin_until([&] { return clipboard->text() == "from the chord"; }, 2000ms));
    const auto b = os::native_global_hotkeys().bind("<ctrl>+<alt>+a", [](os::HotkeyEvent e, double) {
        if (e == os::HotkeyEvent::Activated) os::send_paste();
    });
    ASSERT_TRUE(b) << b.reason;
    // The person holds the chord a moment: while its key is down the chord's
    // grab has the whole keyboard.
    xdotool({"keydown", "ctrl+alt+a", "sleep", "0.3", "keyup", "a", "keyup", "alt", "keyup", "ctrl"});
    EXPECT_EQ(field_.wait_text("from the chord"), "from the chord");
}

TEST_F(KeyboardX11, AModifierTapFiresAndALongHoldOnlyReleases) {
    Events events;
    ASSERT_TRUE(os::native_global_hotkeys().bind("<ctrl>+<shift>+<cmd>", events.callback()));
    xdotool({"keydown", "ctrl+shift+super", "sleep", "0.3", "keyup", "ctrl+shift+super"});
    ASSERT_TRUE(spin_until([&] { return events.count(os::HotkeyEvent::Activated) == 1; }, 3000ms));
    xdotool({"keydown", "ctrl+shift+super", "sleep", "2.3", "keyup", "ctrl+shift+super"});
    ASSERT_TRUE(spin_until([&] { return events.count(os::HotkeyEvent::Released) == 2; }, 3000ms));
    spin_for(200ms);
    EXPECT_EQ(events.count(os::HotkeyEvent::Activated), 1u);
    EXPECT_EQ(events.count(os::HotkeyEvent::Pressed), 2u);
    const auto seen = events.seen();
    double long_hold = 0;
    for (const auto& [e, held] : seen)
        if (e == os::HotkeyEvent::Released) long_hold = held;
    EXPECT_GT(long_hold, 2.0);
}

TEST_F(KeyboardX11, TheSnippetShortcutIsThePersonsNotOurOwnTyping) {
    std::atomic<int> matches{0};
    gui::shortcuts::SnippetExpander expander([] { return std::vector<std::string>{";sig"}; },
                                             [&](const std::string&) { ++matches; });
    std::string why;
    ASSERT_TRUE(expander.start(&why)) << why;
    xdotool({"type", "x;sig"});
    EXPECT_TRUE(spin_until([&] { return matches == 1; }, 3000ms));
    ASSERT_TRUE(os::type_text(u" ;sig"));
    EXPECT_EQ(field_.wait_text("x;sig ;sig"), "x;sig ;sig");
    spin_for(300ms);
    EXPECT_EQ(matches, 1);
}

TEST_F(KeyboardX11, APastePutsTheClipboardBack) {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText(QStringLiteral("the person's own"));
    ASSERT_TRUE(spin_until([&] { return clipboard->text() == "the person's own"; }, 2000ms));
    std::atomic<int> done{0};
    dictation::InsertOptions o;
    o.type_fn = [](const QString&) { return false; };  // typing refused: the clipboard path
    o.on_done = [&](const QString& outcome) {
        if (outcome == "pasted") ++done;
    };
    EXPECT_EQ(dictation::insert_text(QStringLiteral("pasted words"), o), "pasted");
    EXPECT_EQ(field_.wait_text("pasted words"), "pasted words");
    EXPECT_EQ(done, 1);
    spin_for(600ms);
    EXPECT_EQ(clipboard->text(), "the person's own");
}

}  // namespace

int main(int argc, char** argv) {
    // openbox's log and the desktop bus the toolkit starts go to a home of
    // the run's own, never the real one.
    test::PrivateHome home("keyboard-x11");
    if (!home.valid()) {
        std::printf("keyboard tests: no private home could be made\n");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    test::XSession session;
    if (const std::string why = session.start(); !why.empty()) {
        std::printf("keyboard tests skipped: %s\n", why.c_str());
        return 77;
    }
    if (test::find_program("xdotool").empty()) {
        std::printf("keyboard tests skipped: xdotool is not installed\n");
        return 77;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
