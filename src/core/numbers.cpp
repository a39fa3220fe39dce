#include "core/numbers.h"

#include <cstdlib>
#include <string>

#include "core/text.h"

namespace orvane {

std::optional<double> json_number(const json& v) {
    if (v.is_number()) return v.get<double>();  // nlohmann's bool is not a number
    return std::nullopt;
}

std::optional<double> json_number_or_text(const json& v) {
    if (v.is_number()) return v.get<double>();
    if (!v.is_string()) return std::nullopt;
    const std::string t = trim(v.get_ref<const std::string&>());
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    const double d = std::strtod(t.c_str(), &end);
    if (!end || *end != '\0') return std::nullopt;
    return d;
}

json number_json(double v) {
    constexpr double kExact = 9007199254740992.0;  // 2^53
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) <= kExact) return static_cast<long long>(v);
    return v;
}

}  // namespace orvane
