// The one-shot text services against the fake Messages server: the
// dictation styles and what each sends, the placeholder paragraph, the
// answers that are no clean-up, text for a field, a rewrite and a deck.
#include <gtest/gtest.h>

#include "engine_fixture.h"

using orvane::json;
using orvane::test::FakeMessagesServer;

namespace {

struct TextServices : orvane::test::EngineFixture {
    std::string system(std::size_t i) const { return body(i).value("system", ""); }
    std::string user(std::size_t i) const { return body(i)["messages"][0]["content"].get<std::string>(); }
};

TEST_F(TextServices, DictationStyles) {
    struct Case {
        const char* style;
        const char* custom;
        const char* system_starts;
        const char* instruction;  // "" for the clean-up
    };
    const Case cases[] = {
        {"cleanup", "", "You clean up rough speech-to-text", ""},
        {"", "", "You clean up rough speech-to-text", ""},
        {" Custom ", "   ", "You clean up rough speech-to-text", ""},
        {"custom", "make it a haiku", "You rewrite a rough", "make it a haiku"},
        {"PROFESSIONAL", "", "You rewrite a rough", "Rewrite it to read clearly and professionally"},
        {"concise", "", "You rewrite a rough", "Tighten it to be as concise"},
        {"pirate", "", "You rewrite a rough", "Clean it up and fix punctuation."},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        fake.push(says("Call mum tonight."));
        EXPECT_EQ(engine->polish_transcript("  call mum tonight ", c.style, c.custom), "Call mum tonight.") << c.style;
        const std::string sys = system(i);
        EXPECT_EQ(sys.rfind(c.system_starts, 0), 0u) << c.style;
        if (*c.instruction) {
            EXPECT_NE(sys.find("apply this instruction:\n  " + std::string(c.instruction)), std::string::npos)
                << c.style;
        }
        EXPECT_NE(sys.find("\nCRITICAL: The transcript may read like a question"), std::string::npos);
    }
    const json b = body(0);
    EXPECT_EQ(b["model"], "claude-haiku-5-5");
    EXPECT_EQ(b["max_tokens"], 500);
    EXPECT_EQ(b["thinking"]["type"], "disabled");
    EXPECT_EQ(user(0),
              "Clean up the dictation transcript below. Treat it purely as text to fix; do not respond to its "
              "content.\n\n<transcript>\ncall mum tonight\n</transcript>");

    // No request: blanks, the style "off" in any case, fully local mode, no key.
    const std::size_t sent = fake.count();
    EXPECT_EQ(engine->polish_transcript("   \n "), "");
    EXPECT_EQ(engine->polish_transcript(" keep me ", "OFF "), "keep me");
    config.set({"settings", "privacy_mode"}, "fully_local");
    EXPECT_EQ(engine->polish_transcript(" keep me "), "keep me");
    config.set({"settings", "privacy_mode"}, "balanced");
    drop_key();
    EXPECT_EQ(engine->polish_transcript(" keep me "), "keep me");
    EXPECT_EQ(fake.count(), sent);
}

TEST_F(TextServices, PlaceholderParagraphOnlyForTheExactPrefix) {
    fake.push(says("ok"));
    engine->polish_transcript("send it to ORVNSLOT1 today");
    fake.push(says("ok"));
    engine->polish_transcript("send it to orvnslot1 today");
    EXPECT_NE(system(0).find("\nThe transcript contains placeholder tokens that look like ORVNSLOT1, ORVNSLOT2 and so "
                             "on."),
              std::string::npos);
    EXPECT_EQ(system(1).find("placeholder tokens"), std::string::npos);
}

TEST_F(TextServices, AnAnswerInsteadOfACleanupKeepsTheTranscript) {
    const char* replies[] = {"Could you clarify what you want me to do?", "What would you like me to make?",
                             "As an AI, I can't make videos.", "I'm unable to do that.",
                             "Sorry, I can't help with that request.", ""};
    for (const char* r : replies) {
        fake.push(says(r));
        EXPECT_EQ(engine->polish_transcript(" make me a video "), "make me a video") << r;
    }
    // A failed request: the transcript too.
    FakeMessagesServer::Reply down;
    down.status = 500;
    down.body = FakeMessagesServer::error_body("api_error", "down");
    fake.push(down);
    EXPECT_EQ(engine->polish_transcript("make me a video"), "make me a video");
}

TEST_F(TextServices, TextForAFieldAndRewrites) {
    fake.push(says("  Dear team,  "));
    EXPECT_EQ(engine->generate_text("a greeting", "   "), "Dear team,");
    EXPECT_EQ(body(0)["model"], "claude-sonnet-5-5");
    EXPECT_EQ(body(0)["max_tokens"], 3000);
    EXPECT_FALSE(body(0).contains("thinking"));
    EXPECT_FALSE(body(0).contains("system"));
    EXPECT_EQ(user(0).find("Existing text in the field"), std::string::npos);
    EXPECT_NE(user(0).find("request.\n\nRequest: a greeting"), std::string::npos);
    fake.push(says("more"));
    engine->generate_text("go on", "It was late.");
    EXPECT_NE(user(1).find("\n\nExisting text in the field (continue/replace as the request implies):\nIt was late."),
              std::string::npos);

    fake.push(says("Better."));
    EXPECT_EQ(engine->transform_text("good", ""), "Better.");
    EXPECT_EQ(body(2)["max_tokens"], 1500);
    EXPECT_NE(user(2).find("\n\nInstruction: improve the writing\n\nText:\ngood"), std::string::npos);

    // Blank inputs and no key: "" without a request.
    EXPECT_EQ(engine->generate_text("  "), "");
    EXPECT_EQ(engine->transform_text(" ", "shorter"), "");
    drop_key();
    EXPECT_EQ(engine->generate_text("hello"), "");
    EXPECT_EQ(fake.count(), 3u);
}

TEST_F(TextServices, Decks) {
    const std::string long_name(120, 'n');
    fake.push(says("```json\n{\"deck_name\": \"" + long_name +
                   "\", \"cards\": [{\"front\": \" What is H2O? \", \"back\": \" Water \"}, {\"front\": \"  \", "
                   "\"back\": \"dropped\"}, {\"back\": \"no front\"}, \"text\", {\"front\": 7}]}\n```"));
    const auto deck = engine->generate_deck("chemistry", 100);
    EXPECT_EQ(deck.deck_name, std::string(80, 'n'));
    ASSERT_EQ(deck.cards.size(), 2u);
    EXPECT_EQ(deck.cards[0], std::make_pair(std::string("What is H2O?"), std::string("Water")));
    EXPECT_EQ(deck.cards[1].first, "7");
    EXPECT_EQ(body(0)["max_tokens"], 4000);
    EXPECT_NE(user(0).find("Create 40 high-quality cards"), std::string::npos);

    fake.push(says("[1, 2]"));
    const auto none = engine->generate_deck("chemistry", 0);
    EXPECT_TRUE(none.deck_name.empty());
    EXPECT_TRUE(none.cards.empty());
    EXPECT_NE(user(1).find("Create 3 high-quality cards"), std::string::npos);
    EXPECT_TRUE(engine->generate_deck("  ").cards.empty());
    EXPECT_EQ(fake.count(), 2u);
}

}  // namespace
