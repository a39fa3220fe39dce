#include "core/defaults.h"

namespace orvane {

const json& default_config() {
    static const json tree = json::object();
    return tree;
}

}  // namespace orvane
