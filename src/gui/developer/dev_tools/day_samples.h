// The developer buttons of the day, the goal drafts and onboarding, and of
// task mode, the task log and the days gone by: what each writes into the
// day store (through the store's own operations, one write of a day per
// press), what it opens, and what it reports.
//
// A button that writes into the person's data asks first through the
// sample guard (sample_guard.h).  Windows that run modally here (the
// scratch wizard, the scratch task log, the phrase question) are run
// through the window's UI ports, so tests can drive them without a modal
// loop.
//
// GUI thread only.
#pragma once

#include <QString>
#include <string>

#include "core/json.h"

namespace orvane::gui::dev_tools {

class DevTools;
class HandlerRegistry;

// The source of one stat sample entry: the sample tag of the day store
// (SAMPLE_SOURCE), then the site or process named, so the samples are told
// apart from what the monitor counted.
std::string sample_source(const std::string& site);

// The day, goal and onboarding buttons.
void register_day_goal_samples(HandlerRegistry& r);
// The task mode, task log and earlier-days buttons.
void register_task_mode_samples(HandlerRegistry& r);

// The goal-free copy (no model call).
QString no_goal_day_copy();
// The clear-by-phrase dry run over the window's stores.
QString clear_phrase_preview_text(DevTools& dev, const QString& phrase);

}  // namespace orvane::gui::dev_tools
