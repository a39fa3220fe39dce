// The long-cycle AI buttons (the scheduled and weekly jobs forced now and
// the co-working drivers) and the health check with the data-safety
// rehearsals, behind the one registration function of their handler file.
// The texts the dialogs make of an answer are plain functions here so they
// can be read on their own.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "core/json.h"

namespace orvane::ai {
class ForcingEngine;
}
namespace orvane::gui::dashboard {
class Dashboard;
}

namespace orvane::gui::dev_tools {

class HandlerRegistry;

// What the forcing buttons and the health check reach beyond the window;
// each empty member means the real thing.
struct ForcingSeams {
    // The engine of the window's monitor; null without a monitor or engine.
    std::function<std::shared_ptr<ai::ForcingEngine>(dashboard::Dashboard&)> engine;
    // Adds the text to the shared chat history as an assistant message;
    // throws when that fails.
    std::function<void(dashboard::Dashboard&, const std::string& text)> post;
};
// Replaces the seams (tests); a default value puts the real ones back.
void set_forcing_seams(ForcingSeams seams);
std::shared_ptr<ai::ForcingEngine> forcing_engine(dashboard::Dashboard& window);

// The six lines of a rhythm summary.
QString rhythm_lines(const json& summary);
// The proposals of an adaptive tuning result (a record with proposals).
QString adaptive_lines(const json& result);
// The five counts of a consolidation.
QString consolidation_lines(const json& stats);

void register_forcing(HandlerRegistry& r);
void register_health_rehearsals(HandlerRegistry& r);

}  // namespace orvane::gui::dev_tools
