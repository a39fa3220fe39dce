#include <gtest/gtest.h>

#include "agent/browser_character.h"

namespace bc = orvane::agent::browser_character;
using orvane::json;

TEST(BrowserCharacter, CleanReadsOnlyTheTwoWordsInAnyCaseAndSpacing) {
    const struct {
        json in;
        std::string out;
    } cases[] = {{" WORK ", "work"}, {"Work", "work"}, {"work", "work"}, {"Personal", "personal"},
                 {"holiday", ""},    {7, ""},          {nullptr, ""},    {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(bc::clean(c.in), c.out) << c.in.dump();
}

TEST(BrowserCharacter, TheListsVerdictAlwaysStandsAndTheCharacterOnlyFillsSilence) {
    const struct {
        const char* verdict;
        const char* character;
        const char* lean;
        bool by_character;
    } cases[] = {
        {"off_mission", "work", "off_mission", false}, {"on_mission", "personal", "on_mission", false},
        {"unknown", "work", "on_mission", true},       {"", "personal", "off_mission", true},
        {"unknown", "", "unknown", false},             {"on_mission", "work", "on_mission", false},
        {"unknown", "personal", "off_mission", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.verdict) + "/" + c.character);
        EXPECT_EQ(bc::apply_lean(c.verdict, c.character), c.lean);
        EXPECT_EQ(bc::decided_by_character(c.verdict, c.character), c.by_character);
    }
}

TEST(BrowserCharacter, TextsOfEachCharacterAndOfAnythingElse) {
    EXPECT_EQ(bc::label("garbage"), "Not set");
    EXPECT_EQ(bc::label(" work"), "Work");
    EXPECT_EQ(bc::label("personal"), "Personal");
    EXPECT_EQ(bc::reason_for(""), "");
    EXPECT_EQ(bc::reason_for("work"), "this is a browser you set up for work");
    EXPECT_EQ(bc::detail_for("", "example.org", "5 min"), "");
    EXPECT_EQ(bc::detail_for("work", "example.org", "5 min"),
              "You are on example.org in a browser you set up for work, so I am leaving this one alone.");
    EXPECT_EQ(bc::detail_for("personal", "example.org", "25 min"),
              "You have spent 25 min on example.org today, in a browser you set up for your own time.");
    EXPECT_EQ(bc::describe("nonsense"), bc::describe(""));
    EXPECT_EQ(bc::lean_for("nonsense"), "unknown");
    // The reasons never name a site.
    for (auto c : bc::CHARACTERS) EXPECT_EQ(bc::reason_for(c).find("{}"), std::string::npos);
}
