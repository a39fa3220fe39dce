// Small helpers the capture tab, its road to the engine, its actions and
// the month grid share.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/handover.h"
#include "core/time_text.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::capture {

// A theme colour by its key, as it stands now.
inline QString color(const char* key) { return theme::COLORS()[key]; }

inline QString str(const std::string& s) { return QString::fromStdString(s); }

// A time as the capture lists show it.
inline QString hhmm(double ts) { return QString::fromStdString(orvane::format_time_hhmm(ts)); }

// Runs `fn` through the caller's way onto the main thread.
inline void post(const std::function<void(std::function<void()>)>& run_on_main, std::function<void()> fn) {
    run_on_main(std::move(fn));
}

// The way onto the main thread every capture part is built with; `who`
// names the part in the refusal.
inline void require_hop(const std::function<void(std::function<void()>)>& run_on_main, const char* who) {
    if (!run_on_main) throw std::invalid_argument(std::string(who) + " needs a way to the GUI thread");
}

}  // namespace orvane::gui::capture
