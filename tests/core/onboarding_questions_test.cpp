#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/heard_from.h"
#include "core/onboarding_questions.h"
#include "core/settings.h"

using namespace orvane;
using namespace orvane::onboarding;

namespace {

// The bank in the golden file's shape: every field a record has, in one
// order; a chip is [value, label], a card [value, title, description].
json onboarding_bank_as_json() {
    json kinds = json::object();
    kinds["TYPE_TEXT"] = TYPE_TEXT;
    kinds["TYPE_LONGTEXT"] = TYPE_LONGTEXT;
    kinds["TYPE_CHIPS"] = TYPE_CHIPS;
    kinds["TYPE_MULTICHIPS"] = TYPE_MULTICHIPS;
    kinds["TYPE_SCALE"] = TYPE_SCALE;
    kinds["TYPE_TIME"] = TYPE_TIME;
    kinds["TYPE_DAYS"] = TYPE_DAYS;
    kinds["TYPE_TIME_RANGE"] = TYPE_TIME_RANGE;
    kinds["TYPE_PRIVACY_PICKER"] = TYPE_PRIVACY_PICKER;
    json screens = json::array();
    json questions = json::object();
    for (const Screen& s : SCREENS) {
        screens.push_back({{"id", s.id},
                           {"title", s.title},
                           {"intro", s.intro},
                           {"is_optional_extras", s.is_optional_extras},
                           {"questions", s.questions}});
        for (const std::string& key : s.questions) {
            const Question& q = QUESTIONS.at(key);
            json r = json::object();
            r["prompt"] = q.prompt;
            if (!q.subtext.empty()) r["subtext"] = q.subtext;
            r["type"] = q.type;
            if (!q.placeholder.empty()) r["placeholder"] = q.placeholder;
            if (!q.options.empty()) {
                json opts = json::array();
                for (const Option& o : q.options) {
                    json one = json::array({o.value, o.label});
                    if (!o.description.empty()) one.push_back(o.description);
                    opts.push_back(one);
                }
                r["options"] = opts;
            }
            if (!q.default_value.is_null()) r["default"] = q.default_value;
            if (q.min) r["min"] = *q.min;
            if (q.max) r["max"] = *q.max;
            if (!q.default_start.empty()) r["default_start"] = q.default_start;
            if (!q.default_end.empty()) r["default_end"] = q.default_end;
            r["target"] = q.target;
            questions[key] = r;
        }
    }
    return {{"kinds", kinds}, {"screens", screens}, {"questions", questions}};
}

}  // namespace

// Every text, stored value, default and target byte for byte, double blanks
// after full stops and the one-character ellipses included.
TEST(OnboardingQuestions, MatchesTheGoldenFile) {
    std::ifstream in(std::string(ORVANE_CORE_GOLDEN_DIR) + "/onboarding_questions.json", std::ios::binary);
    ASSERT_TRUE(in) << "golden file missing";
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(onboarding_bank_as_json().dump(2) + "\n", want.str());
}

TEST(OnboardingQuestions, EveryRecordStandsOnExactlyOneScreen) {
    ASSERT_EQ(SCREENS.size(), 2u);
    EXPECT_EQ(SCREENS[0].questions.size(), 7u);
    EXPECT_EQ(SCREENS[1].questions.size(), 17u);
    EXPECT_FALSE(SCREENS[0].is_optional_extras);
    EXPECT_TRUE(SCREENS[1].is_optional_extras);
    std::map<std::string, int> seen;
    for (const Screen& s : SCREENS)
        for (const std::string& key : s.questions) ++seen[key];
    EXPECT_EQ(QUESTIONS.size(), 24u);
    for (const auto& [key, q] : QUESTIONS) EXPECT_EQ(seen[key], 1) << key;
    EXPECT_EQ(seen.size(), QUESTIONS.size());
}

// Readers after setup find answers by target and stanza heading, so each
// heading is used once and every configuration target is a real setting.
TEST(OnboardingQuestions, TargetsAreUsableByTheirReaders) {
    std::set<std::string> headings;
    for (const auto& [key, q] : QUESTIONS) {
        ASSERT_FALSE(q.target.empty()) << key;
        const std::string& kind = q.target[0];
        if (kind == "custom_instr") {
            ASSERT_EQ(q.target.size(), 2u) << key;
            EXPECT_TRUE(headings.insert(q.target[1]).second) << key;
        } else if (kind == "config") {
            ASSERT_EQ(q.target.size(), 3u) << key;
            EXPECT_NE(settings::find(q.target[1] + "." + q.target[2]), nullptr) << key;
        } else if (kind == "config_range") {
            ASSERT_EQ(q.target.size(), 4u) << key;
            EXPECT_NE(settings::find(q.target[1] + "." + q.target[2]), nullptr) << key;
            EXPECT_NE(settings::find(q.target[1] + "." + q.target[3]), nullptr) << key;
        } else {
            EXPECT_TRUE(kind == "profile" || kind == "profile_list") << key;
            EXPECT_EQ(q.target.size(), 2u) << key;
        }
    }
    // Screen awareness is stored as a JSON boolean, not as text.
    const Question& aware = QUESTIONS.at("screen_awareness");
    ASSERT_EQ(aware.options.size(), 2u);
    EXPECT_TRUE(aware.options[0].value.is_boolean() && aware.options[0].value.get<bool>());
    EXPECT_TRUE(aware.options[1].value.is_boolean() && !aware.options[1].value.get<bool>());
    EXPECT_TRUE(aware.default_value.is_boolean());
}

TEST(OnboardingQuestions, HeardFromAcceptsExactlyTheTenChoices) {
    const std::vector<std::string> want = {"reddit", "x",            "tiktok",       "instagram", "youtube",
                                           "search", "chrome_store", "product_hunt", "friend",    "other"};
    EXPECT_EQ(heard_from::sources(), want);
    EXPECT_EQ(heard_from::answer({{"heard_from", " product_hunt "}}).first, "product_hunt");
    EXPECT_EQ(heard_from::answer({{"heard_from", "Product Hunt"}}).first, "");
}
