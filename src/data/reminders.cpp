#include "data/reminders.h"

#include <array>
#include <string>

#include "core/text.h"

namespace orvane {

std::set<int> parse_repeat_days(std::string_view repeat) {
    static constexpr std::array<std::string_view, 7> names = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    const std::string s = to_lower_ascii(trim(repeat));
    if (s == "daily") return {0, 1, 2, 3, 4, 5, 6};
    std::set<int> out;
    if (!s.starts_with("days:")) return out;
    std::string_view rest(s);
    rest.remove_prefix(5);
    while (true) {
        const auto comma = rest.find(',');
        const std::string name = trim(rest.substr(0, comma));
        const std::string_view head = std::string_view(name).substr(0, 3);
        for (int i = 0; i < 7; ++i)
            if (head == names[static_cast<std::size_t>(i)]) out.insert(i);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return out;
}

}  // namespace orvane
