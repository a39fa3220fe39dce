// The one dispatcher of companion changes.  Every change list in the
// program (the chat and its cards, the nudge card's chat, the Companion
// tab, the user's agents, adaptive tuning, the churn-sprint offer and the
// activity window's Undo) is applied here, on the GUI thread, one change at
// a time in list order: normalised, its undo taken, its handler run, read
// back, logged with its sentence and undo, and told in one confirmation
// toast and one toast for what did not land.
//
// The main window owns one; the application installs it as the program's
// change applier.  Lists never nest: one handed over while another waits
// on a question on screen is queued and runs when that one has finished.
// A change that fails stops its list: what ran before stays applied and
// logged, and the result holds the rest for a retry.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/change_applier.h"
#include "core/json.h"
#include "core/slot_census.h"
#include "gui/companion_chat/companion/day_seams.h"
#include "gui/companion_chat/companion/questions.h"
#include "gui/companion_chat/companion/seams.h"

class QWidget;

namespace orvane {
class ConfigManager;
class CoworkStore;
class LearningStore;
class MissionStore;
class ReminderStore;
namespace ai {
class AIActionLog;
}
struct BrowserServices;
}  // namespace orvane

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::companion {

inline constexpr char kNothingApplied[] = "That change didn't go through. Nothing was applied.";
inline constexpr char kPartlyApplied[] = "%1 of %2 changes went through before an error; the rest were not applied.";
inline constexpr char kNotBuiltYet[] = "Orvane can't make that change yet.";
inline constexpr char kSaidNo[] = "You said no, so it was left as it was.";
inline constexpr char kAccentToast[] = "Accent updated - restart Orvane to fully apply.";

class ChangeDispatcher;

// One run of a list, as a handler sees it.
struct Dispatch {
    ChangeDispatcher& dispatcher;
    ConfigManager& config;
    const BrowserServices& browsers;
    CompanionMonitor& monitor;
    std::string source;
    bool superseded = false;  // a later hours change in this list replaces this one
    bool reconcile = false;   // the hosts file follows the rules once the list is done
    int browser_messages = 0;
    std::vector<std::string> handler_notes;  // sentences handlers add to the confirmation

    bool ask(const Question& q);
};

using Handler = std::function<void(json& change, Dispatch& run)>;

class ChangeDispatcher final : public ChangeApplier {
public:
    // `browsers` say where a part of a site can be blocked; they, and `ui`
    // (which runs the questions' boxes), outlive the dispatcher.
    ChangeDispatcher(controls::UiPorts& ui, ConfigManager* config, const BrowserServices& browsers, QWidget* window);
    ~ChangeDispatcher() override;
    ChangeDispatcher(const ChangeDispatcher&) = delete;
    ChangeDispatcher& operator=(const ChangeDispatcher&) = delete;

    ApplyResult apply_ai_changes(const json& changes, const std::string& source) override;
    void submit_ai_changes(const json& changes, const std::string& source,
                           std::function<void(const ApplyResult&)> done) override;
    bool last_ai_apply_ok() const override;
    json last_ai_apply_missed() const override;
    // Whether a list is being applied now (a question of it may be open).
    bool busy() const { return busy_; }

    // Neighbours; each not given keeps its do-nothing default.
    void set_action_log(ai::AIActionLog* log) { log_ = log; }
    void set_mission_store(MissionStore* missions) { missions_ = missions; }
    void set_monitor(std::shared_ptr<CompanionMonitor> monitor);
    void set_window_parts(WindowParts parts) {
        parts_ = std::move(parts);
        wiring::note("WindowParts", parts_);
    }
    void set_asker(Asker asker) { asker_ = std::move(asker); }
    void set_goals(std::shared_ptr<GoalsSeam> s);
    void set_task_log(std::shared_ptr<TaskLogSeam> s);
    void set_focus_profiles(std::shared_ptr<FocusProfilesSeam> s);
    void set_wins(std::shared_ptr<WinsSeam> s);
    void set_rhythm(std::shared_ptr<RhythmSeam> s);
    void set_reminders(ReminderStore* s) { reminders_ = s; }
    void set_cowork(CoworkStore* s) { cowork_ = s; }
    void set_learning(LearningStore* s) { learning_ = s; }
    void set_day_parts(DayParts parts) { day_parts_ = std::move(parts); }
    void set_browser(std::shared_ptr<BrowserMessages> b);
    void set_browser_asker(BrowserAsker asker) {
        browser_asker_ = std::move(asker);
        wiring::note("BrowserAsker", browser_asker_);
    }

    ConfigManager* config() const { return config_; }
    MissionStore* mission_store() const { return missions_; }
    QWidget* window() const { return window_; }
    const WindowParts& window_parts() const { return parts_; }
    GoalsSeam& goals() { return *goals_; }
    TaskLogSeam& task_log() { return *task_log_; }
    FocusProfilesSeam& focus_profiles() { return *profiles_; }
    WinsSeam& wins() { return *wins_; }
    RhythmSeam& rhythm() { return *rhythm_; }
    CompanionMonitor& monitor() { return *monitor_; }
    bool has_task_log() const { return task_log_set_; }
    ReminderStore* reminders() const { return reminders_; }
    CoworkStore* cowork() const { return cowork_; }
    LearningStore* learning() const { return learning_; }
    const DayParts& day_parts() const { return day_parts_; }
    BrowserMessages& browser() { return *browser_; }
    const BrowserAsker& browser_asker() const { return browser_asker_; }

    // Puts removed tasks back on today's list at their places (in order of
    // their place, each held to the list's length), with their own ids; a
    // task already on the list is skipped.  Opens today's record when there
    // is none.  Answers how many went back.  Store failures go to the caller.
    int restore_tasks_at(const json& snapshot);

    // The handler of an action (areas that own an action add theirs).  An
    // action of the vocabulary without a handler is refused as not yet
    // possible; a word outside it changes nothing.
    void set_handler(const std::string& action, Handler handler);
    bool has_handler(const std::string& action) const { return handlers_.count(action) > 0; }

    // Asks through the asker; any failure answers No.
    bool ask(const Question& q);

private:
    struct Waiting {
        json changes;
        std::string source;
        std::function<void(const ApplyResult&)> done;
    };
    ApplyResult run(const json& changes, const std::string& source);
    void drain();
    void finish(const ApplyResult& r);
    void log_entry(const std::string& action, const std::string& sentence, const json& undo);
    void toast(const std::function<void(const QString&)>& slot, const QString& text, const char* kind);

    ConfigManager* config_;
    const BrowserServices& browsers_;
    QWidget* window_;
    ai::AIActionLog* log_ = nullptr;
    MissionStore* missions_ = nullptr;
    WindowParts parts_;
    Asker asker_;
    std::shared_ptr<CompanionMonitor> monitor_;
    std::shared_ptr<GoalsSeam> goals_;
    std::shared_ptr<TaskLogSeam> task_log_;
    std::shared_ptr<FocusProfilesSeam> profiles_;
    std::shared_ptr<WinsSeam> wins_;
    std::shared_ptr<RhythmSeam> rhythm_;
    bool task_log_set_ = false;
    ReminderStore* reminders_ = nullptr;
    CoworkStore* cowork_ = nullptr;
    LearningStore* learning_ = nullptr;
    DayParts day_parts_;
    std::shared_ptr<BrowserMessages> browser_;
    BrowserAsker browser_asker_;
    std::map<std::string, Handler, std::less<>> handlers_;
    bool busy_ = false;
    std::vector<Waiting> queue_;
    mutable std::mutex result_mu_;
    bool last_ok_ = true;
    std::vector<std::string> last_missed_;
};

// The handlers of the rule and setting changes (lists, categories, full
// screen, app limits, holds, schedules, hours on rules, app and site
// notifications, settings, accent, theme, companion window, quieting).
void add_rule_handlers(ChangeDispatcher& dispatcher);
// The handlers of the task, day and feature changes (tasks, clearing by a
// phrase and its undo, pauses, reminders, wins, focus profiles,
// co-working, away time, wind-down, time blocks, goals, flashcards,
// browser messages).
void add_day_handlers(ChangeDispatcher& dispatcher);

}  // namespace orvane::gui::companion
