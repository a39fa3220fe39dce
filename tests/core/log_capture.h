// Collects what the log says while a test runs.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/log.h"

namespace orvane::test {

class LogCapture {
public:
    LogCapture() {
        id_ = log::add_sink([this](log::Level level, const std::string& m) {
            std::lock_guard lock(mu_);
            lines_.push_back({level, m});
        });
    }
    ~LogCapture() { log::remove_sink(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines at `level` that contain `part`.
    int count(log::Level level, const std::string& part) const {
        std::lock_guard lock(mu_);
        int n = 0;
        for (const auto& l : lines_)
            if (l.level == level && l.text.find(part) != std::string::npos) ++n;
        return n;
    }
    int warnings(const std::string& part = {}) const { return count(log::Level::Warning, part); }
    int infos(const std::string& part = {}) const { return count(log::Level::Info, part); }
    // True when any line, at any level, contains `part`.
    bool mentions(const std::string& part) const {
        std::lock_guard lock(mu_);
        for (const auto& l : lines_)
            if (l.text.find(part) != std::string::npos) return true;
        return false;
    }

    // The lines that contain `part`, in the order logged.
    std::vector<std::string> lines_with(const std::string& part) const {
        std::lock_guard lock(mu_);
        std::vector<std::string> out;
        for (const auto& l : lines_)
            if (l.text.find(part) != std::string::npos) out.push_back(l.text);
        return out;
    }

private:
    struct Line {
        log::Level level;
        std::string text;
    };
    mutable std::mutex mu_;
    std::vector<Line> lines_;
    int id_ = 0;
};

}  // namespace orvane::test
