// The program as one object: every part the start-up makes is a member,
// declared in the order it is made, so reading this header tells what
// exists and in which order it comes up.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "boot.h"
#include "core/json.h"
#include "core/shell_services.h"
#include "dictation/backend_access.h"
#include "frame_parts.h"
#include "gui/window/dashboard/real_ui_ports.h"
#include "jobs_wiring.h"
#include "monitor/browser_seam.h"
#include "monitor/steps/program_steps.h"
#include "setup_wiring.h"
#include "start_facts.h"

class QObject;
class QSocketNotifier;

namespace orvane {
class BrainDumpLibrary;
class BrainDumpStore;
class ClipboardHistory;
class ClockEngine;
class ConfigManager;
class CredentialService;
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

// A member part: an owning pointer that tells the trace when it is filled
// and when it goes.  It holds the pointer in a union so that declaring one
// with its name here needs no complete type; the part's type must be
// complete only where the program is made and goes (boot.cpp).
template <class Ptr>
class Traced {
public:
    using element_type = typename Ptr::element_type;

    Traced(const PartTrace* trace, const char* name) noexcept : trace_(trace), name_(name) { new (&ptr_) Ptr(); }
    Traced(const Traced&) = delete;
    Traced& operator=(const Traced&) = delete;
    ~Traced() {
        if (ptr_) note("dropped");
        ptr_.~Ptr();
    }
    template <class P>
    Traced& operator=(P&& part) {
        if (ptr_) note("let go");
        ptr_ = std::forward<P>(part);
        if (ptr_) note("made");
        return *this;
    }
    void reset() {
        if (ptr_) note("let go");
        ptr_.reset();
    }

    element_type* get() const { return ptr_.get(); }
    element_type* operator->() const { return ptr_.get(); }
    element_type& operator*() const { return *ptr_; }
    explicit operator bool() const { return static_cast<bool>(ptr_); }
    // The pointer itself (a shared part's sharers copy it).
    const Ptr& ptr() const { return ptr_; }
    operator const Ptr&() const { return ptr_; }

private:
    void note(const char* event) const {
        if (trace_ && *trace_) (*trace_)(event, name_);
    }
    union {
        Ptr ptr_;
    };
    const PartTrace* trace_;
    const char* name_;
};
template <class T>
using Part = Traced<std::unique_ptr<T>>;
template <class T>
using SharedPart = Traced<std::shared_ptr<T>>;

// Every store of the program, in the order they are made; they go in the
// reverse, each writing what its writer holds as it goes.
struct Stores {
    // (Made where every store's type is complete.)
    explicit Stores(const PartTrace* part_trace = nullptr);
    const PartTrace* trace;
    Part<ai::ConversationStore> conversation{trace, "conversation"};
    Part<ai::ProfileStore> profiles{trace, "profiles"};
    Part<MissionStore> missions{trace, "missions"};
    Part<TaskLog> task_log{trace, "task_log"};  // none when its file cannot be opened
    Undo detach_task_log;
    SharedPart<GoalStore> goals{trace, "goals"};
    Part<SnippetStore> snippets{trace, "snippets"};
    Part<BrainDumpStore> brain_dump{trace, "brain_dump"};
    Part<NotesStore> notes{trace, "notes"};
    SharedPart<RhythmStore> rhythm{trace, "rhythm"};
    Part<CoworkStore> cowork{trace, "cowork"};
    Part<ReminderStore> reminders{trace, "reminders"};
    Part<TimerStore> timers{trace, "timers"};
    Part<MissionTemplateStore> templates{trace, "templates"};
    Part<FocusProfileStore> focus_profiles{trace, "focus_profiles"};
    Part<LearningStore> learning{trace, "learning"};
    Part<WinsStore> wins{trace, "wins"};
    // No store: the alarm clock, made here on the GUI thread so alarms ring
    // from the start whether or not a Clock page is built; it goes before
    // the stores made before it, which only stops its timer.
    Part<ClockEngine> clock_engine{trace, "clock_engine"};
    Part<DictationDictionary> dictionary{trace, "dictionary"};
    Part<DictationHistory> dictation_history{trace, "dictation_history"};
    Part<agent::DeclaredActivityStore> declared_activity{trace, "declared_activity"};
    Part<agent::BrowserNudgeStore> browser_nudges{trace, "browser_nudges"};
    Part<ai::AIActionLog> action_log{trace, "action_log"};
    Part<ai::ProposalFeedbackStore> offer_feedback{trace, "offer_feedback"};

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

    // The task log beside the missions, made by `open` (on its file in the
    // data folder) and attached, which catches it up on the days it missed.
    // The start-up logs how many entries that added, or why there is no log:
    // then the program runs on without one.
    void attach_task_log(const std::function<std::unique_ptr<TaskLog>()>& open);
};

struct CensusParts;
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
    // The splash's card keeps moving between the heavy steps.
    void breathe();
    // What the wiring census reads of the program: the shell's services,
    // the window and the interventions (none until the interventions exist).
    CensusParts census_parts() const;

    // --- The process
    int argc_;
    char** argv_;
    BootOptions options_;
    // What main() handed over (the bridge, a staged restore, usage events)
    // and what the start-up fills for the hotkeys, dictation and the
    // anywhere tools; every part that needs a slot is handed it from here.
    ShellServices shell_;
    // What the views ask of the desktop and of the process that a test
    // answers in their place: the program's own unless a test entry gave
    // its own.
    gui::dashboard::RealUiPorts real_ui_;
    gui::controls::UiPorts& ui_;
    // The help, palette, tour, sync and the frame's other parts the window
    // is built with.
    app::ProgramFrame frame_;
    // The first-run setup, when this start runs it (it outlives the window
    // its wizard sits over; the way out closes the wizard first).
    SetupRun setup_run_;
    QElapsedTimer boot_;
    bool admin_ = false;
    json raw_config_;
    Part<OrvaneApplication> application_{&options_.part_trace, "application"};
    // Ctrl+C and a polite kill, watched from the application's first moment.
    bool quit_asked_ = false;
    Part<QSocketNotifier> quit_watch_{&options_.part_trace, "quit_watch"};
    // Every call of the credential store, on a thread of its own from the
    // moment this copy knows it is the one that runs, so no keyring prompt
    // or slow bus holds the window; stopped (never waited for) at the way
    // out.
    Part<CredentialService> credentials_{&options_.part_trace, "credentials"};
    // What this start is: its launch, a self-test or not, and (once the
    // profile is read) whether the first-run setup is still to come.
    StartFacts start_;
    Part<gui::shell::InstanceServer> instance_server_{&options_.part_trace, "instance_server"};
    Part<gui::splash::ZuveveSplash> splash_{&options_.part_trace, "splash"};

    // --- The configuration and the data folder
    Part<ConfigManager> config_{&options_.part_trace, "config"};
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
    Stores stores_{&options_.part_trace};
    // How the program's one engine is built (the window's until the monitor
    // is attached, then the monitor's).
    AIEngineFactory engine_factory_;
    // The signed-in account's token dictation sends (the window lends it).
    dictation::TokenSource account_token_;
    // The browser extension's registry, site focus and offer ledger over
    // the declared-activity store: a copy goes to the monitor, and the
    // window, the companion's engine, the extension offer and the browser
    // messages are handed them by reference.  They go before the stores and
    // after everything handed them.
    BrowserServices browsers_;
    std::optional<std::string> speech_model_;
    Part<ai::SituationService> situation_{&options_.part_trace, "situation"};

    // --- The main window and what hangs on it
    Part<gui::dashboard::Dashboard> window_{&options_.part_trace, "window"};
    // The clock capsules close just before the window goes.
    Undo window_goes_;
    Part<FirstPaintLog> first_paint_{&options_.part_trace, "first_paint"};
    PlanningController* planning_side_ = nullptr;  // a child of the window
    SharedPart<gui::today::PlannedBlocks> planned_blocks_{&options_.part_trace, "planned_blocks"};
    Part<ReminderDueCheck> reminder_check_{&options_.part_trace, "reminder_check"};
    Part<gui::chat::ChatWidget> chat_{&options_.part_trace, "chat"};

    // --- The hotkeys, dictation and the monitor
    Part<gui::dictation::DictationAnywhere> dictation_anywhere_{&options_.part_trace, "dictation_anywhere"};
    Part<gui::shortcuts::TapOrHold> dictation_key_{&options_.part_trace, "dictation_key"};
    Part<HotkeyService> hotkeys_{&options_.part_trace, "hotkeys"};
    Part<MonitorThread> monitor_{&options_.part_trace, "monitor"};
    monitor_steps::ProgramSteps steps_;
    Part<gui::learned_rules::LearnedRules> learned_{&options_.part_trace, "learned"};
    Undo forget_learned_;
    Part<CheckinTimer> checkins_{&options_.part_trace, "checkins"};
    QPointer<gui::shell::Tray> tray_ref_;
    JobParts job_parts_;
    Part<BackgroundJobs> jobs_{&options_.part_trace, "jobs"};
    Part<gui::interventions::Interventions> interventions_{&options_.part_trace, "interventions"};
    gui::block_countdown::BlockCountdownDriver* block_driver_ = nullptr;  // a child of the window
    Part<BrainDumpLibrary> agent_brain_dump_{&options_.part_trace, "agent_brain_dump"};
    SharedPart<agent::AgentAccess> agent_access_{&options_.part_trace, "agent_access"};
    Part<ClipboardHistory> clipboard_history_{&options_.part_trace, "clipboard_history"};
    Part<QObject> clipboard_watch_{&options_.part_trace, "clipboard_watch"};
    // Made once the snippet picker's key is bound; it asks the monitor.
    Part<gui::shortcuts::SnippetExpander> snippet_watch_{&options_.part_trace, "snippet_watch"};
    gui::anywhere_flows::AnywhereFlows* anywhere_ = nullptr;  // a child of the window
    Part<CompanionJobs> companion_jobs_{&options_.part_trace, "companion_jobs"};
    Part<gui::shell::Tray> tray_{&options_.part_trace, "tray"};

    // --- The start of the day
    gui::startup_appearance::DailyAsks* asks_check_ = nullptr;
    Part<gui::startup_appearance::OnceAsks> once_asks_{&options_.part_trace, "once_asks"};
    Part<gui::startup_appearance::AskFacts> ask_facts_{&options_.part_trace, "ask_facts"};  // what the daily asks read
    Part<gui::startup_appearance::DailyAsks> daily_asks_{&options_.part_trace, "daily_asks"};
    Part<gui::startup_appearance::HeardFromRunner> heard_from_runner_{&options_.part_trace, "heard_from_runner"};
    // What follows the first-run wizard's finish, when this start runs it.
    Part<SetupSteps> setup_steps_{&options_.part_trace, "setup_steps"};
    gui::startup_appearance::StartQueue* start_asks_ = nullptr;  // the window's
    // The maker's note of a first start, while it is up.
    QPointer<gui::feedback::welcome::FeedbackWelcomeDialog> welcome_note_;
};

}  // namespace orvane::app
