#include "store_parts.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "agent/browser_nudges.h"
#include "agent/declared_activity.h"
#include "ai/action_log.h"
#include "ai/ai_engine.h"
#include "ai/conversation_store.h"
#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/session.h"
#include "core/shell_services.h"
#include "data/brain_dump_store.h"
#include "data/clock_engine.h"
#include "data/cowork.h"
#include "data/dictation_dictionary.h"
#include "data/dictation_history.h"
#include "data/goal_store.h"
#include "data/learning_store.h"
#include "data/mission_store.h"
#include "data/notes_store.h"
#include "data/preset_stores.h"
#include "data/reminders.h"
#include "data/rhythm.h"
#include "data/snippet_store.h"
#include "data/task_log.h"
#include "data/timers.h"
#include "data/wins_store.h"
#include "gui/calendar_clock/clock_panel/alarm_ringer.h"
#include "program.h"

namespace orvane::app {

void Stores::attach_task_log(const std::function<std::unique_ptr<TaskLog>()>& open) {
    if (!missions) return;
    std::unique_ptr<TaskLog> made;
    try {
        made = open();
        if (!made) throw std::runtime_error("no log was made");
    } catch (const std::exception& e) {
        log::warningf("task log unavailable: %s", e.what());
        return;
    }
    task_log = std::move(made);
    // The catch-up's own failure leaves the log attached and counts none.
    const int caught_up = missions->attach_task_log(task_log.get());
    detach_task_log = [m = missions.get()] { m->attach_task_log(nullptr); };
    log::infof("task log attached (%d entries caught up)", caught_up);
}

void open_stores(Stores& stores, ConfigManager& config, const std::string& data_dir, gui::controls::UiPorts& ui,
                 ShellServices& shell) {
    const auto file = [&data_dir](std::string_view name) { return data_dir + "/" + std::string(name); };
    // The chat history every companion surface shares first of all, beside
    // config.json, and the profile and memories right after it.
    stores.conversation = std::make_unique<ai::ConversationStore>(
        (std::filesystem::path(config.path()).parent_path() / ai::CONVERSATION_FILE).string());
    stores.profiles = std::make_unique<ai::ProfileStore>(file(ai::PROFILE_FILE));
    stores.missions = std::make_unique<MissionStore>(file("missions.json"));
    //     The task log right after it: the store hands it the day map at
    //     every save.
    stores.attach_task_log([path = file(TASK_LOG_FILE)] { return std::make_unique<TaskLog>(path); });
    //     The goals: the engine's prompts, the day's roadmap rule and the
    //     monitor read them; the engine shares the store.
    stores.goals = std::make_shared<GoalStore>(file(GOALS_FILE));
    //     The snippets: the picker, the manager and the snippet watch,
    //     which asks for the shortcuts on its own thread at every key.
    stores.snippets = std::make_unique<SnippetStore>(file(SNIPPETS_FILE));
    shell.snippet_shortcuts = [s = stores.snippets.get()] { return s->shortcuts(); };
    stores.brain_dump = std::make_unique<BrainDumpStore>(file(BRAIN_DUMP_FILE));
    //     The notes right after (the Notes tab, agent access and sync).
    stores.notes = std::make_unique<NotesStore>(file(NOTES_FILE));
    //     The latest rhythm report; the engine reads it through its rhythm
    //     reader, so the store lives as long as the last engine does.
    stores.rhythm = std::make_shared<RhythmStore>(file(RHYTHM_FILE));
    //     The co-work sessions, then the reminders (the sync worker writes
    //     into the reminder store; the window and the situation read both).
    stores.cowork = std::make_unique<CoworkStore>(file(COWORK_FILE));
    stores.reminders = std::make_unique<ReminderStore>(file(REMINDERS_FILE));
    //     The timers shared with the phone, right after (sync writes into
    //     it too; the header pill's tick settles it).
    stores.timers = std::make_unique<TimerStore>(file(TIMERS_FILE));
    stores.templates = std::make_unique<MissionTemplateStore>(file(MISSION_TEMPLATES_FILE));
    stores.focus_profiles = std::make_unique<FocusProfileStore>(file(FOCUS_PROFILES_FILE));
    stores.learning = std::make_unique<LearningStore>(file("learning.json"));
    stores.wins = std::make_unique<WinsStore>(file(WINS_FILE));
    //     The alarm clock: made here, on the GUI thread, so alarms ring
    //     from the start whether or not a Clock tab ever builds.  Its rings
    //     reach the person through the alarm card (or the bell and a
    //     capsule), with or without the Clock page.
    stores.clock_engine = std::make_unique<ClockEngine>(&config);
    new gui::clock_panel::AlarmRinger(ui, stores.clock_engine.get(), &config);
    //     The dictation stores, one each for the whole process: the
    //     dictionary folds the old vocabulary setting in on its first start.
    stores.dictionary = std::make_unique<DictationDictionary>(file(DICTATION_DICTIONARY_FILE), &config);
    stores.dictation_history = std::make_unique<DictationHistory>(file(DICTATION_HISTORY_FILE), &config);
    //     What the browser extension reports and the queue of what it shows.
    stores.declared_activity = std::make_unique<agent::DeclaredActivityStore>(file(agent::DECLARED_ACTIVITY_FILE));
    stores.browser_nudges = std::make_unique<agent::BrowserNudgeStore>(file(agent::BROWSER_NUDGES_FILE), &config);
    //     The applied-changes log every companion change is written to.
    stores.action_log = std::make_unique<ai::AIActionLog>(file(ai::ACTION_LOG_FILE));
    //     How often the person took or passed on each kind of offer.
    stores.offer_feedback = std::make_unique<ai::ProposalFeedbackStore>(file(ai::PROPOSAL_FEEDBACK_FILE));
}

std::optional<RestoreResult> restore_if_staged(ShellServices& shell, const std::string& root,
                                               const std::string& data_dir) {
    try {
        auto restored = shell.apply_pending_restore(root, data_dir);
        if (restored)
            log::infof("Restore at start: %s (%d store(s))", restored->status,
                       static_cast<int>(restored->files.size()));
        return restored;
    } catch (const std::exception& e) {
        log::warningf("Restore at start skipped: %s", e.what());
        return std::nullopt;
    }
}

AIEngineFactory program_engine_factory(Stores& stores, const BrowserServices& browsers) {
    return [goals = stores.goals.ptr(), reader = rhythm_reader(stores.rhythm.ptr()),
            browsers = &browsers](ConfigManager& c) -> std::shared_ptr<AIEngine> {
        ai::EngineOptions engine_options;
        engine_options.goals = goals;
        engine_options.rhythm = reader;
        engine_options.browsers = browsers;
        return std::make_shared<ai::AIEngine>(c, std::move(engine_options));
    };
}

dictation::TokenSource account_token_of(ConfigManager& config) {
    return dictation::TokenSource([c = &config] {
        const auto session = load_session(*c);
        return session ? session->second : std::string();
    });
}

}  // namespace orvane::app
