// The intervention handlers connect to the monitor's signals by name; the
// real monitor class must offer every one of them with the arguments the
// handlers take, or a signal would go nowhere with only a log line.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <mutex>

#include "core/config_manager.h"
#include "core/log.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/nudges/interventions/interventions.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "monitor/monitor_thread.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::app {
namespace {

TEST(MonitorSignals, EveryOneConnectsOnTheRealMonitor) {
    os::fake::ScopedFakePlatform os;
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    MonitorThread monitor(config);
    std::mutex mu;
    std::vector<std::string> warnings;
    const int sink = log::add_sink([&](log::Level level, const std::string& m) {
        std::lock_guard lock(mu);
        if (level >= log::Level::Warning) warnings.push_back(m);
    });
    gui::interventions::Inputs in;
    in.config = &config;
    test::FakeUiPorts ui;
    gui::interventions::Interventions interventions(ui, std::move(in));
    interventions.connect_monitor(&monitor);
    log::remove_sink(sink);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    // Queued to the GUI thread like every one of them.
    emit monitor.time_blocks_finished();
    EXPECT_EQ(ui.capsules.size(), 0u);
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.capsules.size(), 1u);
}

}  // namespace
}  // namespace orvane::app
