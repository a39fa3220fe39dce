#include "core/shell_services.h"

#include <cstdio>

#include "core/log.h"

namespace orvane {

bool NoHotkeys::register_hotkey(const std::string& config_key, const std::string&, std::function<void()>) {
    log::infof("Hotkey %s not bound: no global hotkeys in this build", config_key);
    return false;
}

void fill_stand_ins(ShellServices& s) {
    if (!s.bridge_main)
        s.bridge_main = [](const std::vector<std::string>&) {
            std::fprintf(stderr, "%s\n", kBridgeMissing);
            std::fflush(stderr);
            return 1;
        };
    if (!s.apply_pending_restore)
        s.apply_pending_restore = [](const std::string&, const std::string&) { return std::optional<RestoreResult>(); };
    if (!s.track) s.track = [](const std::string&, ConfigManager*) {};
    if (!s.open_phone_app) s.open_phone_app = [](QWidget*) { log::info(kPhoneAppMissing); };
    if (!s.make_hotkeys)
        s.make_hotkeys = [](ConfigManager* config) -> std::unique_ptr<HotkeyService> {
            (void)config;
            return std::make_unique<NoHotkeys>();
        };
    DictationCallbacks& d = s.dictation;
    if (!d.is_active) d.is_active = [] { return false; };
    if (!d.start) d.start = [] {};
    if (!d.stop) d.stop = [] {};
    if (!d.cancel) d.cancel = [] {};
    if (!d.toggle) d.toggle = [] {};
    if (!s.expand_snippet)
        s.expand_snippet = [](const std::string&) { log::info("Snippet shortcut typed: no snippets in this build"); };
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

ShellServices& shell_services() {
    static ShellServices s = [] {
        ShellServices t;
        fill_stand_ins(t);
        return t;
    }();
    return s;
}

}  // namespace orvane
