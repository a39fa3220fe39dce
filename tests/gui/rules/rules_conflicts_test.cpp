// Rules that fight each other on the Block & limit page, offscreen on a
// temporary configuration: the marks on both sides, the banner, the note
// under a list with its jump, and how a change that ends a clash clears
// them at once.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "gui/rules/rules_rig.h"
#include "core/rule_words.h"

using namespace orvane;
using namespace orvane::gui::rules;
using orvane::gui::rules::test::PageRig;
using orvane::gui::rules::test::row_colour;

namespace {

const QColor kConflictRed{QLatin1String(rule_words::CONFLICT_RED)};
const QColor kConflictAmber{QLatin1String(rule_words::CONFLICT_AMBER)};

QListWidgetItem* conflicts_row(RulesPage& page, const char* path, const std::string& entry) {
    QListWidget* list = page.list_for(path);
    for (int i = 0; i < list->count(); ++i)
        if (rule_value(list->item(i)) == entry) return list->item(i);
    return nullptr;
}

QListWidgetItem* conflicts_current(RulesPage& page, const char* path) {
    const auto items = page.list_for(path)->selectedItems();
    return items.isEmpty() ? nullptr : items.front();
}

std::string banner_colour(RulesPage& page) { return page.conflict_line->styleSheet().toStdString(); }

}  // namespace

TEST(RuleConflictsOnPage, NeverBlockedAndBlockedMarksBothRedAndShowMeLandsOnTheNeverRow) {
    PageRig rig;
    rig.set("never_block", "apps", {"chrome"});
    rig.set("apps", "blocked", {"chrome"});
    auto page = rig.page();
    QListWidgetItem* never = conflicts_row(*page, NEVER_APPS, "chrome");
    QListWidgetItem* blocked = conflicts_row(*page, APPS_BLOCKED, "chrome");
    ASSERT_TRUE(never && blocked);
    for (QListWidgetItem* item : {never, blocked}) {
        EXPECT_EQ(item->text(), QStringLiteral("!  Google Chrome")) << "marked, and still read by the app's name";
        EXPECT_EQ(row_colour(item), kConflictRed);
        EXPECT_FALSE(item->toolTip().isEmpty());
    }
    EXPECT_FALSE(page->conflict_banner->isHidden());
    EXPECT_EQ(page->conflict_line->text(), QStringLiteral("1 rule here fights another one."));
    EXPECT_NE(banner_colour(*page).find(rule_words::CONFLICT_RED), std::string::npos);

    page->show_me_button->click();
    EXPECT_EQ(rig.pages_shown, std::vector<bool>{false}) << "Block & limit comes forward";
    EXPECT_EQ(conflicts_current(*page, NEVER_APPS), never);
    EXPECT_EQ(page->list_for(NEVER_APPS)->currentItem(), never);
}

TEST(RuleConflictsOnPage, TheNoteUnderAListJumpsToTheOtherSide) {
    PageRig rig;
    rig.set("never_block", "apps", {"chrome"});
    rig.set("apps", "blocked", {"slack", "chrome"});
    auto page = rig.page();
    const auto& blocked_note = page->conflict_notes().at(APPS_BLOCKED);
    const auto& never_note = page->conflict_notes().at(NEVER_APPS);
    EXPECT_TRUE(blocked_note.holder->isHidden());

    conflicts_row(*page, APPS_BLOCKED, "slack")->setSelected(true);
    EXPECT_TRUE(blocked_note.holder->isHidden()) << "a row that fights nothing has no note";

    page->list_for(APPS_BLOCKED)->clearSelection();
    conflicts_row(*page, APPS_BLOCKED, "chrome")->setSelected(true);
    ASSERT_FALSE(blocked_note.holder->isHidden());
    EXPECT_FALSE(blocked_note.message->text().isEmpty());
    EXPECT_EQ(blocked_note.button->text(), QStringLiteral("Go to the never block list for apps"));

    blocked_note.button->click();
    EXPECT_EQ(conflicts_current(*page, NEVER_APPS), conflicts_row(*page, NEVER_APPS, "chrome"));
    EXPECT_FALSE(never_note.holder->isHidden());
    EXPECT_EQ(never_note.button->text(), QStringLiteral("Go to Blocked Apps"));
    EXPECT_EQ(never_note.message->text(), blocked_note.message->text());
}

TEST(RuleConflictsOnPage, WhatEndsOrNeverStartsAClash) {
    PageRig rig;
    rig.set("apps", "blocked", {"steam"});
    rig.set("apps", "moderated", {"steam"});
    auto page = rig.page();
    ASSERT_TRUE(conflicts_row(*page, APPS_MODERATED, "steam")->text().startsWith(QStringLiteral("!  ")));
    ASSERT_FALSE(page->conflict_banner->isHidden());

    // Block hours make the block part-time: nothing fights any more.
    rig.set("apps", "block_windows", {{"steam", {{"enabled", true}, {"start", "09:00"}, {"end", "17:00"}}}});
    const int polls = rig.setting_polls;
    page->refresh_conflict_marks();
    EXPECT_FALSE(conflicts_row(*page, APPS_BLOCKED, "steam")->text().startsWith(QStringLiteral("!")));
    EXPECT_FALSE(conflicts_row(*page, APPS_MODERATED, "steam")->text().startsWith(QStringLiteral("!")));
    EXPECT_TRUE(page->conflict_banner->isHidden());
    EXPECT_EQ(rig.setting_polls, polls + 1) << "the setting-conflict notes are repainted too";

    // In never-close nothing is closed, so a limit on a never-blocked app is no clash.
    PageRig calm;
    calm.set("settings", "block_behavior", "never_close");
    calm.set("never_block", "apps", {"discord"});
    calm.set("apps", "moderated", {"discord"});
    auto quiet = calm.page();
    EXPECT_FALSE(conflicts_row(*quiet, APPS_MODERATED, "discord")->text().startsWith(QStringLiteral("!")));
    EXPECT_FALSE(conflicts_row(*quiet, NEVER_APPS, "discord")->text().startsWith(QStringLiteral("!")));
    EXPECT_TRUE(quiet->conflict_banner->isHidden());
}

TEST(RuleConflictsOnPage, APartInsideAWholeBlockedSiteIsAmber) {
    PageRig rig;
    rig.set("websites", "blocked", {"youtube.com", "youtube.com/shorts"});
    auto page = rig.page();
    for (const char* entry : {"youtube.com", "youtube.com/shorts"}) {
        QListWidgetItem* item = conflicts_row(*page, SITES_BLOCKED, entry);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->text().startsWith(QStringLiteral("!  "))) << entry;
        EXPECT_EQ(row_colour(item), kConflictAmber) << entry;
    }
    EXPECT_EQ(page->conflict_line->text(), QStringLiteral("1 rule here does nothing."));
    EXPECT_NE(banner_colour(*page).find(rule_words::CONFLICT_AMBER), std::string::npos);
}

TEST(RuleConflictsOnPage, RemovingOneSideUnmarksTheOtherAndHidesTheBanner) {
    PageRig rig;
    rig.set("never_block", "websites", {"reddit.com"});
    rig.set("websites", "blocked", {"reddit.com", "news.example"});
    auto page = rig.page();
    ASSERT_TRUE(conflicts_row(*page, NEVER_SITES, "reddit.com")->text().startsWith(QStringLiteral("!  ")));
    rig.set("websites", "blocked", {"news.example"});
    page->refresh_conflict_marks();
    EXPECT_EQ(conflicts_row(*page, NEVER_SITES, "reddit.com")->text(), QStringLiteral("reddit.com"));
    EXPECT_TRUE(page->conflict_banner->isHidden());
}

TEST(RuleConflictsOnPage, AFinderThatFailsReadsAsNoConflicts) {
    PageRig rig;
    rig.set("never_block", "apps", {"chrome"});
    rig.set("apps", "blocked", {"chrome"});
    auto page = rig.page();
    page->read_conflicts = [](const ConfigManager&) -> std::vector<rule_conflicts::Conflict> {
        throw std::runtime_error("unreadable");
    };
    page->refresh_conflict_marks();
    EXPECT_EQ(conflicts_row(*page, APPS_BLOCKED, "chrome")->text(), QStringLiteral("Google Chrome"));
    EXPECT_TRUE(page->conflict_banner->isHidden());
    EXPECT_FALSE(page->jump_to_first_conflict());
}
