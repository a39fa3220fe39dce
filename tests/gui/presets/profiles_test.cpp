// Focus profiles on a temporary configuration and the fake OS layer's
// hosts file: the snapshot with and without a mission, applying (one save,
// one hosts reconcile), an empty profile clearing every rule, a save that
// fails, undo, the card's summary and the companion's choice by name.
#include <QDir>
#include <QTest>

#include "core/change_applier.h"
#include "core/config_events.h"
#include "gui/companion_chat/companion/store_seams.h"
#include "gui/window_api/undo.h"
#include "gui/day/presets/focus_profiles_dialog.h"
#include "gui/presets/presets_fixture.h"

namespace orvane::gui::presets {
namespace {

using test_support::cards_of;

class ProfilesTest : public test_support::PresetsTest {
protected:
    // Rules in force: one blocked app, two limited, one blocked site with its
    // hosts line written, a blocked category with hours and a time limit.
    void set_rules() {
        config_.update([](json& t) {
            t["apps"]["blocked"] = json::array({"steam"});
            t["apps"]["moderated"] = json::array({"discord", "slack"});
            t["apps"]["thresholds"] = json{{"discord", 20}};
            t["apps"]["block_windows"] = json{{"steam", json::array({json{{"start", "09:00"}, {"end", "17:00"}}})}};
            t["websites"]["blocked"] = json::array({"news.example"});
            t["categories"]["blocked"] = json::array({"social"});
            t["categories"]["block_windows"] = json{{"social", json::array()}};
        });
        monitor_->sync_blocked_sites();
    }
    // The ten entries as the configuration holds them now.
    std::vector<json> rules_now() const {
        std::vector<json> out;
        for (const BlockingEntry& e : blocking_entries())
            out.push_back(config_.get({e.section, e.key}, e.is_list ? json::array() : json::object()));
        return out;
    }
    bool hosts_block(const std::string& site) const { return hosts_text().find(site) != std::string::npos; }
    QString saved_profile(const QString& name) {
        FocusProfilesDialog d(&profiles_, [this] { return presets_->focus_profile_snapshot(); });
        d.name_field()->setText(name);
        d.save_button()->click();
        return d.name_field()->text();
    }
    FocusProfile named(const std::string& name) {
        for (const FocusProfile& p : profiles_.all())
            if (p.name == name) return p;
        ADD_FAILURE() << "no profile " << name;
        return {};
    }
};

TEST_F(ProfilesTest, ASnapshotWithoutAMissionCarriesOnlyBlocksAndKeepsTodaysMission) {
    build();
    set_rules();
    ASSERT_TRUE(hosts_block("news.example"));
    EXPECT_EQ(saved_profile(QStringLiteral("Blocks only")), QString());
    const FocusProfile p = named("Blocks only");
    EXPECT_EQ(p.mission_goal, "");
    EXPECT_EQ(p.blocked_apps, std::vector<json>{"steam"});
    EXPECT_EQ(p.app_thresholds, (json{{"discord", 20}}));
    {
        FocusProfilesDialog d(&profiles_, {});
        EXPECT_EQ(cards_of(d.list())[0].line, QStringLiteral("Blocks: 3 apps, 1 site, 1 category"));
    }

    // Later, on a day with a mission and other rules: the mission stays, the
    // blocking set-up is the profile's.
    const DailyMission today = today_with("Write the report", {"Outline", "Draft"});
    config_.update([](json& t) {
        t["apps"]["blocked"] = json::array({"games"});
        t["websites"]["blocked"] = json::array({"video.example"});
    });
    monitor_->sync_blocked_sites();
    const int syncs = monitor_->syncs;
    ASSERT_TRUE(presets_->apply_focus_profile(QString::fromStdString(p.id)));
    EXPECT_EQ(store().today_mission()->main_goal, "Write the report");
    EXPECT_EQ(today_titles(), (std::vector<std::string>{"Outline", "Draft"}));
    EXPECT_EQ(config_.get({"apps", "blocked"}), json::array({"steam"}));
    EXPECT_EQ(config_.get({"websites", "blocked"}), json::array({"news.example"}));
    EXPECT_EQ(monitor_->syncs, syncs + 1);
    EXPECT_TRUE(hosts_block("news.example"));
    EXPECT_FALSE(hosts_block("video.example"));
    EXPECT_EQ(last_toast(), QStringLiteral("Applied profile: Blocks only"));
    EXPECT_EQ(profiles_.get(p.id)->use_count, 1);
}

TEST_F(ProfilesTest, AProfileWithAMissionMakesItTodaysInOneSaveAndOneReconcile) {
    build();
    const DailyMission before = today_with("Old", {"a", "b", "c"});
    const FocusProfile p = profiles_.add(
        "Deep work", json{{"mission_goal", "Ship the release notes"},
                          {"mission_tasks", json::array({json{{"title", "Write"}, {"estimated_minutes", 50}}})},
                          {"blocked_sites", json::array({"chat.example"})}});
    int saves = 0;
    const int listener = add_save_listener(config_, [&saves](SaveOutcome) { ++saves; });
    const int syncs = monitor_->syncs;
    ASSERT_TRUE(presets_->apply_focus_profile(QString::fromStdString(p.id)));
    remove_save_listener(listener);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(monitor_->syncs, syncs + 1);
    const auto day = store().today_mission();
    EXPECT_EQ(day->id, before.id);
    EXPECT_EQ(day->main_goal, "Ship the release notes");
    EXPECT_EQ(today_titles(), std::vector<std::string>{"Write"});
    EXPECT_TRUE(hosts_block("chat.example"));
}

TEST_F(ProfilesTest, AnEmptyProfileClearsEveryRuleAndTheHostsLines) {
    build();
    set_rules();
    ASSERT_TRUE(hosts_block("news.example"));
    const FocusProfile empty = profiles_.add("Nothing");
    ASSERT_TRUE(presets_->apply_focus_profile(QString::fromStdString(empty.id)));
    for (const BlockingEntry& e : blocking_entries())
        EXPECT_EQ(config_.get({e.section, e.key}), e.is_list ? json::array() : json::object()) << e.field;
    EXPECT_FALSE(hosts_block("news.example"));
    EXPECT_EQ(hosts_text(), "127.0.0.1 localhost\n");
}

TEST_F(ProfilesTest, AFailedSaveLeavesTheOldSetupAndSaysSo) {
    build();
    set_rules();
    const DailyMission before = today_with("Old", {"a"});
    const FocusProfile p = profiles_.add("Deep work", json{{"mission_goal", "New"}, {"blocked_apps", json::array()}});
    const std::vector<json> rules_before = rules_now();
    // A folder where the temporary file must go makes the save fail.
    QDir().mkpath(QString::fromStdString(dir_.file("config.json.tmp") + "/x"));
    EXPECT_FALSE(presets_->apply_focus_profile(QString::fromStdString(p.id)));
    EXPECT_EQ(rules_now(), rules_before);
    EXPECT_EQ(store().today_mission()->main_goal, "Old");
    EXPECT_TRUE(hosts_block("news.example"));
    EXPECT_EQ(profiles_.get(p.id)->use_count, 0);
    EXPECT_EQ(last_toast(), QString::fromLatin1(PROFILE_SAVE_FAILED));
    EXPECT_EQ(window_->undo_manager()->undo_size(), 0u);
}

TEST_F(ProfilesTest, UndoPutsTheRulesAndTheDayBackAndTheHostsInLine) {
    build();
    set_rules();
    const std::vector<json> rules_before = rules_now();
    today_with("Old", {"a", "b"});
    const FocusProfile p = profiles_.add("Deep work", json{{"mission_goal", "New"},
                                                           {"mission_tasks", json::array({json{{"title", "x"}}})}});
    ASSERT_TRUE(presets_->apply_focus_profile(QString::fromStdString(p.id)));
    ASSERT_FALSE(hosts_block("news.example"));
    store().update(today_str(), [](DailyMission& d) { d.tasks.push_back(task("typed since")); });

    window_->dashboard_undo();
    EXPECT_EQ(rules_now(), rules_before);
    EXPECT_TRUE(hosts_block("news.example"));
    EXPECT_EQ(store().today_mission()->main_goal, "Old");
    EXPECT_EQ(today_titles(), (std::vector<std::string>{"a", "b", "typed since"}));
}

TEST_F(ProfilesTest, TheCardSummarisesMissionAndBlocks) {
    const auto list = [](int n) {
        std::vector<json> out;
        for (int i = 0; i < n; ++i) out.push_back("x" + std::to_string(i));
        return out;
    };
    const struct {
        std::string goal;
        int blocked_apps, limited_apps, blocked_sites, limited_sites, categories;
        QString line;
    } cases[] = {
        {"", 1, 2, 1, 0, 0, QStringLiteral("Blocks: 3 apps, 1 site")},
        {"", 1, 0, 0, 2, 1, QStringLiteral("Blocks: 1 app, 2 sites, 1 category")},
        {"", 0, 0, 0, 0, 2, QStringLiteral("Blocks: 2 categories")},
        {std::string(60, 'g'), 0, 0, 0, 0, 0, QStringLiteral("Mission: ") + QString(48, QChar('g'))},
        {"Ship the release notes", 3, 0, 1, 0, 2,
         QStringLiteral("Mission: Ship the release notes   Blocks: 3 apps, 1 site, 2 categories")},
        {"   ", 0, 0, 0, 0, 0, QStringLiteral("No mission or blocks captured.")},
    };
    for (const auto& c : cases) {
        FocusProfile p;
        p.mission_goal = c.goal;
        p.blocked_apps = list(c.blocked_apps);
        p.moderated_apps = list(c.limited_apps);
        p.blocked_sites = list(c.blocked_sites);
        p.moderated_sites = list(c.limited_sites);
        p.blocked_categories = list(c.categories);
        EXPECT_EQ(profile_summary(p), c.line);
    }
}

TEST_F(ProfilesTest, ABlankNameAsksForOneAndAChosenCardIsApplied) {
    build();
    FocusProfilesDialog d(&profiles_, [this] { return presets_->focus_profile_snapshot(); });
    d.show();
    EXPECT_EQ(d.list()->empty_label()->text(), QString::fromLatin1(PROFILES_EMPTY));
    d.name_field()->setText(QStringLiteral("  "));
    QTest::keyClick(d.name_field(), Qt::Key_Return);
    EXPECT_EQ(d.name_field()->placeholderText(), QStringLiteral("Please give the profile a short name first"));
    EXPECT_TRUE(profiles_.all().empty());

    // Return in the shown dialog saves once: no button takes the key as well.
    d.name_field()->setPlaceholderText(QString::fromLatin1(PROFILE_NAME_PLACEHOLDER));
    d.name_field()->setText(QStringLiteral("Admin morning"));
    QTest::keyClick(d.name_field(), Qt::Key_Return);
    EXPECT_EQ(profiles_.all().size(), 1u);
    EXPECT_EQ(d.name_field()->placeholderText(), QString::fromLatin1(PROFILE_NAME_PLACEHOLDER));
    d.hide();

    profiles_.remove(profiles_.all()[0].id);
    profiles_.add("Admin morning", json{{"blocked_apps", json::array({"steam"})}});
    answer_ = [](QDialog& dlg) {
        test_support::press_on_card(dynamic_cast<FocusProfilesDialog&>(dlg).list(), 0, "presetApply");
        return dlg.result();
    };
    page_->actions().open_focus_profiles_dialog(*page_);
    EXPECT_EQ(config_.get({"apps", "blocked"}), json::array({"steam"}));
}

TEST_F(ProfilesTest, TheCompanionPicksAProfileByItsNameOrTheOneNameThatHoldsTheWords) {
    build();
    profiles_.add("Deep work", json{{"blocked_apps", json::array({"deep"})}});
    profiles_.add("Admin morning", json{{"blocked_apps", json::array({"admin"})}});
    profiles_.add("Admin evening", json{{"blocked_apps", json::array({"evening"})}});
    profiles_.add("Work", json{{"blocked_apps", json::array({"work"})}});
    const auto ask = [this](const std::string& name) {
        return window_->dispatcher().apply_ai_changes(
            json::array({{{"action", "apply_focus_profile"}, {"name", name}}}), change_sources::CHAT_CARD);
    };
    const struct {
        std::string asked;
        std::string applied;  // the blocked app that shows it; "" for a refusal
        std::string refusal;
    } cases[] = {
        {"deep", "deep", ""},
        {"  WORK ", "work", ""},  // exact, case and blanks aside, beats "Deep work"
        {"admin", "", "More than one focus profile fits that name (\u201cAdmin morning\u201d, \u201cAdmin evening\u201d)"},
        {"writing", "", "No saved focus profile is called that."},
    };
    for (const auto& c : cases) {
        config_.update([](json& t) { t["apps"]["blocked"] = json::array(); });
        const auto r = ask(c.asked);
        if (c.applied.empty()) {
            ASSERT_EQ(r.missed.size(), 1u) << c.asked;
            EXPECT_NE(r.missed[0].find(c.refusal), std::string::npos) << r.missed[0];
            EXPECT_EQ(config_.get({"apps", "blocked"}), json::array()) << c.asked;
        } else {
            EXPECT_TRUE(r.missed.empty()) << c.asked;
            EXPECT_EQ(config_.get({"apps", "blocked"}), json::array({c.applied})) << c.asked;
        }
    }
}

}  // namespace
}  // namespace orvane::gui::presets
