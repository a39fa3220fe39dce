// Typing into other windows over the fake injector: the pieces and events a
// text becomes, what may be typed, how a run stops, and the keystrokes of
// paste and backspace.  Plus the X11 journal that stands in for the tag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oslayer/fake/fake_injection.h"
#include "oslayer/text_typing.h"
#include "oslayer/x11/injection_journal.h"

using namespace orvane::os;

namespace {

std::u16string repeat(const std::u16string& s, int n) {
    std::u16string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

const std::u16string kEmoji = u"\U0001F600";  // two UTF-16 units

KeyStroke unit(char16_t u, bool up) { return {KeyStroke::Kind::Unit, u, up, INJECTION_TAG}; }
KeyStroke key(std::uint16_t code, bool up, std::uint32_t extra) { return {KeyStroke::Kind::Key, code, up, extra}; }

}  // namespace

TEST(TextPieces, CutAfterBlanksNeverInsideAPairAndJoinBack) {
    struct Case {
        const char* name;
        std::u16string text;
        int limit;
    };
    const Case cases[] = {
        {"sentence", repeat(u"lorem ipsum dolor sit amet ", 30), 160},
        {"long word", std::u16string(300, u'x'), 160},
        {"emoji word", repeat(kEmoji, 150), 160},  // 300 units without a blank
        {"odd pair edge", u"a" + repeat(kEmoji, 200), 160},
        {"tiny limit", u"ab cd", 0},  // read as 2
    };
    for (const auto& c : cases) {
        const auto pieces = text_pieces(c.text, c.limit);
        const std::size_t limit = static_cast<std::size_t>(std::max(2, c.limit));
        std::u16string joined;
        for (const auto& p : pieces) {
            joined += p;
            EXPECT_FALSE(p.empty()) << c.name;
            EXPECT_LE(p.size(), limit) << c.name;
            // A piece never ends on half a pair.
            EXPECT_FALSE(p.back() >= 0xD800 && p.back() <= 0xDBFF) << c.name;
        }
        EXPECT_EQ(joined, c.text) << c.name;
    }
    // A sentence: every piece but the last ends with its blank.
    const auto sentence = text_pieces(repeat(u"lorem ipsum dolor sit amet ", 30), 160);
    ASSERT_GT(sentence.size(), 2u);
    for (std::size_t i = 0; i + 1 < sentence.size(); ++i) EXPECT_EQ(sentence[i].back(), u' ');
    // A 300-character word is cut at 160 units.
    const auto word = text_pieces(std::u16string(300, u'x'), 160);
    ASSERT_EQ(word.size(), 2u);
    EXPECT_EQ(word[0].size(), 160u);
    // Emoji after one letter: the first piece stops at 159 units, not mid-pair.
    EXPECT_EQ(text_pieces(u"a" + repeat(kEmoji, 200), 160)[0].size(), 159u);
}

TEST(TextEvents, EveryUnitGoesDownThenUpAndAPairPressesBothHalvesFirst) {
    const auto ab = text_events(u"ab x cd");
    ASSERT_EQ(ab.size(), 14u);
    const std::u16string chars = u"ab x cd";
    for (std::size_t i = 0; i < chars.size(); ++i) {
        EXPECT_EQ(ab[2 * i], unit(chars[i], false));
        EXPECT_EQ(ab[2 * i + 1], unit(chars[i], true));
    }
    for (const auto& e : ab) EXPECT_TRUE(e.tagged());

    const auto emoji = text_events(kEmoji);
    EXPECT_EQ(emoji, (std::vector{unit(kEmoji[0], false), unit(kEmoji[1], false), unit(kEmoji[0], true),
                                  unit(kEmoji[1], true)}));
    // A line break (only when typing is asked for one directly) is a tagged Enter; CR LF is one.
    EXPECT_EQ(text_events(u"a\r\nb"), (std::vector{unit(u'a', false), unit(u'a', true), key(vk::RETURN, false, INJECTION_TAG),
                                                   key(vk::RETURN, true, INJECTION_TAG), unit(u'b', false),
                                                   unit(u'b', true)}));
}

TEST(Typeable, LimitCountsCharactersAndLineBreaksTabsAndNulArePasted) {
    struct Case {
        const char* name;
        std::u16string text;
        bool typeable;
    };
    const Case cases[] = {
        {"4000", std::u16string(4000, u'a'), true},
        {"4001", std::u16string(4001, u'a'), false},
        {"4000 emoji (8000 units)", repeat(kEmoji, 4000), true},
        {"line feed", u"one\ntwo", false},
        {"carriage return", u"one\rtwo", false},
        {"tab", u"one\ttwo", false},
        {"nul", std::u16string(u"one\0two", 7), false},
        {"empty", u"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_typeable(c.text), c.typeable) << c.name;
}

TEST(Typeable, OutcomeWords) {
    struct Case {
        const char* stopped;
        bool ok;
        const char* outcome;
    };
    const Case cases[] = {{"", true, "typed"},
                          {"window changed", true, "stopped"},
                          {"window changed", false, "stopped"},
                          {"refused", true, "partial"},
                          {"refused", false, "failed"},
                          {"", false, "failed"}};
    for (const auto& c : cases) {
        TypeStats s;
        s.stopped = c.stopped;
        EXPECT_EQ(outcome_of(s, c.ok), c.outcome) << c.stopped << " " << c.ok;
    }
}

TEST(TypeText, RunsPieceByPieceAndStopsWhereTheSystemSaysSo) {
    const std::u16string text = repeat(u"word ", 70);  // 350 characters: three pieces
    {
        fake::FakeKeyInjector keys;
        TypeStats stats;
        EXPECT_TRUE(type_text(text, {}, &stats));
        EXPECT_EQ(keys.batches().size(), 3u);
        EXPECT_EQ(stats.calls, 3);
        EXPECT_EQ(stats.keystrokes, 700);
        EXPECT_EQ(stats.accepted, 700);
        EXPECT_EQ(outcome_of(stats, true), "typed");
        EXPECT_EQ(keys.modifier_releases(), 1);
    }
    {
        // The person switched windows after the first piece: the rest is not typed.
        fake::FakeKeyInjector keys;
        keys.switch_foreground_after(1, 0x222);
        std::vector<std::string> lines;
        TypeStats stats;
        EXPECT_TRUE(type_text(text, TypeOptions{.log = [&](const std::string& l) { lines.push_back(l); }}, &stats));
        EXPECT_EQ(keys.batches().size(), 1u);
        EXPECT_EQ(outcome_of(stats, true), "stopped");
        EXPECT_EQ(lines, std::vector<std::string>{
                             "dictation: typing stopped, the window changed after 320 of 700 keystrokes"});
    }
    {
        fake::FakeKeyInjector keys;
        keys.refuse_after(400);
        TypeStats stats;
        EXPECT_TRUE(type_text(text, {}, &stats));
        EXPECT_EQ(stats.accepted, 400);
        EXPECT_EQ(outcome_of(stats, true), "partial");
    }
    {
        fake::FakeKeyInjector keys;
        keys.refuse_everything(true);
        TypeStats stats;
        EXPECT_FALSE(type_text(text, {}, &stats));
        EXPECT_EQ(outcome_of(stats, false), "failed");
        EXPECT_EQ(stats.calls, 1);
    }
    {
        fake::FakeKeyInjector keys;
        TypeStats stats;
        EXPECT_TRUE(type_text(text, TypeOptions{.dry_run = true}, &stats));
        EXPECT_TRUE(keys.batches().empty());
        EXPECT_EQ(stats.keystrokes, 700);
        keys.set_can_type(false);
        EXPECT_FALSE(type_text(text));
    }
}

TEST(Keystrokes, PasteCopyAndBackspacesAreUntaggedAndBackspacesStopAt64) {
    fake::FakeKeyInjector keys;
    send_backspaces(100);
    send_backspaces(0);
    send_backspaces(-3);
    ASSERT_EQ(keys.batches().size(), 1u);
    EXPECT_EQ(keys.batches()[0].size(), 128u);
    for (std::size_t i = 0; i < 128; ++i) EXPECT_EQ(keys.batches()[0][i], key(vk::BACK, i % 2 == 1, 0));

    send_paste();
    send_copy();
    EXPECT_EQ(keys.modifier_releases(), 2);
    EXPECT_EQ(keys.batches()[1], (std::vector{key(vk::CONTROL, false, 0), key(0x56, false, 0), key(0x56, true, 0),
                                              key(vk::CONTROL, true, 0)}));
    EXPECT_EQ(keys.batches()[2][1], key(0x43, false, 0));

    EXPECT_FALSE(focus_window(0));
    EXPECT_TRUE(focus_window(0x300));
    EXPECT_EQ(foreground_window(), 0x300u);
    keys.set_focus_works(false);
    EXPECT_FALSE(focus_window(0x400));
}

TEST(InjectionJournal, EachListenerTakesTheNextMatchOnceWithinHalfASecond) {
    using linux_backend::x11::InjectionJournal;
    InjectionJournal j;
    const int hotkeys = j.join();
    const int snippets = j.join();
    ASSERT_GE(hotkeys, 0);
    ASSERT_GE(snippets, 0);
    const auto t0 = InjectionJournal::Clock::now();
    j.note(38, true, t0);
    j.note(38, false, t0);
    // Each listener sees the same events and counts them as ours once.
    for (int l : {hotkeys, snippets}) {
        EXPECT_TRUE(j.take(l, 38, true, t0));
        EXPECT_FALSE(j.take(l, 38, true, t0)) << "a second press of the same key is the person's";
        EXPECT_TRUE(j.take(l, 38, false, t0));
    }
    // The person's key between ours: not ours, and ours still matches after it.
    j.note(40, true, t0);
    EXPECT_FALSE(j.take(hotkeys, 41, true, t0));
    EXPECT_TRUE(j.take(hotkeys, 40, true, t0));
    // Older than half a second: the person's.
    j.note(50, true, t0);
    EXPECT_FALSE(j.take(snippets, 50, true, t0 + std::chrono::milliseconds(501)));
    // Events sent before a listener joined are never its own.
    j.note(60, true, t0);
    const int late = j.join();
    EXPECT_FALSE(j.take(late, 60, true, t0));
    j.leave(late);
}
