// A scriptable foreground, idle and microphone source for monitor tests and
// the tick benchmark.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "monitor/presence.h"

namespace orvane::test {

class FakePresenceReader final : public PresenceReader {
public:
    void show(const std::string& app, const std::string& title = {}, bool fullscreen = false) {
        std::lock_guard lock(mu_);
        ForegroundContext c;
        c.app = app;
        c.pid = 1000 + static_cast<std::int64_t>(app.size());
        c.hwnd = 77;
        c.window_title = title;
        c.is_fullscreen = fullscreen;
        front_ = c;
    }
    void show_nothing() {
        std::lock_guard lock(mu_);
        front_.reset();
    }
    void set_idle(double s) {
        std::lock_guard lock(mu_);
        idle_ = s;
    }
    void set_microphone(bool on) {
        std::lock_guard lock(mu_);
        mic_ = on;
    }
    int foreground_reads() const {
        std::lock_guard lock(mu_);
        return foreground_reads_;
    }
    int microphone_reads() const {
        std::lock_guard lock(mu_);
        return mic_reads_;
    }

    std::optional<ForegroundContext> active_context() override {
        std::lock_guard lock(mu_);
        ++foreground_reads_;
        return front_;
    }
    double idle_seconds() override {
        std::lock_guard lock(mu_);
        return idle_;
    }
    bool microphone_in_use() override {
        std::lock_guard lock(mu_);
        ++mic_reads_;
        return mic_;
    }

private:
    mutable std::mutex mu_;
    std::optional<ForegroundContext> front_;
    double idle_ = 0.0;
    bool mic_ = false;
    int foreground_reads_ = 0;
    int mic_reads_ = 0;
};

}  // namespace orvane::test
