// The rig the monitor thread tests share: a manual clock on Monday 2 March
// 2026 at 10:00, a configuration in a temporary folder, a mission store when
// asked for, a scripted foreground, an enforcer that changes nothing, the
// monitor over them, and the log lines written meanwhile.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "data/mission_store.h"
#include "fakes/test_util.h"
#include "monitor/monitor_fakes.h"
#include "monitor/monitor_thread.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::test {

// Every log line written while it lives.
struct LogLines {
    LogLines() {
        id = log::add_sink([this](log::Level, const std::string& m) {
            std::lock_guard lock(mu);
            lines.push_back(m);
        });
    }
    ~LogLines() { log::remove_sink(id); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    int count(const std::string& part) {
        std::lock_guard lock(mu);
        int n = 0;
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) ++n;
        return n;
    }
    bool has(const std::string& part) { return count(part) > 0; }

    std::mutex mu;
    std::vector<std::string> lines;
    int id = 0;
};

// The fake platform for the rig's life, unless the test installed one of
// its own before the rig (then that one stays in use).
struct FakePlatformUnlessSet {
    os::fake::FakePlatform fake;
    os::Platform* previous = nullptr;
    bool installed = false;
    FakePlatformUnlessSet() {
        previous = os::set_platform(&fake.platform);
        installed = previous == nullptr;
        if (!installed) os::set_platform(previous);
    }
    ~FakePlatformUnlessSet() {
        if (installed) os::set_platform(previous);
    }
    FakePlatformUnlessSet(const FakePlatformUnlessSet&) = delete;
    FakePlatformUnlessSet& operator=(const FakePlatformUnlessSet&) = delete;
};

struct MonitorRig {
    // The drift holds read the process table: never the machine's own,
    // where a build running beside the tests would read as busy waiting.
    FakePlatformUnlessSet os_fake;
    ManualClock clock;
    ScopedClock scoped{clock};
    TempDir dir;
    ConfigManager config{dir.file("config.json")};
    std::shared_ptr<FakePresenceReader> presence = std::make_shared<FakePresenceReader>();
    std::shared_ptr<RecordingEnforcer> enforcer = std::make_shared<RecordingEnforcer>();
    std::unique_ptr<MissionStore> missions;
    std::unique_ptr<MonitorThread> monitor;
    // The browser nudge queue the monitor is built with (none by default).
    BrowserNudgeStore* browser_nudges = nullptr;
    // The browser services the monitor is handed (default: none).
    BrowserServices browsers;
    LogLines logged;

    MonitorRig() { clock.set_local(QDateTime(QDate(2026, 3, 2), QTime(10, 0))); }
    ~MonitorRig() {
        if (monitor) monitor->stop(false);
    }
    MonitorRig(const MonitorRig&) = delete;
    MonitorRig& operator=(const MonitorRig&) = delete;

    std::string stats_path() const { return dir.file("stats.json"); }

    // A fresh mission store over missions.json.
    void open_missions() { missions = std::make_unique<MissionStore>(dir.file("missions.json")); }

    // The monitor over the rig's parts (and its mission store, if open),
    // with its own default steps.
    void build(std::shared_ptr<AIEngine> ai, ProfileStore* profiles = nullptr) {
        MonitorThread::Options o;
        o.mission_store = missions.get();
        o.profile_store = profiles;
        o.browser_nudge_store = browser_nudges;
        o.presence = presence;
        o.enforcer = enforcer;
        o.ai = std::move(ai);
        o.stats_path = stats_path();
        o.browsers = browsers;
        monitor = std::make_unique<MonitorThread>(config, std::move(o));
    }

    void settings(const json& s) {
        for (auto it = s.begin(); it != s.end(); ++it) config.set({"settings", it.key()}, it.value());
    }

    // One tick, `advance` seconds after the last one.
    void tick(double advance = 10) {
        clock.advance(advance);
        monitor->tick();
    }
};

}  // namespace orvane::test
