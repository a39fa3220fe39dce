// The main window owns the dispatcher: it is the window's change applier,
// writes the window's applied-changes log, calls the rules page's refresh
// through the window's link, repaints the window's own Focus pill and asks
// the browser services the window was made with.
#include <gtest/gtest.h>

#include "ai/action_log.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/frame_parts.h"
#include "fakes/page_links.h"
#include "fakes/program_ports.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/window/dashboard/dashboard.h"
#include "core/settings.h"
#include "gui/theme/motion.h"
#include "monitor/browser_seam.h"
#include "monitor/quieting.h"

namespace orvane::gui::companion {
namespace {

TEST(WindowDispatcher, TheWindowAppliesChangesThroughItsDispatcher) {
    theme::motion::set_reduce_motion(true);
    orvane::test::TempDir dir;
    ConfigManager config(dir.file("config.json"), default_config());
    ai::AIActionLog log(dir.file("ai_actions.json"));
    dashboard::WindowStores stores;
    stores.ai_actions_log = &log;
    dashboard::Dashboard w(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, stores, orvane::test::placeholder_pages());
    orvane::test::CountingRules rules;
    rules.attach(w);
    const int& list_refreshes = rules.list_refreshes;
    ASSERT_EQ(w.change_applier(), static_cast<ChangeApplier*>(&w.dispatcher()));
    w.dispatcher().set_asker([](const Question&) { return false; });
    // Everything quiet, and the pill says so; only a repaint after the
    // change can make it say otherwise.
    quiet::set_all(config, true);
    w.pause()._refresh_dnd_button();
    QWidget* pill = w.header_parts().dnd_btn;
    ASSERT_TRUE(pill);
    ASSERT_EQ(pill->toolTip(), QString::fromLatin1(dashboard::ALL_QUIET_TIP));

    const ApplyResult r = w.change_applier()->apply_ai_changes(
        json::array({{{"action", "add_blocked_app"}, {"value", "steam"}}, {{"action", "clear_quiet"}}}),
        change_sources::CHAT_CARD);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(config.get({"apps", "blocked"}, json()), json::array({"steam"}));
    EXPECT_EQ(list_refreshes, 1);
    EXPECT_EQ(pill->toolTip(), QString::fromLatin1(dashboard::DND_TIP));
    ASSERT_EQ(log.recent(5).size(), 2u);
    EXPECT_EQ(log.recent(5).back()["summary"], "Steam is blocked.");
    theme::motion::set_reduce_motion(false);
}

class OneBrowser final : public LocalClientRegistry {
public:
    std::map<std::string, std::string> browser_characters() override { return {}; }
    std::vector<LocalClient> browser_clients() override {
        LocalClient chrome;
        chrome.claimed = true;
        chrome.browser = "Chrome";
        chrome.extension_version = "0.9.0";
        return {chrome};
    }
};

// A part of a site is blocked only where a browser can keep it: the
// window's dispatcher asks the services the window was made with, and a
// window made with none knows no browser.
TEST(WindowDispatcher, APartOfASiteIsBlockedOnlyWhenTheWindowsBrowsersCanKeepIt) {
    BrowserServices chrome;
    chrome.get_registry = [reg = std::make_shared<OneBrowser>()](ConfigManager&) { return reg; };
    chrome = with_defaults(std::move(chrome));
    struct Case {
        const char* name;
        const BrowserServices* browsers;
        json blocked;
    };
    const Case cases[] = {
        {"a connected browser that can", &chrome, json::array({"youtube.com/shorts"})},
        {"no browser services", nullptr, json::array()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvane::test::TempDir dir;
        ConfigManager config(dir.file("config.json"), default_config());
        settings::websites_blocked.set(config, json::array());
        dashboard::WindowStores stores;
        stores.browsers = c.browsers;
        dashboard::Dashboard w(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, stores, orvane::test::placeholder_pages());
        w.dispatcher().set_asker([](const Question&) { return false; });
        w.change_applier()->apply_ai_changes(
            json::array({{{"action", "add_blocked_website"}, {"value", "https://www.youtube.com/shorts"}}}),
            change_sources::CHAT_CARD);
        EXPECT_EQ(settings::websites_blocked.get(config), c.blocked);
    }
}

}  // namespace
}  // namespace orvane::gui::companion
