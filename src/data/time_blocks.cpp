#include "data/time_blocks.h"

#include <algorithm>

#include "core/prose.h"
#include "core/text.h"

namespace orvane {

json clean_blocks(const json& blocks) {
    json out = json::array();
    if (!blocks.is_array()) return out;
    for (const auto& item : blocks) {
        if (!item.is_object()) continue;
        std::string label = trim(get_str(item, "label"));
        if (label.empty()) label = trim(get_str(item, "title"));
        if (label.empty()) continue;
        const auto it = item.find("minutes");
        if (it == item.end() || !it->is_number()) continue;
        const double raw = it->get<double>();
        if (!(raw > 0)) continue;
        const long long minutes = std::clamp(static_cast<long long>(std::min(raw, 1e9)), 1LL, static_cast<long long>(MAX_MINUTES));
        out.push_back(json{{"label", cut_chars(label, MAX_BLOCK_LABEL)}, {"minutes", minutes}});
    }
    return out;
}

}  // namespace orvane
