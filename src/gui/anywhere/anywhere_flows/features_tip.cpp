#include "gui/anywhere/anywhere_flows/features_tip.h"

namespace orvane::gui::features_directory {

const char* tip_due(bool setup_finished, bool day_page_open, bool window_in_front, int looks) {
    if (!setup_finished) return TIP_SKIP;
    if (day_page_open || !window_in_front) return looks < TIP_MAX_LOOKS ? TIP_WAIT : TIP_SKIP;
    return TIP_SHOW;
}

}  // namespace orvane::gui::features_directory
