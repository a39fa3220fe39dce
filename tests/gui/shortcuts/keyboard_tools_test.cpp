// The tap-or-hold key, the hotkey manager's gesture contract driven by
// synthetic key events through the fake hotkeys' shared filter, and the
// snippet watch's typed buffer over fake key events.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <thread>

#include "core/config_manager.h"
#include "core/log_capture.h"
#include "fakes/test_util.h"
#include "gui/anywhere/shortcuts/hotkey_manager.h"
#include "gui/anywhere/shortcuts/snippet_expander.h"
#include "gui/anywhere/shortcuts/tap_hold.h"
#include "oslayer/fake/fake_hotkeys.h"
#include "oslayer/fake/fake_key_events.h"

namespace orvane::gui::shortcuts {
namespace {

// A pretend dictation that records what the key did to it.
struct Dictation {
    bool on = false;
    std::vector<std::string> calls;
    TapOrHold::Callbacks callbacks() {
        return {.is_active = [this] { return on; },
                .start = [this] { on = true, calls.push_back("start"); },
                .stop = [this] { on = false, calls.push_back("stop"); },
                .cancel = [this] { on = false, calls.push_back("cancel"); }};
    }
};

struct Heard {
    std::vector<std::string> words;
    TapOrHold::Listener fn() {
        return [this](const std::string& w, std::optional<double>) { words.push_back(w); };
    }
};

using Words = std::vector<std::string>;

TEST(TapOrHold, DecisionTable) {
    struct Case {
        const char* what;
        bool on_before;
        std::function<void(TapOrHold&, Dictation&)> play;
        Words words;
        Words calls;
        bool on_after;
    };
    const Case cases[] = {
        {"tap from off: start, tap, stays on", false, [](TapOrHold& k, Dictation&) { k.pressed(), k.released(0.15); },
         {"start", "tap"}, {"start"}, true},
        {"tap while on: pressed, stop", true, [](TapOrHold& k, Dictation&) { k.pressed(), k.released(0.15); },
         {"pressed", "stop"}, {"stop"}, false},
        {"hold from off: start, hold, off at the release", false,
         [](TapOrHold& k, Dictation&) { k.pressed(), k.released(1.2); }, {"start", "hold"}, {"start", "stop"}, false},
        {"exactly 0.4 s is a hold", false, [](TapOrHold& k, Dictation&) { k.pressed(), k.released(0.4); },
         {"start", "hold"}, {"start", "stop"}, false},
        {"it ended by itself during the hold: ignored", false,
         [](TapOrHold& k, Dictation& d) { k.pressed(), d.on = false, k.released(1.0); }, {"start", "ignored"},
         {"start"}, false},
        {"aborted from off: cancel", false, [](TapOrHold& k, Dictation&) { k.pressed(), k.aborted(); },
         {"start", "cancel"}, {"start", "cancel"}, false},
        {"aborted while on: ignored, keeps running", true, [](TapOrHold& k, Dictation&) { k.pressed(), k.aborted(); },
         {"pressed", "ignored"}, {}, true},
        {"a release with no press: nothing", false, [](TapOrHold& k, Dictation&) { k.released(0.1), k.aborted(); },
         {}, {}, false},
        {"a negative hold reads as 0", false, [](TapOrHold& k, Dictation&) { k.pressed(), k.released(-3); },
         {"start", "tap"}, {"start"}, true},
    };
    for (const auto& c : cases) {
        Dictation d;
        d.on = c.on_before;
        TapOrHold key(d.callbacks());
        Heard heard;
        key.add_listener(heard.fn());
        c.play(key, d);
        EXPECT_EQ(heard.words, c.words) << c.what;
        EXPECT_EQ(d.calls, c.calls) << c.what;
        EXPECT_EQ(d.on, c.on_after) << c.what;
    }
}

TEST(TapOrHold, PausedDecidesOnPretendStateAndLogsNothing) {
    test::LogCapture log;
    Dictation d;
    TapOrHold key(d.callbacks());
    Heard heard;
    const int id = key.add_listener(heard.fn());
    key.set_paused(true);
    key.pressed();
    EXPECT_TRUE(key.is_on());
    key.released(1.0);
    EXPECT_FALSE(key.is_on());
    EXPECT_EQ(heard.words, (Words{"start", "hold"}));
    EXPECT_TRUE(d.calls.empty());
    EXPECT_EQ(log.infos("dictation key"), 0);

    key.set_paused(false);
    key.pressed();
    key.released(0.1);
    EXPECT_EQ(log.infos("dictation key: start"), 1);
    EXPECT_EQ(log.infos("dictation key: tap (held 100 ms)"), 1);
    key.remove_listener(id);
    key.pressed();
    EXPECT_EQ(heard.words.size(), 4u);
    // A failing activity or listener never takes the key down.
    TapOrHold broken({.is_active = [] () -> bool { throw std::runtime_error("x"); },
                      .start = [] { throw std::runtime_error("x"); }});
    broken.add_listener([](const std::string&, std::optional<double>) { throw std::runtime_error("x"); });
    broken.pressed();
    broken.released(0.1);
}

class GestureManager : public ::testing::Test {
protected:
    test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json")};
    os::fake::FakeHotkeys fake_;
    HotkeyManager manager_{&config_, &fake_};
    Dictation dictation_;
    TapOrHold key_{dictation_.callbacks()};
    Heard heard_;
    int toggles_ = 0;

    void SetUp() override { key_.add_listener(heard_.fn()); }

    // The person's keys, on the hotkeys' own thread, through the shared filter.
    void keys(const std::vector<std::tuple<unsigned, bool, double>>& steps) {
        std::thread t([&] {
            for (const auto& [vk, down, at] : steps) fake_.key(vk, down, at);
        });
        t.join();
    }
};

constexpr unsigned CTRL = 0xA2, SHIFT = 0xA0, WIN = 0x5B, S = 0x53;

TEST_F(GestureManager, TheDictationChordDrivesTheGestureOnTheGuiThread) {
    ASSERT_TRUE(manager_.register_gesture("dictation_hotkey", "<ctrl>+<shift>+<cmd>", [this] { ++toggles_; }, &key_));
    keys({{CTRL, true, 0}, {SHIFT, true, 0}, {WIN, true, 0.0}, {WIN, false, 0.15}, {SHIFT, false, 0.2},
          {CTRL, false, 0.2}});
    EXPECT_TRUE(heard_.words.empty());  // not on the hotkeys' thread
    QTRY_COMPARE(heard_.words.size(), 2u);
    EXPECT_EQ(heard_.words, (Words{"start", "tap"}));
    EXPECT_EQ(toggles_, 0) << "a tap is the gesture's, never also the toggle";
    // A hold of 1.2 s while on: pressed, stop.
    keys({{CTRL, true, 1}, {SHIFT, true, 1}, {WIN, true, 1}, {CTRL, false, 2.2}, {SHIFT, false, 2.2},
          {WIN, false, 2.2}});
    QTRY_COMPARE(heard_.words.size(), 4u);
    EXPECT_EQ(heard_.words[3], "stop");
    // Ctrl+Shift+Win then S from off: start, cancel.
    keys({{CTRL, true, 3}, {SHIFT, true, 3}, {WIN, true, 3}, {S, true, 3.1}, {S, false, 3.2}, {WIN, false, 3.3},
          {SHIFT, false, 3.3}, {CTRL, false, 3.3}});
    QTRY_COMPARE(heard_.words.size(), 6u);
    EXPECT_EQ(heard_.words[5], "cancel");
    EXPECT_EQ(dictation_.calls, (Words{"start", "stop", "start", "cancel"}));
}

TEST_F(GestureManager, WithoutGesturesTheChordIsAPlainToggle) {
    fake_.set_gestures(false);
    test::LogCapture log;
    // Modifiers alone cannot be bound without the hook: refused, and said why.
    EXPECT_FALSE(manager_.register_gesture("dictation_hotkey", "<ctrl>+<shift>+<cmd>", [this] { ++toggles_; }, &key_));
    EXPECT_TRUE(manager_.is_registered("dictation_hotkey"));
    EXPECT_EQ(log.warnings("Hotkey dictation_hotkey ('<ctrl>+<shift>+<cmd>') did NOT bind: combo '<ctrl>+<shift>+<cmd>' "
                           "is modifiers only, which needs the suppressing hook (Windows); the passive listener cannot "
                           "tell a tap from the start of another shortcut"),
              1);
    // A main-key chord binds passively: its activation toggles.
    EXPECT_TRUE(manager_.rebind("dictation_hotkey", "<ctrl>+<alt>+d"));
    fake_.tap("<ctrl>+<alt>+d");
    QTRY_COMPARE(toggles_, 1);
    EXPECT_TRUE(heard_.words.empty());
}

TEST_F(GestureManager, ResetAndUnusableChords) {
    test::LogCapture log;
    int fired = 0;
    ASSERT_TRUE(manager_.register_hotkey("quick_add_hotkey", "<ctrl>+<alt>+t", [&] { ++fired; }));
    EXPECT_TRUE(manager_.rebind("quick_add_hotkey", "<ctrl>+<alt>+n"));
    EXPECT_FALSE(manager_.rebind("quick_add_hotkey", "<ctrl>+;"));
    EXPECT_EQ(log.warnings("Hotkey quick_add_hotkey ('<ctrl>+;') did NOT bind: combo '<ctrl>+;' not suppressible "
                           "(non-alnum main key)"),
              1);
    EXPECT_EQ(manager_.current("quick_add_hotkey", "<ctrl>+<alt>+t"), "<ctrl>+<alt>+n");
    EXPECT_TRUE(manager_.reset("quick_add_hotkey"));
    EXPECT_EQ(manager_.current("quick_add_hotkey", ""), "<ctrl>+<alt>+t");
    EXPECT_TRUE(manager_.reset("quick_add_hotkey", "<ctrl>+<alt>+q"));
    EXPECT_EQ(fake_.bound(), std::vector{*os::parse_chord("<ctrl>+<alt>+q")});
    EXPECT_FALSE(manager_.reset("never_registered_hotkey"));
    // A main-key chord acts on the press, through the filter, and the key is swallowed.
    std::thread t([&] {
        fake_.key(0xA2, true, 0);
        fake_.key(0xA4, true, 0);
        EXPECT_TRUE(fake_.key('Q', true, 0).swallow);
    });
    t.join();
    QTRY_COMPARE(fired, 1);
}

// The snippet watch: what is typed builds the buffer; a match empties it.
class Snippets : public ::testing::Test {
protected:
    os::fake::FakeKeyEvents keys_;
    std::vector<std::string> shortcuts_{"sig", ";sig", "addr"};
    std::vector<std::string> matched_;
    SnippetExpander expander_{[this] { return shortcuts_; }, [this](const std::string& s) { matched_.push_back(s); }};

    void SetUp() override { ASSERT_TRUE(expander_.start()); }
};

TEST_F(Snippets, TheBufferTable) {
    constexpr unsigned BACK = 0x08, SPACE = 0x20, LEFT = 0x25, ENTER = 0x0D;
    struct Case {
        const char* what;
        std::function<void(os::fake::FakeKeyEvents&)> play;
        std::vector<std::string> matched;
    };
    const Case cases[] = {
        {"longest first", [](auto& k) { k.type(U"x;sig"); }, {";sig"}},
        {"a shorter one alone", [](auto& k) { k.type(U"xsig"); }, {"sig"}},
        {"backspace takes a character out", [](auto& k) { k.type(U";sx"), k.press(BACK), k.type(U"ig"); }, {";sig"}},
        {"a blank empties the buffer",
         [](auto& k) { k.type(U";s"), k.press(SPACE, U' '), k.type(U"i"); }, {}},
        {"Enter empties it too", [](auto& k) { k.type(U"ad"), k.press(ENTER), k.type(U"dr"); }, {}},
        {"an arrow leaves it", [](auto& k) { k.type(U";s"), k.press(LEFT), k.type(U"ig"); }, {";sig"}},
        {"the program's own typing is not the person's", [](auto& k) { k.type(U";sig", true); }, {}},
    };
    for (const auto& c : cases) {
        matched_.clear();
        keys_.press(0x1B);  // Escape: an empty buffer to start from
        c.play(keys_);
        EXPECT_EQ(matched_, c.matched) << c.what;
        if (!c.matched.empty()) {
            EXPECT_TRUE(expander_.buffer().empty()) << c.what;
        }
    }
}

TEST_F(Snippets, FortyCharactersKeptAndAFailingSupplierMatchesNothing) {
    std::u32string fifty;
    for (int i = 0; i < 50; ++i) fifty += static_cast<char32_t>(U'a' + i % 26);
    keys_.type(fifty);
    EXPECT_EQ(expander_.buffer(), fifty.substr(10));
    shortcuts_ = {"", "zzz"};
    keys_.type(U"zzz");
    EXPECT_EQ(matched_, std::vector<std::string>{"zzz"});
    expander_.stop();
    EXPECT_EQ(keys_.listeners(), 0);
    SnippetExpander failing([]() -> std::vector<std::string> { throw std::runtime_error("x"); },
                            [this](const std::string& s) { matched_.push_back(s); });
    ASSERT_TRUE(failing.start());
    keys_.type(U"zzz");
    EXPECT_EQ(matched_.size(), 1u);
    keys_.refuse("no key stream");
    SnippetExpander refused([] { return std::vector<std::string>{}; }, nullptr);
    std::string why;
    EXPECT_FALSE(refused.start(&why));
    EXPECT_EQ(why, "no key stream");
}

}  // namespace
}  // namespace orvane::gui::shortcuts
