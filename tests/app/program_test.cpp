// The program's stores as one value: flush_all() makes every store that was
// made write what it still holds, and skips one that could not be made (the
// task log without its file).  This is the early way out at quit, when a
// thread still runs and nothing may be destroyed: a store it missed would
// lose what the person changed in the last minute.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "agent/browser_nudges.h"
#include "agent/declared_activity.h"
#include "ai/action_log.h"
#include "ai/conversation_store.h"
#include "ai/profile_store.h"
#include "core/store_writer.h"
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
#include "fakes/log_watch.h"
#include "fakes/test_util.h"
#include "program.h"

namespace orvane::app {
namespace {

TEST(Stores, FlushAllWritesWhatEveryStoreMadeStillHolds) {
    test::TempDir dir;
    const auto at = [&dir](const char* name) { return dir.file(name); };
    Stores stores;
    stores.conversation = std::make_unique<ai::ConversationStore>(at("conversation.json"));
    stores.profiles = std::make_unique<ai::ProfileStore>(at("profile.json"));
    stores.missions = std::make_unique<MissionStore>(at("missions.json"));
    // No task log: its file could not be opened.
    stores.goals = std::make_shared<GoalStore>(at("goals.json"));
    stores.snippets = std::make_unique<SnippetStore>(at("snippets.json"));
    stores.brain_dump = std::make_unique<BrainDumpStore>(at("brain_dump.json"));
    stores.notes = std::make_unique<NotesStore>(at("notes.json"));
    stores.rhythm = std::make_shared<RhythmStore>(at("rhythm.json"));
    stores.cowork = std::make_unique<CoworkStore>(at("cowork.json"));
    stores.reminders = std::make_unique<ReminderStore>(at("reminders.json"));
    stores.timers = std::make_unique<TimerStore>(at("timers.json"));
    stores.templates = std::make_unique<MissionTemplateStore>(at("templates.json"));
    stores.focus_profiles = std::make_unique<FocusProfileStore>(at("focus_profiles.json"));
    stores.learning = std::make_unique<LearningStore>(at("learning.json"));
    stores.wins = std::make_unique<WinsStore>(at("wins.json"));
    stores.dictionary = std::make_unique<DictationDictionary>(at("dictionary.json"));
    stores.dictation_history = std::make_unique<DictationHistory>(at("dictation_history.json"));
    stores.declared_activity = std::make_unique<agent::DeclaredActivityStore>(at("declared_activity.json"));
    stores.browser_nudges = std::make_unique<agent::BrowserNudgeStore>(at("browser_nudges.json"));
    stores.action_log = std::make_unique<ai::AIActionLog>(at("action_log.json"));
    stores.offer_feedback = std::make_unique<ai::ProposalFeedbackStore>(at("offer_feedback.json"));

    // Bookkeeping that would be written within a minute, for every store
    // with a writer of its own (the snippet and rhythm stores write at once).
    const auto pending = [](auto& store) {
        store.writer().changed(SaveUrgency::Background);
        return store.writer().path();
    };
    const std::vector<std::string> files{pending(*stores.conversation),
                                         pending(*stores.profiles),
                                         pending(*stores.missions),
                                         pending(*stores.goals),
                                         pending(*stores.brain_dump),
                                         pending(*stores.notes),
                                         pending(*stores.cowork),
                                         pending(*stores.reminders),
                                         pending(*stores.timers),
                                         pending(*stores.templates),
                                         pending(*stores.focus_profiles),
                                         pending(*stores.learning),
                                         pending(*stores.wins),
                                         pending(*stores.dictionary),
                                         pending(*stores.dictation_history),
                                         pending(*stores.declared_activity),
                                         pending(*stores.browser_nudges),
                                         pending(*stores.action_log),
                                         pending(*stores.offer_feedback)};
    for (const std::string& file : files) EXPECT_FALSE(std::filesystem::exists(file)) << file << " before the flush";

    stores.flush_all();
    for (const std::string& file : files) EXPECT_TRUE(std::filesystem::exists(file)) << file << " after the flush";
}

// The start-up's task-log step: a log that opens is attached and caught up
// on the days written without it, and the start-up says how many entries
// that added; one that cannot be opened is said why, and the missions go
// on without a log.
TEST(Stores, TheTaskLogStepSaysWhatItCaughtUpOrWhyThereIsNoLog) {
    test::TempDir dir;
    const auto task_log_lines = [](const test::LogWatch& watch) {
        std::vector<std::string> out;
        for (const std::string& line : watch.lines())
            if (line.rfind("task log ", 0) == 0) out.push_back(line);
        return out;
    };
    {
        Stores stores;
        stores.missions = std::make_unique<MissionStore>(dir.file("missions.json"));
        DailyMission day;
        day.date = today_str();
        day.main_goal = "Ship the release";
        for (const char* title : {"Write the notes", "Tag the build"}) {
            Task t;
            t.title = title;
            day.tasks.push_back(t);
        }
        stores.missions->set_mission(day);
        test::LogWatch watch;
        stores.attach_task_log([&] { return std::make_unique<TaskLog>(dir.file("task_log.json")); });
        EXPECT_EQ(task_log_lines(watch), std::vector<std::string>{"task log attached (2 entries caught up)"});
        ASSERT_TRUE(stores.task_log);
        EXPECT_EQ(stores.missions->task_log(), stores.task_log.get());
        EXPECT_EQ(stores.task_log->size(), 2u);
    }

    const struct {
        const char* what;
        std::function<std::unique_ptr<TaskLog>()> open;
        const char* line;
    } failing[] = {
        {"its file cannot be opened", []() -> std::unique_ptr<TaskLog> { throw std::runtime_error("disk is gone"); },
         "task log unavailable: disk is gone"},
        {"nothing was made", [] { return std::unique_ptr<TaskLog>(); }, "task log unavailable: no log was made"},
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.what);
        Stores stores;
        stores.missions = std::make_unique<MissionStore>(dir.file("missions.json"));
        test::LogWatch watch;
        stores.attach_task_log(c.open);
        EXPECT_EQ(task_log_lines(watch), std::vector<std::string>{c.line});
        EXPECT_FALSE(stores.task_log);
        EXPECT_EQ(stores.missions->task_log(), nullptr);
        // The missions carry on without a log.
        DailyMission day = stores.missions->today_mission().value_or(DailyMission{});
        const std::size_t before = day.tasks.size();
        day.tasks.push_back(Task{});
        day.tasks.back().title = "Send the invoice";
        stores.missions->set_mission(day);
        EXPECT_EQ(stores.missions->today_mission().value_or(DailyMission{}).tasks.size(), before + 1);
    }
}

}  // namespace
}  // namespace orvane::app
