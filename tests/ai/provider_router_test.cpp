#include "ai/provider_router.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "ai/local_providers.h"
#include "ai/rule_based_provider.h"
#include "core/config_manager.h"
#include "core/log_capture.h"
#include "core/settings.h"
#include "fakes/test_util.h"
#include "monitor/mission_nudge.h"

namespace orvane::ai {
namespace {

using test::LogCapture;

// A provider whose day summary the test scripts.
class FakeProvider : public BaseProvider {
public:
    FakeProvider(std::string name, std::function<std::optional<std::string>()> summary = {}, bool available = true)
        : name_(std::move(name)), summary_(std::move(summary)), available_(available) {}
    std::string name() const override { return name_; }
    bool is_available() override { return available_; }
    std::optional<std::string> summarize_day(const json&) override {
        ++asked;
        return summary_ ? summary_() : std::nullopt;
    }
    int asked = 0;

private:
    std::string name_;
    std::function<std::optional<std::string>()> summary_;
    bool available_;
};

class RouterTest : public ::testing::Test {
protected:
    std::vector<std::string> names(const std::string& kind) const {
        std::vector<std::string> out;
        for (const auto& p : router->chain_for(kind)) out.push_back(p->name());
        return out;
    }
    void set(const std::string& mode, const std::string& backend) {
        orvane::settings::privacy_mode.set(config, mode);
        orvane::settings::local_ai_backend.set(config, backend);
    }

    test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    std::shared_ptr<FakeProvider> rb = std::make_shared<FakeProvider>("rule_based");
    std::shared_ptr<FakeProvider> cl = std::make_shared<FakeProvider>("claude");
    std::shared_ptr<FakeProvider> ollama = std::make_shared<FakeProvider>("ollama");
    std::shared_ptr<FakeProvider> llama = std::make_shared<FakeProvider>("llamacpp");
    std::unique_ptr<ProviderRouter> router = std::make_unique<ProviderRouter>(config, rb, cl, ollama, llama);
};

TEST_F(RouterTest, ChainsFollowModeAndBackendReadAtEveryCall) {
    struct Case {
        std::string mode, backend;
        std::vector<std::string> classify, other;
    };
    const std::vector<Case> cases = {
        {"balanced", "llamacpp", {"rule_based", "claude"}, {"claude", "rule_based"}},
        {"maximum_quality", "ollama", {"rule_based", "claude"}, {"claude", "rule_based"}},
        {"balancd", "ollama", {"rule_based", "claude"}, {"claude", "rule_based"}},  // misspelt: as balanced
        {"fully_local", "llamacpp", {"rule_based", "llamacpp"}, {"llamacpp", "rule_based"}},
        {"fully_local", "ollama", {"rule_based", "ollama"}, {"ollama", "rule_based"}},
        {"fully_local", "", {"rule_based", "llamacpp"}, {"llamacpp", "rule_based"}},
        {"fully_local", "Ollama", {"rule_based", "llamacpp"}, {"llamacpp", "rule_based"}},
    };
    // One router for every case: a changed mode takes effect with no rebuild.
    const auto* before = router.get();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode + "/" + c.backend);
        set(c.mode, c.backend);
        EXPECT_EQ(names("classify_activity"), c.classify);
        EXPECT_EQ(names("summarize_day"), c.other);
        EXPECT_EQ(names("chat"), c.other);
    }
    EXPECT_EQ(router.get(), before);

    // Without an embedded provider the Ollama one serves every local call.
    ProviderRouter no_llama(config, rb, cl, ollama, nullptr);
    set("fully_local", "llamacpp");
    EXPECT_EQ(no_llama.local_provider(), ollama);
}

TEST_F(RouterTest, CallWalksTheChainUntilAnAnswer) {
    const json ctx = json::object();
    {
        // The first raises, the second answers: one warning, no summary line.
        auto failing = std::make_shared<FakeProvider>("claude", []() -> std::optional<std::string> {
            throw std::runtime_error("boom");
        });
        auto answering = std::make_shared<FakeProvider>("rule_based", [] { return std::optional<std::string>("ok"); });
        ProviderRouter r(config, answering, failing, ollama, llama);
        LogCapture log;
        EXPECT_EQ(r.summarize_day(ctx), "ok");
        EXPECT_EQ(log.warnings("provider claude.summarize_day raised: boom"), 1);
        EXPECT_EQ(log.infos("All providers failed"), 0);
    }
    {
        // An empty text is an answer: the rules are not asked.
        auto empty = std::make_shared<FakeProvider>("claude", [] { return std::optional<std::string>(""); });
        ProviderRouter r(config, rb, empty, ollama, llama);
        EXPECT_EQ(r.summarize_day(ctx), "");
        EXPECT_EQ(rb->asked, 0);
    }
    {
        // Every provider answers nothing: nothing, and no log line.
        LogCapture log;
        EXPECT_EQ(router->summarize_day(ctx), std::nullopt);
        EXPECT_EQ(cl->asked, 1);
        EXPECT_EQ(rb->asked, 1);
        EXPECT_FALSE(log.mentions("provider"));
    }
    {
        // Unavailable providers are skipped silently; a raise and then
        // nothing gives the one summary line.
        auto off = std::make_shared<FakeProvider>("llamacpp", [] { return std::optional<std::string>("x"); }, false);
        auto failing = std::make_shared<FakeProvider>("rule_based", []() -> std::optional<std::string> {
            throw std::runtime_error("no figures");
        });
        ProviderRouter r(config, failing, cl, ollama, off);
        set("fully_local", "llamacpp");
        LogCapture log;
        EXPECT_EQ(r.summarize_day(ctx), std::nullopt);
        EXPECT_EQ(off->asked, 0);
        EXPECT_EQ(log.infos("All providers failed for summarize_day; last error: no figures"), 1);
    }
}

TEST_F(RouterTest, FullyLocalWithThePlaceholdersEndsAtTheRules) {
    // Until the local providers exist they are unavailable, so the rules
    // answer what they can and nothing else comes back.
    auto rules = std::make_shared<RuleBasedProvider>(config);
    ProviderRouter r(config, rules, cl, std::make_shared<OllamaProvider>(config),
                     std::make_shared<LlamaCppProvider>(config));
    for (const std::string backend : {"llamacpp", "ollama"}) {
        set("fully_local", backend);
        EXPECT_EQ(r.chat(json::array(), json::object()), std::nullopt);
        EXPECT_EQ(r.generate_cowork_suggestion(json::object()), std::nullopt);
        EXPECT_EQ(r.summarize_day({{"today_stats", {{"focused_minutes", 5}}}}),
                  "Today: 5 min focused, 0 min distracted, 0 task(s) done, 0 nudge(s) sent.");
    }
    EXPECT_EQ(cl->asked, 0);
}

// --- The rule-based provider

TEST(RuleBasedProvider, NudgeSentenceByTone) {
    RuleBasedProvider rb([](const json&, const json&) { return ClassificationResult{}; });
    const std::string goal = "Finish the report. Then email it.";
    struct Case {
        std::string event, tone, expected;
    };
    const std::vector<Case> cases = {
        {"warn", "gentle",
         "Looks like you may have drifted. Today's mission is Finish the report. Then email it.. Want to get back to it?"},
        {"warn", "unknown", "Looks like you may have drifted. Today's mission is Finish the report. Then email it.. Want "
                            "to get back to it?"},
        {"warn", "direct", "You said today's mission was Finish the report. Then email it.. Let's return to that now."},
        {"warn", "firm",
         "This isn't aligned with what you set out to do today: Finish the report. Then email it.. Close the "
         "distraction and take the next step."},
        {"warn", "very_strict",
         "Do not negotiate. You said 'Finish the report. Then email it.' was today's mission. Return to the work."},
        {"hard_block", "very_strict",
         "This is on your blocked list while you're working on 'Finish the report. Then email it.'. Close it and "
         "take the next step."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event + "/" + c.tone);
        EXPECT_EQ(rb.generate_nudge(json::object(), c.event, "  " + goal + " ", c.tone), c.expected);
    }
}

TEST(RuleBasedProvider, TaskInHandOrNoGoalGivesTheMonitorsSentence) {
    RuleBasedProvider rb([](const json&, const json&) { return ClassificationResult{}; });
    for (const std::string tone : {"gentle", "direct", "firm", "very_strict"}) {
        SCOPED_TRACE(tone);
        const json with_task{{"task_in_hand", " Draft intro "}, {"no_goal_day", false}};
        EXPECT_EQ(rb.generate_nudge(with_task, "warn", "Ship v2", tone),
                  mission_nudge::build_mission_nudge("Ship v2", "distracted", tone, false, false, "Draft intro"));
        EXPECT_EQ(rb.generate_nudge(with_task, "hard_block", "Ship v2", tone),
                  mission_nudge::build_mission_nudge("Ship v2", "blocked_activity", tone, false, false, "Draft intro"));
        const json no_goal_day{{"no_goal_day", true}};
        EXPECT_EQ(rb.generate_nudge(no_goal_day, "warn", "  ", tone),
                  mission_nudge::build_mission_nudge("  ", "distracted", tone, false, true, ""));
        EXPECT_EQ(rb.generate_nudge(nullptr, "warn", "", tone),
                  mission_nudge::build_mission_nudge("", "distracted", tone, false, false, ""));
    }
}

TEST(RuleBasedProvider, OneTaskMissionFromTheWords) {
    RuleBasedProvider rb([](const json&, const json&) { return ClassificationResult{}; });
    EXPECT_EQ(rb.parse_daily_mission(" \n\t "), std::nullopt);
    // 200 characters, some of them two bytes long: cut by characters.
    std::string text;
    for (int i = 0; i < 100; ++i) text += "\xc3\xa9x";
    const auto m = rb.parse_daily_mission("  " + text + "  ", {{"display_name", "ignored"}});
    ASSERT_TRUE(m);
    EXPECT_EQ((*m)["main_goal"], text.substr(0, 180));  // 120 characters
    const json expected_task = {{"title", text.substr(0, 120)},  // 80 characters
                                {"priority", "high"},
                                {"estimated_minutes", 45},
                                {"allowed_apps", json::array()},
                                {"allowed_keywords", json::array()},
                                {"blocked_apps", json::array()},
                                {"blocked_keywords", json::array()}};
    EXPECT_EQ((*m)["tasks"], json::array({expected_task}));
    EXPECT_EQ((*m)["strictness"], "medium");
    EXPECT_EQ((*m)["suggested_focus_minutes"], 45);
    EXPECT_EQ((*m)["coaching_preferences"], "gentle");
    EXPECT_EQ((*m)["distraction_rules"], json::array());
}

TEST(RuleBasedProvider, DaySummaryAndClassification) {
    RuleBasedProvider rb([](const json& ctx, const json&) {
        if (ctx.value("fail", false)) throw std::runtime_error("bad allow entry");
        auto r = ClassificationResult::make("distracted", 0.8, "Video site");
        r.notes = "watching";
        return r;
    });
    EXPECT_EQ(rb.summarize_day({{"today_stats", {{"focused_minutes", 42.9}, {"nudges_sent", 3}}}}),
              "Today: 42 min focused, 0 min distracted, 0 task(s) done, 3 nudge(s) sent.");
    EXPECT_EQ(rb.summarize_day({{"main_goal", " Ship {focused} "},
                                {"today_stats", {{"distracted_minutes", ""}, {"tasks_completed", 2}}}}),
              "Today on Ship {focused}: 0 min focused, 0 min distracted, 2 task(s) done, 0 nudge(s) sent.");
    EXPECT_EQ(rb.summarize_day({{"main_goal", "x"}}), std::nullopt);
    EXPECT_EQ(rb.summarize_day({{"today_stats", json::object()}}), std::nullopt);
    EXPECT_THROW(rb.summarize_day(nullptr), std::invalid_argument);

    const auto v = rb.classify_activity({{"app", "youtube"}}, nullptr);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->state, "distracted");
    EXPECT_DOUBLE_EQ(v->confidence, 0.8);
    EXPECT_EQ(v->reason, "Video site");
    EXPECT_EQ(v->doing, "watching");
    EXPECT_TRUE(v->completed_tasks.empty());
    EXPECT_EQ(rb.classify_activity({{"fail", true}}, nullptr), std::nullopt);
    EXPECT_EQ(rb.chat(json::array(), json::object()), std::nullopt);
    EXPECT_EQ(rb.extract_memory_suggestions(json::object()), std::nullopt);
    EXPECT_EQ(rb.detect_reminder(json::object()), std::nullopt);
    EXPECT_TRUE(rb.is_available());
    EXPECT_EQ(rb.name(), "rule_based");
}

}  // namespace
}  // namespace orvane::ai
