#include "dictation/microphones.h"

#include <algorithm>
#include <map>
#include <regex>

#include "core/config_manager.h"
#include "core/mic_settings.h"
#include "core/settings.h"
#include "core/text.h"
#include "dictation/text_contains.h"

namespace orvane::dictation {

namespace {

long count_of(const std::string& s, char c) { return static_cast<long>(std::count(s.begin(), s.end(), c)); }

}  // namespace

std::string clean_device_name(const std::string& raw) {
    std::string name = trim(raw);
    std::replace(name.begin(), name.end(), '\n', ' ');
    std::replace(name.begin(), name.end(), '\r', ' ');
    if (contains(name, "@System32") || contains(name, "%0")) {
        static const std::regex bracketed(R"(\(([^()]*)\))");
        std::string inner;
        bool found = false;
        for (auto it = std::sregex_iterator(name.begin(), name.end(), bracketed); it != std::sregex_iterator(); ++it) {
            inner = (*it)[1].str();
            found = true;
        }
        if (found) name = trim(inner);
    }
    static const std::regex bracket_number(R"(\(\d+[- ]\s*)");
    static const std::regex leading_number(R"(^\d+[- ]\s*)");
    name = std::regex_replace(name, bracket_number, "(");
    name = std::regex_replace(name, leading_number, "");
    return trim(name);
}

int host_api_preference(int type) {
    switch (type) {
        case os::host_api::kWasapi: return 3;
        case os::host_api::kDirectSound: return 2;
        case os::host_api::kMme: return 1;
        case os::host_api::kAlsa: return 1;
        default: return 0;
    }
}

std::vector<InputDevice> list_input_devices(const std::vector<os::AudioDevice>& devices) {
    struct Candidate {
        int index;
        std::string name;
        int preference;
    };
    std::vector<Candidate> best;  // one per name, in the order first met
    std::map<std::string, std::size_t> by_name;
    for (const os::AudioDevice& d : devices) {
        const int pref = host_api_preference(d.host_api_type);
        if (d.max_input_channels < 1 || pref == 0) continue;
        const std::string name = clean_device_name(d.name);
        const std::string lower = to_lower_ascii(name);
        if (name.empty() || name == "Microphone ()" || name == "Input ()" || name == "Microphone") continue;
        if (contains(lower, "deskin") || contains(lower, "virtual")) continue;
        auto it = by_name.find(name);
        if (it == by_name.end()) {
            by_name[name] = best.size();
            best.push_back({d.index, name, pref});
        } else if (pref > best[it->second].preference) {
            best[it->second] = {d.index, name, pref};
        }
    }
    std::vector<InputDevice> out;
    for (const Candidate& c : best) {
        if (count_of(c.name, '(') > count_of(c.name, ')')) continue;
        bool cut_copy = false;
        for (const Candidate& other : best)
            cut_copy = cut_copy || (other.name.size() > c.name.size() && other.name.compare(0, c.name.size(), c.name) == 0);
        if (!cut_copy) out.push_back({c.index, c.name});
    }
    std::stable_sort(out.begin(), out.end(), [](const InputDevice& a, const InputDevice& b) {
        const std::string la = to_lower_ascii(a.name), lb = to_lower_ascii(b.name);
        const bool ma = contains(la, "sound mapper"), mb = contains(lb, "sound mapper");
        if (ma != mb) return ma;
        return la < lb;
    });
    return out;
}

std::vector<InputDevice> get_input_devices() {
    try {
        return list_input_devices(os::audio_input().devices());
    } catch (...) {
        return {};
    }
}

std::optional<int> resolve_input_device(const ConfigManager* config) {
    if (!config) return std::nullopt;
    std::string name;
    try {
        name = trim(settings::mic_device_name.get(*config));
    } catch (...) {
        name.clear();
    }
    if (!name.empty()) {
        for (const InputDevice& d : get_input_devices())
            if (d.name == name) return d.index;
        return std::nullopt;
    }
    try {
        const json index = settings::mic_device_index.get(*config);
        if (index.is_number_integer()) return index.get<int>();
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace orvane::dictation
