#include <gtest/gtest.h>

#include <QFile>
#include <cstdlib>
#include <string>

#include "agent/browser_clients.h"
#include "agent/browser_diagnostics.h"
#include "agent/local_client.h"
#include "agent/mcp_messages.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/settings.h"

namespace orvane::test {
namespace {

using agent::LocalClient;
namespace diag = orvane::agent::browser_diagnostics;

constexpr double kNow = 1'765'000'000.0;

// A browser client the way the registry keeps one; `extra` overrides the
// claimed, healthy defaults (a null value removes the key).
LocalClient browser(json extra = json::object(), bool enabled = true) {
    json e = {{agent::EXTRA_INSTALL_ID, "install-0123456789abcdef"},
              {agent::EXTRA_BROWSER, "Chrome"},
              {agent::EXTRA_SOURCE, "chrome"},
              {agent::EXTRA_EXT_VERSION, "0.8.0"},
              {agent::EXTRA_LAST_REPORT, kNow - 30},
              {agent::EXTRA_LAST_COLLECT, kNow - 40},
              {agent::EXTRA_BROWSER_STATE,
               {{"nudges_off", false},
                {"page_access", true},
                {"overlay_off", false},
                {"overlay_state", "shown"},
                {"overlay_mode", "corner"},
                {"overlay_at", kNow - 600}}}};
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        if (it.value().is_null()) e.erase(it.key());
        else e[it.key()] = it.value();
    }
    return LocalClient::make("c_browser1", "Orvane for Chrome", "extension", agent::EXTENSION_ORIGIN, {"read"},
                             kNow - 86400, kNow - 30, enabled, e);
}

json state_with(json changes) {
    json s = browser().browser_state();
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value().is_null()) s.erase(it.key());
        else s[it.key()] = it.value();
    }
    return s;
}

const diag::Line& line_of(const std::vector<diag::Line>& lines, const std::string& label) {
    for (const auto& l : lines)
        if (l.label == label) return l;
    static const diag::Line none{};
    ADD_FAILURE() << "no line " << label;
    return none;
}

struct Diagnostics : ::testing::Test {
    ManualClock clock{kNow};
    ScopedClock scoped{clock};
    ConfigManager config{std::string(), json::object()};
};

TEST_F(Diagnostics, ASwitchedOffSlotGivesTwoBreaksAndTheHeadlineNamesTheConnection) {
    LocalClient slot = browser({{agent::EXTRA_INSTALL_ID, nullptr}}, false);
    slot.name = agent::PENDING_BROWSER_NAME;
    const auto lines = diag::chain(&config, slot, kNow);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, diag::LEVEL_BREAK);
    EXPECT_EQ(lines[0].label, "Connection");
    EXPECT_EQ(lines[1].level, diag::LEVEL_BREAK);
    EXPECT_EQ(lines[1].label, "Not used yet");
    EXPECT_EQ(diag::headline(slot, lines),
              "Waiting for a browser: This browser's connection is switched off in Orvane.");
}

TEST_F(Diagnostics, AHealthyClaimedBrowserHasNineLinesInOrderAndNoBreak) {
    const auto lines = diag::chain(&config, browser(), kNow);
    const std::vector<std::string> labels = {"Connection",         "Extension version", "Last reported",
                                             "Last collected",     "Holding",           "Nudges in that browser",
                                             "Access to websites", "On page nudge",     "Last drawn"};
    ASSERT_EQ(lines.size(), labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(lines[i].label, labels[i]);
        EXPECT_EQ(lines[i].level, diag::LEVEL_OK) << labels[i] << ": " << lines[i].fact;
    }
    EXPECT_FALSE(diag::first_break(lines));
    EXPECT_EQ(diag::headline(browser(), lines),
              "Orvane for Chrome: every link in the chain is holding. If a nudge still did not appear, the lines "
              "below say what the last one actually did.");
    LocalClient nameless = browser();
    nameless.name.clear();
    EXPECT_EQ(diag::headline(nameless, lines).rfind("This browser: every link", 0), 0u);
}

TEST_F(Diagnostics, ExtensionVersionAgainstTheExpectedOne) {
    const struct {
        json version;
        const char* level;
        const char* fact;
    } cases[] = {
        {"0.9.0", diag::LEVEL_WATCH,
         "It is running extension 0.9.0, which is newer than the 0.8.0 this Orvane knows about."},
        {"0.8.0", diag::LEVEL_OK, "It is running extension 0.8.0."},
        {"0.7.9", diag::LEVEL_BREAK, "It is running extension 0.7.9, and this Orvane expects 0.8.0."},
        {nullptr, diag::LEVEL_BREAK, "It has not said which version it is running."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version.dump());
        const auto l =
            line_of(diag::chain(&config, browser({{agent::EXTRA_EXT_VERSION, c.version}}), kNow), "Extension version");
        EXPECT_EQ(l.level, c.level);
        EXPECT_EQ(l.fact, c.fact);
    }
}

TEST_F(Diagnostics, ReportAndCollectStampsGoStaleAfterTenMinutes) {
    const struct {
        const char* key;
        const char* label;
        json stamp;
        const char* level;
        const char* fact;
    } cases[] = {
        {agent::EXTRA_LAST_REPORT, "Last reported", kNow - 600, diag::LEVEL_OK,
         "It last reported where its time went 10 min ago."},
        {agent::EXTRA_LAST_REPORT, "Last reported", kNow - 601, diag::LEVEL_BREAK,
         "It last reported where its time went 10 min ago."},
        {agent::EXTRA_LAST_REPORT, "Last reported", 0, diag::LEVEL_BREAK,
         "It has never reported where its browsing time went."},
        {agent::EXTRA_LAST_COLLECT, "Last collected", kNow - 20, diag::LEVEL_OK, "It last asked for a nudge just now."},
        {agent::EXTRA_LAST_COLLECT, "Last collected", kNow - 7200, diag::LEVEL_BREAK,
         "It last asked for a nudge 2 hours ago."},
        {agent::EXTRA_LAST_COLLECT, "Last collected", nullptr, diag::LEVEL_BREAK,
         "It has never asked whether there was anything to say."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + c.stamp.dump());
        const auto l = line_of(diag::chain(&config, browser({{c.key, c.stamp}}), kNow), c.label);
        EXPECT_EQ(l.level, c.level);
        EXPECT_EQ(l.fact, c.fact);
    }
}

TEST_F(Diagnostics, TheExtensionsSwitchesAndWhatIsMissing) {
    const struct {
        json changes;
        const char* label;
        const char* level;
        const char* fact;
    } cases[] = {
        {{{"nudges_off", true}},
         "Nudges in that browser",
         diag::LEVEL_WATCH,
         "Nudges are switched off inside that browser."},
        {{{"page_access", false}},
         "Access to websites",
         diag::LEVEL_BREAK,
         "That browser has not given the extension access to websites."},
        {{{"page_access", nullptr}},
         "Access to websites",
         diag::LEVEL_WATCH,
         "That browser has not reported this switch."},
        {{{"overlay_off", true}},
         "On page nudge",
         diag::LEVEL_WATCH,
         "The on page nudge is switched off in that browser."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.changes.dump());
        const auto lines = diag::chain(&config, browser({{agent::EXTRA_BROWSER_STATE, state_with(c.changes)}}), kNow);
        const auto l = line_of(lines, c.label);
        EXPECT_EQ(l.level, c.level);
        EXPECT_EQ(l.fact, c.fact);
    }
    // A watch never counts as the break: with nudges off and the collect
    // stale, the stale collect is what the headline names.
    const auto lines = diag::chain(&config,
                                   browser({{agent::EXTRA_BROWSER_STATE, state_with({{"nudges_off", true}})},
                                            {agent::EXTRA_LAST_COLLECT, kNow - 4000}}),
                                   kNow);
    ASSERT_TRUE(diag::first_break(lines));
    EXPECT_EQ(diag::first_break(lines)->label, "Last collected");
}

TEST_F(Diagnostics, TheLastDrawnLineComparesTheShapeWithTheSetting) {
    settings::browser_nudge_presentation.set(config, "escalate");
    const struct {
        json changes;
        const char* level;
        const char* fact;
    } cases[] = {
        {{{"overlay_mode", "loud"}},
         diag::LEVEL_WATCH,
         "The last nudge was drawn on the page as the loud corner card (10 min ago), and you have asked for the "
         "corner first, then the middle if you leave it alone."},
        {{{"overlay_mode", "corner"}},
         diag::LEVEL_OK,
         "The last nudge was drawn on the page as the gentle corner card (10 min ago)."},
        {{{"overlay_mode", nullptr}}, diag::LEVEL_OK, "The last nudge was drawn on the page (10 min ago)."},
        {{{"overlay_mode", "loud"}, {"overlay_fell_back", true}},
         diag::LEVEL_WATCH,
         "The last nudge asked for the middle of the screen and was drawn as the loud corner card instead (10 min "
         "ago)."},
        {{{"overlay_state", "blocked"}, {"overlay_at", kNow - 3 * 3600}},
         diag::LEVEL_WATCH,
         "The last nudge could not be drawn, because the browser forbids drawing on that particular page (3 hours "
         "ago)."},
        {{{"overlay_state", nullptr}}, diag::LEVEL_WATCH, "Nothing has been drawn on a page in that browser yet."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.changes.dump());
        const auto l = line_of(
            diag::chain(&config, browser({{agent::EXTRA_BROWSER_STATE, state_with(c.changes)}}), kNow), "Last drawn");
        EXPECT_EQ(l.level, c.level);
        EXPECT_EQ(l.fact, c.fact);
    }
}

TEST_F(Diagnostics, AgesInWords) {
    const struct {
        double stamp;
        const char* words;
    } cases[] = {{0, "never"},
                 {-5, "never"},
                 {kNow - 89, "just now"},
                 {kNow + 50, "just now"},
                 {kNow - 90, "1 min ago"},
                 {kNow - 3599, "59 min ago"},
                 {kNow - 3600, "1 hour ago"},
                 {kNow - 86399, "23 hours ago"},
                 {kNow - 86400, "yesterday"},
                 {kNow - 3 * 86400, "3 days ago"}};
    for (const auto& c : cases) EXPECT_EQ(diag::ago(c.stamp, kNow), c.words) << c.stamp;
}

TEST_F(Diagnostics, HoldingNamesWhatHoldsTheQueue) {
    settings::away_active.set(config, true);
    const auto l = line_of(diag::chain(&config, browser(), kNow), "Holding");
    EXPECT_EQ(l.level, diag::LEVEL_WATCH);
    EXPECT_EQ(l.fact, "You are away, so everything is being held.");
}

std::string golden(const char* name) {
    const char* src = std::getenv("ORVANE_SOURCE_DIR");
    QFile f(QString::fromUtf8(src ? src : ".") + "/tests/agent/data/" + name);
    if (!f.open(QIODevice::ReadOnly)) return "(missing golden file)";
    std::string text = f.readAll().toStdString();
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const std::string mark = "{version}";
    if (auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), agent::program_version());
    return text;
}

TEST_F(Diagnostics, TheReportWithNoBrowserIsFourLines) {
    EXPECT_EQ(diag::report_text(&config, {}, kNow), golden("browser_diagnostics_empty.txt"));
}

TEST_F(Diagnostics, TheReportMatchesItsGoldenFileAndCarriesNoSecret) {
    LocalClient slot = LocalClient::make("c_slot2", agent::PENDING_BROWSER_NAME, "extension", agent::EXTENSION_ORIGIN,
                                         {"read"}, kNow - 100, 0, true);
    LocalClient behind = browser(
        {{agent::EXTRA_EXT_VERSION, "0.7.9"}, {agent::EXTRA_BROWSER_STATE, state_with({{"page_access", false}})}});
    const std::string text = diag::report_text(&config, {behind, slot}, kNow);
    EXPECT_EQ(text, golden("browser_diagnostics_report.txt"));
    EXPECT_EQ(text.find("install-0123456789abcdef"), std::string::npos);
    EXPECT_EQ(text.find("chrome-extension://"), std::string::npos);
}

}  // namespace
}  // namespace orvane::test
