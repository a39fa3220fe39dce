#include "gui/dev_tools/handlers.h"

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
        return r;
    }();
    return registry;
}

}  // namespace orvane::gui::dev_tools
