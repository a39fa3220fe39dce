// The chord text, both state machines of a chord and the shared filter, fed
// with synthetic key events as every backend feeds them its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oslayer/hotkeys.h"

using namespace orvane::os;

namespace {

constexpr unsigned CTRL = 0xA2, CTRL_R = 0xA3, ALT = 0xA4, SHIFT = 0xA0, WIN = 0x5B, A = 0x41, S = 0x53, B = 0x42;

struct Step {
    unsigned vk;
    bool down;
    double at;
    bool tagged = false;
};
Step dn(unsigned vk, double at, bool tagged = false) { return {vk, true, at, tagged}; }
Step up(unsigned vk, double at, bool tagged = false) { return {vk, false, at, tagged}; }

// What one chord hears over the steps: "A" activated, "P" pressed,
// "R<ms>" released after so many ms, "X" aborted; a "/" marks a swallowed
// event, "|" separates events.
std::string hear(const std::string& combo, const std::vector<Step>& steps) {
    ChordMachine m(*parse_chord(combo));
    std::string out;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        const auto d = m.feed(KeyInput{s.vk, s.down, !s.down, s.tagged}, s.at);
        if (i > 0) out += "|";
        if (d.swallow) out += "/";
        for (int i = 0; i < d.count; ++i) {
            switch (d.fired[i].event) {
                case HotkeyEvent::Activated: out += "A"; break;
                case HotkeyEvent::Pressed: out += "P"; break;
                case HotkeyEvent::Released: out += "R" + std::to_string(std::lround(d.fired[i].held_s * 1000)); break;
                case HotkeyEvent::Aborted: out += "X"; break;
            }
        }
    }
    return out;
}

}  // namespace

TEST(ChordText, TheParserTable) {
    struct Case {
        const char* text;
        bool ok;
        unsigned mods = 0;
        unsigned vk = 0;
    };
    const Case cases[] = {
        {"<ctrl>+<alt>+a", true, mod::CTRL | mod::ALT, 0x41},
        {" Ctrl + ALT + A ", true, mod::CTRL | mod::ALT, 0x41},
        {"<ctrl>+<shift>+<cmd>", true, mod::CTRL | mod::SHIFT | mod::WIN, 0},
        {"<ctrl_r>+<alt_gr>+<shift_l>+<win>+<f12>", true, mod::CTRL | mod::ALT | mod::SHIFT | mod::WIN, 0x7B},
        {"<control>+<super>+<page_down>", true, mod::CTRL | mod::WIN, 0x22},
        {"<cmd_l>+<escape>", true, mod::WIN, 0x1B},
        {"<ctrl>+<return>", true, mod::CTRL, 0x0D},
        {"<ctrl>+<f24>", true, mod::CTRL, 0x87},
        {"<ctrl>+a+b", true, mod::CTRL, 0x42},  // the last main key counts
        {"<ctrl>+7", true, mod::CTRL, 0x37},
        {"p", true, 0, 0x50},  // no modifier: fires only while none is held
        {"<ctrl>+<alt>", true, mod::CTRL | mod::ALT, 0},
        {"<ctrl>+<ctrl_r>", false},  // two distinct modifiers needed alone; both sides of Ctrl are one
        {"<shift>", false},
        {"<ctrl>+<f25>", false},
        {"<ctrl>+<banana>", false},
        {"<ctrl>+;", false},  // punctuation
        {"", false},
        {"+++", false},
    };
    for (const auto& c : cases) {
        const auto got = parse_chord(c.text);
        EXPECT_EQ(got.has_value(), c.ok) << c.text;
        if (!got || !c.ok) continue;
        EXPECT_EQ(modifier_bits(*got), c.mods) << c.text;
        EXPECT_EQ(got->vk, c.vk) << c.text;
    }
    EXPECT_EQ(parse_chord("<Ctrl> + <Alt> + A"), parse_chord("<ctrl>+<alt>+a"));
    EXPECT_EQ(unusable_reason("<ctrl>+;"), "combo '<ctrl>+;' not suppressible (non-alnum main key)");
    EXPECT_EQ(modifiers_only_passive_reason("<ctrl>+<shift>+<cmd>"),
              "combo '<ctrl>+<shift>+<cmd>' is modifiers only, which needs the suppressing hook (Windows); the "
              "passive listener cannot tell a tap from the start of another shortcut");
}

TEST(ChordMachine, MainKeyChord) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* heard;
    };
    const Case cases[] = {
        {"fires once, repeats swallowed, the release swallowed with its seconds",
         {dn(CTRL, 0), dn(ALT, 0.1), dn(A, 1.0), dn(A, 1.2), dn(A, 1.4), up(A, 1.5), up(ALT, 2), up(CTRL, 2)},
         "||/AP|/|/|/R500||"},
        {"Shift also held: nothing, nothing swallowed",
         {dn(CTRL, 0), dn(ALT, 0), dn(SHIFT, 0), dn(A, 1), up(A, 1.1)},
         "||||"},
        {"Ctrl let go before A: released at Ctrl, A's key-up passes",
         {dn(CTRL, 0), dn(ALT, 0), dn(A, 1), up(CTRL, 1.25), up(A, 1.5), up(ALT, 2)},
         "||/AP|R250||"},
        {"right Ctrl stands for Ctrl",
         {dn(CTRL_R, 0), dn(ALT, 0), dn(A, 1), up(A, 1.1)},
         "||/AP|/R100"},
        {"another key, and A's key-up with no press, pass",
         {dn(CTRL, 0), dn(ALT, 0), dn(B, 1), up(B, 1), up(A, 1.1)},
         "||||"},
        {"the program's own modifier release does not end the chord",
         {dn(CTRL, 0), dn(ALT, 0), dn(A, 1), up(ALT, 1.1, true), up(A, 1.2), up(ALT, 1.3)},
         "||/AP||/R200|"},
    };
    for (const auto& c : cases) EXPECT_EQ(hear("<ctrl>+<alt>+a", c.steps), c.heard) << c.what;
    EXPECT_EQ(hear("p", {dn(0x50, 0), up(0x50, 0.1), dn(CTRL, 1), dn(0x50, 1.1)}), "/AP|/R100||")
        << "a chord without modifiers fires only while none is held";
}

TEST(ChordMachine, ModifiersOnlyChord) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* heard;
    };
    const Case cases[] = {
        {"a tap in any order: pressed, then released and activated at the first release",
         {dn(WIN, 0), dn(CTRL, 0.1), dn(SHIFT, 0.2), up(CTRL, 0.5), up(WIN, 0.6), up(SHIFT, 0.7)},
         "||P|R300A||"},
        {"held over 2.0 s: released only",
         {dn(CTRL, 0), dn(SHIFT, 0), dn(WIN, 0), up(SHIFT, 2.5), up(CTRL, 2.6), up(WIN, 2.6)},
         "||P|R2500||"},
        {"exactly 2.0 s still a tap",
         {dn(CTRL, 0), dn(SHIFT, 0), dn(WIN, 1), up(WIN, 3), up(CTRL, 3), up(SHIFT, 3)},
         "||P|R2000A||"},
        {"then S: aborted, S passes; no arming again until all are up",
         {dn(CTRL, 0), dn(SHIFT, 0), dn(WIN, 0), dn(S, 0.5), up(S, 0.6), up(WIN, 0.7), dn(WIN, 0.8), up(WIN, 0.9),
          up(SHIFT, 1), up(CTRL, 1), dn(CTRL, 2), dn(SHIFT, 2), dn(WIN, 2), up(CTRL, 2.1)},
         "||P|X|||||||||P|R100A"},
        {"Alt (not in the chord) joins: nothing for the rest of that hold",
         {dn(CTRL, 0), dn(SHIFT, 0), dn(ALT, 0.1), up(ALT, 0.2), dn(WIN, 0.3), up(WIN, 0.4), up(SHIFT, 0.5),
          up(CTRL, 0.5)},
         "|||||||"},
        {"automatic repeats arm once",
         {dn(CTRL, 0), dn(SHIFT, 0), dn(WIN, 0), dn(WIN, 0.3), dn(CTRL, 0.4), up(CTRL, 1)},
         "||P|||R1000A"},
        {"tagged events are no one's: the neutral key and a tagged modifier",
         {dn(CTRL, 0), dn(SHIFT, 0), dn(0xE8, 0, true), up(0xE8, 0, true), dn(WIN, 0), up(SHIFT, 0.2, true),
          up(SHIFT, 0.3)},
         "||||P||R300A"},
        {"two of the three: nothing",
         {dn(CTRL, 0), dn(SHIFT, 0), up(CTRL, 1), up(SHIFT, 1)},
         "|||"},
        {"a key down first, then the chord, still arms (an ordinary key only spoils while a modifier is held)",
         {dn(S, 0), up(S, 0.1), dn(CTRL, 1), dn(SHIFT, 1), dn(WIN, 1), up(WIN, 1.2)},
         "||||P|R200A"},
    };
    for (const auto& c : cases) EXPECT_EQ(hear("<ctrl>+<shift>+<cmd>", c.steps), c.heard) << c.what;
    // Win in the chord: arming asks for the neutral key; never swallows.
    ChordMachine m(*parse_chord("<ctrl>+<shift>+<cmd>"));
    m.feed({CTRL, true, false, false}, 0);
    m.feed({SHIFT, true, false, false}, 0);
    const auto armed = m.feed({WIN, true, false, false}, 0);
    EXPECT_TRUE(armed.neutralise_start);
    EXPECT_FALSE(armed.swallow);
    ChordMachine no_win(*parse_chord("<ctrl>+<shift>"));
    no_win.feed({CTRL, true, false, false}, 0);
    EXPECT_FALSE(no_win.feed({SHIFT, true, false, false}, 0).neutralise_start);
}

TEST(SharedHook, OneFilterForEveryHotkeyAndTaggedEventsLeaveFirst) {
    SharedHook hook;
    std::vector<std::string> heard;
    const auto note = [&](const char* who) {
        return [&heard, who](HotkeyEvent e, double) {
            if (e == HotkeyEvent::Activated) heard.push_back(who);
        };
    };
    hook.add(1, *parse_chord("<ctrl>+<alt>+a"), note("one"));
    hook.add(2, *parse_chord("<ctrl>+<alt>+a"), note("two"));
    hook.add(3, *parse_chord("<ctrl>+<shift>+<cmd>"), note("dictation"));
    const auto key = [&](unsigned vk, bool down, bool tagged = false) {
        return hook.filter(KeyInput{vk, down, !down, tagged}, 1.0).swallow;
    };
    EXPECT_FALSE(key(CTRL, true));
    EXPECT_FALSE(key(ALT, true));
    EXPECT_TRUE(key(A, true)) << "swallowed when either asks";
    EXPECT_EQ(heard, (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(key(A, false));
    key(ALT, false);
    key(CTRL, false);
    // A tagged event reaches no hotkey: the chord's state is untouched by it.
    key(CTRL, true);
    key(ALT, true);
    EXPECT_FALSE(key(A, true, true));
    EXPECT_EQ(heard.size(), 2u);
    key(CTRL, false);
    key(ALT, false);

    // A member removed by its own callback hears nothing more; the others do.
    hook.remove(1);
    hook.add(4, *parse_chord("<ctrl>+<alt>+a"), [&](HotkeyEvent e, double) {
        if (e == HotkeyEvent::Activated) {
            heard.push_back("four");
            hook.remove(4);
            hook.remove(2);
        }
    });
    key(CTRL, true);
    key(ALT, true);
    key(A, true);
    EXPECT_EQ(heard, (std::vector<std::string>{"one", "two", "two", "four"}));
    EXPECT_FALSE(hook.has(4));
    EXPECT_FALSE(hook.has(2));
    EXPECT_TRUE(hook.has(3));
}
