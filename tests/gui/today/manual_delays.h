// One-shot delays on a clock the test moves: advance_to(t) runs every
// callable due by t in time order (and those they add meanwhile).
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "gui/day/today/delays.h"

namespace orvane::test {

class ManualDelays : public gui::today::Delays {
public:
    void after(int ms, std::function<void()> fn) override { due_.push_back({now_ + ms, seq_++, std::move(fn)}); }
    void advance_to(int t) {
        for (;;) {
            auto it = std::min_element(due_.begin(), due_.end(), [](const Due& a, const Due& b) {
                return a.at != b.at ? a.at < b.at : a.seq < b.seq;
            });
            if (it == due_.end() || it->at > t) break;
            Due d = std::move(*it);
            due_.erase(it);
            now_ = d.at;
            d.fn();
        }
        now_ = t;
    }
    int now() const { return now_; }
    std::size_t pending() const { return due_.size(); }

private:
    struct Due {
        int at;
        int seq;
        std::function<void()> fn;
    };
    std::vector<Due> due_;
    int now_ = 0;
    int seq_ = 0;
};

}  // namespace orvane::test
