// What the person sees of learned allow entries: the confirmation and its
// Undo, the Settings list (rows, the empty line, removal by id or pattern)
// and today's dialog.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "ai/profile_store.h"
#include "core/clock.h"
#include "data/mission_store.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/nudges/learned_rules/learned_rules.h"

namespace orvane::gui::learned_rules {
namespace {

class LearnedRulesTest : public ::testing::Test {
protected:
    LearnedRulesTest() : scoped_(clk_) { clk_.set_local(QDateTime(QDate(2026, 3, 4), QTime(10, 0))); }

    Services services() {
        return Services{.missions = &missions_,
                        .profiles = profiles_.get(),
                        .parent = nullptr,
                        .refresh_today = [this] { ++refreshes_; }};
    }
    void mission() {
        DailyMission m;
        m.main_goal = "Ship";
        missions_.set_mission(m);
    }

    ManualClock clk_;
    ScopedClock scoped_;
    test::TempDir dir_;
    MissionStore missions_{dir_.file("data/missions.json")};
    std::unique_ptr<ai::ProfileStore> profiles_ = std::make_unique<ai::ProfileStore>(dir_.file("data/profile.json"));
    test::FakeUiPorts ui_;
    int refreshes_ = 0;
};

TEST_F(LearnedRulesTest, ConfirmationTexts) {
    struct Row {
        const char* scope;
        const char* pattern;
        const char* said;  // "" for nothing
    };
    const Row rows[] = {
        {"none", "youtube", ""},
        {"today", "  ", ""},
        {"today", "youtube",
         "\u2713 Got it.  Youtube added to today's allowed work. I won't flag it again today."},
        {" PERMANENT ", "stripe",
         "\u2713 Got it.  Stripe added to your permanent allowed list.  I'll never flag it again unless you remove it."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scope);
        ui_.said.clear();
        LearnedRules lr(ui_, services());
        lr.on_rule_learned(QString::fromLatin1(row.scope), QString::fromLatin1(row.pattern));
        if (!*row.said) {
            EXPECT_TRUE(ui_.said.empty());
            continue;
        }
        ASSERT_EQ(ui_.said.size(), 1u);
        EXPECT_EQ(ui_.said[0].first, QString::fromUtf8(row.said));
    }
}

TEST_F(LearnedRulesTest, UndoTodayAndPermanent) {
    mission();
    missions_.add_today_allowlist("youtube", "reply", "why");
    LearnedRules lr(ui_, services());
    lr.on_rule_learned("today", "youtube");
    ASSERT_EQ(ui_.said.size(), 1u);
    ui_.said[0].second.action_callback();
    EXPECT_TRUE(missions_.today_mission()->user_today_allowlist.empty());
    EXPECT_EQ(ui_.said.back().first, QStringLiteral("Undone: Youtube removed from today allowlist."));
    EXPECT_GE(refreshes_, 2);

    profiles_->add_permanent_allowlist("figma", "reply", "design");
    profiles_->add_permanent_allowlist("notion", "reply", "notes");
    EXPECT_TRUE(lr.undo("permanent", "Figma"));
    ASSERT_EQ(profiles_->permanent_allowlist().size(), 1u);
    EXPECT_EQ(get_str(profiles_->permanent_allowlist()[0], "pattern"), "notion");
    EXPECT_EQ(ui_.said.back().first, QStringLiteral("Undone: Figma removed from permanent allowlist."));
}

TEST_F(LearnedRulesTest, CustomRulesListRowsEmptyLineAndRemoveWithoutId) {
    // An entry written before ids existed, beside one with an id.
    profiles_.reset();
    QDir().mkpath(QString::fromStdString(dir_.file("data")));
    test::write_bytes(dir_.file("data/profile.json"),
                      R"({"profile": {"user_permanent_allowlist": [
                           {"pattern": "legacy", "rationale": "old <b>one</b>"},
                           {"id": "abc", "pattern": "", "rationale": ""}]}})");
    profiles_ = std::make_unique<ai::ProfileStore>(dir_.file("data/profile.json"));
    ASSERT_EQ(profiles_->permanent_allowlist().size(), 2u);

    QWidget host;
    auto* container = new QVBoxLayout(&host);
    LearnedRules lr(ui_, services());
    lr.set_custom_rules_container(container);
    QObject::connect(profiles_.get(), &ai::ProfileStore::profile_changed, &host,
                     [&lr] { lr.refresh_custom_rules_list(); });
    lr.refresh_custom_rules_list();
    auto names = host.findChildren<QLabel*>(QStringLiteral("ruleName"));
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[0]->text(), QStringLiteral("Legacy"));
    EXPECT_EQ(names[0]->textFormat(), Qt::PlainText);
    EXPECT_EQ(names[1]->text(), QStringLiteral("(empty)"));
    auto why = host.findChildren<QLabel*>(QStringLiteral("ruleRationale"));
    ASSERT_EQ(why.size(), 1);
    EXPECT_EQ(why[0]->textFormat(), Qt::PlainText);

    // Remove the id-less entry: it goes by its pattern.
    host.findChildren<QPushButton*>(QStringLiteral("ruleRemove"))[0]->click();
    ASSERT_EQ(profiles_->permanent_allowlist().size(), 1u);
    EXPECT_EQ(get_str(profiles_->permanent_allowlist()[0], "id"), "abc");
    QCoreApplication::processEvents();
    QTRY_COMPARE(host.findChildren<QLabel*>(QStringLiteral("ruleName")).size(), 1);
    host.findChildren<QPushButton*>(QStringLiteral("ruleRemove"))[0]->click();
    EXPECT_TRUE(profiles_->permanent_allowlist().empty());
    QTRY_VERIFY(host.findChild<QLabel*>(QStringLiteral("customRulesEmpty")) != nullptr);
    EXPECT_EQ(host.findChild<QLabel*>(QStringLiteral("customRulesEmpty"))->text(),
              QString::fromLatin1(NO_CUSTOM_RULES));
}

TEST_F(LearnedRulesTest, LearnedTodayDialogClosesWhenTheLastEntryGoes) {
    LearnedRules lr(ui_, services());
    EXPECT_EQ(lr.show_learned_today_popup(false), nullptr);  // no mission
    mission();
    EXPECT_EQ(lr.show_learned_today_popup(false), nullptr);  // nothing learned
    missions_.add_today_allowlist("youtube.com");
    missions_.add_today_allowlist("figma");
    QPointer<QDialog> dlg = lr.show_learned_today_popup(false);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("What Orvane learned today"));
    auto removes = dlg->findChildren<QPushButton*>(QStringLiteral("ruleRemove"));
    ASSERT_EQ(removes.size(), 2);
    removes[0]->click();
    EXPECT_EQ(missions_.today_mission()->user_today_allowlist.size(), 1u);
    EXPECT_TRUE(dlg && dlg->isVisible());
    removes[1]->click();
    EXPECT_TRUE(missions_.today_mission()->user_today_allowlist.empty());
    QTRY_VERIFY(!dlg || !dlg->isVisible());

    // From the Today page it runs through the window's dialog runner, which
    // gets the list itself; it is gone once answered.
    missions_.add_today_allowlist("slack");
    QPointer<QDialog> ran;
    int rows = -1;
    ui_.dialog_with = [&](QDialog& d) {
        ran = &d;
        rows = int(d.findChildren<QPushButton*>(QStringLiteral("ruleRemove")).size());
        d.findChild<QPushButton*>(QStringLiteral("learnedTodayDone"))->click();
        return int(d.result());
    };
    EXPECT_EQ(lr.show_learned_today_popup(), nullptr);
    EXPECT_EQ(ui_.dialogs, (std::vector<QString>{QStringLiteral("What Orvane learned today")}));
    EXPECT_EQ(rows, 1);
    QTRY_VERIFY(!ran);
    EXPECT_EQ(missions_.today_mission()->user_today_allowlist.size(), 1u);
}

}  // namespace
}  // namespace orvane::gui::learned_rules
