// The long-cycle AI buttons (the scheduled and weekly jobs forced now and
// the co-working drivers) and the health check with the data-safety
// rehearsals, behind the one registration function of their handler file.
// The texts the dialogs make of an answer are plain functions here so they
// can be read on their own.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "core/json.h"

namespace orvane::ai {
class ForcingEngine;
}

namespace orvane::gui::dev_tools {

class DevTools;
class HandlerRegistry;

// The engine the forcing buttons and the health check ask now: the one
// `dev` was handed, else that of the window's monitor; null without one.
std::shared_ptr<ai::ForcingEngine> forcing_engine(DevTools& dev);

// The six lines of a rhythm summary.
QString rhythm_lines(const json& summary);
// The proposals of an adaptive tuning result (a record with proposals).
QString adaptive_lines(const json& result);
// The five counts of a consolidation.
QString consolidation_lines(const json& stats);

void register_forcing(HandlerRegistry& r);
void register_health_rehearsals(HandlerRegistry& r);

}  // namespace orvane::gui::dev_tools
