#include <gtest/gtest.h>

#include "core/config_manager.h"
#include "fakes/test_util.h"
#include "monitor/classifier.h"

using namespace orvane;

namespace {

struct Profile : ProfileSource {
    json profile;
    json current_profile() const override { return profile; }
};

json ctx(const std::string& app, const std::string& title = "", double idle = 0, bool fullscreen = false) {
    return {{"app", app}, {"window_title", title}, {"idle_seconds", idle}, {"is_fullscreen", fullscreen}};
}

struct Classifier : ::testing::Test {
    void settings(const json& s) {
        for (auto it = s.begin(); it != s.end(); ++it) config.set({"settings", it.key()}, it.value());
    }
    orvane::test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    Profile profile;
    LocalClassifier classifier{config, &profile};
};

const json kMission = {
    {"tasks",
     {{{"allowed_apps", {"code.exe", ""}},
       {"allowed_keywords", {"Pull Request"}},
       {"blocked_apps", {"Steam.exe"}},
       {"blocked_keywords", {"trailer"}}},
      {{"status", "completed"}, {"allowed_apps", {"figma.exe"}}, {"blocked_apps", {"slack.exe"}}}}},
    {"distraction_rules",
     {{{"pattern", "YouTube"}, {"allowed_if_keywords", {"lecture"}}, {"action", "nudge"}},
      {{"pattern", "reddit"}, {"action", "Block"}},
      {{"pattern", "twitter"}}}},
    {"user_today_allowlist", {{{"pattern", "  Docs.Internal "}}}},
};

}  // namespace

TEST_F(Classifier, RuleOrderWithAMission) {
    struct Case {
        json context;
        std::string state;
        double confidence;
        std::string reason;
        bool followup;
    };
    const std::vector<Case> cases = {
        // A taught pattern in the title alone wins over the task's blocked list.
        {ctx("Steam.exe", "docs.internal - wiki"), "on_task", 0.95, "user-taught allowlist matched: 'docs.internal'", false},
        {ctx("steam.exe"), "blocked_activity", 0.95, "steam.exe is in the current task's blocked list", false},
        {ctx("slack.exe"), "blocked_activity", 0.95, "slack.exe is in the current task's blocked list", false},
        {ctx("chrome.exe", "YouTube - lecture 3"), "probably_on_task", 0.7, "'YouTube' matched but allowed by keyword", false},
        {ctx("chrome.exe", "YouTube - music"), "probably_distracted", 0.85, "distraction rule matched: YouTube", false},
        {ctx("chrome.exe", "reddit"), "blocked_activity", 0.85, "distraction rule matched: reddit", false},
        {ctx("chrome.exe", "twitter home"), "probably_distracted", 0.85, "distraction rule matched: twitter", false},
        {ctx("Code.exe", "trailer.md"), "on_task", 0.85, "code.exe is allowed by the current task", false},
        {ctx("figma.exe"), "on_task", 0.85, "figma.exe is allowed by the current task", false},
        {ctx("chrome.exe", "Movie trailer"), "probably_distracted", 0.7, "blocked keyword 'trailer' in title", false},
        {ctx("chrome.exe", "pull request #12"), "probably_on_task", 0.7, "allowed keyword 'pull request' in title", false},
        {ctx("blender.exe"), "probably_on_task", 0.55, "blender.exe is a known productive app", false},
        {ctx("blender"), "probably_on_task", 0.55, "blender is a known productive app", false},
        {ctx("epicgameslauncher.exe"), "probably_distracted", 0.55, "epicgameslauncher.exe is commonly distracting", false},
        {ctx("mystery.exe"), "unclear", 0.4, "no matching rule", true},
    };
    for (const auto& c : cases) {
        const auto r = classifier.classify(c.context, kMission);
        EXPECT_EQ(r.state, c.state) << c.context.dump();
        EXPECT_DOUBLE_EQ(r.confidence, c.confidence) << c.context.dump();
        EXPECT_EQ(r.reason, c.reason) << c.context.dump();
        EXPECT_EQ(r.needs_ai_followup, c.followup) << c.context.dump();
        EXPECT_NE(r.state, "distracted");
    }
}

TEST_F(Classifier, WithoutAMission) {
    auto r = classifier.classify(ctx("Steam.exe"), nullptr);
    EXPECT_EQ(r.state, "probably_distracted");
    EXPECT_DOUBLE_EQ(r.confidence, 0.5);
    EXPECT_EQ(r.reason, "steam.exe is commonly distracting (no mission set)");
    r = classifier.classify(ctx("code.exe"), nullptr);
    EXPECT_EQ(r.reason, "code.exe is a known productive app (no mission set)");
    r = classifier.classify(ctx("mystery.exe"), nullptr);
    EXPECT_EQ(r.state, "unclear");
    EXPECT_DOUBLE_EQ(r.confidence, 0.3);
    EXPECT_EQ(r.reason, "no mission and no productive/distracting signal");
    EXPECT_TRUE(r.needs_ai_followup);
    // An empty mission still takes the mission path.
    EXPECT_EQ(classifier.classify(ctx("mystery.exe"), json::object()).reason, "no matching rule");
}

TEST_F(Classifier, PausedAndSensitiveComeFirst) {
    const json mission = {{"user_today_allowlist", {{{"pattern", "keepass"}}}}};
    auto r = classifier.classify(ctx("KeePassXC.exe", "vault"), mission);
    EXPECT_EQ(r.state, "sensitive_context");
    EXPECT_EQ(r.reason, "sensitive_app");
    EXPECT_DOUBLE_EQ(r.confidence, 1.0);
    EXPECT_EQ(classifier.classify(ctx("chrome.exe", "Online banking"), mission).reason, "sensitive_keyword");
    settings({{"monitoring_paused", true}});
    r = classifier.classify(ctx("KeePassXC.exe", "vault"), mission);
    EXPECT_EQ(r.state, "monitoring_paused");
    EXPECT_EQ(r.reason, "monitoring is paused in settings");
}

TEST_F(Classifier, FullscreenOnlyApps) {
    config.set({"apps", "fullscreen_only"}, json::array({" ", "  VLC.exe "}));
    auto r = classifier.classify(ctx("vlc.exe"), kMission);
    EXPECT_EQ(r.state, "on_task");
    EXPECT_DOUBLE_EQ(r.confidence, 0.9);
    EXPECT_EQ(r.reason, "'vlc.exe' only gets a nudge when fullscreen (not now)");
    EXPECT_EQ(classifier.classify(ctx("vlc.exe", "", 0, true), kMission).reason, "no matching rule");
}

TEST_F(Classifier, IdleOverlay) {
    struct Case {
        json context;
        json settings;
        std::string state;
        double confidence;
        std::string reason;
        bool followup;
    };
    const std::vector<Case> cases = {
        {ctx("code.exe", "", 400.7), json::object(), "unclear", 0.3, "idle 400s (code.exe is allowed by the current task)", true},
        {ctx("code.exe", "", 1000), json::object(), "unclear", 0.3, "idle 1000s (code.exe is allowed by the current task)", false},
        {ctx("code.exe", "", 1000), {{"idle_tracking_enabled", false}}, "on_task", 0.85, "code.exe is allowed by the current task", false},
        {ctx("code.exe", "", 299), json::object(), "on_task", 0.85, "code.exe is allowed by the current task", false},
        {ctx("code.exe", "", 100), {{"idle_threshold_seconds", "60"}}, "unclear", 0.3, "idle 100s (code.exe is allowed by the current task)", true},
        {ctx("steam2.exe", "", 5000), json::object(), "unclear", 0.3, "idle 5000s (no matching rule)", false},
        {ctx("steamwebhelper.exe", "", 5000), json::object(), "probably_distracted", 0.55, "steamwebhelper.exe is commonly distracting", false},
        {ctx("chrome.exe", "twitter", 5000), json::object(), "probably_distracted", 0.85, "distraction rule matched: twitter", false},
    };
    for (const auto& c : cases) {
        config.set({"settings"}, c.settings);
        const auto r = classifier.classify(c.context, kMission);
        EXPECT_EQ(r.state, c.state) << c.context.dump() << c.settings.dump();
        EXPECT_DOUBLE_EQ(r.confidence, c.confidence) << c.context.dump();
        EXPECT_EQ(r.reason, c.reason) << c.context.dump();
        EXPECT_EQ(r.needs_ai_followup, c.followup) << c.context.dump();
    }
}

TEST_F(Classifier, ProfileListsAndFailures) {
    profile.profile = {{"productive_apps", {"MyIDE.exe"}},
                       {"distracting_apps", {"chess.exe"}},
                       {"user_permanent_allowlist", {{{"pattern", "jira"}}}}};
    EXPECT_EQ(classifier.classify(ctx("myide.exe"), json::object()).reason, "myide.exe is a known productive app");
    EXPECT_EQ(classifier.classify(ctx("chess.exe"), nullptr).state, "probably_distracted");
    EXPECT_EQ(classifier.classify(ctx("chrome.exe", "JIRA board"), nullptr).reason,
              "user-taught allowlist matched: 'jira'");
    LocalClassifier without(config);
    EXPECT_EQ(without.classify(ctx("chess.exe"), nullptr).state, "unclear");

    profile.profile = {{"user_permanent_allowlist", {"jira"}}};
    EXPECT_THROW(classifier.classify(ctx("a.exe"), nullptr), std::runtime_error);
    profile.profile = nullptr;
    // An idle threshold that is no number reads as its default of 300 s.
    settings({{"idle_threshold_seconds", "soon"}});
    EXPECT_EQ(classifier.classify(ctx("a.exe", "", 299), nullptr).reason.rfind("idle", 0), std::string::npos);
    EXPECT_EQ(classifier.classify(ctx("a.exe", "", 301), nullptr).reason.rfind("idle 301s", 0), 0u);
}

TEST(ClassificationResult, ClampsAndGroupsStates) {
    EXPECT_DOUBLE_EQ(ClassificationResult::make("on_task", 1.7, "").confidence, 1.0);
    EXPECT_DOUBLE_EQ(ClassificationResult::make("on_task", -0.2, "").confidence, 0.0);
    EXPECT_TRUE(is_focused_state("probably_on_task"));
    EXPECT_TRUE(is_distracted_state("blocked_activity"));
    EXPECT_FALSE(is_distracted_state("unclear"));
    EXPECT_TRUE(is_no_nudge_state("sensitive_context"));
    EXPECT_FALSE(is_no_nudge_state("probably_distracted"));
}
