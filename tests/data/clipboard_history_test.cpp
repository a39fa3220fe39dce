#include "data/clipboard_history.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvane {
namespace {

std::string copy_n(int i) { return "copy " + std::to_string(i); }

TEST(ClipboardHistoryPins, PinsStayFirstAndSurviveTheCapAndClear) {
    struct Case {
        const char* name;
        std::function<void(ClipboardHistory&)> act;
        std::function<void(const ClipboardHistory&)> check;
    };
    const Case cases[] = {
        {"60 unpinned plus one drops the oldest",
         [](ClipboardHistory& h) {
             for (int i = 0; i <= 60; ++i) h.add(copy_n(i));
         },
         [](const ClipboardHistory& h) {
             ASSERT_EQ(h.count(), 60);
             EXPECT_EQ(h.texts().front(), "copy 60");
             EXPECT_EQ(h.texts().back(), "copy 1");
         }},
        {"3 pinned and 57 unpinned: a new text drops the oldest unpinned, pins listed first",
         [](ClipboardHistory& h) {
             for (int i = 0; i < 60; ++i) h.add(copy_n(i));
             for (int i : {10, 20, 30}) h.toggle_pin(copy_n(i));
             h.add("new");
         },
         [](const ClipboardHistory& h) {
             const auto items = h.items();
             ASSERT_EQ(items.size(), 60u);
             EXPECT_EQ(items[0], (ClipboardEntry{"copy 30", true}));
             EXPECT_EQ(items[1], (ClipboardEntry{"copy 20", true}));
             EXPECT_EQ(items[2], (ClipboardEntry{"copy 10", true}));
             EXPECT_EQ(items[3], (ClipboardEntry{"new", false}));
             EXPECT_EQ(items.back().text, "copy 1");  // "copy 0" went
         }},
        {"60 pinned: a new text is trimmed away at once",
         [](ClipboardHistory& h) {
             for (int i = 0; i < 60; ++i) {
                 h.add(copy_n(i));
                 h.toggle_pin(copy_n(i));
             }
             h.add("new");
         },
         [](const ClipboardHistory& h) {
             const auto items = h.items();
             ASSERT_EQ(items.size(), 60u);
             for (const ClipboardEntry& e : items) EXPECT_TRUE(e.pinned) << e.text;
             EXPECT_EQ(items.front().text, "copy 59");
         }},
        {"a repeat moves to the front and keeps its pin",
         [](ClipboardHistory& h) {
             h.add("a");
             h.add("b");
             h.toggle_pin("a");
             h.add("c");
             h.add("  a  ");
         },
         [](const ClipboardHistory& h) {
             EXPECT_EQ(h.items(), (std::vector<ClipboardEntry>{{"a", true}, {"c", false}, {"b", false}}));
         }},
        {"clear leaves the pinned",
         [](ClipboardHistory& h) {
             h.add("a");
             h.add("b");
             h.add("c");
             h.toggle_pin("b");
             h.clear();
             h.clear();
         },
         [](const ClipboardHistory& h) { EXPECT_EQ(h.items(), (std::vector<ClipboardEntry>{{"b", true}})); }},
        {"remove drops a pinned entry",
         [](ClipboardHistory& h) {
             h.add("a");
             h.add("b");
             h.toggle_pin("a");
             h.remove("a");
         },
         [](const ClipboardHistory& h) { EXPECT_EQ(h.items(), (std::vector<ClipboardEntry>{{"b", false}})); }},
        {"toggle_pin of an absent text does nothing; a second toggle unpins",
         [](ClipboardHistory& h) {
             h.add("a");
             h.toggle_pin("A");
             h.toggle_pin("b");
             h.toggle_pin("a");
             h.toggle_pin("a");
         },
         [](const ClipboardHistory& h) { EXPECT_EQ(h.items(), (std::vector<ClipboardEntry>{{"a", false}})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardHistory h;
        c.act(h);
        c.check(h);
    }
}

}  // namespace
}  // namespace orvane
