// A scriptable foreground, idle and microphone source for monitor tests and
// the tick benchmark.
#pragma once

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

#include "monitor/enforcer.h"
#include "monitor/presence.h"

namespace orvane::test {

class FakePresenceReader final : public PresenceReader {
public:
    void show(const std::string& app, const std::string& title = {}, bool fullscreen = false,
              std::uint64_t hwnd = 77) {
        std::lock_guard lock(mu_);
        ForegroundContext c;
        c.app = app;
        c.pid = 1000 + static_cast<std::int64_t>(app.size());
        c.hwnd = hwnd;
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
    // A window that closed; a window-alive test that fails.
    void close_window(std::uint64_t hwnd) {
        std::lock_guard lock(mu_);
        closed_.push_back(hwnd);
    }
    void set_alive_test_fails(bool fails) {
        std::lock_guard lock(mu_);
        alive_fails_ = fails;
    }
    bool window_alive(std::uint64_t hwnd) override {
        std::lock_guard lock(mu_);
        if (alive_fails_) throw std::runtime_error("no window system");
        return std::find(closed_.begin(), closed_.end(), hwnd) == closed_.end();
    }

private:
    mutable std::mutex mu_;
    std::optional<ForegroundContext> front_;
    double idle_ = 0.0;
    bool mic_ = false;
    int foreground_reads_ = 0;
    int mic_reads_ = 0;
    std::vector<std::uint64_t> closed_;
    bool alive_fails_ = false;
};

// An enforcer that changes nothing and remembers what it was asked.
class RecordingEnforcer final : public Enforcer {
public:
    HostsState blocked_domains() override {
        std::lock_guard lock(mu_);
        ++reads;
        return state;
    }
    bool block_website(const std::string& domain) override {
        std::lock_guard lock(mu_);
        state.blocked.insert(domain);
        blocked.push_back(domain);
        return true;
    }
    bool unblock_website(const std::string& domain) override {
        std::lock_guard lock(mu_);
        state.blocked.erase(domain);
        return true;
    }
    KillResult kill_app(const std::string& pattern) override {
        std::lock_guard lock(mu_);
        kills.push_back(pattern);
        return kill_result;
    }
    std::optional<bool> is_managed_machine() override { return false; }

    int reads = 0;
    HostsState state;
    std::vector<std::string> blocked;
    std::vector<std::string> kills;        // every kill_app pattern, in order
    KillResult kill_result{1, 0, 0};       // what each kill_app answers

private:
    std::mutex mu_;
};

}  // namespace orvane::test
