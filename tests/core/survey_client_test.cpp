// The maker's surveys: the strict vetting of what the server sends, the
// answers worth sending, the length words, and the two routes against the
// backend stand-in (a failed fetch is never taken for "no surveys").
#include <gtest/gtest.h>

#include <string>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/survey_client.h"
#include "fakes/fake_backend.h"
#include "fakes/log_watch.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::survey {
namespace {

using test::FakeBackend;

json text_q(const std::string& id) { return json{{"id", id}, {"type", "text"}, {"prompt", "What helps?"}}; }
json choice_q(const std::string& id, json choices) {
    return json{{"id", id}, {"type", "choice"}, {"prompt", "Pick one"}, {"choices", std::move(choices)}};
}
json rating_q(const std::string& id) {
    return json{
        {"id", id}, {"type", "rating"}, {"prompt", "How likely?"}, {"low_label", " Not at all "}, {"high_label", ""}};
}
json survey_of(const std::string& id, json questions) {
    return json{{"id", id}, {"title", "Team pulse"}, {"questions", std::move(questions)}};
}

TEST(SurveyVetting, AFaultAnywhereDropsTheWholeSurvey) {
    json thirteen = json::array();
    for (int i = 0; i < 13; ++i) thirteen.push_back(text_q("q" + std::to_string(i)));
    json twelve = thirteen;
    twelve.erase(twelve.end() - 1);
    json nine = json::array();
    for (int i = 0; i < 9; ++i) nine.push_back("c" + std::to_string(i));
    struct Case {
        const char* name;
        json survey;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"twelve questions", survey_of("s12", twelve), true},
        {"thirteen questions", survey_of("s13", thirteen), false},
        {"no questions", survey_of("s0", json::array()), false},
        {"questions not a list", survey_of("sx", json{{"q", 1}}), false},
        {"an unknown type",
         survey_of("st", json::array({text_q("a"), json{{"id", "b"}, {"type", "slider"}, {"prompt", "p"}}})), false},
        {"a type with blanks and capitals",
         survey_of("su", json::array({json{{"id", "a"}, {"type", " Rating "}, {"prompt", "p"}}})), true},
        {"one choice", survey_of("c1", json::array({choice_q("a", {"only"})})), false},
        {"nine choices", survey_of("c9", json::array({choice_q("a", nine)})), false},
        {"two choices equal once trimmed", survey_of("ce", json::array({choice_q("a", {"Yes", " Yes "})})), false},
        {"choices that drop to one", survey_of("cd", json::array({choice_q("a", {"Yes", "  ", 7, nullptr})})), false},
        {"choices that drop to two", survey_of("c2", json::array({choice_q("a", {"Yes", "  ", 7, "No"})})), true},
        {"choices not a list", survey_of("cn", json::array({choice_q("a", "Yes,No")})), false},
        {"a repeated question id", survey_of("rq", json::array({text_q("a"), rating_q("A")})), false},
        {"a question without a prompt",
         survey_of("np", json::array({json{{"id", "a"}, {"type", "text"}, {"prompt", "  "}}})), false},
        {"no title", json{{"id", "nt"}, {"title", " "}, {"questions", json::array({text_q("a")})}}, false},
        {"not an object", json("survey"), false},
    };
    json all = json::array();
    for (const Case& c : cases) {
        EXPECT_EQ(normalize_survey(c.survey).has_value(), c.kept) << c.name;
        all.push_back(c.survey);
    }
    // In a list the others stay, in order.
    const json kept = normalize_surveys(all);
    std::vector<std::string> ids;
    for (const json& s : kept) ids.push_back(s["id"]);
    EXPECT_EQ(ids, (std::vector<std::string>{"s12", "su", "c2"}));
    EXPECT_EQ(kept[2]["questions"][0]["choices"], json::array({"Yes", "No"}));
    EXPECT_EQ(normalize_surveys(json{{"surveys", all}}), json::array());
}

TEST(SurveyVetting, IdsTextsAndTheStoredShape) {
    struct Case {
        json id;
        std::string want;  // empty: refused
    };
    const std::string forty_five = "abcdefghij_klmnopqrs-tuvwxyz0123456789abcdefg";
    ASSERT_EQ(forty_five.size(), 45u);
    const std::vector<Case> cases = {
        {"Team-Pulse", "team-pulse"},
        {"  weekly_2  ", "weekly_2"},
        {"-starts-with-hyphen", ""},
        {"_underscore", ""},
        {"has space", ""},
        {"caf\u00e9", ""},
        {"", ""},
        {42, ""},
        {forty_five, forty_five.substr(0, 40)},
    };
    for (const Case& c : cases) EXPECT_EQ(clean_id(c.id), c.want) << c.id.dump();

    json raw = survey_of("Team-Pulse", json::array({rating_q("Mood"), text_q("more")}));
    raw["title"] = "  " + std::string(250, 't') + "  ";
    raw["intro"] = 12;
    raw["created_at"] = -5;
    raw["answered"] = true;
    raw["extra"] = "ignored";
    const json s = *normalize_survey(raw);
    EXPECT_EQ(s["id"], "team-pulse");
    EXPECT_EQ(s["title"], std::string(200, 't'));
    EXPECT_EQ(s["intro"], "");
    EXPECT_EQ(s["created_at"], 0);
    EXPECT_EQ(s["answered"], true);
    EXPECT_FALSE(s.contains("extra"));
    EXPECT_EQ(s["questions"][0],
              (json{{"id", "mood"}, {"type", "rating"}, {"prompt", "How likely?"}, {"low_label", "Not at all"}}));
    raw["created_at"] = 1700000000000LL;
    raw.erase("answered");
    EXPECT_EQ((*normalize_survey(raw))["created_at"], 1700000000000LL);
    EXPECT_EQ((*normalize_survey(raw))["answered"], false);
}

TEST(SurveyAnswers, OnlyWhatFitsItsQuestionIsSent) {
    const json s = *normalize_survey(
        survey_of("s", json::array({text_q("words"), choice_q("pick", {"Mornings", "Evenings"}), rating_q("stars")})));
    struct Case {
        const char* name;
        json answers;
        json want;
    };
    const std::vector<Case> cases = {
        {"all fit", json{{"words", "  more timers  "}, {"pick", " Evenings "}, {"stars", 4}},
         json{{"words", "more timers"}, {"pick", "Evenings"}, {"stars", 4}}},
        {"a choice not offered", json{{"pick", "Nights"}}, json::object()},
        {"a choice in another case", json{{"pick", "mornings"}}, json::object()},
        {"rating 0", json{{"stars", 0}}, json::object()},
        {"rating 6", json{{"stars", 6}}, json::object()},
        {"rating 3.5", json{{"stars", 3.5}}, json::object()},
        {"rating as text", json{{"stars", "3"}}, json::object()},
        {"rating true", json{{"stars", true}}, json::object()},
        {"rating 5.0", json{{"stars", 5.0}}, json{{"stars", 5}}},
        {"an unknown id", json{{"nope", "x"}, {"words", "ok"}}, json{{"words", "ok"}}},
        {"blank text", json{{"words", "   "}}, json::object()},
        {"2500 characters", json{{"words", std::string(2500, 'w')}}, json{{"words", std::string(2000, 'w')}}},
        {"not an object", json::array({"words"}), json::object()},
    };
    for (const Case& c : cases) EXPECT_EQ(clean_answers(s, c.answers), c.want) << c.name;
    // The order is the survey's, whatever order the answers came in.
    EXPECT_EQ(clean_answers(s, json{{"stars", 2}, {"words", "a"}}).dump(), R"({"words":"a","stars":2})");
}

TEST(SurveyAnswers, LengthWords) {
    const std::pair<int, const char*> table[] = {
        {1, "1 question, about a minute"},     {2, "2 questions, about a minute"},
        {4, "4 questions, about a minute"},    {5, "5 questions, about 2 minutes"},
        {7, "7 questions, about 2 minutes"},   {8, "8 questions, about 3 minutes"},
        {10, "10 questions, about 3 minutes"}, {11, "11 questions, about 4 minutes"},
        {12, "12 questions, about 4 minutes"},
    };
    for (const auto& [n, words] : table) {
        json qs = json::array();
        for (int i = 0; i < n; ++i) qs.push_back(text_q("q" + std::to_string(i)));
        EXPECT_EQ(length_word(json{{"questions", qs}}), words) << n;
    }
    EXPECT_EQ(length_word(json{{"questions", json::array()}}), "");
    EXPECT_EQ(length_word(json::object()), "");
}

struct Rig {
    os::fake::ScopedFakePlatform fp;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    FakeBackend fake;
    std::string token;
    Rig() {
        forget_session_memory();
        settings::zuveve_backend_url.set(config, fake.base_url());
        fake.add_account("sam@example.org", "a long password");
    }
    ~Rig() { forget_session_memory(); }
    void sign_in() {
        token = fake.session_for("sam@example.org");
        ASSERT_TRUE(save_session(config, "sam@example.org", token));
    }
};

TEST(SurveyRoutes, AFailedFetchIsNotAnEmptyList) {
    Rig rig;
    test::LogWatch log;
    int delivered = 0;
    json got;
    const auto deliver = [&](const json& list) {
        ++delivered;
        got = list;
    };
    // Signed out: no request at all.
    EXPECT_EQ(poll_once(rig.config, deliver), PollOutcome::NoSession);
    EXPECT_EQ(rig.fake.total(), 0u);

    rig.sign_in();
    // Nothing open: an empty list is handed over.
    EXPECT_EQ(poll_once(rig.config, deliver), PollOutcome::Delivered);
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(got, json::array());
    const auto asked = rig.fake.requests("GET /v1/surveys");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].header("x-session-token"), rig.token);
    EXPECT_EQ(asked[0].header("user-agent"), "Orvane/1");

    rig.fake.add_survey(survey_of("Pulse", json::array({text_q("a")})));
    rig.fake.add_survey(survey_of("broken", json::array()));
    EXPECT_EQ(poll_once(rig.config, deliver), PollOutcome::Delivered);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["id"], "pulse");

    // Failures deliver nothing.
    const std::vector<std::pair<const char*, FakeBackend::Reply>> failures = {
        {"HTTP 500", FakeBackend::json_reply(500, FakeBackend::error_body("x", "down"))},
        {"HTTP 404", FakeBackend::json_reply(404, FakeBackend::error_body("not_found", "No such route."))},
        {"JSONDecodeError", FakeBackend::raw_reply(200, "<html>proxy</html>")},
        {"the answer is not ok", FakeBackend::json_reply(200, json{{"ok", false}})},
    };
    for (const auto& [why, reply] : failures) {
        rig.fake.queue("GET /v1/surveys", reply);
        EXPECT_EQ(poll_once(rig.config, deliver), PollOutcome::Failed) << why;
        EXPECT_NE(log.line_with(std::string("surveys fetch failed: ") + why), "") << why;
    }
    EXPECT_EQ(delivered, 2);
    EXPECT_FALSE(fetch_surveys(rig.fake.base_url(), "").has_value());
}

TEST(SurveyRoutes, ResponsesGoOnceAndAnswersNeverReachTheLog) {
    Rig rig;
    rig.sign_in();
    test::LogWatch log;
    rig.fake.add_survey(survey_of("pulse", json::array({text_q("a")})));
    const std::string version = "0.5.1.3-" + std::string(60, 'v');
    EXPECT_TRUE(submit_response(rig.fake.base_url(), rig.token, "pulse", json{{"a", "My private answer"}}, version));
    const auto sent = rig.fake.requests("POST /v1/surveys/respond");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].json_body(), (json{{"survey_id", "pulse"},
                                         {"answers", {{"a", "My private answer"}}},
                                         {"app_version", version.substr(0, 50)}}));
    EXPECT_EQ(sent[0].header("content-type"), "application/json");
    // An empty answers object is a response too.
    EXPECT_TRUE(submit_response(rig.fake.base_url(), rig.token, "pulse", json::object(), "1"));
    EXPECT_EQ(rig.fake.survey_responses()["pulse"].size(), 1u);  // the first one wins
    // Refusals and failures.
    EXPECT_FALSE(submit_response(rig.fake.base_url(), rig.token, "", json::object(), "1"));
    EXPECT_FALSE(submit_response(rig.fake.base_url(), "", "pulse", json::object(), "1"));
    EXPECT_FALSE(submit_response(rig.fake.base_url(), rig.token, "closed", json{{"a", "Secret two"}}, "1"));
    EXPECT_NE(log.line_with("survey submit failed for closed: HTTP 404"), "");
    EXPECT_EQ(log.line_with("private answer"), "");
    EXPECT_EQ(log.line_with("Secret two"), "");
}

}  // namespace
}  // namespace orvane::survey
