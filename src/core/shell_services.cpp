#include "core/shell_services.h"

#include <cstdio>

#include "core/log.h"
#include "core/slot_census.h"

namespace orvane {

bool NoHotkeys::register_hotkey(const std::string& config_key, const std::string&, std::function<void()>) {
    log::infof("Hotkey %s not bound: no global hotkeys in this build", config_key);
    return false;
}

void fill_stand_ins(ShellServices& s) {
    using wiring::fill_stand_in;
    fill_stand_in(s.bridge_main, [](const std::vector<std::string>&) {
        std::fprintf(stderr, "%s\n", kBridgeMissing);
        std::fflush(stderr);
        return 1;
    });
    fill_stand_in(s.apply_pending_restore,
                  [](const std::string&, const std::string&) { return std::optional<RestoreResult>(); });
    fill_stand_in(s.track, [](const std::string&, ConfigManager*) {});
    fill_stand_in(s.make_hotkeys,
                  [](ConfigManager*) -> std::unique_ptr<HotkeyService> { return std::make_unique<NoHotkeys>(); });
    DictationCallbacks& d = s.dictation;
    fill_stand_in(d.is_active, [] { return false; });
    fill_stand_in(d.start, [] {});
    fill_stand_in(d.stop, [] {});
    fill_stand_in(d.cancel, [] {});
    fill_stand_in(d.toggle, [] {});
    fill_stand_in(s.expand_snippet,
                  [](const std::string&) { log::info("Snippet shortcut typed: no snippets in this build"); });
}

std::optional<std::vector<std::string>> bridge_arguments(int argc, const char* const* argv) {
    std::vector<std::string> args;
    bool bridge = false;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
        if (args.back() == "--mcp-bridge") bridge = true;
    }
    if (!bridge) return std::nullopt;
    return args;
}

}  // namespace orvane
