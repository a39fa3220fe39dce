// The Schedules page of Apps & Sites: the person's weekly schedules (named
// sets of extra blocks and limits on chosen days between two times) in a
// table, created and edited through the schedule dialog and deleted with
// an undo entry.  Every schedule lives in the configuration's `schedules`
// list and is found by its id.
#pragma once

#include <QScrollArea>
#include <functional>
#include <string>

#include "core/json.h"
#include "gui/nudges/rules/rules_page.h"
#include "monitor/rule_conflicts.h"

class QPushButton;
class QTableWidget;

namespace orvane::gui::controls {
class EmptyState;
}

namespace orvane::gui::rules {

// "MWF", "TTh", or " - " for no days.
std::string schedule_days_text(const json& days);

class SchedulesPage : public QScrollArea {
    Q_OBJECT
public:
    // `refresh_marks` repaints the conflict marks of Block & limit, since a
    // schedule can clash with a never-block entry or repeat an all-day block.
    explicit SchedulesPage(RulesWindow& window, std::function<void()> refresh_marks = {},
                           QWidget* parent = nullptr);

    void refresh_schedules();
    void add_schedule();
    void edit_schedule(const std::string& id);
    void delete_schedule(const std::string& id);
    void delete_schedule_silent(const std::string& id);
    void restore_schedule(const json& record);
    // Selects the row whose name is the schedule in the rule's detail.
    bool select_schedule_row(const rule_conflicts::Rule& rule);

    QTableWidget* table = nullptr;
    controls::EmptyState* empty_state = nullptr;
    QPushButton* new_button = nullptr;

private:
    json read_schedules();
    void saved_changed();

    RulesWindow& w_;
    std::function<void()> refresh_marks_;
};

}  // namespace orvane::gui::rules
