// The flashcards' two rows of the start-up's job table: their cadence, and
// that each runs its tick on the window's ambient review (and nothing once
// that has gone).
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "data/learning_store.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/flashcards/learning/ambient.h"
#include "gui/flashcards/learning/card_surface.h"
#include "learning_jobs.h"

namespace orvane::app {

TEST(LearningJobs, TheAmbientTickEveryMinuteAndTheNoticeEveryTwentyFromTheSecond) {
    test::TempDir dir;
    ManualClock clock(1'765'000'000.0);
    ScopedClock scoped(clock);
    clock.set_local(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    ConfigManager config(dir.file("config.json"), default_config());
    LearningStore store(dir.file("learning.json"));
    for (const char* front : {"a", "b", "c"}) store.add(front, "x");
    settings::learning_ambient_enabled.set(config, true);

    gui::learning::AmbientSources s;
    s.config = &config;
    s.store = &store;
    s.modal_up = [] { return false; };
    s.autosave = [&config](const settings::Entry& e, const json& v) { return e.set_json(config, v); };
    int shown = 0;
    s.make_surface = [&](LearningStore*, const LearningItem&, const QString&, const QString&) {
        ++shown;
        return nullptr;  // nothing is put on screen here
    };
    orvane::test::FakeUiPorts ui;
    auto* ambient = new gui::learning::AmbientLearning(ui, std::move(s));
    const std::vector<JobRow> rows = learning_job_rows(ambient);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "ambient-learning");
    EXPECT_EQ(rows[0].first_ms, 60000);
    EXPECT_EQ(rows[0].repeat_ms, 60000);
    EXPECT_EQ(rows[1].name, "learning-reminder");
    EXPECT_EQ(rows[1].first_ms, 120000);
    EXPECT_EQ(rows[1].repeat_ms, 1200000);

    rows[0].run();
    EXPECT_EQ(shown, 1);
    rows[1].run();
    EXPECT_EQ(ui.said.size(), 1u);
    delete ambient;
    rows[0].run();
    rows[1].run();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(ui.said.size(), 1u);
}

}  // namespace orvane::app
