#include "agent/status_record.h"

#include <memory>

#include "agent/apply_provider.h"

#include "agent/client_registry.h"
#include "core/caught.h"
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
    json out = json::object();
    out["app_version"] = ORVANE_VERSION;
    if (missions) {
        part(out, "mission", [&]() -> json {
            const std::optional<DailyMission> day = missions->today_mission();
            if (!day) return nullptr;
            json tasks = json::array();
            for (const Task& t : day->tasks) tasks.push_back(json{{"title", t.title}, {"status", t.status}});
            return json{{"goal", day->main_goal}, {"why", day->why}, {"tasks", std::move(tasks)}};
        });
        part(out, "today", [&] { return missions->today_stats().to_json(); });
    }
    part(out, "away_mode", [&] { return json(settings::away_active.get(config)); });
    part(out, "monitoring_paused", [&] { return json(settings::monitoring_paused.get(config)); });
    part(out, "wind_down", [&] { return running_status(monitor.wind_down); });
    part(out, "time_block", [&] { return running_status(monitor.time_block); });
    return out;
}

Providers plain_providers(const PlainProviderInputs& in) {
    Providers p;
    if (in.config) {
        ConfigManager* config = in.config;
        MissionStore* missions = in.missions;
        MonitorStatus monitor = in.monitor;
        p.get_status = [config, missions, monitor, hop = in.run_on_gui]() -> json {
            if (!hop) return build_status_record(*config, missions, monitor);
            // The record is made where the stores and the monitor's status
            // live; the box outlives a wait that ran out.
            auto box = std::make_shared<json>();
            hop(
                [box, config, missions, monitor] {
                    try {
                        *box = build_status_record(*config, missions, monitor);
                    } catch (...) {
                        log_caught("status record");
                    }
                },
                STATUS_WAIT_SECONDS, std::make_shared<HopTicket>());
            return *box;
        };
        p.registry = [config] { return get_registry(*config); };
        p.block_rules = [config] { return site_parts::rules_for_extension(*config); };
    }
    if (in.context_thread) p.get_thread = in.context_thread;
    if (in.declared_activity) p.declared_activity_store = [s = in.declared_activity] { return s; };
    if (in.browser_nudges) p.browser_nudge_store = [s = in.browser_nudges] { return s; };
    if (in.brain_dump) p.brain_dump_store = [s = in.brain_dump] { return s; };
    if (in.notes) p.notes_store = [s = in.notes] { return s; };
    p.run_on_gui = in.run_on_gui;
    p.apply_changes = apply_changes_provider(in.run_on_gui);
    return p;
}

}  // namespace orvane::agent
