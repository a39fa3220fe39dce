// Small helpers the capture tab, its road to the engine, its actions and
// the month grid share.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <functional>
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

// Runs `fn` through the caller's way onto the main thread when it gave one,
// else queues it on the application.
inline void post(const std::function<void(std::function<void()>)>& run_on_main, std::function<void()> fn) {
    if (run_on_main) {
        run_on_main(std::move(fn));
        return;
    }
    orvane::queue_on(QCoreApplication::instance(), std::move(fn));
}

}  // namespace orvane::gui::capture
