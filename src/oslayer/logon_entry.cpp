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
    // The quoting rule of the Exec key first ...
    std::string quoted;
    bool in_quotes = false;
    for (char c : command) {
        if (c == '"') {
            in_quotes = !in_quotes;
            quoted += c;
        } else if (c == '%') {
            quoted += "%%";
        } else if (in_quotes && (c == '\\' || c == '$' || c == '`')) {
            quoted += '\\';
            quoted += c;
        } else {
            quoted += c;
        }
    }
    // ... then the escapes of a string value.
    std::string out;
    for (char c : quoted) {
        switch (c) {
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
    std::string value;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (c != '\\' || i + 1 == exec.size()) {
            value += c;
            continue;
        }
        const char n = exec[++i];
        switch (n) {
            case 's': value += ' '; break;
            case 'n': value += '\n'; break;
            case 't': value += '\t'; break;
            case 'r': value += '\r'; break;
            case '\\': value += '\\'; break;
            default:
                value += '\\';
                value += n;
        }
    }
    std::string out;
    bool in_quotes = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"') {
            in_quotes = !in_quotes;
            out += c;
        } else if (c == '%' && i + 1 < value.size() && value[i + 1] == '%') {
            out += '%';
            ++i;
        } else if (in_quotes && c == '\\' && i + 1 < value.size() &&
                   (value[i + 1] == '\\' || value[i + 1] == '$' || value[i + 1] == '`' || value[i + 1] == '"')) {
            out += value[++i];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace orvane::os
