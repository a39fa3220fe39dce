// The application menu of a Linux desktop: .desktop entries in the XDG
// application folders.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "oslayer/x11/linux_backend.h"

namespace orvane::os::linux_backend {

namespace fs = std::filesystem;

namespace {

std::string env_or(const char* name, const std::string& def) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : def;
}

std::string trim_ws(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    const auto b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// The arguments of an Exec= value, with the quoting rules of desktop
// entries: a double-quoted argument may hold blanks and backslash escapes.
std::vector<std::string> exec_tokens(const std::string& exec) {
    std::vector<std::string> out;
    const std::string v = trim_ws(exec);
    std::size_t i = 0;
    while (i < v.size()) {
        while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
        if (i >= v.size()) break;
        std::string token;
        if (v[i] == '"') {
            for (++i; i < v.size() && v[i] != '"'; ++i) {
                if (v[i] == '\\' && i + 1 < v.size()) ++i;
                token += v[i];
            }
            ++i;  // the closing quote
        } else {
            while (i < v.size() && v[i] != ' ' && v[i] != '\t') token += v[i++];
        }
        out.push_back(std::move(token));
    }
    return out;
}

// The program an Exec= value starts: its first argument, past an "env"
// and the VAR=value settings it is given.
std::string exec_program(const std::string& exec) {
    const std::vector<std::string> tokens = exec_tokens(exec);
    std::size_t i = 0;
    if (i < tokens.size() && (tokens[i] == "env" || tokens[i] == "/usr/bin/env")) {
        ++i;
        while (i < tokens.size() && !tokens[i].empty() && tokens[i].front() != '/' &&
               tokens[i].find('=') != std::string::npos)
            ++i;
    }
    return i < tokens.size() ? tokens[i] : std::string();
}

std::string find_in_path(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return name;
    const std::string path = env_or("PATH", "/usr/local/bin:/usr/bin:/bin");
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto colon = path.find(':', start);
        const std::string dir = path.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!dir.empty()) {
            const std::string candidate = dir + "/" + name;
            std::error_code ec;
            if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return name;
}

bool read_entry(const fs::path& file, InstalledApp& out) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line, name, exec, try_exec, wm_class, type, categories;
    bool in_main = false, hidden = false;
    while (std::getline(in, line)) {
        line = trim_ws(line);
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            in_main = (line == "[Desktop Entry]");
            continue;
        }
        if (!in_main) continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trim_ws(line.substr(0, eq));
        const std::string value = trim_ws(line.substr(eq + 1));
        if (key == "Name" && name.empty()) name = value;
        else if (key == "Exec" && exec.empty()) exec = value;
        else if (key == "TryExec" && try_exec.empty()) try_exec = value;
        else if (key == "StartupWMClass" && wm_class.empty()) wm_class = value;
        else if (key == "Type") type = value;
        else if (key == "Categories") categories = value;
        else if ((key == "Hidden" || key == "NoDisplay") && value == "true") hidden = true;
    }
    if (hidden || (!type.empty() && type != "Application")) return false;
    const std::string program = exec_program(exec);
    if (program.empty()) return false;
    out.label = name;
    out.target = find_in_path(program);
    // The names a process of this entry may carry besides the program's.
    for (const std::string& other : {executable_base_name(try_exec), wm_class}) {
        std::string lower;
        for (char c : other) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (!lower.empty() && lower != executable_base_name(program) &&
            std::find(out.runs_as.begin(), out.runs_as.end(), lower) == out.runs_as.end())
            out.runs_as.push_back(std::move(lower));
    }
    out.web_browser = (";" + categories + ";").find(";WebBrowser;") != std::string::npos;
    return true;
}

}  // namespace

std::vector<std::string> DesktopEntryApps::default_folders() {
    std::vector<std::string> dirs;
    const char* home = std::getenv("HOME");
    dirs.push_back(env_or("XDG_DATA_HOME", std::string(home ? home : "") + "/.local/share") + "/applications");
    const std::string data_dirs = env_or("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    std::size_t start = 0;
    while (start <= data_dirs.size()) {
        const auto colon = data_dirs.find(':', start);
        const std::string d = data_dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!d.empty()) dirs.push_back(d + "/applications");
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const auto& d : dirs) {
        std::error_code ec;
        if (fs::is_directory(d, ec) && seen.insert(d).second) out.push_back(d);
    }
    return out;
}

std::vector<InstalledApp> DesktopEntryApps::list(const std::vector<std::string>& folders) {
    std::vector<InstalledApp> out;
    for (const auto& folder : folders) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        std::vector<fs::path> files;
        for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().extension() == ".desktop" && it->is_regular_file(ec)) files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());  // a stable order between runs
        for (const auto& f : files) {
            InstalledApp app;
            if (read_entry(f, app)) out.push_back(std::move(app));
        }
    }
    return out;
}

}  // namespace orvane::os::linux_backend
