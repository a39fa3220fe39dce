// The browser nudge and sync buttons as developer handlers.  Their probe
// objects are made at the first press over the window's nudge queue and
// sync driver and kept under the controller.  The prompts they ask (which
// browser, what words, the consent box) are modal; a test answers them
// from a ScopedProbeAnswers instead.
#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <vector>

namespace orvane::gui::dev_tools {

// While one lives, the nudge prompts take their answers from `texts` and
// `choices` in turn (none left, or a nullopt: cancelled), the sync consent
// box answers `consent` (0 Close, 1 "Reset, switch sync off", 2 "Reset,
// leave sync on"), and the status pulses are recorded in `pulses`.
class ScopedProbeAnswers {
public:
    ScopedProbeAnswers();
    ~ScopedProbeAnswers();
    ScopedProbeAnswers(const ScopedProbeAnswers&) = delete;
    ScopedProbeAnswers& operator=(const ScopedProbeAnswers&) = delete;

    std::deque<std::optional<QString>> choices;
    std::deque<std::optional<QString>> texts;
    int consent = 0;
    std::vector<QString> pulses;

private:
    ScopedProbeAnswers* previous_ = nullptr;
};

}  // namespace orvane::gui::dev_tools
