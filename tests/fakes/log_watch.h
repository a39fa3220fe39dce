// Collects every log line written while it lives, for tests that check
// what the log never holds (passwords, tokens, e-mail addresses).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/log.h"

namespace orvane::test {

class LogWatch {
public:
    LogWatch()
        : id_(log::add_sink([this](log::Level, const std::string& m) {
              std::lock_guard lock(mu_);
              lines_.push_back(m);
          })) {}
    ~LogWatch() { log::remove_sink(id_); }
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(mu_);
        return lines_;
    }
    // The first line holding `secret`, or "" when none does.
    std::string line_with(const std::string& secret) const {
        std::lock_guard lock(mu_);
        if (secret.empty()) return {};
        for (const auto& l : lines_)
            if (l.find(secret) != std::string::npos) return l;
        return {};
    }

private:
    mutable std::mutex mu_;
    std::vector<std::string> lines_;
    int id_;
};

}  // namespace orvane::test
