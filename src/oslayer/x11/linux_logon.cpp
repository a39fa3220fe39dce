// The log-on command as an XDG autostart entry (see oslayer/logon_entry.h).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "oslayer/logon_entry.h"

namespace orvane::os {

namespace {

namespace fs = std::filesystem;

std::string file_for(const std::string& name) {
    const std::string folder = xdg_autostart_folder();
    if (folder.empty() || name.empty()) return {};
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return folder + "/" + lower + ".desktop";
}

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

class XdgAutostartEntry final : public LogonEntry {
public:
    std::optional<std::string> read(const std::string& name) override {
        try {
            const std::string path = file_for(name);
            std::error_code ec;
            if (path.empty() || !fs::is_regular_file(path, ec)) return std::nullopt;
            std::ifstream in(path, std::ios::binary);
            if (!in) return std::nullopt;
            std::string line;
            bool in_entry = false;
            while (std::getline(in, line)) {
                const std::string t = trimmed(line);
                if (t.empty() || t[0] == '#') continue;
                if (t[0] == '[') {
                    in_entry = t == "[Desktop Entry]";
                    continue;
                }
                if (!in_entry) continue;
                const auto eq = t.find('=');
                if (eq == std::string::npos || trimmed(t.substr(0, eq)) != "Exec") continue;
                const std::string exec = trimmed(t.substr(eq + 1));
                if (exec.empty()) return std::nullopt;
                return command_from_desktop_exec(exec);
            }
        } catch (...) {
        }
        return std::nullopt;
    }

    bool write(const std::string& name, const std::string& command) override {
        try {
            const std::string path = file_for(name);
            if (path.empty() || command.find('\n') != std::string::npos) return false;
            std::error_code ec;
            fs::create_directories(fs::path(path).parent_path(), ec);
            std::ostringstream text;
            text << "[Desktop Entry]\n"
                 << "Type=Application\n"
                 << "Name=" << name << "\n"
                 << "Exec=" << desktop_exec_from_command(command) << "\n"
                 << "X-GNOME-Autostart-enabled=true\n";
            const std::string tmp = path + ".tmp";
            {
                std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
                if (!out) return false;
                out << text.str();
                out.flush();
                if (!out) {
                    fs::remove(tmp, ec);
                    return false;
                }
            }
            fs::rename(tmp, path, ec);
            if (ec) {
                fs::remove(tmp, ec);
                return false;
            }
            return read(name) == command;
        } catch (...) {
            return false;
        }
    }

    bool remove(const std::string& name) override {
        try {
            const std::string path = file_for(name);
            if (path.empty()) return false;
            std::error_code ec;
            fs::remove(path, ec);
            return !ec && !fs::exists(fs::symlink_status(path, ec));
        } catch (...) {
            return false;
        }
    }
};

}  // namespace

std::string logon_program(std::string_view path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '\\' || c == '$' || c == '`') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    if (path.find('%') == std::string_view::npos) return quoted;
    // The shell runs its first argument ($0) with the rest ("$@").
    return R"(/bin/sh -c "exec \"\$0\" \"\$@\"" )" + quoted;
}

LogonEntry& native_logon_entry() {
    static XdgAutostartEntry entry;
    return entry;
}

}  // namespace orvane::os
