#include "ai/answer_cleanup.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <clocale>

#include "core/clock.h"
#include "core/prose.h"
#include "fakes/test_util.h"

using orvane::json;
using namespace orvane::ai;

namespace {

TEST(FirstText, SkipsOtherBlocksAndBlankText) {
    struct Case {
        json response;
        std::string text;
    } cases[] = {
        {json{{"content", json::array({json{{"type", "thinking"}, {"thinking", "hmm"}},
                                       json{{"type", "text"}, {"text", " Answer "}}})}},
         " Answer "},
        {json{{"content", json::array({json{{"type", "text"}, {"text", "   \n"}}})}}, ""},
        {json{{"content", json::array({json{{"type", "redacted_thinking"}, {"data", "x"}},
                                       json{{"type", "tool_use"}, {"text", "not this"}},
                                       json{{"type", "text"}, {"text", 5}}, json("junk"),
                                       json{{"text", "untyped counts as text"}}})}},
         "untyped counts as text"},
        {json{{"content", json::array()}}, ""},
        {json{{"content", "a string"}}, ""},
        {json::array(), ""},
        {json(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(first_text(c.response), c.text) << c.response.dump();
}

TEST(ExtractJson, Cases) {
    struct Case {
        const char* text;
        std::optional<json> value;
    } cases[] = {
        {"```json\n{\"a\": 1}\n```", json{{"a", 1}}},
        {"```\n{\"a\": [1, 2]}```", json{{"a", json::array({1, 2})}}},
        {"Sure! Here it is: {\"done\": true} hope that helps", json{{"done", true}}},
        // The brace inside the string closes the count early: nothing.
        {"Note {\"a\": \"}\", \"b\": 2} end", std::nullopt},
        {"[1, 2, 3]", json::array({1, 2, 3})},
        {"  42 ", json(42)},
        {"no json here", std::nullopt},
        {"", std::nullopt},
        {"{\"open\": [1, 2", std::nullopt},
        {"prefix {\"a\": {\"b\": 1}} and {\"c\": 2}", json{{"a", json{{"b", 1}}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(extract_json(c.text), c.value) << c.text;
}

TEST(SalvageTruncatedJson, Cases) {
    struct Case {
        const char* text;
        std::optional<json> value;
    } cases[] = {
        // The array stops inside its second item, after one complete member.
        {R"({"tasks": [{"title": "A", "minutes": 5}, {"title": "B", "minu)",
         json{{"tasks", json::array({json{{"title", "A"}, {"minutes", 5}}, json{{"title", "B"}}})}}},
        // A number at the very end may be incomplete and is dropped.
        {R"({"n": [1, 2, 3)", json{{"n", json::array({1, 2})}}},
        // An array without a complete element goes with its key.
        {R"({"reply": "Sure, done.", "changes": [{"action": "block_ap)", json{{"reply", "Sure, done."}}},
        // A dangling key is dropped.
        {R"({"a": 1, "b")", json{{"a", 1}}},
        {R"(```json
{"a": "x\"y", "b": [true, {"c": "d"}]}
```  )",
         json{{"a", "x\"y"}, {"b", json::array({true, json{{"c", "d"}}})}}},
        {"no brace here", std::nullopt},
        {"", std::nullopt},
        {"{", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(salvage_truncated_json(c.text), c.value) << c.text;
}

TEST(SalvageTruncatedJson, TriesAtMostEightyCandidates) {
    // Many cut points, none of which can make an object: every candidate fails.
    std::string text = "{\"list\": [";
    for (int i = 0; i < 500; ++i) text += "\"item\", ";
    text += "{\"k\" \"broken\"";
    text.insert(1, "x");  // "{x": no candidate parses
    int made = -1;
    EXPECT_EQ(salvage_truncated_json(text, &made), std::nullopt);
    EXPECT_EQ(made, 80);

    int few = -1;
    EXPECT_TRUE(salvage_truncated_json(R"({"a": 1, "b": 2, "c)", &few).has_value());
    EXPECT_EQ(few, 1);
}

TEST(ProseNets, DashesAndEmoji) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Take a break - you earned it.", "Take a break, you earned it."},
        {"Stay on-task today.", "Stay on-task today."},
        {"Work from 10 - 12 then rest.", "Work from 10 - 12 then rest."},
        {"Nice work \xF0\x9F\x8E\x89!", "Nice work!"},
        {"Back to it \xE2\x80\x94 the report waits.", "Back to it, the report waits."},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(scrub_prose_dashes(c.in), c.out) << c.in;
    EXPECT_EQ(strip_emoji("Go \xF0\x9F\x9A\x80 now"), "Go now");
    // An en dash range keeps its blanks.
    EXPECT_EQ(strip_dashes("pages 10\xE2\x80\x93" "12 and 3 \xE2\x80\x94 4 \xE2\x80\x95 \xE2\x80\x92"), "pages 10-12 and 3 - 4 - -");
    EXPECT_EQ(strip_dashes("caf\xC3\xA9 \xE2\x80\x90 ok"), "caf\xC3\xA9 \xE2\x80\x90 ok");  // a plain hyphen (U+2010) stays
}

TEST(ProseNets, MissionDashes) {
    json m = {{"main_goal", "Ship \xE2\x80\x94 today"},
              {"why", 5},
              {"tasks", json::array({json{{"title", "A\xE2\x80\x93" "B"}, {"description", "x\xE2\x80\x94y"}},
                                     json("loose text")})}};
    json& same = scrub_mission_dashes(m);
    EXPECT_EQ(&same, &m);
    EXPECT_EQ(m["main_goal"], "Ship - today");
    EXPECT_EQ(m["why"], 5);
    EXPECT_EQ(m["tasks"][0]["title"], "A-B");
    EXPECT_EQ(m["tasks"][0]["description"], "x-y");
    EXPECT_EQ(m["tasks"][1], "loose text");
    json list = json::array({"a\xE2\x80\x94"});
    EXPECT_EQ(scrub_mission_dashes(list), json::array({"a\xE2\x80\x94"}));
}

TEST(TodayLine, EnglishWhateverTheLocale) {
    orvane::ManualClock clock;
    orvane::ScopedClock scoped(clock);
    clock.set_local(QDateTime(QDate(2026, 12, 13), QTime(19, 5)));
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const char* c_before = std::setlocale(LC_ALL, nullptr);
    const std::string saved = c_before ? c_before : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(today_line(), "Today is Sunday, December 13, 2026 (2026-12-13), 7:05 PM, the user's local date and time.");
    EXPECT_EQ(today_line(false), "Today is Sunday, December 13, 2026 (2026-12-13), the user's local date.");
    clock.set_local(QDateTime(QDate(2026, 1, 5), QTime(0, 0)));
    EXPECT_EQ(today_line(), "Today is Monday, January 5, 2026 (2026-01-05), 12:00 AM, the user's local date and time.");
    clock.set_local(QDateTime(QDate(2026, 1, 5), QTime(12, 30)));
    EXPECT_NE(today_line().find("12:30 PM"), std::string::npos);
    std::setlocale(LC_ALL, saved.c_str());
    QLocale::setDefault(before);
}

TEST(MissionMaxTokens, Budget) {
    EXPECT_EQ(mission_max_tokens(""), 2500);
    EXPECT_EQ(mission_max_tokens(std::string(100, 'a')), 2900);
    EXPECT_EQ(mission_max_tokens(std::string(1375, 'a')), 8000);
    EXPECT_EQ(mission_max_tokens(std::string(5000, 'a')), 8000);
    std::string accented;
    for (int i = 0; i < 100; ++i) accented += "\xC3\xA9";  // 100 characters, 200 bytes
    EXPECT_EQ(mission_max_tokens(accented), 2900);
}

TEST(FirstSentence, Cases) {
    struct Case {
        std::string in;
        int cap;
        std::string out;
    } cases[] = {
        {"Ship it. Then rest.", 300, "Ship it."},
        {std::string(400, 'x'), 300, std::string(300, 'x') + "\u2026"},
        {"  Wait!  What now?", 300, "Wait!"},
        {"One; two", 300, "One;"},
        {"Version 2.5 is out", 300, "Version 2.5 is out"},
        {"alpha beta, gamma delta", 14, "alpha beta\u2026"},
        {"   ", 300, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(first_sentence(c.in, c.cap), c.out) << c.in;

    // Cut in characters: 400 two-byte letters give 300 letters, never half of one.
    std::string wide;
    for (int i = 0; i < 400; ++i) wide += "\xC3\xA9";
    std::string expected;
    for (int i = 0; i < 300; ++i) expected += "\xC3\xA9";
    EXPECT_EQ(first_sentence(wide), expected + "\u2026");
    std::string emoji;
    for (int i = 0; i < 10; ++i) emoji += "\xF0\x9F\x98\x80";
    EXPECT_EQ(orvane::char_count(first_sentence(emoji, 4)), 5u);
}

TEST(SplitIntoSteps, Cases) {
    std::string bulleted;
    for (int i = 1; i <= 20; ++i) bulleted += (i % 2 ? "- " : "\u2022 ") + std::string("Item number ") + std::to_string(i) + "\n";
    const auto twelve = split_into_steps(bulleted);
    ASSERT_EQ(twelve.size(), 12u);
    EXPECT_EQ(twelve.front(), "Item number 1");
    EXPECT_EQ(twelve.back(), "Item number 12");

    EXPECT_EQ(split_into_steps("Email the landlord; call the bank."),
              (std::vector<std::string>{"Email the landlord", "call the bank."}));
    EXPECT_TRUE(split_into_steps("ok").empty());
    EXPECT_EQ(split_into_steps("  * > Write the intro.\r\n\r\n+ Fix bug-123 -\n", 0),
              (std::vector<std::string>{"Write the intro."}));
    EXPECT_EQ(split_into_steps("Plan. Draft. Edit! Send?", 3),
              (std::vector<std::string>{"Plan.", "Draft.", "Edit!"}));
}

}  // namespace
