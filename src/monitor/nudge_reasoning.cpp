#include "monitor/nudge_reasoning.h"

#include <mutex>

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

void install_nudge_reasoning(std::shared_ptr<NudgeReasoning> reasoning) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_reasoning = std::move(reasoning);
}

}  // namespace orvane
