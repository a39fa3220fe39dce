// One-shot delays of the Today page's moments (the completion sequence and
// the card's flash).  The real one is a single-shot timer; tests install a
// manual one and move its time themselves.
#pragma once

#include <functional>

namespace orvane::gui::today {

class Delays {
public:
    virtual ~Delays() = default;
    // Runs fn once, ms from now, on the GUI thread.  The callable guards
    // whatever it touches itself: it runs even when its widget is gone.
    virtual void after(int ms, std::function<void()> fn);
};

// The installed delays (the real timer unless a test installed others).
Delays& delays();
// nullptr brings the real timer back.  Not owned.
void install_delays(Delays* d);

}  // namespace orvane::gui::today
