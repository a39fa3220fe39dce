#include "gui/developer/dev_tools/handlers.h"

#include <utility>

namespace orvane::gui::dev_tools {

void HandlerRegistry::add(const std::string& name, DevHandler handler) { handlers_[name] = std::move(handler); }

const DevHandler* HandlerRegistry::find(const std::string& name) const {
    const auto it = handlers_.find(name);
    return it == handlers_.end() || !it->second ? nullptr : &it->second;
}

std::vector<std::string> HandlerRegistry::names() const {
    std::vector<std::string> out;
    out.reserve(handlers_.size());
    for (const auto& [name, handler] : handlers_) out.push_back(name);
    return out;
}

const HandlerRegistry& handlers() {
    static const HandlerRegistry registry = [] {
        HandlerRegistry r;
        // One line per handler file.
        register_owner_seams(r);
        register_probe_handlers(r);
        register_agent_probe_handlers(r);
        register_task_clock_handlers(r);
        register_conflict_nudge_handlers(r);
        register_layout_timer_handlers(r);
        register_browser_nudge_sync_handlers(r);
        register_forcing_health_handlers(r);
        register_preview_channel_handlers(r);
        register_day_sample_handlers(r);
        register_calendar_scroll_handlers(r);
        register_state_handlers(r);
        return r;
    }();
    return registry;
}

}  // namespace orvane::gui::dev_tools
