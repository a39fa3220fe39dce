#include "monitor/nudge_reasoning.h"

#include <mutex>

#include "core/text.h"

namespace orvane {

namespace {
std::mutex g_mutex;
std::shared_ptr<NudgeReasoning> g_reasoning;
}  // namespace

NudgeReasoning& nudge_reasoning() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_reasoning) g_reasoning = std::make_shared<PlainNudgeReasoning>();
    return *g_reasoning;
}

std::string amnesty_target(const json& record) {
    if (!record.is_object()) return {};
    for (const char* key : {"pattern", "app"}) {
        const auto it = record.find(key);
        if (it == record.end() || !it->is_string()) continue;
        const std::string v = to_lower_ascii(trim(it->get<std::string>()));
        if (!v.empty()) return v;
    }
    return {};
}

void install_nudge_reasoning(std::shared_ptr<NudgeReasoning> reasoning) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_reasoning = std::move(reasoning);
}

}  // namespace orvane
