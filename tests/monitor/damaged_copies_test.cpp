// Damage that repeats: every store that sets its file aside keeps each
// damaged copy, in order and byte for byte, instead of replacing the one
// before.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/config_manager.h"
#include "core/store_files.h"
#include "data/brain_dump_store.h"
#include "data/cowork.h"
#include "data/dictation_dictionary.h"
#include "data/dictation_history.h"
#include "data/goal_store.h"
#include "data/learning_store.h"
#include "data/mission_store.h"
#include "data/plan_proposals.h"
#include "data/preset_stores.h"
#include "data/reminders.h"
#include "data/rhythm.h"
#include "data/task_log.h"
#include "data/wins_store.h"
#include "fakes/test_util.h"
#include "monitor/usage_stats.h"
#include "oslayer/fake/fake_os.h"

namespace orvane {
namespace {

// A store by its file name and a load that reads (and so sets aside) it.
struct Store {
    const char* file;
    std::function<void(const std::string& path)> load;
};

const Store kStores[] = {
    {"config.json", [](const std::string& p) { ConfigManager cfg(p, json::parse(R"({"settings": {}})")); }},
    {"missions.json", [](const std::string& p) { (void)MissionStore(p).all_missions(); }},
    {"stats.json", [](const std::string& p) { (void)StatsManager(p).get_today(); }},
    {"goals.json", [](const std::string& p) { (void)GoalStore(p).goals(); }},
    {"reminders.json", [](const std::string& p) { (void)ReminderStore(p).all(); }},
    {"cowork.json", [](const std::string& p) { (void)CoworkStore(p).all(); }},
    {"brain_dump.json", [](const std::string& p) { (void)BrainDumpStore(p).tombstones(); }},
    {"learning.json", [](const std::string& p) { (void)LearningStore(p).tombstones(); }},
    {"wins.json", [](const std::string& p) { (void)WinsStore(p).count(); }},
    {"task_log.json", [](const std::string& p) { (void)TaskLog(p).size(); }},
    {"rhythm.json", [](const std::string& p) { (void)RhythmStore(p).has_report(); }},
    {"dictation_history.json", [](const std::string& p) { (void)DictationHistory(p).count(); }},
    {"dictation_dictionary.json", [](const std::string& p) { (void)DictationDictionary(p).size(); }},
    {"plan_proposals.json", [](const std::string& p) { (void)PlanProposalStore(p).all(); }},
    {"mission_templates.json", [](const std::string& p) { (void)MissionTemplateStore(p).all(); }},
};

TEST(DamagedCopies, EachStoreDamagedThreeTimesKeepsAllThreeCopies) {
    os::fake::ScopedFakePlatform platform;
    const std::string damage[] = {"{ damaged once", "[\"damaged\", twice", "{\"third\": \xff\xfe}"};
    for (const Store& s : kStores) {
        SCOPED_TRACE(s.file);
        test::TempDir dir;
        const std::string path = dir.file(s.file);
        for (const std::string& d : damage) {
            test::write_bytes(path, QByteArray::fromStdString(d));
            s.load(path);
        }
        const std::vector<std::string> copies = damaged_copies(path);
        ASSERT_EQ(copies.size(), 3u);
        EXPECT_EQ(copies[0], path + ".bad");
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(test::read_bytes(copies[i]).toStdString(), damage[i]) << i;
    }
}

}  // namespace
}  // namespace orvane
