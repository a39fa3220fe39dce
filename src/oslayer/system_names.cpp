#include "oslayer/system_names.h"

#include <atomic>

namespace orvane::os {

namespace {

#ifdef _WIN32
constexpr bool kBuiltForWindows = true;
#else
constexpr bool kBuiltForWindows = false;
#endif

// -1: the build's own system; 0 or 1: what a test pretends.
std::atomic<int> g_pretend{-1};

std::string lower_bare(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '<' || c == '>' || c == ' ') continue;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

}  // namespace

bool on_windows() {
    const int p = g_pretend.load();
    return p < 0 ? kBuiltForWindows : p == 1;
}

void pretend_windows_for_tests(std::optional<bool> windows) { g_pretend.store(windows ? (*windows ? 1 : 0) : -1); }

std::string modifier_key_name(std::string_view key) {
    const std::string k = lower_bare(key);
    if (k == "ctrl" || k == "control") return "Ctrl";
    if (k == "alt") return "Alt";
    if (k == "shift") return "Shift";
    if (k == "win" || k == "cmd" || k == "super") return on_windows() ? "Win" : "Super";
    return {};
}

std::string executable_suffix() { return on_windows() ? ".exe" : ""; }

bool file_names_ignore_case() { return on_windows(); }

}  // namespace orvane::os
