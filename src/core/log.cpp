#include "core/log.h"

#include <QDateTime>
#include <cstdio>
#include <map>
#include <mutex>

#include "core/clock.h"

namespace orvane::log {

namespace {
std::mutex& mu() {
    static std::mutex m;
    return m;
}
std::map<int, Sink>& sinks() {
    static std::map<int, Sink> s;
    return s;
}
int g_next_sink = 1;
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

void write(Level level, std::string_view message) {
    if (static_cast<int>(level) < static_cast<int>(Level::Info)) return;
    try {
        const std::string msg(message);
        const std::string stamp =
            local_now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
        const std::string line = stamp + " [" + level_name(level) + "] vardenne: " + msg + "\n";
        std::lock_guard lock(mu());
        std::fputs(line.c_str(), stderr);
        for (auto& [id, sink] : sinks()) {
            try {
                sink(level, msg);
            } catch (...) {
            }
        }
    } catch (...) {
        // A failure to log never breaks the caller.
    }
}

int add_sink(Sink sink) {
    std::lock_guard lock(mu());
    const int id = g_next_sink++;
    sinks()[id] = std::move(sink);
    return id;
}

void remove_sink(int id) {
    std::lock_guard lock(mu());
    sinks().erase(id);
}

}  // namespace orvane::log
