#include "gui/developer/dev_probes/dev_outlets.h"

#include "gui/day/daily_mission/mission_workers.h"

namespace orvane::gui::dev_probes {

void keep_thread(QThread* thread) { daily_mission::keep_worker_alive(thread); }

}  // namespace orvane::gui::dev_probes
