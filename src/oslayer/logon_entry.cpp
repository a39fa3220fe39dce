#include "oslayer/logon_entry.h"

#include <atomic>
#include <cstdlib>

namespace orvane::os {

namespace {
std::atomic<LogonEntry*> g_entry{nullptr};
}

LogonEntry& logon_entry() {
    LogonEntry* e = g_entry.load();
    return e ? *e : native_logon_entry();
}

void set_logon_entry(LogonEntry* entry) { g_entry.store(entry); }

std::string xdg_autostart_folder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/autostart";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/autostart";
    return {};
}

std::string desktop_exec_from_command(std::string_view command) {
    std::string out;
    for (char c : command) {
        switch (c) {
            case '%': out += "%%"; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

std::string command_from_desktop_exec(std::string_view exec) {
    std::string out;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        if (c != '\\' || i + 1 == exec.size()) {
            out += c;
            continue;
        }
        const char n = exec[++i];
        switch (n) {
            case 's': out += ' '; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            default:
                out += '\\';
                out += n;
        }
    }
    return out;
}

}  // namespace orvane::os
