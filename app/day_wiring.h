// The course of the day as the start-up wires it: the reminder due check
// (8 s after start, then every minute) handing what is due to the window's
// firing side, the dispatcher's day stores and Today parts, and the
// planned-blocks start check on the window's refresh.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace orvane {
class ConfigManager;
class CoworkStore;
class FocusProfileStore;
class LearningStore;
class MissionStore;
class MonitorThread;
class ReminderStore;
class TaskLog;
struct Reminder;
namespace gui::dashboard {
class Dashboard;
}
namespace gui::today {
class PlannedBlocks;
}
}  // namespace orvane

namespace orvane::app {

inline constexpr int kFirstReminderCheckMs = 8000;
inline constexpr int kReminderCheckMs = 60000;

// Takes due() of the store and hands a list that is not empty to `fire`.
class ReminderDueCheck : public QObject {
public:
    ReminderDueCheck(ReminderStore& store, std::function<void(const std::vector<Reminder>&)> fire,
                     QObject* parent = nullptr);
    // The timers: one shot after 8 s, then every minute from the start.
    void start();
    // One check now; answers how many were handed over.
    std::size_t check();
    QTimer& first_timer() { return first_; }
    QTimer& minute_timer() { return every_; }

private:
    ReminderStore& store_;
    std::function<void(const std::vector<Reminder>&)> fire_;
    QTimer first_;
    QTimer every_;
};

// The window's firing side of due reminders (installed by wire_day): shows
// each through its channel, then rolls a repeating one forward or marks it
// fired.  Without it nothing happens and the reminders stay due.
void fire_due_reminders(gui::dashboard::Dashboard& window, const std::vector<Reminder>& due);

struct DayStores {
    ConfigManager* config = nullptr;
    MissionStore* missions = nullptr;
    TaskLog* task_log = nullptr;
    ReminderStore* reminders = nullptr;
    CoworkStore* cowork = nullptr;
    LearningStore* learning = nullptr;
    FocusProfileStore* focus_profiles = nullptr;
};

// Gives the window's dispatcher the day stores and the Today page's parts,
// and puts the planned-blocks start check on the window's refresh.  The
// check reads the monitor the window holds when it runs.
std::shared_ptr<gui::today::PlannedBlocks> wire_day(gui::dashboard::Dashboard& window, const DayStores& stores);

}  // namespace orvane::app
