#include "monitor/nudge_reasoning.h"

#include <mutex>

#include "monitor/nudge_rows.h"

namespace orvane {

namespace {
std::mutex g_reasoning_mu;
std::shared_ptr<NudgeReasoning> g_reasoning;
}  // namespace

NudgeReasoning& nudge_reasoning() {
    std::lock_guard<std::mutex> lock(g_reasoning_mu);
    if (!g_reasoning) g_reasoning = std::make_shared<nudge_rows::MeasuredReasoning>();
    return *g_reasoning;
}

std::string amnesty_target(const json& record) { return nudge_rows::amnesty_target(record); }

void install_nudge_reasoning(std::shared_ptr<NudgeReasoning> reasoning) {
    std::lock_guard<std::mutex> lock(g_reasoning_mu);
    g_reasoning = std::move(reasoning);
}

}  // namespace orvane
