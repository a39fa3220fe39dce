// The browser nudge and sync buttons as developer handlers.  Their probe
// objects are made at the first press over the window's nudge queue and
// sync driver and kept under the controller.  The prompts they ask (which
// browser, what words) are modal; a test answers them from a
// ScopedProbeAnswers instead, and the consent box through the window's UI
// ports.
#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <vector>

namespace orvane::gui::dev_tools {

// While one lives, the nudge prompts take their answers from `texts` and
// `choices` in turn (none left, or a nullopt: cancelled), and the status
// pulses are recorded in `pulses`.
class ScopedProbeAnswers {
public:
    ScopedProbeAnswers();
    ~ScopedProbeAnswers();
    ScopedProbeAnswers(const ScopedProbeAnswers&) = delete;
    ScopedProbeAnswers& operator=(const ScopedProbeAnswers&) = delete;

    std::deque<std::optional<QString>> choices;
    std::deque<std::optional<QString>> texts;
    std::vector<QString> pulses;

private:
    ScopedProbeAnswers* previous_ = nullptr;
};

}  // namespace orvane::gui::dev_tools
