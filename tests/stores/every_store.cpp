#include "stores/every_store.h"

#include <QDate>
#include <map>

#include "agent/browser_nudges.h"
#include "agent/declared_activity.h"
#include "ai/action_log.h"
#include "ai/conversation_store.h"
#include "ai/profile_store.h"
#include "ai/usage_ledger.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "data/brain_dump_store.h"
#include "data/cowork.h"
#include "data/dictation_dictionary.h"
#include "data/dictation_history.h"
#include "data/goal_store.h"
#include "data/learning_store.h"
#include "data/mission_store.h"
#include "data/notes_store.h"
#include "data/plan_proposals.h"
#include "data/preset_stores.h"
#include "data/reminders.h"
#include "data/rhythm.h"
#include "data/snippet_store.h"
#include "data/task_log.h"
#include "data/timers.h"
#include "data/wins_store.h"
#include "fakes/test_util.h"
#include "monitor/usage_stats.h"
#include "sync/preserve.h"

namespace orvane::test {

namespace {

constexpr auto kList = json::value_t::array;
constexpr auto kMap = json::value_t::object;

json config_defaults() {
    return {{"settings",
             {{"theme", "light"}, {"focus_minutes", 25}, {"blocked_sites", json::array({"news.example", "video.example"})}}},
            {"chat_widget", {{"enabled", true}, {"days", json::array({"monday", "friday"})}, {"bubble_x", nullptr},
                             {"bubble_y", nullptr}}}};
}

using Add = std::function<void(const std::string& path, const std::string& mark)>;

void give_adds(std::vector<StoreCase>& list) {
    const std::map<std::string, Add> adds = {
        {"conversation.json",
         [](const std::string& p, const std::string& m) {
             ai::ConversationStore s(p);
             s.add("user", m);
             s.flush();
         }},
        {"profile.json",
         [](const std::string& p, const std::string& m) {
             ai::ProfileStore s(p);
             s.add_memory("fact", m);
             s.flush();
         }},
        {"missions.json",
         [](const std::string& p, const std::string& m) {
             MissionStore s(p);
             DailyMission day = s.today_mission().value_or(DailyMission{});
             Task t;
             t.title = m;
             day.tasks.push_back(t);
             s.set_mission(day);
             s.flush();
         }},
        {"goals.json",
         [](const std::string& p, const std::string& m) {
             GoalStore s(p);
             s.add(m);
             s.flush();
         }},
        {"snippets.json",
         [](const std::string& p, const std::string& m) {
             SnippetStore s(p);
             s.add(";" + m, m, m);
             s.flush();
         }},
        {"brain_dump.json",
         [](const std::string& p, const std::string& m) {
             BrainDumpStore s(p);
             s.add(m);
             s.flush();
         }},
        {"notes.json",
         [](const std::string& p, const std::string& m) {
             NotesStore s(p);
             s.add(m, m);
             s.flush();
         }},
        {"cowork.json",
         [](const std::string& p, const std::string& m) {
             CoworkStore s(p);
             if (const auto running = s.active()) s.end(running->id, true);
             s.start(m, 25);
             s.flush();
         }},
        {"reminders.json",
         [](const std::string& p, const std::string& m) {
             ReminderStore s(p);
             NewReminder r;
             r.content = m;
             r.fire_at = orvane::now() + 3600;
             s.add(r);
             s.flush();
         }},
        {"timers.json",
         [](const std::string& p, const std::string& m) {
             TimerStore s(p);
             NewTimer t;
             t.label = m;
             t.length_sec = 600;
             s.start(t);
             s.flush();
         }},
        {"mission_templates.json",
         [](const std::string& p, const std::string& m) {
             MissionTemplateStore s(p);
             s.add(m, m);
             s.flush();
         }},
        {"focus_profiles.json",
         [](const std::string& p, const std::string& m) {
             FocusProfileStore s(p);
             s.add(m);
             s.flush();
         }},
        {"learning.json",
         [](const std::string& p, const std::string& m) {
             LearningStore s(p);
             s.add(m, m, "Deck");
             s.flush();
         }},
        {"wins.json",
         [](const std::string& p, const std::string& m) {
             WinsStore s(p);
             s.add(m);
             s.flush();
         }},
        {"dictation_dictionary.json",
         [](const std::string& p, const std::string& m) {
             DictationDictionary s(p);
             s.add(m, m + " said");
             s.flush();
         }},
        {"dictation_history.json",
         [](const std::string& p, const std::string& m) {
             DictationHistory s(p);
             s.add(m);
             s.flush();
         }},
        {"declared_activity.json",
         [](const std::string& p, const std::string& m) {
             agent::DeclaredActivityStore s(p);
             s.record("chrome", json::array({json{{"label", m + ".example"}, {"seconds", 30}}}), "site");
             s.flush();
         }},
        {"browser_nudges.json",
         [](const std::string& p, const std::string& m) {
             agent::BrowserNudgeStore s(p);
             s.enqueue(m, "chrome", "nudge");
             s.flush();
         }},
        {"ai_actions.json",
         [](const std::string& p, const std::string& m) {
             ai::AIActionLog s(p);
             s.log("add_task", m);
             s.flush();
         }},
        {"proposal_feedback.json",
         [](const std::string& p, const std::string& m) {
             ai::ProposalFeedbackStore s(p);
             s.record(m, "applied");
             s.flush();
         }},
        {"plan_proposals.json",
         [](const std::string& p, const std::string& m) {
             PlanProposalStore s(p);
             s.add("client-a", "Planner", json::array(), m);
             s.flush();
         }},
        {"stats.json",
         [](const std::string& p, const std::string& m) {
             StatsManager s(p);
             s.record(m + ".exe", 1.0);
             s.save();
         }},
        {"usage_stats.json",
         [](const std::string& p, const std::string& m) {
             ai::usage_stats::record_usage(p, m, json{{"input_tokens", 1}, {"output_tokens", 1}});
         }},
        {"sync_unknown.json",
         [](const std::string& p, const std::string& m) {
             sync::PreservedFields s(p);
             s.remember("goal", m, json{{"later", m}});
         }},
    };
    for (StoreCase& c : list)
        if (const auto it = adds.find(c.file); it != adds.end()) c.add = it->second;
}

std::vector<StoreCase> make_list() {
    std::vector<StoreCase> out;
    out.push_back({"conversation.json",
                   [](const std::string& p) {
                       ai::ConversationStore s(p);
                       s.add("user", "Hello");
                       s.add("assistant", "Hi there");
                       s.flush();
                   },
                   [](const std::string& p) {
                       ai::ConversationStore s(p);
                       s.add("user", "One more");
                       s.flush();
                   },
                   2,
                   {{"messages", kList}}});
    out.push_back({"profile.json",
                   [](const std::string& p) {
                       ai::ProfileStore s(p);
                       s.update_profile(json{{"name", "Ann"}});
                       s.add_memory("preference", "Likes mornings");
                       s.flush();
                   },
                   [](const std::string& p) {
                       ai::ProfileStore s(p);
                       s.add_memory("fact", "Has a dog");
                       s.flush();
                   },
                   2,
                   {{"profile", kMap}}});
    out.push_back({"missions.json",
                   [](const std::string& p) {
                       MissionStore s(p);
                       DailyMission day;
                       day.main_goal = "Finish the report";
                       Task t;
                       t.title = "Outline";
                       t.allowed_apps = {"editor"};
                       day.tasks.push_back(t);
                       s.set_mission(day);
                       ActivityEvent e;
                       e.app_name = "editor";
                       s.log_event(e);
                       s.flush();
                   },
                   [](const std::string& p) {
                       MissionStore s(p);
                       s.update(today_str(), [](DailyMission& d) { d.why = "It is due"; });
                       s.flush();
                   },
                   2,
                   {{"missions", kMap}}});
    out.push_back({"task_log.json",
                   [](const std::string& p) {
                       // The log's entries as its look writes them.
                       const json doc = {{"version", 1},
                                         {"backfilled_at", 1736326800.0},
                                         {"entries", json::array({json{{"id", "t1"},
                                                                       {"title", "Outline"},
                                                                       {"date", "2025-01-08"},
                                                                       {"state", "open"},
                                                                       {"recurring", false},
                                                                       {"logged_at", 1736326800.0}},
                                                                  json{{"id", "t2"},
                                                                       {"title", "Draft"},
                                                                       {"date", "2025-01-07"},
                                                                       {"state", "done"},
                                                                       {"recurring", false},
                                                                       {"logged_at", 1736240400.0}}})}};
                       write_bytes(p, QByteArray::fromStdString(dump(doc, 1, false)));
                   },
                   [](const std::string& p) {
                       TaskLog s(p);
                       s.let_go("t1");
                       s.flush();
                   },
                   1,
                   {{"entries", kList}}});
    out.push_back({"goals.json",
                   [](const std::string& p) {
                       GoalStore s(p);
                       const Goal parent = s.add("Ship the app");
                       NewGoal child;
                       child.parent_id = parent.id;
                       child.horizon = "month";
                       s.add("Beta", child);
                       s.flush();
                   },
                   [](const std::string& p) {
                       GoalStore s(p);
                       s.add("Learn to sail");
                       s.flush();
                   },
                   2,
                   {{"goals", kList}}});
    out.push_back({"snippets.json",
                   [](const std::string& p) {
                       SnippetStore s(p);
                       s.add(";sig", "Best,\nAnn", "Signature");
                       s.add(";addr", "1 Main St", "Address");
                       s.flush();
                   },
                   [](const std::string& p) {
                       SnippetStore s(p);
                       s.add(";tel", "555", "Phone");
                       s.flush();
                   },
                   2,
                   {{"snippets", kList}}});
    out.push_back({"brain_dump.json",
                   [](const std::string& p) {
                       BrainDumpStore s(p);
                       s.add("Buy milk");
                       s.add("Call the bank", "task");
                       s.flush();
                   },
                   [](const std::string& p) {
                       BrainDumpStore s(p);
                       s.add("Water the plants");
                       s.flush();
                   },
                   2,
                   {{"items", kList}}});
    out.push_back({"notes.json",
                   [](const std::string& p) {
                       NotesStore s(p);
                       s.add("Groceries", "- milk\n- bread");
                       s.add("Ideas", "A *boat*");
                       s.flush();
                   },
                   [](const std::string& p) {
                       NotesStore s(p);
                       s.add("Later", "more");
                       s.flush();
                   },
                   2,
                   {{"notes", kList}}});
    out.push_back({"rhythm.json",
                   [](const std::string& p) {
                       RhythmStore s(p);
                       RhythmReport r = RhythmReport::fresh();
                       r.focus_events_by_hour = {{9, 4}, {10, 6}};
                       r.insights = {"Mornings go well"};
                       s.replace(r);
                   },
                   [](const std::string& p) {
                       RhythmStore s(p);
                       RhythmReport r = RhythmReport::fresh();
                       r.insights = {"Afternoons drift"};
                       s.replace(r);
                   },
                   2,
                   {},
                   true});
    out.push_back({"cowork.json",
                   [](const std::string& p) {
                       CoworkStore s(p);
                       s.start("Write the report", 25);
                       s.flush();
                   },
                   [](const std::string& p) {
                       CoworkStore s(p);
                       s.start("Read the draft", 10);
                       s.flush();
                   },
                   2,
                   {{"sessions", kList}}});
    out.push_back({"reminders.json",
                   [](const std::string& p) {
                       ReminderStore s(p);
                       NewReminder r;
                       r.content = "Call the dentist";
                       r.fire_at = orvane::now() + 3600;
                       s.add(r);
                       s.flush();
                   },
                   [](const std::string& p) {
                       ReminderStore s(p);
                       NewReminder r;
                       r.content = "Stretch";
                       r.fire_at = orvane::now() + 600;
                       s.add(r);
                       s.flush();
                   },
                   2,
                   {{"reminders", kList}}});
    out.push_back({"timers.json",
                   [](const std::string& p) {
                       TimerStore s(p);
                       NewTimer t;
                       t.label = "Write";
                       t.length_sec = 1500;
                       s.start(t);
                       s.flush();
                   },
                   [](const std::string& p) {
                       TimerStore s(p);
                       NewTimer t;
                       t.mode = "countup";
                       t.lane = s.free_lane();
                       s.start(t);
                       s.flush();
                   },
                   2,
                   {{"timers", kList}}});
    out.push_back({"mission_templates.json",
                   [](const std::string& p) {
                       MissionTemplateStore s(p);
                       s.add("Deep work", "Ship it", "Because", {json{{"title", "Plan"}}});
                       s.flush();
                   },
                   [](const std::string& p) {
                       MissionTemplateStore s(p);
                       s.add("Light day", "Rest");
                       s.flush();
                   },
                   2,
                   {{"templates", kList}}});
    out.push_back({"focus_profiles.json",
                   [](const std::string& p) {
                       FocusProfileStore s(p);
                       s.add("Writing", json{{"strictness", "high"}});
                       s.flush();
                   },
                   [](const std::string& p) {
                       FocusProfileStore s(p);
                       s.add("Reading");
                       s.flush();
                   },
                   2,
                   {{"profiles", kList}}});
    out.push_back({"learning.json",
                   [](const std::string& p) {
                       LearningStore s(p);
                       s.add("hund", "dog", "German");
                       s.add("katze", "cat", "German");
                       s.flush();
                   },
                   [](const std::string& p) {
                       LearningStore s(p);
                       s.add("maus", "mouse", "German");
                       s.flush();
                   },
                   2,
                   {{"items", kList}}});
    out.push_back({"wins.json",
                   [](const std::string& p) {
                       WinsStore s(p);
                       s.add("Finished the draft");
                       s.add("Went for a run", "manual");
                       s.flush();
                   },
                   [](const std::string& p) {
                       WinsStore s(p);
                       s.add("Tidied the desk");
                       s.flush();
                   },
                   2,
                   {{"wins", kList}}});
    out.push_back({"dictation_dictionary.json",
                   [](const std::string& p) {
                       DictationDictionary s(p);
                       s.add("orvane", "Orvane");
                       s.add("brb", "be right back");
                       s.flush();
                   },
                   [](const std::string& p) {
                       DictationDictionary s(p);
                       s.add("asap", "as soon as possible");
                       s.flush();
                   },
                   2,
                   {{"entries", kList}}});
    out.push_back({"dictation_history.json",
                   [](const std::string& p) {
                       DictationHistory s(p);
                       s.add("First words", orvane::now() - 60);
                       s.add("Second words", orvane::now() - 30);
                       s.flush();
                   },
                   [](const std::string& p) {
                       DictationHistory s(p);
                       s.add("Third words");
                       s.flush();
                   },
                   2,
                   {{"entries", kList}}});
    out.push_back({"declared_activity.json",
                   [](const std::string& p) {
                       agent::DeclaredActivityStore s(p);
                       s.record("chrome",
                                json::array({json{{"label", "docs.example.org"}, {"seconds", 120}},
                                             json{{"label", "mail.example.org"}, {"seconds", 30}}}),
                                "site", 0, 0, json{{"label", "docs.example.org"}});
                       s.flush();
                   },
                   [](const std::string& p) {
                       agent::DeclaredActivityStore s(p);
                       s.record("firefox", json::array({json{{"label", "news.example.org"}, {"seconds", 60}}}), "site");
                       s.flush();
                   },
                   2,
                   {{"buckets", kList}}});
    out.push_back({"browser_nudges.json",
                   [](const std::string& p) {
                       agent::BrowserNudgeStore s(p);
                       s.enqueue("Back to the report?", "chrome", "nudge");
                       s.enqueue("Time for a break", "firefox", "nudge");
                       s.flush();
                   },
                   [](const std::string& p) {
                       agent::BrowserNudgeStore s(p);
                       s.enqueue("One more nudge", "chrome", "nudge");
                       s.flush();
                   },
                   2,
                   {{"nudges", kList}}});
    out.push_back(
        {"ai_actions.json",
         [](const std::string& p) {
             ai::AIActionLog s(p);
             s.log("add_task", "Added a task", "chat", json::array({json{{"op", "remove_task"}, {"id", "t1"}}}));
             s.log("set_goal", "Set the goal");
             s.flush();
         },
         [](const std::string& p) {
             ai::AIActionLog s(p);
             s.log("add_task", "Added another");
             s.flush();
         },
         2,
         {{"actions", kList}}});
    out.push_back({"proposal_feedback.json",
                   [](const std::string& p) {
                       ai::ProposalFeedbackStore s(p);
                       s.record("add_task", "applied");
                       s.record("set_goal", "dismissed");
                       s.flush();
                   },
                   [](const std::string& p) {
                       ai::ProposalFeedbackStore s(p);
                       s.record("add_task", "dismissed");
                       s.flush();
                   },
                   2,
                   {{"actions", kMap}}});
    out.push_back(
        {"plan_proposals.json",
         [](const std::string& p) {
             PlanProposalStore s(p);
             s.add("client-a", "Planner", json::array({json{{"op", "add_task"}, {"title", "Draft"}}}), "note", "day");
             s.flush();
         },
         [](const std::string& p) {
             PlanProposalStore s(p);
             s.add("client-b", "Other", json::array());
             s.flush();
         },
         1,
         {{"proposals", kList}}});
    out.push_back({"stats.json",
                   [](const std::string& p) {
                       StatsManager s(p);
                       s.record("editor.exe", 120.0);
                       s.record("browser.exe", 30.5);
                       s.save();
                   },
                   [](const std::string& p) {
                       StatsManager s(p);
                       s.record("terminal.exe", 5.0);
                       s.save();
                   }});
    out.push_back(
        {"usage_stats.json",
         [](const std::string& p) {
             ai::usage_stats::record_usage(p, "claude-haiku-4-5", json{{"input_tokens", 10}, {"output_tokens", 5}});
         },
         [](const std::string& p) {
             ai::usage_stats::record_usage(p, "claude-haiku-4-5", json{{"input_tokens", 1}, {"output_tokens", 1}});
         },
         2,
         {{"by_month", kMap}}});
    out.push_back({"sync_unknown.json",
                   [](const std::string& p) {
                       sync::PreservedFields s(p);
                       s.remember("goal", "g1", json{{"future_field", "kept"}, {"weight", 2.5}});
                       s.remember("note", "n1", json{{"colour", "blue"}});
                   },
                   [](const std::string& p) {
                       sync::PreservedFields s(p);
                       s.remember("task", "t1", json{{"later", 1}});
                   },
                   2,
                   {{"kinds", kMap}}});
    // The settings, over a small tree of defaults (the whole one makes the
    // flips of the long run take minutes): the file is the tree as it
    // stands, what the defaults add merged in.
    out.push_back({"config.json",
                   [](const std::string& p) {
                       ConfigManager c(p, config_defaults());
                       c.set({"settings", "theme"}, "dark");
                       c.set({"chat_widget", "bubble_x"}, 120);
                       c.save();
                   },
                   [](const std::string& p) {
                       // A member of the top level: a change below one that is
                       // no mapping is refused.
                       ConfigManager c(p, config_defaults());
                       c.set({"last_seen_version"}, "2.0");
                   }});
    give_adds(out);
    return out;
}

}  // namespace

const std::vector<StoreCase>& every_store() {
    static const std::vector<StoreCase> list = make_list();
    return list;
}

std::vector<StoreCase> stores_keeping_values() {
    std::vector<StoreCase> out;
    for (const StoreCase& c : every_store())
        if (!c.regenerated) out.push_back(c);
    return out;
}

std::vector<StoreCase> stores_with_required() {
    std::vector<StoreCase> out;
    for (const StoreCase& c : every_store())
        if (!c.required.empty()) out.push_back(c);
    return out;
}

std::vector<StoreCase> stores_added_to() {
    std::vector<StoreCase> out;
    for (const StoreCase& c : every_store())
        if (c.add) out.push_back(c);
    return out;
}

std::string case_name(const StoreCase& c) {
    std::string name = c.file;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

}  // namespace orvane::test
