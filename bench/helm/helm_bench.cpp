// The Rera, offscreen, over a full day: 20 tasks, 200 goals and 500
// reminders in real stores.  `refresh` alone (what each situation change
// costs, also while hidden) and a whole summons (refresh, layout, show,
// without the entrance animation).  Target: each under 20 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "ai/situation.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/brain_dump_store.h"
#include "data/goal_store.h"
#include "data/learning_store.h"
#include "data/mission_store.h"
#include "data/reminders.h"
#include "fakes/ui_ports.h"
#include "gui/anywhere/helm/helm_overlay.h"
#include "gui/theme/motion.h"
#include "private_home.h"

namespace {

QTemporaryDir* g_home = nullptr;

// Nobody clicks the microphone here: a recording never starts.
orvane::gui::dictation::MicServices silent_mic() {
    return {[](orvane::dictation::SpeechOptions) -> std::shared_ptr<orvane::dictation::SpeechWorker> { return nullptr; },
            {}};
}

struct FullDay {
    FullDay()
        : dir(g_home->path().toStdString() + "/day-" + std::to_string(++count)),
          made(QDir().mkpath(QString::fromStdString(dir))),
          config(dir + "/config.json", orvane::default_config()),
          missions(dir + "/missions.json"),
          reminders(dir + "/reminders.json"),
          goals(dir + "/goals.json"),
          dump(dir + "/brain_dump.json"),
          learning(dir + "/learning.json"),
          situation(orvane::ai::SituationStores{&missions, &goals, &reminders, &dump, &learning, nullptr, &config}) {
        orvane::DailyMission d;
        d.main_goal = "Ship the beta";
        for (int i = 0; i < 20; ++i) {
            orvane::Task t;
            t.title = "Task number " + std::to_string(i);
            t.status = i < 6 ? "completed" : "pending";
            d.tasks.push_back(t);
        }
        missions.set_mission(d);
        std::string parent;
        for (int i = 0; i < 200; ++i) {
            orvane::NewGoal g;
            if (i % 3 == 0) g.target_date = "2027-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10);
            if (i % 10 == 1) g.parent_id = parent;
            const orvane::Goal made_goal = goals.add("Goal step " + std::to_string(i), g);
            if (i % 10 == 0) parent = made_goal.id;
        }
        const double now = orvane::now();
        for (int i = 0; i < 500; ++i)
            reminders.add(orvane::NewReminder{.content = "Reminder " + std::to_string(i),
                                              .fire_at = now + 600 + 97.0 * i});
        for (int i = 0; i < 30; ++i) dump.add("capture " + std::to_string(i), "note");
    }
    std::unique_ptr<orvane::gui::helm::HelmOverlay> make() {
        return std::make_unique<orvane::gui::helm::HelmOverlay>(
            ui, &config, silent_mic(), orvane::gui::helm::HelmStores{&missions, &reminders, &goals, &situation});
    }
    static inline int count = 0;
    std::string dir;
    bool made;
    orvane::ConfigManager config;
    orvane::MissionStore missions;
    orvane::ReminderStore reminders;
    orvane::GoalStore goals;
    orvane::BrainDumpStore dump;
    orvane::LearningStore learning;
    orvane::ai::SituationService situation;
    orvane::test::FakeUiPorts ui;
};

void BM_HelmRefresh(benchmark::State& state) {
    FullDay day;
    auto helm = day.make();
    for (auto _ : state) {
        helm->refresh();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_HelmRefresh)->Unit(benchmark::kMillisecond);

void BM_HelmSummon(benchmark::State& state) {
    orvane::gui::theme::motion::set_reduce_motion(true);
    FullDay day;
    auto helm = day.make();
    for (auto _ : state) {
        helm->summon();
        QCoreApplication::processEvents();
        state.PauseTiming();
        helm->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HelmSummon)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_home); }
