// One tick of the activity monitor with the fake OS layer, a full day in the
// mission store and a realistic rule set: the early steps, the foreground
// read, the sensitive-window test, the journal, time counting, the hosts
// reconcile against the fake hosts file and the rule match.  The steps the
// later check parts fill in are empty here.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QFile>

#include "bench_util.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "data/mission_store.h"
#include "monitor/hosts_file.h"
#include "monitor/monitor_thread.h"
#include "monitor/steps/program_steps.h"
#include "oslayer/fake/fake_os.h"

namespace orvane {
namespace {

void configure_rules(ConfigManager& config) {
    config.set({"apps", "blocked"}, json::array({"steam", "epicgameslauncher", "battle.net", "riotclientservices",
                                                 "tiktok", "netflix", "spotify.exe", "league of legends"}));
    config.set({"apps", "moderated"}, json::array({"discord.exe", "slack", "telegram", "whatsapp", "signal"}));
    config.set({"apps", "thresholds"}, {{"discord.exe", {{"warn_minutes", 10}, {"block_minutes", 20}}}});
    config.set({"websites", "blocked"},
               json::array({"reddit.com", "youtube.com", "twitter.com", "x.com", "facebook.com", "instagram.com",
                            "tiktok.com", "news.ycombinator.com", "twitch.tv", "netflix.com"}));
    config.set({"schedules"},
               json::array({{{"name", "Deep work"},
                             {"days", {"mon", "tue", "wed", "thu", "fri"}},
                             {"start_time", "09:00"},
                             {"end_time", "12:00"},
                             {"apps_blocked", {"discord"}},
                             {"websites_blocked", {"linkedin.com"}}},
                            {{"name", "Evening"},
                             {"days", {"sat", "sun"}},
                             {"start_time", "18:00"},
                             {"end_time", "22:00"},
                             {"apps_moderated", {"steam"}}}}));
}

void fill_day(MissionStore& missions) {
    DailyMission day;
    day.main_goal = "Finish the quarterly report";
    day.why = "It is due on Friday";
    for (int i = 0; i < 8; ++i) {
        Task t;
        t.title = "Section " + std::to_string(i + 1);
        day.tasks.push_back(t);
    }
    missions.set_mission(day);
    for (int i = 0; i < 200; ++i) {
        ActivityEvent e;
        e.app_name = i % 3 ? "code.exe" : "chrome.exe";
        e.window_title = "report draft " + std::to_string(i);
        e.classification = i % 4 ? "on_task" : "probably_distracted";
        missions.log_event(e);
    }
}

void BM_MonitorTick(benchmark::State& state) {
    ManualClock clock;
    clock.set_local(QDateTime(QDate(2026, 3, 3), QTime(10, 30)));
    ScopedClock scoped(clock);
    static os::fake::FakePlatform fake;
    os::set_platform(&fake.platform);
    bench::WorkDir dir;
    // The hosts file as a blocking run left it: the wanted sites already in.
    std::string hosts = "127.0.0.1 localhost\n::1 localhost ip6-localhost\n";
    fake.hosts.path_of_system = dir.file("tick-hosts");
    fake.processes.add(501, "Code.exe");
    fake.processes.add(502, "chrome.exe");
    os::fake::FakeWindow code;
    code.id = 11;
    code.pid = 501;
    code.title = "quarterly_report.md - Visual Studio Code";
    os::fake::FakeWindow browser;
    browser.id = 12;
    browser.pid = 502;
    browser.title = "Q3 figures - Google Sheets";

    ConfigManager config(dir.file("tick-config.json"));
    configure_rules(config);
    for (const auto& d : HostsReconciler::wanted_domains(config)) hosts = hosts::add_block(hosts, d);
    {
        QFile f(QString::fromStdString(fake.hosts.path_of_system));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(hosts.data(), static_cast<qint64>(hosts.size()));
    }
    MissionStore missions(dir.file("tick-missions.json"));
    fill_day(missions);

    MonitorThread::Options o;
    o.mission_store = &missions;
    o.stats_path = dir.file("tick-stats.json");
    auto monitor = std::make_unique<MonitorThread>(config, std::move(o));
    monitor_steps::install_program_steps(*monitor);
    int n = 0;
    for (auto _ : state) {
        // Mostly one window, with a switch now and then.
        fake.presence.set_foreground(n++ % 12 < 9 ? code : browser);
        clock.advance(10);
        monitor->tick();
    }
    monitor.reset();
    os::set_platform(nullptr);
}

BENCHMARK(BM_MonitorTick)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace orvane
