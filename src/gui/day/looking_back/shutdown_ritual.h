// The end-of-day wrap-up: a three-page dialog that only collects choices
// (how today went, tomorrow's goal, the close), and apply_ritual, the store
// work that skips what is left, copies the ticked tasks onto tomorrow's
// list and completes today.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "data/day_records.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace orvane {
class MissionStore;
}

namespace orvane::gui::looking_back {

inline constexpr char kRitualExitReason[] = "shutdown ritual, Close Orvane";

struct RitualResult {
    std::vector<std::string> roll_task_ids;
    std::string tomorrow_goal;
    bool plan_tomorrow = true;
};

struct RitualSummary {
    int rolled = 0;
    bool planned = false;
    std::string tomorrow;
};

// Tomorrow's local date as YYYY-MM-DD.
std::string tomorrow_str();

// Throws when the store fails to write; nothing changes without a store or
// a record for today.
RitualSummary apply_ritual(MissionStore* store, const std::vector<std::string>& roll_task_ids,
                           const std::string& tomorrow_goal = {}, bool plan_tomorrow = true);

// "3/5 tasks  ·  2h 15m focused  ·  1 win" behind the goal part.
QString ritual_summary_line(const DailyMission& day, long long focused_minutes, long long wins);

class ShutdownRitualDialog : public QDialog {
    Q_OBJECT
public:
    ShutdownRitualDialog(const DailyMission& today, long long focused_minutes = 0, long long wins = 0,
                         const QString& display_name = {}, QWidget* parent = nullptr);

    const std::optional<RitualResult>& result_data() const { return result_; }
    bool exit_after() const { return exit_after_; }
    int page() const;

    // Page moves (the buttons run these).
    void go_continue();
    void go_back();
    void finish(bool plan);
    void good_night();
    void close_orvane();

    QLabel* summary_label() const { return summary_; }
    const std::vector<QCheckBox*>& task_boxes() const { return boxes_; }
    QLineEdit* goal_field() const { return goal_; }
    QLabel* wrap_heading() const { return wrap_heading_; }
    QLabel* wrap_body() const { return wrap_body_; }

    // Closing on the last page keeps the choices; earlier it drops them.
    void reject() override;

private:
    QStackedWidget* stack_ = nullptr;
    QLabel* summary_ = nullptr;
    QLineEdit* goal_ = nullptr;
    QLabel* wrap_heading_ = nullptr;
    QLabel* wrap_body_ = nullptr;
    std::vector<QCheckBox*> boxes_;
    struct BoxTask {
        std::string id;
        bool recurring = false;
    };
    std::vector<BoxTask> box_tasks_;
    QString name_;
    std::optional<RitualResult> result_;
    bool exit_after_ = false;
};

}  // namespace orvane::gui::looking_back
