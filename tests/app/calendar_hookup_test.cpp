// The Calendar tab as the start-up builds it inside the main window: the
// Connect Claude button follows Claude Desktop's entry in the local client
// registry, a chip opens Apps & Sites on the inner tab of its kind, the
// window's calendar refresh waits for the page, the planning side's review
// is asked for once, and the goals panel reaches the window's goal drafts
// and carries a goal marked done to today's linked task.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "agent/claude_desktop.h"
#include "agent/client_registry.h"
#include "agent/client_tokens.h"
#include "ai/goal_draft.h"
#include "calendar_wiring.h"
#include "core/config_manager.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "fakes/frame_parts.h"
#include "fakes/later_parts.h"
#include "fakes/page_links.h"
#include "fakes/program_ports.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/calendar_clock/calendar_view/calendar_view.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::app {
namespace {

struct HookupRig {
    os::fake::ScopedFakePlatform os;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    MissionStore missions{dir.file("missions.json")};
    GoalStore goals{dir.file("goals.json")};
    int review_refreshes = 0;
    test::CountingRules rules;
    std::vector<bool>& rules_opened = rules.tabs_shown;  // true: Schedules
    test::GoalDraftsSet drafts;
    QString& draft_state = drafts.state;
    std::unique_ptr<gui::dashboard::Dashboard> window;

    explicit HookupRig(bool with_calendar = true) {
        agent::forget_token_memory();
        gui::dashboard::WindowStores stores;
        stores.mission_store = &missions;
        stores.goal_store = &goals;
        gui::dashboard::PageBuilders pages = orvane::test::placeholder_pages();
        if (with_calendar) {
            CalendarStores cs{.config = &config, .missions = &missions, .goals = &goals};
            cs.refresh_review = [this](gui::dashboard::Dashboard&) { ++review_refreshes; };
            pages.calendar = make_calendar_tab(cs);
        }
        window = std::make_unique<gui::dashboard::Dashboard>(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, stores, std::move(pages));
        rules.attach(*window);
        window->attach_goal_drafts(drafts, drafts);
    }
    ~HookupRig() { agent::forget_token_memory(); }
    gui::calendar_view::CalendarPage* page() { return calendar_of(*window); }
    QString current_tab() const { return window->tabs()->tabText(window->tabs()->currentIndex()); }
};

TEST(CalendarHookup, TheClaudeButtonFollowsClaudeDesktopsEntry) {
    HookupRig rig;
    ASSERT_NE(rig.page(), nullptr);
    QPushButton* button = rig.page()->claude_button();
    EXPECT_EQ(calendar_claude_state(&rig.config), QStringLiteral("connect"));
    EXPECT_EQ(calendar_claude_state(nullptr), QStringLiteral("connect"));
    rig.page()->refresh_claude_button();
    EXPECT_EQ(button->text(), QStringLiteral("Connect Claude"));

    auto registry = agent::get_registry(rig.config);
    const auto [client, key] = agent::pair(*registry);
    EXPECT_EQ(calendar_claude_state(&rig.config), QStringLiteral("connected"));
    rig.page()->refresh_claude_button();
    EXPECT_EQ(button->text(), QStringLiteral("Claude is connected"));

    registry->set_enabled(client.id, false);
    EXPECT_EQ(calendar_claude_state(&rig.config), QStringLiteral("off"));
    // The page's link reaches the page (Settings and Connect Claude call it).
    ASSERT_NE(rig.window->calendar_link(), nullptr);
    rig.window->calendar_link()->refresh_claude_button();
    EXPECT_EQ(button->text(), QStringLiteral("Claude is switched off"));

    // A window without a Calendar page has no link to ask.
    HookupRig bare(false);
    EXPECT_EQ(bare.window->calendar_link(), nullptr);
}

TEST(CalendarHookup, AChipOpensAppsAndSitesOnTheInnerTabOfItsKind) {
    HookupRig rig;
    calendar_open_rules(*rig.window, QStringLiteral("schedule"));
    EXPECT_TRUE(rig.current_tab().contains(QStringLiteral("Apps"))) << rig.current_tab().toStdString();
    calendar_open_rules(*rig.window, QStringLiteral("rule"));
    calendar_open_rules(*rig.window, QStringLiteral("anything else"));
    EXPECT_EQ(rig.rules_opened, (std::vector<bool>{true, false, false}));
}

TEST(CalendarHookup, TheRefreshWaitsForThePageAndTheReviewIsAskedForOnce) {
    HookupRig bare(false);
    bare.window->refresh_calendar();  // no Calendar page: nothing happens
    EXPECT_EQ(bare.page(), nullptr);

    HookupRig rig;
    EXPECT_EQ(rig.review_refreshes, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.review_refreshes, 1);
    const int before = rig.page()->redraws();
    rig.window->refresh_calendar();
    EXPECT_EQ(rig.page()->redraws(), before + 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.review_refreshes, 1);
}

TEST(CalendarHookup, TheGoalsPanelReachesTheDraftsAndTodaysLinkedTask) {
    HookupRig rig;
    rig.draft_state = QStringLiteral("offer");
    rig.page()->refresh();
    QPushButton* offer = nullptr;
    for (QPushButton* b : rig.page()->goals_panel()->findChildren<QPushButton*>())
        if (b->text() == QString::fromLatin1(ai::goal_draft::OFFER_BUTTON)) offer = b;
    ASSERT_NE(offer, nullptr);
    offer->click();
    EXPECT_EQ(rig.drafts.list_asks, std::vector<bool>{true});

    const Goal goal = rig.goals.add("Write notes");
    DailyMission today;
    Task linked;
    linked.title = "Write notes";
    linked.goal_id = goal.id;
    today.tasks.push_back(linked);
    rig.missions.set_mission(today);
    rig.page()->set_goal_done(goal.id, true);
    EXPECT_EQ(rig.missions.today_mission()->tasks.at(0).status, "completed");
    rig.page()->set_goal_done(goal.id, false);
    EXPECT_NE(rig.missions.today_mission()->tasks.at(0).status, "completed");
}

}  // namespace
}  // namespace orvane::app
