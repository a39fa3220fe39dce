// The co-working and calm-down lines, scripted by a test: a queued answer
// per operation (else a fixed one, or nothing for the suggestion), a throw,
// a latch that holds every call until the test lets it go, and each call
// recorded with what it was given.  Safe to call from worker threads.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ai/day_lines.h"
#include "data/cowork.h"

namespace orvane::test {

class ScriptedDayLines final : public ai::DayLines {
public:
    struct Call {
        std::string op;  // "intro", "checkin", "suggestion", "help", "outro", "grounding"
        std::string session_id;
        std::string detail;  // the app, "completed"/"abandoned", the overwhelm text
    };

    // Queues an answer ("" answers empty); "!" throws.
    void answer(const std::string& op, std::string text) {
        std::lock_guard lock(mu_);
        queued_[op].push_back(std::move(text));
    }
    void hold() {
        std::lock_guard lock(mu_);
        held_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mu_);
            held_ = false;
        }
        cv_.notify_all();
    }
    std::vector<Call> calls() const {
        std::lock_guard lock(mu_);
        return calls_;
    }
    int count(const std::string& op) const {
        std::lock_guard lock(mu_);
        int n = 0;
        for (const Call& c : calls_) n += c.op == op;
        return n;
    }

    std::string cowork_intro(const CoworkSession& s, const ::orvane::ProfileStore*, const ::orvane::MissionStore*) override {
        return take("intro", s.id, {}, "Let's do this.", s.intent);
    }
    std::string cowork_checkin(const CoworkSession& s) override { return take("checkin", s.id, {}, "Halfway, nice."); }
    std::optional<std::string> cowork_suggestion(const CoworkSession& s, const ::orvane::MissionStore*,
                                                 const ::orvane::ProfileStore*, const std::string& app,
                                                 bool force) override {
        std::string t = take(force ? "help" : "suggestion", s.id, app, "");
        if (t.empty()) return std::nullopt;
        return t;
    }
    std::string cowork_outro(const CoworkSession& s, bool completed) override {
        return take("outro", s.id, completed ? "completed" : "abandoned", "Good session.");
    }
    std::string grounding_message(int, const std::string& text, const ::orvane::MissionStore*,
                                  const ::orvane::ProfileStore*) override {
        return take("grounding", {}, text, "Breathe.");
    }

private:
    std::string take(const std::string& op, const std::string& id, const std::string& detail, std::string fallback,
                     const std::string& words = {}) {
        std::unique_lock lock(mu_);
        calls_.push_back({op, id, detail});
        cv_.wait(lock, [this] { return !held_; });
        auto& q = queued_[op];
        if (q.empty()) return fallback;
        std::string t = std::move(q.front());
        q.pop_front();
        if (t == "!") throw std::runtime_error("the model failed on " + detail + words);
        return t;
    }

    mutable std::mutex mu_;
    std::condition_variable cv_;
    bool held_ = false;
    std::map<std::string, std::deque<std::string>> queued_;
    std::vector<Call> calls_;
};

}  // namespace orvane::test
