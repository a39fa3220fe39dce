// The rules for chords of modifiers alone, shared by every backend that
// must watch the keys itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oslayer/hotkeys.h"

namespace {

using orvane::os::HotkeyEvent;
using orvane::os::ModifierWatcher;

// Key codes of this test's pretend keyboard and their modifier bits.
constexpr unsigned kCtrl = 37, kShift = 50, kSuper = 133, kShiftR = 62, kAlt = 64, kS = 39;
unsigned bit_of(unsigned code) {
    switch (code) {
        case kCtrl: return 1;
        case kAlt: return 2;
        case kShift: case kShiftR: return 4;
        case kSuper: return 8;
        default: return 0;
    }
}

struct Step {
    unsigned code;
    bool press;
};
Step down(unsigned c) { return {c, true}; }
Step up(unsigned c) { return {c, false}; }

std::string name(HotkeyEvent e) {
    switch (e) {
        case HotkeyEvent::Pressed: return "P";
        case HotkeyEvent::Released: return "R";
        case HotkeyEvent::Aborted: return "A";
    }
    return "?";
}

// What the watched chord Ctrl+Shift+Super (id 7) hears, as a string of
// events, over a sequence of key steps.
std::string hear(const std::vector<Step>& steps, unsigned bits = 1 | 4 | 8) {
    ModifierWatcher w;
    w.watch(7, bits);
    std::string heard;
    for (const auto& s : steps)
        for (const auto& f : w.key(s.code, bit_of(s.code), s.press)) {
            EXPECT_EQ(f.id, 7);
            heard += name(f.event);
        }
    return heard;
}

TEST(ModifierWatcher, ChordOfModifiersAloneTable) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::string heard;
    };
    const std::vector<Case> cases = {
        {"a tap in any order", {down(kShift), down(kSuper), down(kCtrl), up(kCtrl), up(kShift), up(kSuper)}, "PR"},
        {"held then let go at once is one release",
         {down(kCtrl), down(kShift), down(kSuper), up(kSuper), up(kShift), up(kCtrl)}, "PR"},
        {"another key joining aborts", {down(kCtrl), down(kShift), down(kSuper), down(kS), up(kS), up(kSuper),
                                        up(kShift), up(kCtrl)}, "PA"},
        {"a key first spoils the whole press", {down(kS), down(kCtrl), down(kShift), down(kSuper), up(kS),
                                               up(kSuper), up(kShift), up(kCtrl)}, ""},
        {"two of the three is nothing", {down(kCtrl), down(kShift), up(kShift), up(kCtrl)}, ""},
        {"a fourth modifier aborts", {down(kCtrl), down(kShift), down(kSuper), down(kAlt), up(kAlt), up(kSuper),
                                      up(kShift), up(kCtrl)}, "PA"},
        {"both shift keys are one shift", {down(kCtrl), down(kShift), down(kShiftR), down(kSuper), up(kSuper),
                                           up(kShiftR), up(kShift), up(kCtrl)}, "PR"},
        {"after every key is up the next tap fires again",
         {down(kCtrl), down(kShift), down(kSuper), down(kS), up(kS), up(kSuper), up(kShift), up(kCtrl),
          down(kCtrl), down(kShift), down(kSuper), up(kSuper), up(kShift), up(kCtrl)}, "PAPR"},
        {"pressing the rest again without letting all go does not fire twice",
         {down(kCtrl), down(kShift), down(kSuper), up(kSuper), down(kSuper), up(kSuper), up(kShift), up(kCtrl)},
         "PR"},
    };
    for (const auto& c : cases) EXPECT_EQ(hear(c.steps), c.heard) << c.what;
}

TEST(ModifierWatcher, EachWatchDecidesForItselfAndAForgottenOneIsSilent) {
    ModifierWatcher w;
    w.watch(1, 1 | 4);      // Ctrl+Shift
    w.watch(2, 1 | 4 | 8);  // Ctrl+Shift+Super
    std::vector<ModifierWatcher::Fired> all;
    for (const auto& s : {down(kCtrl), down(kShift), down(kSuper), up(kSuper), up(kShift), up(kCtrl)})
        for (const auto& f : w.key(s.code, bit_of(s.code), s.press)) all.push_back(f);
    const std::vector<ModifierWatcher::Fired> expected = {{1, HotkeyEvent::Pressed},
                                                          {1, HotkeyEvent::Aborted},
                                                          {2, HotkeyEvent::Pressed},
                                                          {2, HotkeyEvent::Released}};
    EXPECT_EQ(all, expected);

    w.forget(2);
    all.clear();
    for (const auto& s : {down(kCtrl), down(kShift), down(kSuper), up(kSuper), up(kShift), up(kCtrl)})
        for (const auto& f : w.key(s.code, bit_of(s.code), s.press)) all.push_back(f);
    EXPECT_EQ(all, (std::vector<ModifierWatcher::Fired>{{1, HotkeyEvent::Pressed}, {1, HotkeyEvent::Aborted}}));
}

}  // namespace
