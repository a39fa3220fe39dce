// The auto-complete pill's time and screen on a clock the test moves: a
// delay runs when advance_to passes its time, an animation jumps to its end
// at its due time, and the screen's work area is whatever the test says
// (nothing: no screen).
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "gui/day/autocomplete_confirm/autocomplete_confirm.h"

namespace orvane::test {

class ManualPillTime : public gui::autocomplete_confirm::PillTime {
public:
    void after(QObject* owner, int ms, std::function<void()> fn) override {
        due_.push_back({now_ + ms, seq_++, QPointer<QObject>(owner), std::move(fn)});
    }
    void animate(QObject* owner, int ms, std::function<void(double)> step, std::function<void()> done) override {
        ++animations;
        step(0.0);
        due_.push_back({now_ + ms, seq_++, QPointer<QObject>(owner), [step, done] {
                            step(1.0);
                            done();
                        }});
    }
    // The next answers first (one each), then `area`.
    std::optional<QRect> work_area() override {
        if (!next_areas.empty()) {
            const auto a = next_areas.front();
            next_areas.erase(next_areas.begin());
            return a;
        }
        return area;
    }

    void advance_to(int t) {
        for (;;) {
            auto it = std::min_element(due_.begin(), due_.end(), [](const Due& a, const Due& b) {
                return a.at != b.at ? a.at < b.at : a.seq < b.seq;
            });
            if (it == due_.end() || it->at > t) break;
            Due d = std::move(*it);
            due_.erase(it);
            now_ = d.at;
            if (d.owner) d.fn();
        }
        now_ = t;
    }
    void advance(int ms) { advance_to(now_ + ms); }
    int now() const { return now_; }

    std::optional<QRect> area = QRect(100, 40, 1000, 700);
    std::vector<std::optional<QRect>> next_areas;
    int animations = 0;

private:
    struct Due {
        int at;
        int seq;
        QPointer<QObject> owner;
        std::function<void()> fn;
    };
    std::vector<Due> due_;
    int now_ = 0;
    int seq_ = 0;
};

}  // namespace orvane::test
