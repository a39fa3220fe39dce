#include "selftest.h"

#include <cstdio>
#include <cstdlib>

#include "ai/ai_engine.h"
#include "ai/profile_store.h"
#include "browser_wiring.h"
#include "core/config_manager.h"
#include "core/crash_report.h"
#include "core/log.h"
#include "core/session.h"
#include "core/shell_services.h"
#include "core/telemetry.h"
#include "data/clock_engine.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "data/rhythm.h"
#include "data/task_log.h"
#include "dictation/backend_access.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "monitor/monitor_thread.h"
#include "program.h"
#include "window_parts.h"
#include "wiring_census.h"

namespace orvane::app {

namespace {

// The start-up's usage slot holds the real ping (main fills it).
bool usage_ping_wired(const UsageTrack& track) {
    using Track = void (*)(const std::string&, ConfigManager*);
    const Track* t = track.target<Track>();
    return t && *t == &telemetry::track;
}

}  // namespace

std::string selftest_verdict(const CensusResult& census, gui::dashboard::Dashboard& window, Stores& stores,
                             MonitorThread& monitor, ConfigManager& config, const ShellServices& shell) {
    const auto* engine = dynamic_cast<ai::AIEngine*>(monitor.ai_ptr().get());
    const auto session = load_session(config);
    if (!census.empty.empty()) return census_verdict(census);
    if (!gui::day_page::day_pages_of(window)) return "SELFTEST: no day pages";
    if (window.clock_engine() != stores.clock_engine.get()) return "SELFTEST: no alarm clock";
    if (!dynamic_cast<TaskLog*>(stores.missions->task_log())) return "SELFTEST: no task log";
    if (!engine) return "SELFTEST: no AI engine";
    if (!dynamic_cast<const GoalStore*>(&engine->goals())) return "SELFTEST: no goal store";
    if (engine->rhythm().latest().has_value() != stores.rhythm->has_report())
        return "SELFTEST: rhythm store not wired";
    if (!goals_reach_the_store(window.dispatcher().goals())) return "SELFTEST: companion goals not wired";
    if (dictation::access_token(window.speech().token) != (session ? session->second : ""))
        return "SELFTEST: dictation token not wired";
    if (window.stores().reminder_store != stores.reminders.get() ||
        window.dispatcher().reminders() != stores.reminders.get())
        return "SELFTEST: reminder store not wired";
    if (window.stores().timer_store != stores.timers.get()) return "SELFTEST: timer store not wired";
    if (window.stores().cowork_store != stores.cowork.get() || window.dispatcher().cowork() != stores.cowork.get())
        return "SELFTEST: co-work store not wired";
    if (!dynamic_cast<BrowserMessagesOnQueue*>(&window.dispatcher().browser()))
        return "SELFTEST: browser messages not wired";
    if (!usage_ping_wired(shell.track)) return "SELFTEST: usage ping not wired";
    if (crash::user_id() != stores.profiles->profile_record().id)
        return "SELFTEST: crash reports lack the profile id";
    return "SELFTEST OK";
}

void end_selftest(const std::string& verdict) {
    log::info("selftest: startup construction OK");
    std::puts(verdict.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(verdict == "SELFTEST OK" ? 0 : 1);
}

}  // namespace orvane::app
