#include "agent/status_record.h"

#include "agent/apply_provider.h"
#include "agent/client_registry.h"
#include "agent/mcp_messages.h"
#include "core/caught.h"
#include "core/change_applier.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "data/mission_store.h"
#include "monitor/site_parts.h"
#include "orvane_version.h"

namespace orvane::agent {

namespace {

// Runs one read; a failure leaves its member out.
void part(json& out, const char* key, const std::function<json()>& read) {
    try {
        json v = read();
        if (!v.is_null()) out[key] = std::move(v);
    } catch (const std::exception&) {
        log_caught(std::string("status record: ") + key);
    }
}

json running_status(const std::function<json()>& read) {
    if (!read) return nullptr;
    json v = read();
    return v.is_object() && truthy(v.value("active", json(false))) ? v : json(nullptr);
}

}  // namespace

json build_status_record(ConfigManager& config, MissionStore* missions, const MonitorStatus& monitor) {
    json out = object_with_room(7);
    out["app_version"] = ORVANE_VERSION;
    if (missions) {
        part(out, "mission", [&]() -> json {
            const std::shared_ptr<const DailyMission> day = missions->today_mission_shared();
            if (!day) return nullptr;
            json tasks = json::array();
            tasks.get_ref<json::array_t&>().reserve(day->tasks.size());
            for (const Task& t : day->tasks) {
                json row = object_with_room(2);
                row["title"] = t.title;
                row["status"] = t.status;
                tasks.push_back(std::move(row));
            }
            json mission = object_with_room(3);
            mission["goal"] = day->main_goal;
            mission["why"] = day->why;
            mission["tasks"] = std::move(tasks);
            return mission;
        });
        part(out, "today", [&] { return missions->today_stats().to_json(); });
    }
    part(out, "away_mode", [&] { return json(settings::away_active.get(config)); });
    part(out, "monitoring_paused", [&] { return json(settings::monitoring_paused.get(config)); });
    part(out, "wind_down", [&] { return running_status(monitor.wind_down); });
    part(out, "time_block", [&] { return running_status(monitor.time_block); });
    return out;
}

Providers plain_providers(const PlainProviderInputs& in, RunOnGui run_on_gui) {
    Providers p;
    if (in.config) {
        ConfigManager* config = in.config;
        MissionStore* missions = in.missions;
        MonitorStatus monitor = in.monitor;
        // Built on the request thread: every part it reads (the
        // configuration, the mission store's copies, the monitor's status)
        // takes its own lock, so the record needs no turn of the GUI thread
        // and answers while that thread is busy or holds a question.
        p.get_status = [config, missions, monitor] { return build_status_record(*config, missions, monitor); };
        p.registry = [config] { return get_registry(*config); };
        p.block_rules = [config] { return site_parts::rules_for_extension(*config); };
    }
    if (in.context_thread) p.get_thread = in.context_thread;
    if (in.declared_activity) p.declared_activity_store = [s = in.declared_activity] { return s; };
    if (in.browser_nudges) p.browser_nudge_store = [s = in.browser_nudges] { return s; };
    if (in.brain_dump) p.brain_dump_store = [s = in.brain_dump] { return s; };
    if (in.notes) p.notes_store = [s = in.notes] { return s; };
    p.run_on_gui = run_on_gui;
    if (in.applier) {
        p.apply_changes = apply_changes_provider(*in.applier, run_on_gui);
    } else {
        auto stand_in = std::make_shared<RecordingChangeApplier>();
        p.apply_changes = [stand_in, apply = apply_changes_provider(*stand_in, run_on_gui)](const json& changes) {
            return apply(changes);
        };
    }
    return p;
}

}  // namespace orvane::agent
