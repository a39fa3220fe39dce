// The one record of a dictation anywhere, owned by the controller and
// touched only on the GUI thread: whether a recording is open, the worker
// and the clean-up pass (the turn rules' fields), the window the words go
// to, the pill, and the cards kept alive while they show.
#pragma once

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

#include "dictation/dictation_turns.h"

namespace orvane::gui::dictation {

class DictationIndicator;
class DictationResult;
class TypingPill;

struct DictationState : orvane::dictation::DictationTurns {
    bool active = false;                 // a recording is open; the key or the pill can stop it
    std::uint64_t hwnd = 0;              // the window in front when the dictation started
    QPointer<DictationIndicator> ind;    // the pill on screen
    bool sensitive = false;              // the target looked private
    QString style_override;              // the pill's style for this one; empty: the setting
    bool lvl_seen = false;               // a microphone level has arrived
    double lvl_max = 0.0;                // the loudest level of this dictation
    std::uint64_t polish_turn = 0;       // which clean-up pass `polish` is
    QPointer<DictationResult> result;    // the last no-field card
    std::shared_ptr<TypingPill> typing_pill;  // the last typing pill
};

}  // namespace orvane::gui::dictation
