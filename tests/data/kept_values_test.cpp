// Every store of this folder, its file damaged with a value of the wrong
// kind at each place a value can be (a member of the document, an item of a
// list, a field of a record, a value inside a field) and with a null, a
// text and a list put into each list: after one ordinary change, each value
// is still in the file or in a damaged copy of the file as it was.
#include <gtest/gtest.h>

#include <QDateTime>
#include <functional>
#include <memory>

#include "core/clock.h"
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
#include "data/snippet_store.h"
#include "data/task_log.h"
#include "data/timers.h"
#include "data/wins_store.h"
#include "fakes/kept_values.h"
#include "fakes/test_util.h"

namespace orvane {
namespace {

struct StoreCase {
    const char* file;
    // Writes the store's own file with a few records through its API.
    std::function<void(const std::string& path)> fill;
    // Opens the store, makes one ordinary change, flushes, closes.
    std::function<void(const std::string& path)> change;
    int indent = 2;
};

const StoreCase kStores[] = {
    {"brain_dump.json",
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
     }},
    {"cowork.json",
     [](const std::string& p) {
         CoworkStore s(p);
         s.start("Write the report", 25);
         s.flush();
     },
     [](const std::string& p) {
         CoworkStore s(p);
         s.start("Read the draft", 10);
         s.flush();
     }},
    {"dictation_dictionary.json",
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
     }},
    {"dictation_history.json",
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
     }},
    {"goals.json",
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
     }},
    {"learning.json",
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
     }},
    {"notes.json",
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
     }},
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
     1},
    {"reminders.json",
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
     }},
    {"snippets.json",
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
     }},
    {"timers.json",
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
     }},
    {"wins.json",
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
     }},
    {"mission_templates.json",
     [](const std::string& p) {
         MissionTemplateStore s(p);
         s.add("Deep work", "Ship it", "Because", {json{{"title", "Plan"}}});
         s.flush();
     },
     [](const std::string& p) {
         MissionTemplateStore s(p);
         s.add("Light day", "Rest");
         s.flush();
     }},
    {"focus_profiles.json",
     [](const std::string& p) {
         FocusProfileStore s(p);
         s.add("Writing", json{{"strictness", "high"}});
         s.flush();
     },
     [](const std::string& p) {
         FocusProfileStore s(p);
         s.add("Reading");
         s.flush();
     }},
    {"task_log.json",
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
         test::write_bytes(p, QByteArray::fromStdString(dump(doc, 1, false)));
     },
     [](const std::string& p) {
         TaskLog s(p);
         s.let_go("t1");
         s.flush();
     },
     1},
    {"missions.json",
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
     }},
};

void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.file; }

std::size_t mappings_in(const json& v) {
    std::size_t n = v.is_object() ? 1 : 0;
    if (v.is_structured())
        for (const json& x : v) n += mappings_in(x);
    return n;
}

class KeptValuesTest : public ::testing::TestWithParam<StoreCase> {
protected:
    KeptValuesTest() : scoped_(clock_) { clock_.set_local(QDateTime(QDate(2025, 1, 8), QTime(9, 0))); }
    ManualClock clock_;
    ScopedClock scoped_;
    test::TempDir dir_;
};

TEST_P(KeptValuesTest, NoValueOfTheWrongKindIsDropped) {
    const StoreCase& c = GetParam();
    const std::string path = dir_.file(c.file);
    c.fill(path);
    const json good = json::parse(test::bytes_of_file(path));
    test::expect_no_value_dropped(path, good, c.change, c.indent);
}

// A file of nulls: none becomes a record, and the nulls are in the copy.
TEST_P(KeptValuesTest, NullsInAListAreNoRecords) {
    const StoreCase& c = GetParam();
    const std::string path = dir_.file(c.file);
    c.fill(path);
    json doc = json::parse(test::bytes_of_file(path));
    const std::string before = test::bytes_of_file(path);
    // Every list of the document gets three nulls.
    std::function<void(json&)> add_nulls = [&](json& v) {
        if (v.is_array()) {
            for (json& x : v) add_nulls(x);
            for (int i = 0; i < 3; ++i) v.push_back(nullptr);
        } else if (v.is_object()) {
            for (auto& [k, x] : v.items()) add_nulls(x);
        }
    };
    add_nulls(doc);
    const std::string damaged = dump(doc, c.indent, false);
    test::write_bytes(path, QByteArray::fromStdString(damaged));
    c.change(path);
    // As many records as the same change leaves without the nulls.
    const json after = json::parse(test::bytes_of_file(path));
    test::write_bytes(path, QByteArray::fromStdString(before));
    test::remove_copies(path);
    c.change(path);
    EXPECT_EQ(mappings_in(after), mappings_in(json::parse(test::bytes_of_file(path))))
        << "a null was taken for a record";
    test::write_bytes(path, QByteArray::fromStdString(damaged));
    c.change(path);
    bool copied = false;
    for (const std::string& copy : damaged_copies(path)) copied = copied || test::bytes_of_file(copy) == damaged;
    EXPECT_TRUE(copied) << "the file with the nulls was not kept";
    // A second start finds nothing to keep aside again.
    test::remove_copies(path);
    c.change(path);
    EXPECT_TRUE(damaged_copies(path).empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, KeptValuesTest, ::testing::ValuesIn(kStores),
                         [](const ::testing::TestParamInfo<StoreCase>& info) {
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace orvane
