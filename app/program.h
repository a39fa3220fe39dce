// The program as one object: every part the start-up makes is a member,
// declared in the order it is made, so reading this header tells what
// exists and in which order it comes up.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "boot.h"
#include "core/json.h"
#include "core/shell_services.h"
#include "gui/dashboard/real_ui_ports.h"
#include "jobs_wiring.h"
#include "monitor/steps/program_steps.h"

class QObject;
class QSocketNotifier;

namespace orvane {
class BrainDumpLibrary;
class BrainDumpStore;
class ClipboardHistory;
class ClockEngine;
class ConfigManager;
class CoworkStore;
class DictationDictionary;
class DictationHistory;
class FocusProfileStore;
class GoalStore;
class LearningStore;
class MissionStore;
class MissionTemplateStore;
class MonitorThread;
class NotesStore;
class ReminderStore;
class RhythmStore;
class SnippetStore;
class TaskLog;
class TimerStore;
class WinsStore;
}  // namespace orvane
namespace orvane::agent {
class AgentAccess;
class BrowserNudgeStore;
class DeclaredActivityStore;
}  // namespace orvane::agent
namespace orvane::ai {
class AIActionLog;
class ConversationStore;
class ProfileStore;
class ProposalFeedbackStore;
class SituationService;
}  // namespace orvane::ai
namespace orvane::gui::block_countdown {
class BlockCountdownDriver;
}
namespace orvane::gui::anywhere_flows {
class AnywhereFlows;
}
namespace orvane::gui::chat {
class ChatWidget;
}
namespace orvane::gui::dashboard {
class Dashboard;
struct PageBuilders;
struct WindowHooks;
}  // namespace orvane::gui::dashboard
namespace orvane::gui::dictation {
class DictationAnywhere;
}
namespace orvane::gui::feedback::welcome {
class FeedbackWelcomeDialog;
}
namespace orvane::gui::interventions {
class Interventions;
}
namespace orvane::gui::learned_rules {
class LearnedRules;
}
namespace orvane::gui::shell {
class InstanceServer;
class Tray;
}  // namespace orvane::gui::shell
namespace orvane::gui::shortcuts {
class SnippetExpander;
class TapOrHold;
}  // namespace orvane::gui::shortcuts
namespace orvane::gui::splash {
class ZuveveSplash;
}
namespace orvane::gui::startup_appearance {
class AskFacts;
class DailyAsks;
class HeardFromRunner;
class OnceAsks;
class StartQueue;
}  // namespace orvane::gui::startup_appearance
namespace orvane::gui::today {
class PlannedBlocks;
}

namespace orvane::app {

// Runs its step when it goes: what the start-up set up process-wide around
// the member declared just before it is undone right before that member
// goes, since members go in the reverse of their declaration.
class Undo {
public:
    Undo() = default;
    Undo(const Undo&) = delete;
    Undo& operator=(const Undo&) = delete;
    Undo& operator=(std::function<void()> step) {
        step_ = std::move(step);
        return *this;
    }
    ~Undo() {
        if (step_) step_();
    }

private:
    std::function<void()> step_;
};

// Every store of the program, in the order they are made; they go in the
// reverse, each writing what its writer holds as it goes.
struct Stores {
    std::unique_ptr<ai::ConversationStore> conversation;
    std::unique_ptr<ai::ProfileStore> profiles;
    std::unique_ptr<MissionStore> missions;
    std::unique_ptr<TaskLog> task_log;  // none when its file cannot be opened
    Undo detach_task_log;
    std::shared_ptr<GoalStore> goals;
    std::unique_ptr<SnippetStore> snippets;
    std::unique_ptr<BrainDumpStore> brain_dump;
    std::unique_ptr<NotesStore> notes;
    std::shared_ptr<RhythmStore> rhythm;
    std::unique_ptr<CoworkStore> cowork;
    std::unique_ptr<ReminderStore> reminders;
    std::unique_ptr<TimerStore> timers;
    std::unique_ptr<MissionTemplateStore> templates;
    std::unique_ptr<FocusProfileStore> focus_profiles;
    std::unique_ptr<LearningStore> learning;
    std::unique_ptr<WinsStore> wins;
    std::unique_ptr<DictationDictionary> dictionary;
    std::unique_ptr<DictationHistory> dictation_history;
    // Dictation's token source, notices and active stores are let go of
    // before the two stores go.
    Undo forget_dictation;
    std::unique_ptr<agent::DeclaredActivityStore> declared_activity;
    // The site focus is put back over no store before the store goes.
    Undo forget_declared_activity;
    std::unique_ptr<agent::BrowserNudgeStore> browser_nudges;
    std::unique_ptr<ai::AIActionLog> action_log;
    std::unique_ptr<ai::ProposalFeedbackStore> offer_feedback;

    // Calls `each` with every store made so far, in the order they are made.
    template <class F>
    void visit(F&& each) {
        const auto one = [&each](auto& store) {
            if (store) each(*store);
        };
        one(conversation);
        one(profiles);
        one(missions);
        one(task_log);
        one(goals);
        one(snippets);
        one(brain_dump);
        one(notes);
        one(rhythm);
        one(cowork);
        one(reminders);
        one(timers);
        one(templates);
        one(focus_profiles);
        one(learning);
        one(wins);
        one(dictionary);
        one(dictation_history);
        one(declared_activity);
        one(browser_nudges);
        one(action_log);
        one(offer_feedback);
    }

    // Every store writes what its writer holds now (the rhythm store writes
    // as it changes).
    void flush_all();
};

class CheckinTimer;
class FirstPaintLog;
class SetupSteps;
class OrvaneApplication;
class PlanningController;
class ReminderDueCheck;

class Program {
public:
    Program(int argc, char** argv, BootOptions options = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Starts the program (or the desktop bridge), runs its event loop and
    // shuts it down; the process's exit code.
    int run();

private:
    // One phase of the start-up, named for the log.
    struct Phase {
        const char* name;
        void (Program::*run)();
    };
    // Runs the phases in turn until a quit is asked for before one of them;
    // whether every phase ran.
    bool run_phases(std::initializer_list<Phase> phases);
    // Whether Ctrl+C or a polite kill asked for a quit, seen or not yet
    // seen by the quit watch.
    bool quit_waiting();

    // The start-up's phases, in their order.  The first answers an exit
    // code when the program must not go on (another copy runs).
    std::optional<int> start_the_process();
    void open_the_data();
    void open_the_stores();
    void build_the_window();
    void wire_the_window();
    void make_the_keys_and_the_monitor();
    void wire_the_monitor();
    void start_the_interventions();
    void start_agent_access_and_the_keys();
    void start_the_jobs_and_the_tray();
    void declare_the_ui_ready();
    void make_the_asks();
    [[noreturn]] void end_the_selftest();
    void arm_the_start();
    void begin_the_day();
    void after_the_start();
    // After the event loop: the monitor stops, and either the process ends
    // at once (a thread still holds the stores) or the members go.
    int shut_down(int rc);
    // Every store writes what it holds, and the plan proposals too.
    void save_everything();

    gui::dashboard::PageBuilders page_builders();
    static gui::dashboard::WindowHooks frame_hooks();
    // The splash's card keeps moving between the heavy steps.
    void breathe();

    // --- The process
    int argc_;
    char** argv_;
    BootOptions options_;
    // What the views ask of the desktop and of the process that a test
    // answers in their place: the program's own unless a test entry gave
    // its own.
    gui::dashboard::RealUiPorts real_ui_;
    gui::controls::UiPorts& ui_;
    QElapsedTimer boot_;
    bool admin_ = false;
    json raw_config_;
    std::unique_ptr<OrvaneApplication> application_;
    // Ctrl+C and a polite kill, watched from the application's first moment.
    bool quit_asked_ = false;
    std::unique_ptr<QSocketNotifier> quit_watch_;
    bool selftest_ = false;
    std::vector<std::string> launch_args_;
    std::string launch_mode_;
    bool from_logon_ = false;
    bool quiet_start_ = false;
    bool logon_over_fullscreen_ = false;
    std::unique_ptr<gui::shell::InstanceServer> instance_server_;
    std::unique_ptr<gui::splash::ZuveveSplash> splash_;

    // --- The configuration and the data folder
    std::unique_ptr<ConfigManager> config_;
    // Once every store is gone: the wipe's second pass, the run marker's
    // clean end and the last log line; then the look and the secure store
    // let go of the configuration.  Armed only by a run that reached its
    // event loop.
    Undo after_the_stores_;
    std::string root_;
    std::string data_dir_;
    bool previous_unclean_ = false;
    bool disk_low_ = false;
    std::optional<RestoreResult> restored_at_start_;

    // --- The stores, then what was made among them
    Stores stores_;
    // Made on the GUI thread right after the wins store, so alarms ring
    // from the start whether or not a Clock page is built.
    std::unique_ptr<ClockEngine> clock_engine_;
    // How the program's one engine is built (the window's until the monitor
    // is attached, then the monitor's).
    AIEngineFactory engine_factory_;
    std::optional<std::string> speech_model_;
    std::unique_ptr<ai::SituationService> situation_;

    // --- The main window and what hangs on it
    std::unique_ptr<gui::dashboard::Dashboard> window_;
    // The clock capsules close just before the window goes.
    Undo window_goes_;
    std::unique_ptr<FirstPaintLog> first_paint_;
    PlanningController* planning_side_ = nullptr;  // a child of the window
    std::shared_ptr<gui::today::PlannedBlocks> planned_blocks_;
    std::unique_ptr<ReminderDueCheck> reminder_check_;
    std::unique_ptr<gui::chat::ChatWidget> chat_;

    // --- The hotkeys, dictation and the monitor
    std::unique_ptr<gui::dictation::DictationAnywhere> dictation_anywhere_;
    std::unique_ptr<gui::shortcuts::TapOrHold> dictation_key_;
    std::unique_ptr<HotkeyService> hotkeys_;
    std::unique_ptr<gui::shortcuts::SnippetExpander> snippet_watch_;
    std::unique_ptr<MonitorThread> monitor_;
    monitor_steps::ProgramSteps steps_;
    std::unique_ptr<gui::learned_rules::LearnedRules> learned_;
    Undo forget_learned_;
    std::unique_ptr<CheckinTimer> checkins_;
    QPointer<gui::shell::Tray> tray_ref_;
    JobParts job_parts_;
    std::unique_ptr<BackgroundJobs> jobs_;
    std::unique_ptr<gui::interventions::Interventions> interventions_;
    Undo forget_census_parts_;
    gui::block_countdown::BlockCountdownDriver* block_driver_ = nullptr;  // a child of the window
    std::unique_ptr<BrainDumpLibrary> agent_brain_dump_;
    std::shared_ptr<agent::AgentAccess> agent_access_;
    std::unique_ptr<ClipboardHistory> clipboard_history_;
    std::unique_ptr<QObject> clipboard_watch_;
    gui::anywhere_flows::AnywhereFlows* anywhere_ = nullptr;  // a child of the window
    std::unique_ptr<CompanionJobs> companion_jobs_;
    std::unique_ptr<gui::shell::Tray> tray_;

    // --- The start of the day
    bool setup_unfinished_ = false;
    std::string start_mode_;
    bool quiet_ = false;
    gui::startup_appearance::DailyAsks* asks_check_ = nullptr;
    std::unique_ptr<gui::startup_appearance::OnceAsks> once_asks_;
    std::unique_ptr<gui::startup_appearance::AskFacts> ask_facts_;  // what the daily asks read
    std::unique_ptr<gui::startup_appearance::DailyAsks> daily_asks_;
    std::unique_ptr<gui::startup_appearance::HeardFromRunner> heard_from_runner_;
    // What follows the first-run wizard's finish, when this start runs it.
    std::unique_ptr<SetupSteps> setup_steps_;
    gui::startup_appearance::StartQueue* start_asks_ = nullptr;  // the window's
    // The maker's note of a first start, while it is up.
    QPointer<gui::feedback::welcome::FeedbackWelcomeDialog> welcome_note_;
};

}  // namespace orvane::app
