// The browser nudge and sync buttons as developer handlers.  Their probe
// objects are made at the first press over the window's nudge queue and
// sync driver and kept under the controller.  What they ask (which browser,
// what words, the consent box) goes through the window's UI ports.
#pragma once

#include <QString>
#include <vector>

namespace orvane::gui::dev_tools {

// While one lives, the status pulses are recorded in `pulses`.
class ScopedProbeAnswers {
public:
    ScopedProbeAnswers();
    ~ScopedProbeAnswers();
    ScopedProbeAnswers(const ScopedProbeAnswers&) = delete;
    ScopedProbeAnswers& operator=(const ScopedProbeAnswers&) = delete;

    std::vector<QString> pulses;

private:
    ScopedProbeAnswers* previous_ = nullptr;
};

}  // namespace orvane::gui::dev_tools
