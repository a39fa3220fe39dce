#include <gtest/gtest.h>

#include <atomic>

#include "core/config_manager.h"
#include "core/log.h"
#include "fakes/test_util.h"
#include "monitor/privacy.h"

using namespace orvane;
using namespace orvane::privacy;

namespace {

struct Privacy : ::testing::Test {
    void SetUp() override {
        sink = log::add_sink([this](log::Level, const std::string& m) { logged.push_back(m); });
    }
    void TearDown() override { log::remove_sink(sink); }
    void settings(const json& s) {
        for (auto it = s.begin(); it != s.end(); ++it) config.set({"settings", it.key()}, it.value());
    }

    orvane::test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    std::vector<std::string> logged;
    int sink = 0;
};

json privacy_ctx(const std::string& app, const std::string& title) { return {{"app", app}, {"window_title", title}}; }

}  // namespace

TEST(SensitiveTest, BuiltInAndUserLists) {
    struct Case {
        std::string app, title;
        json apps, keywords;
        bool sensitive;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"KeePassXC.exe", "Vault", nullptr, nullptr, true, "sensitive_app"},
        {"keepassxc", "Vault", nullptr, nullptr, true, "sensitive_app"},  // the Linux name
        {"chrome.exe", "Online Banking, Sign in", nullptr, nullptr, true, "sensitive_keyword"},
        {"bank.exe", "Dashboard", nullptr, nullptr, false, ""},  // keywords look at titles only
        {"chrome.exe", "Cities of Europe", nullptr, nullptr, true, "sensitive_keyword"},
        {"code.exe", "classnotes.md", nullptr, nullptr, true, "sensitive_keyword"},
        {"chrome.exe", "Chase.com - Accounts", nullptr, nullptr, true, "sensitive_keyword"},
        {"chrome.exe", "Weekly PAYROLL sheet", nullptr, json::array({"  Payroll "}), true, "sensitive_keyword"},
        {"Diary.exe", "today", json::array({" diary.EXE", ""}), nullptr, true, "sensitive_app"},
        {"notepad.exe", "shopping list", json::array({"diary.exe"}), json::array({""}), false, ""},
        {"", "", nullptr, nullptr, false, ""},
    };
    for (const auto& c : cases) {
        const auto r = detect_sensitive_context(c.app, c.title, c.apps, c.keywords);
        EXPECT_EQ(r.sensitive, c.sensitive) << c.app << " / " << c.title;
        EXPECT_EQ(r.reason, c.reason) << c.app << " / " << c.title;
    }
    EXPECT_EQ(default_sensitive_apps().size(), 33u);
    EXPECT_EQ(default_sensitive_keywords().size(), 31u);
    EXPECT_THROW(detect_sensitive_context("a", "b", json::array({1})), std::invalid_argument);
}

TEST(SensitiveTest, RedactionHelpers) {
    EXPECT_EQ(safe_app("signal.exe", true), "[sensitive app]");
    EXPECT_EQ(safe_title("Chat", false), "Chat");
    const auto e = redact_event("signal.exe", "Chat", true);
    EXPECT_EQ(e.app, "[sensitive app]");
    EXPECT_EQ(e.title, "[sensitive content]");
    EXPECT_EQ(e.note, "Sensitive activity detected. Monitoring limited.");
    EXPECT_EQ(redact_event("code.exe", "", false).note, "");
}

TEST_F(Privacy, TextGate) {
    EXPECT_EQ(should_send_text_context_to_cloud(privacy_ctx("code.exe", "main.cpp"), config).reason, "ok");
    EXPECT_EQ(should_send_text_context_to_cloud(privacy_ctx("code.exe", "Login page"), config).reason, "sensitive_context");
    settings({{"privacy_mode", "fully_local"}});
    const auto r = should_send_text_context_to_cloud(privacy_ctx("code.exe", "Login page"), config);
    EXPECT_FALSE(r.allowed);
    EXPECT_EQ(r.reason, "fully_local_mode");  // asked before the sensitivity test
    EXPECT_EQ(logged.back(), "Cloud call skipped because local mode enabled");
}

TEST_F(Privacy, ScreenshotGate) {
    struct Case {
        json settings;
        std::string purpose;
        json context;
        std::string reason;
        std::string log;
    };
    const json on = {{"cloud_screenshot_analysis_enabled", true}};
    auto with = [&](json extra) {
        json s = on;
        s.update(extra);
        return s;
    };
    const std::vector<Case> cases = {
        {json::object(), "warn", privacy_ctx("code.exe", "x"), "cloud_screenshot_master_off",
         "Claude screenshot call skipped because disabled (warn)"},
        {{{"cloud_screenshot_analysis_enabled", false}, {"vision_chat", true}}, "chat", privacy_ctx("code.exe", "x"),
         "cloud_screenshot_master_off", "Claude screenshot call skipped because disabled (chat)"},
        {on, "warn", privacy_ctx("code.exe", "x"), "ok", ""},
        {with({{"screenshot_analysis", false}}), "classify", privacy_ctx("code.exe", "x"), "screenshot_analysis_off",
         "Claude screenshot call skipped because disabled (classify)"},
        {with({{"ask_before_cloud_screenshots", true}}), "warn", privacy_ctx("code.exe", "x"), "review_mode_auto_skip",
         "Cloud screenshot skipped (review mode, auto path warn)"},
        {with({{"ask_before_cloud_screenshots", true}, {"vision_chat", true}}), "chat", privacy_ctx("code.exe", "x"), "ok",
         ""},
        {on, "chat", privacy_ctx("code.exe", "x"), "vision_chat_off", ""},
        {with({{"screenshot_analysis_enabled", false}}), "general", privacy_ctx("code.exe", "x"), "ok", ""},
        {on, "analyze", privacy_ctx("1Password.exe", "x"), "sensitive_context",
         "Cloud screenshot skipped because sensitive context"},
        {with({{"privacy_mode", "fully_local"}}), "chat", privacy_ctx("code.exe", "x"), "fully_local_mode",
         "Cloud call skipped because local mode enabled"},
    };
    for (const auto& c : cases) {
        config.set({"settings"}, c.settings);
        logged.clear();
        const auto r = should_send_screenshot_to_cloud(c.context, config, c.purpose);
        EXPECT_EQ(r.reason, c.reason) << c.settings.dump() << " " << c.purpose;
        EXPECT_EQ(r.allowed, c.reason == "ok");
        EXPECT_EQ(logged.empty() ? "" : logged.back(), c.log) << c.settings.dump() << " " << c.purpose;
    }
}

TEST_F(Privacy, ModeAndScreenshotSwitches) {
    EXPECT_TRUE(is_fully_local(nullptr));  // doubt counts as local
    EXPECT_EQ(fully_local_notice(nullptr), "");
    EXPECT_FALSE(is_fully_local(&config));
    EXPECT_EQ(fully_local_notice(&config), "");
    settings({{"privacy_mode", "fully_local"}});
    EXPECT_TRUE(is_fully_local(&config));
    EXPECT_EQ(fully_local_notice(&config), FULLY_LOCAL_NOTICE);
    settings({{"privacy_mode", nullptr}});
    EXPECT_FALSE(is_fully_local(&config));

    EXPECT_TRUE(screenshots_allowed(nullptr));
    EXPECT_TRUE(screenshots_allowed(&config));
    settings({{"screenshot_analysis_enabled", true}, {"screenshot_analysis", false}});
    EXPECT_FALSE(screenshots_allowed(&config));
}

TEST_F(Privacy, DroppingAndWindowTests) {
    EXPECT_EQ(drop_sensitive_titles({"Report.docx", "MyBank - Sign in", "Notes"}, &config),
              (std::vector<std::string>{"Report.docx", "Notes"}));
    EXPECT_EQ(drop_sensitive_apps({"code.exe", "Signal.exe", "slack"}, &config),
              (std::vector<std::string>{"code.exe", "slack"}));
    const auto test = sensitive_window_test(&config);
    EXPECT_TRUE(test("bitwarden.exe", ""));
    EXPECT_FALSE(test("code.exe", "main.cpp"));

    // Lists that cannot be read: every window counts as private.
    settings({{"sensitive_title_keywords", json::array({42})}});
    EXPECT_TRUE(sensitive_window_test(&config)("code.exe", "main.cpp"));
    EXPECT_TRUE(drop_sensitive_titles({"a", "b"}, &config).empty());
    EXPECT_THROW(should_send_text_context_to_cloud(privacy_ctx("code.exe", "x"), config), std::invalid_argument);
}

TEST_F(Privacy, SensitiveInFront) {
    struct Monitor : FrontWindowSource {
        bool last = false;
        std::optional<json> front;
        bool fail = false;
        bool last_tick_sensitive() const override { return last; }
        std::optional<json> foreground_context() override {
            if (fail) throw std::runtime_error("read failed");
            return front;
        }
    } m;
    EXPECT_FALSE(sensitive_in_front(m, &config));  // no window in front
    m.front = privacy_ctx("code.exe", "main.cpp");
    EXPECT_FALSE(sensitive_in_front(m, &config));
    m.front = privacy_ctx("code.exe", "Patient portal");
    EXPECT_TRUE(sensitive_in_front(m, &config));
    m.front = privacy_ctx("code.exe", "main.cpp");
    m.last = true;
    EXPECT_TRUE(sensitive_in_front(m, &config));
    m.last = false;
    m.fail = true;
    EXPECT_TRUE(sensitive_in_front(m, &config));
}

TEST_F(Privacy, RedactKeepsOtherFields) {
    const json sensitive = {{"app", "Signal.exe"}, {"window_title", "Chat"}, {"idle_seconds", 12}, {"is_fullscreen", true}};
    EXPECT_EQ(redact_sensitive_context(sensitive, config),
              (json{{"app", "[sensitive app]"}, {"window_title", "[sensitive content]"}, {"idle_seconds", 12},
                    {"is_fullscreen", true}}));
    EXPECT_EQ(redact_sensitive_context(json{{"app", "code.exe"}}, config),
              (json{{"app", "code.exe"}, {"window_title", ""}}));
    EXPECT_EQ(redact_sensitive_context(nullptr, config), json::object());
    EXPECT_EQ(detect_sensitive_context_from_config(json::object(), config).sensitive, false);
}

TEST_F(Privacy, CloudPayload) {
    const json context = {{"app", "code.exe"},
                          {"window_title", ""},
                          {"time_spent_minutes", 0},
                          {"running_apps", {"a.exe", "", "Signal.exe", "b.exe", "c.exe", "d.exe", "e.exe", "f.exe",
                                            "g.exe", "h.exe", "i.exe", "j.exe"}}};
    // Without a mission: only the app (the empty title is left out).
    EXPECT_EQ(build_cloud_classification_payload(context, nullptr, config).to_minimal_dict(),
              (json{{"active_app", "code.exe"}}));

    json rules = json::array();
    for (int i = 0; i < 8; ++i) rules.push_back({{"pattern", i == 1 ? "" : "p" + std::to_string(i)}});
    const json mission = {{"main_goal", "Ship it"},
                          {"tasks", {{{"title", "Done"}, {"status", "completed"}},
                                     {{"title", "Write tests"}, {"status", "active"}},
                                     {{"title", "Later"}, {"status", "pending"}}}},
                          {"distraction_rules", rules}};
    settings({{"privacy_mode", "maximum_quality"}});
    const json d = build_cloud_classification_payload(context, mission, config, "unclear").to_minimal_dict();
    EXPECT_EQ(d, (json{{"active_app", "code.exe"},
                       {"current_goal", "Ship it"},
                       {"active_task", "Write tests"},
                       {"user_rules", {"p0", "p2", "p3", "p4", "p5", "p6"}},
                       {"recent_classification", "unclear"},
                       {"time_on_app_minutes", 0.0},
                       {"other_running_apps", {"a.exe", "b.exe", "c.exe", "d.exe", "e.exe", "f.exe", "g.exe", "h.exe"}}}));

    settings({{"privacy_mode", "balanced"}});
    const json sensitive = {{"app", "Signal.exe"}, {"window_title", "Chat"}};
    EXPECT_EQ(build_cloud_classification_payload(sensitive, json::array(), config).to_minimal_dict(),
              (json{{"active_app", "[sensitive app]"}, {"window_title", "[sensitive content]"}}));
}
