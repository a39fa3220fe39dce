// The two preset stores over the same bytes: mission_templates.json and
// focus_profiles.json, each loaded, sorted by last use and read back.
#include "data/preset_stores.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    const auto bytes = orvane::fuzz::bytes_of(data, size);
    {
        orvane::MissionTemplateStore templates(rig.put(std::string(orvane::MISSION_TEMPLATES_FILE), bytes));
        for (const auto& t : templates.all()) (void)t.to_json();
    }
    {
        orvane::FocusProfileStore profiles(rig.put(std::string(orvane::FOCUS_PROFILES_FILE), bytes));
        for (const auto& p : profiles.all()) (void)p.to_json();
    }
    return 0;
}
