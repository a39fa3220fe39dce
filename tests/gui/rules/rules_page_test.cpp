// The Block & limit page, offscreen on a temporary configuration: how each
// rule reads as a row, placeholders, entries of other writers, the block
// behaviour hook over the monitor view the change dispatcher uses (a real
// MonitorAdapter on the fake OS layer's hosts file), the administrator
// banner, and the page inside the main window: the dispatcher's repaint,
// bringing the page forward and the manual warning.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>

#include "core/app_names.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/test_util.h"
#include "gui/nudges/block_behavior_card/block_behavior_card.h"
#include "gui/companion/dispatch_fixture.h"
#include "gui/rules/rules_rig.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/nudges/rules/app_picker.h"
#include "gui/nudges/rules/dialogs.h"
#include "gui/nudges/rules/rules_page.h"
#include "gui/preferences/settings/setting_conflict_notes.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "monitor/enforcer.h"

using namespace orvane;
using namespace orvane::gui::rules;
using orvane::gui::companion::CompanionMonitor;
using orvane::gui::companion::MonitorAdapter;
using orvane::gui::companion::test::CountingMonitor;

using orvane::gui::rules::test::page_rows;
using orvane::gui::rules::test::PageRig;
using orvane::gui::rules::test::row_grey;

namespace {

const char* const kAllLists[] = {APPS_BLOCKED, APPS_MODERATED, APPS_FULLSCREEN, SITES_BLOCKED,
                                 SITES_MODERATED, NEVER_APPS, NEVER_SITES};

}  // namespace

TEST(RulesPage, EveryEmptyListShowsOneGreyPlaceholderThatCannotBeSelected) {
    PageRig rig;
    auto page = rig.page();
    ASSERT_EQ(page->list_widgets().size(), 7u);
    for (const char* path : kAllLists) {
        SCOPED_TRACE(path);
        QListWidget* list = page->list_for(path);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 1);
        QListWidgetItem* item = list->item(0);
        EXPECT_EQ(item->text().toStdString(), empty_state_hint(path));
        EXPECT_EQ(item->flags(), Qt::NoItemFlags);
        EXPECT_TRUE(row_grey(item));
        EXPECT_EQ(rule_value(item), empty_state_hint(path)) << "a placeholder carries no entry";
        EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(list->textElideMode(), Qt::ElideRight);
    }
    EXPECT_NE(empty_state_hint(SITES_BLOCKED).find("(e.g. youtube.com)"), std::string::npos);
}

TEST(RulesPage, LimitedAppsReadTheirLimitsByTheBlockBehaviour) {
    struct Case {
        const char* name;
        json warn_default, close_default;
        const char* mode;
        json own;  // apps.thresholds["discord"]
        const char* row;
    };
    const Case cases[] = {
        {"sound defaults", 5, 10, "warn_first", nullptr, "Discord \u00b7 default times"},
        {"a close not after the warning moves", 20, 10, "warn_first", nullptr,
         "Discord \u00b7 nudge at 20m, closes at 30m after a 5m warning"},
        {"an own warning alone", 5, 10, "close_now", {{"warn_min", 30}}, "Discord \u00b7 nudge at 30m, closes at 35m"},
        {"never close", 5, 10, "never_close", {{"warn_min", 10}, {"hard_min", 30}},
         "Discord \u00b7 nudge at 10m, again at 30m"},
        {"junk thresholds read as none", 5, 10, "warn_first", "junk", "Discord \u00b7 default times"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageRig rig;
        rig.set("apps", "labels", {{"discord", "Discord"}});
        rig.set("apps", "moderated", {"discord"});
        rig.set("settings", "warn_after_minutes", c.warn_default);
        rig.set("settings", "hard_block_after_minutes", c.close_default);
        rig.set("settings", "block_behavior", c.mode);
        rig.set("settings", "block_warning_minutes", 5);
        rig.set("apps", "thresholds", c.own.is_null() ? json::object() : json{{"discord", c.own}});
        auto page = rig.page();
        EXPECT_EQ(page_rows(page->list_for(APPS_MODERATED)), std::vector<std::string>{c.row});
    }
}

TEST(RulesPage, AppRowsByNameWithPatternsWhereTwoReadAlike) {
    PageRig rig;
    rig.set("apps", "blocked", {"steam", "steamwebhelper", "zzqtool"});
    auto page = rig.page();
    EXPECT_EQ(page_rows(page->list_for(APPS_BLOCKED)),
              (std::vector<std::string>{"Steam (steam)", "Steam (steamwebhelper)", "zzqtool"}));
}

TEST(RulesPage, HoursAndFinishedWindowsOnTheBlockedLists) {
    PageRig rig;
    rig.set("apps", "labels", {{"arena", "Battle Arena"}});
    rig.set("apps", "blocked", {"Slack", "arena"});
    rig.set("apps", "block_windows",
            {{"slack", {{"enabled", true}, {"start", "09:00"}, {"end", "17:00"}}},
             {"arena", {{"enabled", true}, {"start", "09:00"}, {"end", "17:00"}, {"on", "2021-09-17"}}}});
    rig.set("websites", "blocked", {"news.example", "off.example"});
    rig.set("websites", "block_windows",
            {{"news.example", {{"enabled", true}, {"start", "22:00"}, {"end", "06:30"}, {"days", {"monday"}}}},
             {"off.example", {{"enabled", false}, {"start", "09:00"}, {"end", "17:00"}}}});
    auto page = rig.page();
    QListWidget* apps = page->list_for(APPS_BLOCKED);
    ASSERT_EQ(apps->count(), 2);
    EXPECT_EQ(apps->item(0)->text().toStdString(), "Slack \u00b7 9:00 AM to 5:00 PM")
        << "the window is found under the entry in lower case";
    EXPECT_FALSE(row_grey(apps->item(0)));
    EXPECT_EQ(apps->item(1)->text().toStdString(), "Battle Arena \u00b7 finished, it ran on September 17");
    EXPECT_TRUE(row_grey(apps->item(1)));
    const auto sites = page_rows(page->list_for(SITES_BLOCKED));
    ASSERT_EQ(sites.size(), 2u);
    EXPECT_EQ(sites[0].rfind("news.example \u00b7 ", 0), 0u);
    EXPECT_NE(sites[0].find("10:00 PM"), std::string::npos);
    EXPECT_EQ(sites[1], "off.example") << "a switched-off window adds nothing";
}

TEST(RulesPage, OnePartOfASiteSaysWhereItWorks) {
    PageRig rig;
    rig.set("websites", "blocked", {"youtube.com/shorts", "news.example"});
    rig.set("websites", "moderated", {"reddit.com/r/all"});
    rig.set("never_block", "websites", {"docs.example/edit"});
    auto page = rig.page();
    QListWidget* blocked = page->list_for(SITES_BLOCKED);
    EXPECT_EQ(blocked->item(0)->text().toStdString(),
              "youtube.com/shorts \u00b7 does nothing yet: it needs Orvane's browser extension, and none of your "
              "browsers has it connected");
    EXPECT_TRUE(row_grey(blocked->item(0)));
    EXPECT_FALSE(row_grey(blocked->item(1)));
    for (const char* path : {SITES_MODERATED, NEVER_SITES}) {
        QListWidgetItem* item = page->list_for(path)->item(0);
        EXPECT_NE(item->text().toStdString().find(std::string(RULE_ROW_SEP) + PART_ELSEWHERE), std::string::npos);
        EXPECT_TRUE(row_grey(item));
    }
}

TEST(RulesPage, EntriesOfOtherWritersAreShownAndKeptAsStored) {
    PageRig rig;
    const json blocked = json::array({"Chrome.EXE", "steam"});
    rig.set("apps", "blocked", blocked);
    rig.set("apps", "fullscreen_only", {"VLC"});
    rig.set("never_block", "apps", {"Code.exe"});
    rig.set("never_block", "websites", {"Docs.Example"});
    rig.set("websites", "moderated", {"x.com", 42});
    const json before = rig.config.data();
    auto page = rig.page();
    page->refresh_all_lists();
    EXPECT_EQ(rig.config.data(), before) << "showing rules writes nothing";
    EXPECT_EQ(rule_value(page->list_for(APPS_BLOCKED)->item(0)), "Chrome.EXE");
    EXPECT_FALSE(page->list_for(APPS_BLOCKED)->item(0)->text().isEmpty());
    EXPECT_EQ(page->list_for(NEVER_SITES)->item(0)->text(), QStringLiteral("Docs.Example"));
    EXPECT_EQ(page->list_for(SITES_MODERATED)->count(), 1) << "a value that is not text is no rule";
    for (const auto& [path, list] : page->list_widgets()) {
        const auto dot = path.find('.');
        const json stored = rig.config.get({path.substr(0, dot), path.substr(dot + 1)}, json::array());
        std::vector<std::string> carried;
        for (int i = 0; i < list->count(); ++i) carried.push_back(rule_value(list->item(i)));
        std::vector<std::string> expected;
        for (const json& v : stored)
            if (v.is_string()) expected.push_back(v.get<std::string>());
        if (expected.empty()) continue;
        EXPECT_EQ(carried, expected) << path;
    }
}

TEST(RulesPage, TheBlockBehaviourHookSavesAndReconcilesTheHostsFileOnce) {
    PageRig rig;
    rig.set("websites", "blocked", {"news.example"});
    auto page = rig.page();
    page->block_behavior_card->radios.at("never_close")->click();
    ASSERT_FALSE(rig.saved.empty());
    EXPECT_EQ(rig.saved.back(), (std::pair<std::string, json>{"block_behavior", "never_close"}));
    EXPECT_EQ(rig.config.get({"settings", "block_behavior"}), "never_close");
    ASSERT_TRUE(PageRig::settled(*page)) << "the hosts file is written on the page's worker";
    EXPECT_EQ(rig.monitor->syncs, 1);
    page->on_block_behavior_changed("block_warning_minutes", 2);
    ASSERT_TRUE(PageRig::settled(*page));
    EXPECT_EQ(rig.monitor->syncs, 1) << "only the behaviour itself moves website blocks";

    PageRig bare;
    bare.with_monitor = false;
    auto alone = bare.page();
    alone->on_block_behavior_changed("block_behavior", "close_now");
    EXPECT_EQ(bare.config.get({"settings", "block_behavior"}), "close_now");
    ASSERT_TRUE(PageRig::settled(*alone));
    EXPECT_EQ(bare.monitor->syncs, 0);
}

TEST(RulesPage, TheAdministratorBannerNamesWhatIsMissing) {
    PageRig rig;
    EXPECT_EQ(rig.page(true)->admin_banner, nullptr);
    auto no_restart = rig.page(false, false);
    ASSERT_NE(no_restart->admin_banner, nullptr);
    EXPECT_EQ(no_restart->admin_button, nullptr);
    EXPECT_EQ(no_restart->admin_banner->findChild<QLabel*>(QStringLiteral("adminNotice"))->text().toStdString(),
              ADMIN_NOTICE_NO_RESTART);
    auto restart = rig.page(false, true);
    ASSERT_NE(restart->admin_button, nullptr);
    EXPECT_EQ(restart->admin_banner->findChild<QLabel*>(QStringLiteral("adminNotice"))->text().toStdString(),
              ADMIN_NOTICE);
    restart->admin_button->click();
    EXPECT_EQ(rig.restarts, 1);
}

TEST(RulesPage, ButtonsArePlacedAndAct) {
    PageRig rig;
    rig.set("settings", "browser_site_notice_minutes", 0);
    auto page = rig.page();
    auto words = [&](const std::string& key) {
        std::vector<std::string> out;
        for (QPushButton* b : page->buttons().at(key)) {
            out.push_back(b->text().toStdString());
            EXPECT_TRUE(b->isEnabled());
        }
        return out;
    };
    EXPECT_EQ(words(APPS_BLOCKED), (std::vector<std::string>{"+ Add", "Block hours\u2026", "Remove"}));
    EXPECT_EQ(words(APPS_MODERATED), (std::vector<std::string>{"+ Add", "Time limit\u2026", "Limit hours\u2026", "Remove"}));
    EXPECT_EQ(words(APPS_FULLSCREEN), (std::vector<std::string>{"+ Add", "Remove"}));
    EXPECT_EQ(words("never_block"), (std::vector<std::string>{"+ Add app", "+ Add website", "Remove"}));
    EXPECT_EQ(page->moderated_sites_subtitle->text().toStdString(),
              "Mentions are switched off, so nothing on this list is timed. They still count as a distraction.");
}

TEST(RuleRows, RowTextAndFallbacks) {
    EXPECT_EQ(rule_row("Steam", {"  ", " 9:00 AM to 5:00 PM ", ""}), "Steam \u00b7 9:00 AM to 5:00 PM");
    EXPECT_EQ(rule_row("Steam"), "Steam");
    QListWidgetItem bare(QStringLiteral("Google Chrome  (chrome)"));
    EXPECT_EQ(rule_value(&bare), "Google Chrome");
    EXPECT_EQ(rule_value(nullptr), "");
    EXPECT_EQ(fmt_block_window(json{{"enabled", true}, {"start", "13:05"}, {"end", "13:05"}}),
              "1:05 PM to 1:05 PM");
    EXPECT_EQ(fmt_block_window(json{{"enabled", true}, {"start", "00:00"}, {"end", "00:00"}}), "12:00 AM to 12:00 AM");
    EXPECT_EQ(limits_phrase("warn_first", 7.5, 20, 2), "nudge at 7.5m, closes at 22m after a 2m warning");
}

// ------------------------------------------------------- inside the window

using orvane::gui::rules::test::WindowRig;

TEST(RulesInWindow, AChangeAppliedByTheDispatcherRepaintsThePage) {
    WindowRig rig;
    auto window = rig.make();
    RulesPage* page = gui::rules::rules_page_of(*window);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->list_for(APPS_BLOCKED)->item(0)->flags(), Qt::NoItemFlags);
    const int history_repaints_before = rig.parts.history_repaints;
    window->dispatcher().apply_ai_changes(json::array({{{"action", "add_blocked_app"}, {"value", "Steam.exe"}},
                                                       {{"action", "add_blocked_website"}, {"value", "news.example"}}}),
                                          "chat_card");
    QListWidget* apps = page->list_for(APPS_BLOCKED);
    ASSERT_EQ(apps->count(), 1);
    EXPECT_EQ(rule_value(apps->item(0)), "Steam.exe") << "the row carries the entry as the dispatcher stored it";
    EXPECT_EQ(apps->item(0)->text(), QStringLiteral("Steam"));
    EXPECT_EQ(rule_value(page->list_for(SITES_BLOCKED)->item(0)), "news.example");
    EXPECT_GE(rig.parts.history_repaints, history_repaints_before + 1) << "the page's repaint after companion changes repaints the History page too";
}

TEST(RulesInWindow, BringingThePageForwardAndTheManualWarning) {
    WindowRig rig;
    auto window = rig.make();
    QTabWidget* inner = apps_sites_tabs_of(*window);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->tabText(0), QStringLiteral("Block && limit"));
    EXPECT_EQ(inner->tabText(1), QStringLiteral("Schedules"));
    window->tabs()->setCurrentIndex(0);
    window->show_apps_sites_page(true);
    EXPECT_EQ(window->tabs()->tabText(window->tabs()->currentIndex()).toLower().contains(QStringLiteral("apps")), true);
    EXPECT_EQ(inner->currentIndex(), 1);
    window->show_apps_sites_page();
    EXPECT_EQ(inner->currentIndex(), 0);

    rig.set("apps", "blocked", {"steam"});
    window->refresh_all_lists();
    QListWidget* apps = rules_page_of(*window)->list_for(APPS_BLOCKED);
    apps->item(0)->setSelected(true);
    QSignalSpy spy(window.get(), &gui::dashboard::Dashboard::manual_warning);
    QString started;
    rig.ports.answer = [&](QDialog& dialog) {
        auto* d = qobject_cast<ManualWarningDialog*>(&dialog);
        if (!d) return int(QDialog::Rejected);
        started = d->message->toPlainText();
        d->type->setCurrentIndex(1);
        return int(QDialog::Accepted);
    };
    warn_selected_item(window->ui(), *window, apps);
    EXPECT_TRUE(started.contains(QStringLiteral("steam")));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(1).toString(), QStringLiteral("block"));

    rig.ports.answer = [&](QDialog& dialog) {
        auto* d = qobject_cast<ManualWarningDialog*>(&dialog);
        EXPECT_NE(d, nullptr);
        if (d) EXPECT_TRUE(d->message->toPlainText().isEmpty()) << "no target starts empty";
        return int(QDialog::Accepted);
    };
    warn_selected_item(window->ui(), *window, nullptr);
    EXPECT_EQ(spy.count(), 1) << "an empty message sends nothing";
}

TEST(RulesInWindow, TheRuleDialogsRunThroughTheWindowsPorts) {
    WindowRig rig;
    rig.set("apps", "blocked", {"steam"});
    auto window = rig.make();
    RulesPage* page = rules_page_of(*window);
    ASSERT_NE(page, nullptr);
    QListWidget* apps = page->list_for(APPS_BLOCKED);
    ASSERT_EQ(apps->count(), 1);
    apps->item(0)->setSelected(true);
    const json before = rig.config.get({"apps", "block_windows"});
    page->edit_block_hours(apps);
    EXPECT_EQ(rig.ports.titles.size(), 1) << "the hours dialog ran through the window's ports";
    EXPECT_EQ(rig.config.get({"apps", "block_windows"}), before) << "cancelled: nothing saved";

    // So does the app picker: typed into and accepted there, the app is blocked.
    rig.ports.answer = [](QDialog& d) {
        auto* picker = qobject_cast<AppPickerDialog*>(&d);
        if (!picker) return int(QDialog::Rejected);
        picker->search->setText(QStringLiteral("zzqeditor"));
        picker->try_accept();
        return picker->result();
    };
    for (QPushButton* b : page->buttons().at(APPS_BLOCKED))
        if (b->text() == QStringLiteral("+ Add")) b->click();
    ASSERT_EQ(rig.ports.titles.size(), 2);
    EXPECT_EQ(rig.ports.titles.last(), QString::fromLatin1(PICKER_TITLE));
    EXPECT_EQ(rig.config.get({"apps", "blocked"}), json({"steam", "zzqeditor"}));
}

TEST(RulesInWindow, TheBlockCardCarriesTheWindowsNoteAndIsAJumpTarget) {
    WindowRig rig;
    rig.config.set({"settings", "auto_enforce_enabled"}, true);
    rig.config.set({"settings", "block_behavior"}, "never_close");
    auto window = rig.make();
    QCoreApplication::processEvents();
    gui::settings_page::SettingConflictNotes* notes = window->setting_notes();
    ASSERT_NE(notes, nullptr);
    QWidget* slot = notes->slot_for({QStringLiteral("rules.block_behavior")});
    ASSERT_NE(slot, nullptr);
    RulesPage* page = rules_page_of(*window);
    EXPECT_TRUE(page->block_behavior_card->isAncestorOf(slot));
    EXPECT_TRUE(gui::settings_page::SettingConflictNotes::slot_is_showing(slot));
    QStringList jumps;
    for (auto* b : slot->findChildren<QPushButton*>(QStringLiteral("settingConflictJump"))) jumps << b->text();
    EXPECT_EQ(jumps, QStringList{QStringLiteral("Go to Auto-enforce")});
    // The app lists' slot waits for a disagreement of its own.
    QWidget* apps = notes->slot_for({QStringLiteral("rules.app_rules")});
    ASSERT_NE(apps, nullptr);
    EXPECT_TRUE(apps->isHidden());

    // A note elsewhere brings the page forward at the never-close choice.
    window->tabs()->setCurrentIndex(0);
    EXPECT_TRUE(notes->jump_to_setting_anchor(QStringLiteral("rules.block_behavior")));
    EXPECT_TRUE(window->tabs()->tabText(window->tabs()->currentIndex()).contains(QStringLiteral("Apps")));

    // Switching auto-enforce off elsewhere takes the note away at the next poll.
    rig.config.set({"settings", "auto_enforce_enabled"}, false);
    window->poll_setting_conflicts();
    EXPECT_TRUE(slot->isHidden());
}
