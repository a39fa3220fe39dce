// config.json as the configuration manager loads it at every start: parse,
// the show_as and privacy migrations, the merge of the defaults, the model
// key healing and the save that follows.
#include "core/config_manager.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    const std::string path = rig.put("config.json", {reinterpret_cast<const char*>(data), size});
    orvane::ConfigManager config(path);
    (void)config.setting("check_interval_seconds", 10);
    (void)config.get_api_key();
    return 0;
}
