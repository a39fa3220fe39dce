// Adding, removing and restoring rules on the Block & limit page, offscreen
// on a temporary configuration with the enforcer writing a hosts file in
// the temporary folder: a whole site or one part of it, what a block that
// could not be written says, removal with undo and redo through the main
// window, and the limit and hours dialogs of a selected rule.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "core/settings.h"
#include "fakes/log_watch.h"
#include "gui/nudges/rules/app_picker.h"
#include "gui/nudges/rules/dialogs.h"
#include "gui/rules/rules_rig.h"
#include "monitor/browser_seam.h"

using namespace orvane;
using namespace orvane::gui::rules;
using orvane::gui::rules::test::page_rows;
using orvane::gui::rules::test::PageRig;
using orvane::gui::rules::test::row_grey;
using orvane::gui::rules::test::WindowRig;

namespace {

// Answers the website dialog with `typed`.
std::function<int(QDialog&)> editing_types(const char* typed) {
    return [typed](QDialog& d) {
        dynamic_cast<AddItemDialog&>(d).input->setText(QString::fromUtf8(typed));
        return int(QDialog::Accepted);
    };
}

json editing_list(const ConfigManager& config, const char* section, const char* key) {
    return config.get({section, key}, json());
}

QListWidgetItem* editing_row(QListWidget* list, const std::string& entry) {
    for (int i = 0; i < list->count(); ++i)
        if (rule_value(list->item(i)) == entry) return list->item(i);
    return nullptr;
}

QPushButton* editing_button(RulesPage& page, const std::string& key, const char* text) {
    for (QPushButton* b : page.buttons().at(key))
        if (b->text() == QString::fromUtf8(text)) return b;
    return nullptr;
}

// A browser registry with one copy of the extension that can block parts of sites.
class EditingBrowsers final : public LocalClientRegistry {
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

// Services whose registry knows that one browser.
BrowserServices editing_browser() {
    BrowserServices s;
    auto reg = std::make_shared<EditingBrowsers>();
    s.get_registry = [reg](ConfigManager&) { return reg; };
    return with_defaults(std::move(s));
}

}  // namespace

TEST(AddingRules, AFullAddressIsSavedAsItsHostAndBlockedAtOnce) {
    PageRig rig;
    auto page = rig.page();
    rig.answer_dialog = editing_types("https://www.Example.com/");
    editing_button(*page, SITES_BLOCKED, "+ Add")->click();
    ASSERT_TRUE(PageRig::settled(*page));
    EXPECT_EQ(editing_list(rig.config, "websites", "blocked"), json{"example.com"});
    EXPECT_TRUE(rig.asked.empty());
    EXPECT_TRUE(rig.informs.empty());
    EXPECT_NE(rig.hosts_text().find("example.com"), std::string::npos);
    EXPECT_EQ(rule_value(page->list_for(SITES_BLOCKED)->item(0)), "example.com");

    editing_button(*page, SITES_BLOCKED, "+ Add")->click();
    ASSERT_TRUE(PageRig::settled(*page));
    EXPECT_EQ(editing_list(rig.config, "websites", "blocked"), json{"example.com"}) << "a duplicate add is silent";
    EXPECT_TRUE(rig.informs.empty());
}

TEST(AddingRules, OnePartOfASiteOnAListThatCannotTakeIt) {
    for (const int answer : {0, 1}) {
        PageRig rig;
        auto page = rig.page();
        rig.answer_dialog = editing_types("youtube.com/shorts");
        rig.answer_ask = [answer](const PageRig::Asked&) { return answer; };
        editing_button(*page, SITES_MODERATED, "+ Add")->click();
        ASSERT_EQ(rig.asked.size(), 1u);
        EXPECT_EQ(rig.asked[0].title, "One part of a site");
        EXPECT_EQ(rig.asked[0].body,
                  "Orvane can only limit a whole site, so just /shorts on youtube.com is not possible.\n\nShould "
                  "Orvane limit all of youtube.com instead?");
        EXPECT_EQ(rig.asked[0].buttons, (std::vector<std::string>{"Yes, all of youtube.com", "No, leave it"}));
        EXPECT_EQ(rig.asked[0].default_index, 0);
        EXPECT_EQ(editing_list(rig.config, "websites", "moderated"),
                  answer == 0 ? json{"youtube.com"} : json::array());
    }
    PageRig rig;
    rig.answer_ask = [](const PageRig::Asked&) { return 0; };
    EXPECT_EQ(rig.page()->whole_site_or_ask("docs.example/edit", NEVER_SITES), "docs.example");
    EXPECT_NE(rig.asked.back().body.find("Should Orvane spare all of docs.example instead?"), std::string::npos);
}

TEST(AddingRules, JustOnePartWithACapableBrowserTouchesNoHostsFile) {
    PageRig rig;
    rig.browsers = editing_browser();
    auto page = rig.page();
    const std::string hosts_before = rig.hosts_text();
    rig.answer_dialog = editing_types("youtube.com/shorts");
    rig.answer_ask = [](const PageRig::Asked& a) {
        EXPECT_EQ(a.buttons, (std::vector<std::string>{"Just /shorts", "All of youtube.com", "Cancel"}));
        EXPECT_EQ(a.default_index, 0);
        EXPECT_NE(a.body.find("Just /shorts on youtube.com can be blocked, only in Chrome"), std::string::npos);
        return 0;
    };
    editing_button(*page, SITES_BLOCKED, "+ Add")->click();
    EXPECT_EQ(page->hosts_jobs_in_flight(), 0) << "one part never goes to the hosts file";
    ASSERT_TRUE(PageRig::settled(*page));
    EXPECT_EQ(editing_list(rig.config, "websites", "blocked"), json{"youtube.com/shorts"});
    EXPECT_EQ(rig.hosts_text(), hosts_before);
    EXPECT_TRUE(rig.informs.empty());

    rig.answer_ask = [](const PageRig::Asked&) { return 1; };
    EXPECT_EQ(page->whole_site_or_ask("reddit.com/r/all", SITES_BLOCKED), "reddit.com");
    rig.answer_ask = [](const PageRig::Asked&) { return 2; };
    EXPECT_EQ(page->whole_site_or_ask("reddit.com/r/all", SITES_BLOCKED), "");
}

TEST(AddingRules, ABlockThatCouldNotBeWrittenStaysListedAndSaysWhy) {
    struct Case {
        const char* name;
        bool admin;
        std::optional<bool> managed;
        bool can_restart;
        int answer;
        const char* says;  // in the box (inform) or the question (ask)
        bool asks;
        int restarts;
    };
    const Case cases[] = {
        {"not writable, no restart here", false, false, false, -1, HOSTS_NOT_WRITABLE, false, 0},
        {"not writable, restart offered and taken", false, false, true, 0, "Restart Orvane as administrator", true, 1},
        {"not writable, restart declined", false, false, true, 1, "Restart Orvane as administrator", true, 0},
        {"a managed computer", true, true, false, -1, managed_machine::WEBSITES_OFF, false, 0},
        {"system changes switched off", true, false, true, -1, SYSTEM_CHANGES_OFF, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageRig rig;
        rig.fake.fake.machine.admin = c.admin;
        rig.fake.fake.machine.managed = c.managed;
        const bool changes_off = std::string(c.says) == SYSTEM_CHANGES_OFF;
        rig.system_changes = !changes_off;
        if (changes_off) rig.fake.fake.hosts.write_outcome = os::HostsWrite::Denied;
        managed_machine::forget();
        orvane::test::LogWatch watch;
        auto page = rig.page(true, c.can_restart);
        rig.answer_dialog = editing_types("news.example");
        rig.answer_ask = [&](const PageRig::Asked& a) {
            EXPECT_EQ(a.buttons.at(0), "Restart as administrator");
            return c.answer;
        };
        editing_button(*page, SITES_BLOCKED, "+ Add")->click();
        ASSERT_TRUE(PageRig::settled(*page));
        EXPECT_EQ(editing_list(rig.config, "websites", "blocked"), json{"news.example"}) << "the rule stays";
        EXPECT_EQ(rig.hosts_text().find("news.example"), std::string::npos);
        if (c.asks) {
            ASSERT_EQ(rig.asked.size(), 1u);
            EXPECT_NE(rig.asked[0].body.find(c.says), std::string::npos);
            EXPECT_EQ(rig.asked[0].body.find("run.bat"), std::string::npos);
        } else {
            ASSERT_EQ(rig.informs.size(), 1u);
            EXPECT_EQ(rig.informs[0], (std::pair<std::string, std::string>{"Website blocking", c.says}));
        }
        EXPECT_EQ(rig.restarts, c.restarts);
        // The log has the reason too, not only the box.
        EXPECT_NE(watch.line_with("a website block was listed but not applied ("), "");
        if (changes_off) {
            EXPECT_NE(watch.line_with("system changes are switched off"), "");
        }
    }

    PageRig calm;
    calm.set("settings", "block_behavior", "never_close");
    calm.fake.fake.machine.admin = false;
    auto page = calm.page();
    calm.answer_dialog = editing_types("news.example");
    editing_button(*page, SITES_BLOCKED, "+ Add")->click();
    EXPECT_EQ(page->hosts_jobs_in_flight(), 0) << "in never-close nothing is tried";
    ASSERT_TRUE(PageRig::settled(*page));
    EXPECT_TRUE(calm.informs.empty());
    EXPECT_TRUE(calm.asked.empty());
    EXPECT_EQ(editing_list(calm.config, "websites", "blocked"), json{"news.example"});
}

TEST(AddingRules, APickedAppIsSavedWithItsName) {
    PageRig rig;
    auto page = rig.page();
    rig.answer_dialog = [](QDialog& d) {
        auto* picker = qobject_cast<AppPickerDialog*>(&d);
        if (!picker) return int(QDialog::Rejected);
        picker->chosen_pattern = "zzqeditor";
        picker->chosen_label = "Zed Editor";
        return int(QDialog::Accepted);
    };
    editing_button(*page, APPS_BLOCKED, "+ Add")->click();
    EXPECT_EQ(rig.dialogs_run, std::vector<std::string>{PICKER_TITLE}) << "the picker runs as every rule dialog does";
    EXPECT_EQ(editing_list(rig.config, "apps", "blocked"), json{"zzqeditor"});
    EXPECT_EQ(rig.config.get({"apps", "labels", "zzqeditor"}), "Zed Editor");
    EXPECT_EQ(page->list_for(APPS_BLOCKED)->item(0)->text(), QStringLiteral("Zed Editor"));
    rig.answer_dialog = {};
    editing_button(*page, APPS_BLOCKED, "+ Add")->click();
    EXPECT_EQ(editing_list(rig.config, "apps", "blocked"), json{"zzqeditor"}) << "no pick, no rule";
}

TEST(RemovingRules, ALimitedAppComesBackWithItsLimitAndHoursAndGoesAgain) {
    WindowRig rig;
    const json limit = {{"warn_min", 10}, {"hard_min", 30}};
    const json hours = {{"enabled", true}, {"start", "09:00"}, {"end", "17:00"}};
    rig.set("apps", "moderated", {"Discord", "slack"});
    rig.set("apps", "thresholds", {{"Discord", limit}});
    rig.set("apps", "moderate_windows", {{"discord", hours}});
    auto window = rig.make();
    RulesPage* page = rules_page_of(*window);
    QListWidget* list = page->list_for(APPS_MODERATED);
    editing_row(list, "Discord")->setSelected(true);
    editing_button(*page, APPS_MODERATED, "Remove")->click();
    EXPECT_EQ(editing_list(rig.config, "apps", "moderated"), json{"slack"});
    EXPECT_EQ(rig.config.get({"apps", "thresholds"}), json::object());
    EXPECT_EQ(rig.config.get({"apps", "moderate_windows"}), json::object());

    window->dashboard_undo();
    EXPECT_EQ(editing_list(rig.config, "apps", "moderated"), (json{"slack", "Discord"})) << "back at the end";
    EXPECT_EQ(rig.config.get({"apps", "thresholds", "Discord"}), limit);
    EXPECT_EQ(rig.config.get({"apps", "moderate_windows", "discord"}), hours);
    EXPECT_NE(editing_row(list, "Discord"), nullptr);

    window->dashboard_redo();
    EXPECT_EQ(editing_list(rig.config, "apps", "moderated"), json{"slack"});
    EXPECT_EQ(rig.config.get({"apps", "thresholds"}), json::object());
    EXPECT_EQ(rig.config.get({"apps", "moderate_windows"}), json::object());
}

TEST(RemovingRules, ABlockedSiteLeavesTheHostsFileAndUndoWritesItAgain) {
    WindowRig rig;
    rig.set("websites", "blocked", {"news.example"});
    auto window = rig.make();
    RulesPage* page = rules_page_of(*window);
    ASSERT_TRUE(rig.enforcer->block_website("news.example"));
    ASSERT_NE(rig.hosts_text().find("news.example"), std::string::npos);
    page->list_for(SITES_BLOCKED)->item(0)->setSelected(true);
    editing_button(*page, SITES_BLOCKED, "Remove")->click();
    ASSERT_TRUE(PageRig::settled(*page));
    EXPECT_EQ(rig.hosts_text().find("news.example"), std::string::npos);
    window->dashboard_undo();
    ASSERT_TRUE(PageRig::settled(*page));
    EXPECT_NE(rig.hosts_text().find("news.example"), std::string::npos);
    EXPECT_EQ(editing_list(rig.config, "websites", "blocked"), json{"news.example"});
}

TEST(EditingRules, AnEmptyTimeLimitGoesBackToTheDefaults) {
    PageRig rig;
    rig.set("apps", "labels", {{"discord", "Discord"}});
    rig.set("apps", "moderated", {"discord"});
    rig.set("apps", "thresholds", {{"discord", {{"warn_min", 10}, {"hard_min", 30}}}});
    auto page = rig.page();
    QListWidget* list = page->list_for(APPS_MODERATED);
    list->item(0)->setSelected(true);
    rig.answer_dialog = [](QDialog& d) {
        auto& dialog = dynamic_cast<ThresholdDialog&>(d);
        EXPECT_EQ(dialog.warn_box->text(), QStringLiteral("10"));
        dialog.warn_box->clear();
        dialog.close_box->clear();
        return int(QDialog::Accepted);
    };
    editing_button(*page, APPS_MODERATED, "Time limit\u2026")->click();
    EXPECT_EQ(rig.config.get({"apps", "thresholds"}), json::object());
    EXPECT_EQ(page_rows(list), std::vector<std::string>{"Discord \u00b7 default times"});

    list->item(0)->setSelected(true);
    rig.answer_dialog = [](QDialog& d) {
        dynamic_cast<ThresholdDialog&>(d).close_box->setText(QStringLiteral("45"));
        return int(QDialog::Accepted);
    };
    editing_button(*page, APPS_MODERATED, "Time limit\u2026")->click();
    EXPECT_EQ(rig.config.get({"apps", "thresholds", "discord"}), (json{{"hard_min", 45}}));
}

TEST(EditingRules, HoursSwitchedOffRemoveTheRecord) {
    PageRig rig;
    rig.set("websites", "blocked", {"News.Example"});
    rig.set("websites", "block_windows", {{"news.example", {{"enabled", true}, {"start", "09:00"}, {"end", "17:00"}}}});
    auto page = rig.page();
    QListWidget* list = page->list_for(SITES_BLOCKED);
    ASSERT_NE(list->item(0)->text().toStdString().find("9:00 AM"), std::string::npos);
    list->item(0)->setSelected(true);
    rig.answer_dialog = [](QDialog& d) {
        dynamic_cast<BlockHoursDialog&>(d).enabled_box->setChecked(false);
        return int(QDialog::Accepted);
    };
    const int syncs = rig.monitor->syncs;
    editing_button(*page, SITES_BLOCKED, "Block hours\u2026")->click();
    EXPECT_EQ(rig.dialogs_run.back(), "Block hours for News.Example");
    EXPECT_EQ(rig.config.get({"websites", "block_windows"}), json::object());
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("News.Example"));
    ASSERT_TRUE(PageRig::settled(*page));
    EXPECT_EQ(rig.monitor->syncs, syncs + 1) << "site hours reach the hosts file at once";

    rig.set("apps", "moderated", {"slack"});
    page->refresh_all_lists();
    page->list_for(APPS_MODERATED)->item(0)->setSelected(true);
    rig.answer_dialog = [](QDialog& d) {
        auto& dialog = dynamic_cast<BlockHoursDialog&>(d);
        dialog.enabled_box->setChecked(true);
        return int(QDialog::Accepted);
    };
    editing_button(*page, APPS_MODERATED, "Limit hours\u2026")->click();
    EXPECT_EQ(rig.config.get({"apps", "moderate_windows", "slack", "enabled"}), true);
}

TEST(EditingRules, AMissingSelectionSaysWhatToPick) {
    PageRig rig;
    rig.set("apps", "blocked", {"steam"});
    auto page = rig.page();
    const json before = rig.config.data();
    editing_button(*page, APPS_MODERATED, "Time limit\u2026")->click();
    editing_button(*page, APPS_MODERATED, "Limit hours\u2026")->click();
    editing_button(*page, APPS_BLOCKED, "Block hours\u2026")->click();
    editing_button(*page, SITES_BLOCKED, "Block hours\u2026")->click();
    editing_button(*page, "never_block", "Remove")->click();
    editing_button(*page, APPS_BLOCKED, "Remove")->click();
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(rig.informs,
              (std::vector<P>{{"Pick an app", "Select a limited app from the list first, then click Time limit\u2026"},
                              {"Pick an app", "Select a limited app from the list first, then click Limit hours\u2026"},
                              {"Pick an app", "Select a blocked app from the list first, then click Block hours\u2026"},
                              {"Pick a website",
                               "Select a blocked website from the list first, then click Block hours\u2026"},
                              {"Pick one first", "Select an app or a website on this list, then click Remove."}}))
        << "Remove on a list card with nothing selected does nothing";
    EXPECT_TRUE(rig.dialogs_run.empty());
    EXPECT_EQ(rig.config.data(), before);
}
