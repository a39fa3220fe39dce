#include "oslayer/claude_app.h"

#include <atomic>

namespace orvane::os {

namespace {
std::atomic<ClaudeAppShell*> g_shell{nullptr};
}

ClaudeAppShell& claude_app_shell() {
    ClaudeAppShell* shell = g_shell.load();
    return shell ? *shell : native_claude_app_shell();
}

ClaudeAppShell* set_claude_app_shell(ClaudeAppShell* shell) { return g_shell.exchange(shell); }

}  // namespace orvane::os
