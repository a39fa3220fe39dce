// The Schedules page, offscreen on a temporary configuration: the table and
// its empty state, how a schedule reads as a row, adding and editing
// through the schedule dialog (answered by the rig), deleting with undo and
// redo through the main window, and the conflict jump onto a schedule row.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QUuid>

#include "core/settings.h"
#include "gui/toolkit/controls/empty_state.h"
#include "gui/nudges/rules/dialogs.h"
#include "gui/rules/rules_rig.h"
#include "gui/nudges/rules/schedules_page.h"

using namespace orvane;
using namespace orvane::gui::rules;
using orvane::gui::rules::test::PageRig;
using orvane::gui::rules::test::WindowRig;

namespace {

json schedule_record(const std::string& id, const std::string& name, json days, const char* start, const char* end) {
    return {{"id", id}, {"name", name}, {"enabled", true}, {"days", std::move(days)}, {"start_time", start},
            {"end_time", end}, {"apps_blocked", json::array()}, {"apps_moderated", json::array()},
            {"websites_blocked", json::array()}, {"websites_moderated", json::array()}};
}

std::vector<std::string> schedule_ids(const ConfigManager& config) {
    std::vector<std::string> out;
    for (const json& s : settings::schedules.get(config)) out.push_back(s.value("id", std::string()));
    return out;
}

std::string schedule_cell(QTableWidget* table, int row, int column) {
    return table->item(row, column) ? table->item(row, column)->text().toStdString() : std::string();
}

QPushButton* schedule_button(QTableWidget* table, int row, const char* text) {
    for (QPushButton* b : table->cellWidget(row, 4)->findChildren<QPushButton*>())
        if (b->text() == QLatin1String(text)) return b;
    return nullptr;
}

}  // namespace

TEST(SchedulesPage, EmptyStateUntilTheFirstSaveThenOneRow) {
    PageRig rig;
    int marks = 0;
    SchedulesPage page(rig.window(), [&] { ++marks; });
    EXPECT_TRUE(page.table->isHidden());
    EXPECT_FALSE(page.empty_state->isHidden());
    EXPECT_EQ(page.empty_state->title_label()->text(), QStringLiteral("No schedules yet"));

    rig.answer_dialog = [](QDialog& d) {
        auto& dialog = dynamic_cast<ScheduleDialog&>(d);
        dialog.name_edit->setText(QStringLiteral("Deep work"));
        dialog.day_boxes[0]->setChecked(true);
        return int(QDialog::Accepted);
    };
    page.new_button->click();
    EXPECT_EQ(rig.dialogs_run, std::vector<std::string>{"New Schedule"});
    ASSERT_EQ(page.table->rowCount(), 1);
    EXPECT_FALSE(page.table->isHidden());
    EXPECT_TRUE(page.empty_state->isHidden());
    EXPECT_EQ(schedule_cell(page.table, 0, 0), "Deep work");
    const auto ids = schedule_ids(rig.config);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(QUuid::fromString(QString::fromStdString(ids[0])).version(), QUuid::Random);
    EXPECT_EQ(marks, 1) << "a new schedule can clash with a rule";

    rig.answer_dialog = {};
    page.new_button->click();
    EXPECT_EQ(page.table->rowCount(), 1) << "a cancelled dialog saves nothing";
}

TEST(SchedulesPage, HowAScheduleReadsAsARow) {
    PageRig rig;
    json off = schedule_record("c", "", json::array(), "08:00", "09:00");
    off["enabled"] = false;
    json bare = {{"id", "d"}};
    rig.config.set({"schedules"}, json::array({schedule_record("a", "Deep work", {"monday", "wednesday", "friday"},
                                                                "09:00", "11:00"),
                                                schedule_record("b", "Gym", {"tuesday", "thursday"}, "18:00", "19:00"),
                                                off, bare}));
    SchedulesPage page(rig.window());
    ASSERT_EQ(page.table->rowCount(), 4);
    struct Row {
        const char *name, *days, *time, *status;
    };
    const Row rows[] = {{"Deep work", "MWF", "09:00 - 11:00", "Enabled"},
                        {"Gym", "TTh", "18:00 - 19:00", "Enabled"},
                        {"Unnamed", " - ", "08:00 - 09:00", "Disabled"},
                        {"Unnamed", " - ", "? - ?", "Enabled"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(schedule_cell(page.table, i, 0), rows[i].name);
        EXPECT_EQ(schedule_cell(page.table, i, 1), rows[i].days);
        EXPECT_EQ(schedule_cell(page.table, i, 2), rows[i].time);
        EXPECT_EQ(schedule_cell(page.table, i, 3), rows[i].status);
        ASSERT_NE(schedule_button(page.table, i, "Edit"), nullptr);
        ASSERT_NE(schedule_button(page.table, i, "Delete"), nullptr);
    }
    EXPECT_EQ(schedule_days_text(json{"monday", "funday", "sunday", "saturday"}), "MFSuSa");
}

TEST(SchedulesPage, AnEditKeepsPlaceIdAndFieldsTheDialogDoesNotKnow) {
    PageRig rig;
    json first = schedule_record("a", "Deep work", {"monday"}, "09:00", "11:00");
    first["focus_profile"] = "writing";
    rig.config.set({"schedules"}, json::array({first, schedule_record("b", "Gym", {"tuesday"}, "18:00", "19:00")}));
    SchedulesPage page(rig.window());
    rig.answer_dialog = [](QDialog& d) {
        auto& dialog = dynamic_cast<ScheduleDialog&>(d);
        EXPECT_EQ(dialog.name_edit->text(), QStringLiteral("Deep work"));
        dialog.name_edit->setText(QStringLiteral("Writing"));
        dialog.start_edit->setTime(QTime(8, 0));
        return int(QDialog::Accepted);
    };
    schedule_button(page.table, 0, "Edit")->click();
    EXPECT_EQ(rig.dialogs_run, std::vector<std::string>{"Edit Schedule"});
    const json all = settings::schedules.get(rig.config);
    EXPECT_EQ(schedule_ids(rig.config), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(all[0]["name"], "Writing");
    EXPECT_EQ(all[0]["start_time"], "08:00");
    EXPECT_EQ(all[0]["focus_profile"], "writing");
    EXPECT_EQ(schedule_cell(page.table, 0, 0), "Writing");

    page.edit_schedule("gone");
    EXPECT_EQ(rig.dialogs_run.size(), 1u) << "an id no longer present does nothing";
}

TEST(SchedulesPage, ARecordWithoutAnIdIsGivenOneAndSavedOnce) {
    PageRig rig;
    rig.config.set({"schedules"}, json::array({{{"name", "Imported"}, {"days", {"friday"}}}}));
    SchedulesPage page(rig.window());
    const auto ids = schedule_ids(rig.config);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_FALSE(ids[0].empty());
    page.refresh_schedules();
    EXPECT_EQ(schedule_ids(rig.config), ids) << "given once and kept";
    schedule_button(page.table, 0, "Delete")->click();
    EXPECT_TRUE(settings::schedules.get(rig.config).empty());
}

TEST(SchedulesInWindow, DeleteUndoRedoAndARestoreThatWouldDuplicate) {
    WindowRig rig;
    rig.config.set({"schedules"}, json::array({schedule_record("a", "Deep work", {"monday"}, "09:00", "11:00"),
                                               schedule_record("b", "Gym", {"tuesday"}, "18:00", "19:00")}));
    auto window = rig.make();
    SchedulesPage* page = schedules_page_of(*window);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->table->rowCount(), 2);
    const json deep = settings::schedules.get(rig.config)[0];

    schedule_button(page->table, 0, "Delete")->click();
    EXPECT_EQ(schedule_ids(rig.config), std::vector<std::string>{"b"});
    EXPECT_EQ(page->table->rowCount(), 1);

    window->dashboard_undo();
    EXPECT_EQ(schedule_ids(rig.config), (std::vector<std::string>{"b", "a"})) << "back at the end with its id";
    EXPECT_EQ(settings::schedules.get(rig.config)[1], deep);
    EXPECT_EQ(schedule_cell(page->table, 1, 0), "Deep work");

    page->restore_schedule(deep);
    EXPECT_EQ(schedule_ids(rig.config), (std::vector<std::string>{"b", "a"})) << "a present id is never added twice";

    window->dashboard_redo();
    EXPECT_EQ(schedule_ids(rig.config), std::vector<std::string>{"b"});
    EXPECT_EQ(page->table->rowCount(), 1);
}

TEST(SchedulesInWindow, AClashWithAScheduleLandsOnItsRow) {
    WindowRig rig;
    rig.set("never_block", "apps", {"steam"});
    json deep = schedule_record("a", "Deep work", {"monday"}, "09:00", "11:00");
    deep["apps_blocked"] = {"steam"};
    rig.config.set({"schedules"},
                   json::array({schedule_record("b", "Gym", {"tuesday"}, "18:00", "19:00"), deep}));
    auto window = rig.make();
    RulesPage* rules = rules_page_of(*window);
    SchedulesPage* page = schedules_page_of(*window);
    ASSERT_TRUE(rules && page);
    QListWidget* never = rules->list_for(NEVER_APPS);
    never->item(0)->setSelected(true);
    const auto& note = rules->conflict_notes().at(NEVER_APPS);
    ASSERT_FALSE(note.holder->isHidden());
    EXPECT_EQ(note.button->text(), QStringLiteral("Go to Schedules"));
    note.button->click();
    EXPECT_EQ(apps_sites_tabs_of(*window)->currentIndex(), 1);
    const auto selected = page->table->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().row(), 1);

    // Deleting the schedule ends the clash on Block & limit at once.
    schedule_button(page->table, 1, "Delete")->click();
    EXPECT_EQ(rules->list_for(NEVER_APPS)->item(0)->text().left(1), QStringLiteral("S"));
    EXPECT_TRUE(rules->conflict_banner->isHidden());
}
