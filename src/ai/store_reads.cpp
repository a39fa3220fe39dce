#include "ai/store_reads.h"

#include "core/caught.h"
#include "core/clock.h"
#include "core/text.h"
#include "data/mission_store.h"
#include "monitor/ai_seam.h"

namespace orvane::ai::store_reads {

void guarded(const char* what, const std::function<void()>& read) {
    try {
        read();
    } catch (...) {
        log_caught(what);
    }
}

std::string today_iso() { return local_now().date().toString(Qt::ISODate).toStdString(); }

std::vector<std::string> confirmed_memories(const ::orvane::ProfileStore* profiles, std::size_t limit) {
    std::vector<std::string> out;
    if (!profiles) return out;
    guarded("memories read", [&] {
        const json items = profiles->memory("active");
        if (!items.is_array()) return;
        for (const auto& m : items) {
            if (limit && out.size() >= limit) break;
            const std::string text = trim(get_str(m, "content"));
            if (get_str(m, "confidence") == "user_confirmed" && !text.empty()) out.push_back(text);
        }
    });
    return out;
}

json profile_record(const ::orvane::ProfileStore* profiles) {
    json out = json::object();
    if (profiles)
        guarded("profile read", [&] {
            json p = profiles->profile();
            if (p.is_object()) out = std::move(p);
        });
    return out;
}

json recent_activity(const MissionStore* missions, std::size_t n) {
    json out = json::array();
    if (!missions) return out;
    guarded("activity read", [&] {
        const auto events = missions->today_events(static_cast<int>(n));
        const std::size_t from = events.size() > n ? events.size() - n : 0;
        for (std::size_t i = from; i < events.size(); ++i)
            out.push_back({{"app_name", events[i].app_name},
                           {"classification", events[i].classification},
                           {"notes", events[i].notes}});
    });
    return out;
}

std::string today_goal(const MissionStore* missions) {
    std::string goal;
    if (missions)
        guarded("mission read", [&] {
            if (const auto day = missions->mission_for(today_iso())) goal = trim(day->main_goal);
        });
    return goal;
}

std::string today_why(const MissionStore* missions) {
    std::string why;
    if (missions)
        guarded("mission read", [&] {
            if (const auto day = missions->mission_for(today_iso())) why = trim(day->why);
        });
    return why;
}

}  // namespace orvane::ai::store_reads
