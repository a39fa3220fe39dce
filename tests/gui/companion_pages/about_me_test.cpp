// The About me page offscreen over a temporary configuration: the example
// while the box is blank, Save and what a restart shows, the draft offer
// under the box (and the page without it when it cannot be built), and the
// one companion window that "Pop out companion" brings forward.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <stdexcept>

#include "ai/conversation_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/log_watch.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/companion_chat/companion_pages/about_me.h"
#include "gui/companion_chat/companion_pages/companion_tab.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/goal_draft_ui/goal_draft_ui.h"
#include "gui/theme/motion.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::gui::companion_pages {
namespace {

struct AboutMeTest : ::testing::Test {
    os::fake::ScopedFakePlatform fp;
    test::TempDir dir;
    std::unique_ptr<ConfigManager> config = std::make_unique<ConfigManager>(dir.file("config.json"), default_config());
    std::unique_ptr<dashboard::Dashboard> window;

    AboutMeTest() {
        theme::motion::set_reduce_motion(true);
        window = std::make_unique<dashboard::Dashboard>(orvane::test::program_ports(), orvane::test::bare_frame(), config.get(), false, dashboard::WindowStores{}, orvane::test::placeholder_pages());
    }
    ~AboutMeTest() override {
        theme::motion::set_reduce_motion(false);
    }
    // The program again over the same file.
    void restart() {
        window.reset();
        config = std::make_unique<ConfigManager>(dir.file("config.json"), default_config());
        window = std::make_unique<dashboard::Dashboard>(orvane::test::program_ports(), orvane::test::bare_frame(), config.get(), false, dashboard::WindowStores{}, orvane::test::placeholder_pages());
    }
};

TEST_F(AboutMeTest, TheExampleShowsOnlyWhileTheBoxIsBlank) {
    AboutMePage page(*window);
    page.show();
    EXPECT_TRUE(page.example()->isVisible());
    EXPECT_EQ(page.box()->placeholderText(), QString::fromLatin1(ABOUT_ME_PLACEHOLDER));
    QTest::keyClicks(page.box(), QStringLiteral("a"));
    EXPECT_FALSE(page.example()->isVisible());
    QTest::keyClick(page.box(), Qt::Key_Backspace);
    EXPECT_TRUE(page.example()->isVisible());
    page.box()->setPlainText(QStringLiteral("  \n\t "));
    EXPECT_TRUE(page.example()->isVisible()) << "blanks count as empty";
    // A page built over saved words starts without it.
    config->set({"goals"}, "I write books.");
    AboutMePage filled(*window);
    filled.show();
    EXPECT_EQ(filled.box()->toPlainText(), "I write books.");
    EXPECT_FALSE(filled.example()->isVisible());
}

TEST_F(AboutMeTest, SaveStoresTheWordsTrimmedAndTheCheckinChoice) {
    {
        AboutMePage page(*window);
        EXPECT_TRUE(page.smart_checkins()->isChecked()) << "on when never chosen";
        page.box()->setPlainText(QStringLiteral("   "));
        page.save_button()->click();
        EXPECT_EQ(config->get({"goals"}), json(""));
        page.box()->setPlainText(QStringLiteral("\n  I build a side project.  \n"));
        page.smart_checkins()->setChecked(false);
        page.save_button()->click();
        EXPECT_EQ(config->get({"goals"}), json("I build a side project."));
        EXPECT_EQ(config->setting("smart_checkins"), json(false));
        // Leaving without Save keeps nothing.
        page.box()->setPlainText(QStringLiteral("unsaved"));
    }
    restart();
    AboutMePage again(*window);
    EXPECT_FALSE(again.smart_checkins()->isChecked());
    EXPECT_EQ(again.box()->toPlainText(), "I build a side project.");
}

TEST_F(AboutMeTest, TheDraftOfferSitsUnderTheBoxOrThePageShowsWithoutIt) {
    {
        AboutMePage page(*window);
        ASSERT_TRUE(page.offer());
        auto* v = static_cast<QVBoxLayout*>(page.layout());
        EXPECT_EQ(v->indexOf(page.offer()), v->indexOf(page.box()) + 1);
    }
    test::LogWatch watch;
    AboutMePage page(*window, nullptr, [](dashboard::PageHost&, QPlainTextEdit*, QWidget*) -> QWidget* {
        throw std::length_error("no room");
    });
    EXPECT_EQ(page.offer(), nullptr);
    EXPECT_TRUE(page.save_button());
    bool logged = false;
    for (const std::string& line : watch.lines()) logged = logged || line == "my goals offer not built (std::length_error)";
    EXPECT_TRUE(logged);
}

TEST_F(AboutMeTest, ThePageBuiltBeforeTheDraftsStillReceivesThem) {
    // As at start-up: the window's pages first, its goal drafts after.
    dashboard::PageBuilders pages = orvane::test::placeholder_pages();
    pages.goals = [](dashboard::Dashboard& w) { return make_goals_tab(w); };
    dashboard::Dashboard w(orvane::test::program_ports(), orvane::test::bare_frame(), config.get(), false, dashboard::WindowStores{}, std::move(pages));
    AboutMePage* page = about_me_of(w);
    ASSERT_TRUE(page);
    goal_draft_ui::GoalDrafts& drafts = goal_draft_ui::install_goal_drafts(w);
    EXPECT_EQ(drafts.goals_input(), nullptr);
    page->link_drafts();
    EXPECT_EQ(drafts.goals_input(), page->box()) << "a draft is written into the box the person saves from";
}

TEST_F(AboutMeTest, PopOutTwiceLeavesOneCompanionWindowInFront) {
    ai::ConversationStore conversation(dir.file("data/conversation.json"));
    auto chat = std::make_unique<chat::ChatWidget>(window->ui(), *config, &conversation);
    window->set_chat_widget(chat.get());
    auto seams = CompanionTab::window_seams(*window);
    seams.engine = [] { return std::shared_ptr<ai::ChatEngine>(); };
    CompanionTab tab(*window, seams);
    const auto companions = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<chat::ChatWidget*>(w) && w->isVisible()) ++n;
        return n;
    };
    EXPECT_EQ(tab.pop_out_button()->text(), QString::fromLatin1(kPopOut));
    tab.pop_out_button()->click();
    tab.pop_out_button()->click();
    QApplication::processEvents();
    EXPECT_EQ(companions(), 1);
    EXPECT_TRUE(chat->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget*>(chat.get()), 2000);
    // Without a companion window the button does nothing.
    window->set_chat_widget(nullptr);
    chat->hide();
    tab.pop_out_button()->click();
    EXPECT_EQ(companions(), 0);
}

}  // namespace
}  // namespace orvane::gui::companion_pages
