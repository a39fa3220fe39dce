// One-shot delays of the Today page's moments (the completion sequence and
// the card's flash).  The real one is a single-shot timer; tests hand the
// page a manual one and move its time themselves.
#pragma once

#include <functional>
#include <memory>

namespace orvane::gui::today {

class Delays {
public:
    virtual ~Delays() = default;
    // Runs fn once, ms from now, on the GUI thread.  The callable guards
    // whatever it touches itself: it runs even when its widget is gone.
    virtual void after(int ms, std::function<void()> fn);
};

// `d`, else the real timer.
inline std::shared_ptr<Delays> delays_or_real(std::shared_ptr<Delays> d) {
    return d ? std::move(d) : std::make_shared<Delays>();
}

}  // namespace orvane::gui::today
