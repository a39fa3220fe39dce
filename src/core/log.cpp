#include "core/log.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <vector>

#include "core/clock.h"
#include "core/store_files.h"
#include "oslayer/os.h"
#include "oslayer/process.h"

namespace orvane::log {

namespace fs = std::filesystem;

namespace {

fs::path to_path(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string from_path(const fs::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}


bool make_dir(const fs::path& dir) { return make_private_folder(dir.string()); }

// <base>/Vardenne/logs; when that cannot be resolved or made, "logs" beside
// the executable; empty when neither works.
fs::path resolve_default_dir() {
    const std::string base = local_data_base();
    if (!base.empty()) {
        const fs::path dir = to_path(base) / "Vardenne" / "logs";
        if (make_dir(dir)) return dir;
    }
    const std::string exe_dir = os::executable_dir();
    if (!exe_dir.empty()) {
        const fs::path dir = to_path(exe_dir) / "logs";
        if (make_dir(dir)) return dir;
    }
    return {};
}

bool is_dated_name(const std::string& name) {
    static const std::regex re(R"(app\.log\.\d{4}-\d{2}-\d{2})");
    return std::regex_match(name, re);
}

struct State {
    std::mutex mu;
    bool set_up = false;
    fs::path dir;
    std::ofstream file;
    QDate covers;  // the local day the open app.log holds
    std::map<int, Sink> sinks;
    int next_sink = 1;
    std::map<std::string, std::uint64_t, std::less<>> asked;  // of times_asked
    std::map<std::string, std::string, std::less<>> last_state;  // of state_changed
};

State& state() {
    // Never destroyed: lines written during static destruction still land.
    static State* s = new State();
    return *s;
}

fs::path log_file(const State& s) { return s.dir / kLogFileName; }

void open_file(State& s, const QDate& today) {
    if (s.dir.empty()) return;
    const fs::path path = log_file(s);
    std::error_code ec;
    s.covers = today;
    if (fs::exists(path, ec) && fs::file_size(path, ec) > 0) {
        // A file left by an earlier run covers the day it was last written.
        const QDateTime modified = QFileInfo(QString::fromStdString(from_path(path))).lastModified();
        if (modified.isValid()) s.covers = std::min(modified.date(), today);
    }
    s.file.open(path, std::ios::out | std::ios::app | std::ios::binary);
    if (s.file.is_open()) {
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    }
}

void setup(State& s, const fs::path& dir, const QDate& today) {
    if (s.file.is_open()) s.file.close();
    s.dir = dir;
    s.set_up = true;
    open_file(s, today);
}

void prune(const State& s) {
    std::error_code ec;
    std::vector<fs::path> dated;
    for (fs::directory_iterator it(s.dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (is_dated_name(from_path(it->path().filename()))) dated.push_back(it->path());
    }
    if (static_cast<int>(dated.size()) <= kKeepDatedFiles) return;
    // YYYY-MM-DD sorts as text.
    std::sort(dated.begin(), dated.end());
    for (size_t i = 0; i + kKeepDatedFiles < dated.size(); ++i) fs::remove(dated[i], ec);
}

// Moves app.log aside under the date of the day it covers.  A dated file of
// that day already there (a clock set back) gets the lines appended.
void rotate(State& s, const QDate& today) {
    s.file.close();
    const fs::path current = log_file(s);
    const fs::path dated =
        s.dir / (std::string(kLogFileName) + "." + s.covers.toString(QStringLiteral("yyyy-MM-dd")).toStdString());
    std::error_code ec;
    if (fs::exists(dated, ec)) {
        std::ifstream in(current, std::ios::binary);
        std::ofstream out(dated, std::ios::out | std::ios::app | std::ios::binary);
        if (in && out && (out << in.rdbuf())) {
            in.close();
            fs::remove(current, ec);
        }
    } else {
        fs::rename(current, dated, ec);
    }
    prune(s);
    s.file.open(current, std::ios::out | std::ios::app | std::ios::binary);
    if (s.file.is_open()) {
        fs::permissions(current, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    }
    s.covers = today;
}

}  // namespace

const char* level_name(Level l) {
    switch (l) {
        case Level::Debug: return "DEBUG";
        case Level::Info: return "INFO";
        case Level::Warning: return "WARNING";
        case Level::Error: return "ERROR";
        case Level::Critical: return "CRITICAL";
    }
    return "INFO";
}

namespace {
// The OS layer cannot log itself; it tells of its failures by kind and count
// (the 1st, 10th, 100th... of each kind), never with titles or names.
void on_os_failure(const std::string& kind, std::uint64_t count) {
    warningf("OS layer: %s failed (%s time(s) so far)", kind, count);
}
}  // namespace

Logger& get_logger() {
    static Logger* logger = [] {
        os::set_failure_hook(&on_os_failure);
        return new Logger();
    }();
    State& s = state();
    std::lock_guard lock(s.mu);
    if (!s.set_up) setup(s, resolve_default_dir(), local_now().date());
    return *logger;
}

std::string Logger::dir() const {
    State& s = state();
    std::lock_guard lock(s.mu);
    return from_path(s.dir);
}

std::string get_log_dir() { return get_logger().dir(); }

void init(const std::string& dir) {
    State& s = state();
    std::lock_guard lock(s.mu);
    fs::path target;
    if (dir.empty()) {
        target = resolve_default_dir();
    } else {
        target = to_path(dir);
        if (!make_dir(target)) target.clear();
    }
    setup(s, target, local_now().date());
}

void console_only() {
    State& s = state();
    std::lock_guard lock(s.mu);
    setup(s, {}, local_now().date());
}

void Logger::write(Level level, std::string_view message) {
    if (static_cast<int>(level) < static_cast<int>(Level::Info)) return;
    try {
        const std::string msg(message);
        const QDateTime t = local_now();
        const std::string line = t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString() + " [" +
                                 level_name(level) + "] " + kLoggerName + ": " + msg + "\n";
        State& s = state();
        std::lock_guard lock(s.mu);
        if (!s.dir.empty()) {
            const QDate today = t.date();
            if (s.file.is_open() && s.covers.isValid() && today > s.covers) rotate(s, today);
            if (!s.file.is_open()) open_file(s, today);
            if (s.file.is_open()) {
                s.file.write(line.data(), static_cast<std::streamsize>(line.size()));
                s.file.flush();
                if (!s.file) {
                    s.file.clear();
                    s.file.close();
                }
            }
        }
        std::fputs(line.c_str(), stderr);
        for (auto& [id, sink] : s.sinks) {
            try {
                sink(level, msg);
            } catch (...) {
                // A failing extra output cannot be logged through the log.
                std::fputs("vardenne: a log output failed\n", stderr);
            }
        }
    } catch (...) {
        // A failure to log never breaks the caller; the console says so.
        std::fputs("vardenne: a log line was lost\n", stderr);
    }
}

void write(Level level, std::string_view message) { get_logger().write(level, message); }

int add_sink(Sink sink) {
    State& s = state();
    std::lock_guard lock(s.mu);
    const int id = s.next_sink++;
    s.sinks[id] = std::move(sink);
    return id;
}

void remove_sink(int id) {
    State& s = state();
    std::lock_guard lock(s.mu);
    s.sinks.erase(id);
}

std::uint64_t times_asked(std::string_view key) {
    try {
        State& s = state();
        std::lock_guard lock(s.mu);
        auto it = s.asked.find(key);
        if (it == s.asked.end()) it = s.asked.emplace(std::string(key), 0).first;
        return ++it->second;
    } catch (...) {
        return 0;
    }
}

bool first_time(std::string_view key) { return times_asked(key) == 1; }

bool state_changed(std::string_view key, std::string_view now) {
    try {
        State& s = state();
        std::lock_guard lock(s.mu);
        auto it = s.last_state.find(key);
        if (it == s.last_state.end()) {
            s.last_state.emplace(std::string(key), std::string(now));
            return false;
        }
        if (it->second == now) return false;
        it->second = std::string(now);
        return true;
    } catch (...) {
        return false;
    }
}

void forget_state(std::string_view key) {
    try {
        State& s = state();
        std::lock_guard lock(s.mu);
        if (auto it = s.last_state.find(key); it != s.last_state.end()) s.last_state.erase(it);
    } catch (...) {
    }
}

}  // namespace orvane::log
