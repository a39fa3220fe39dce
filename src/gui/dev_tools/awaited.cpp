// The developer buttons whose handlers are still to come, grouped by the
// work that owns them.  Each group's lines go when its handlers land.
#include "gui/dev_tools/catalogue.h"

namespace orvane::gui::dev_tools {

const std::vector<std::string>& awaited_handlers() {
    static const std::vector<std::string> names = {
        // window surfaces
        "_preview_welcome_back",
    };
    return names;
}

}  // namespace orvane::gui::dev_tools
