// What a view that records hands its microphone: where its speech workers
// come from and what each recording is lent.  Whoever builds the view gives
// both (the program: `program_speech_worker` and the window's speech
// services); a test gives a scripted worker.  Dictation anywhere's
// controller takes the same two in its own services.
#pragma once

#include <functional>
#include <memory>

#include "dictation/speech_services.h"
#include "dictation/speech_worker.h"

namespace orvane::gui::dictation {

// One speech worker for one recording, not started; it may throw or answer
// null, which the view takes as a recording that could not start.
using SpeechWorkerFactory =
    std::function<std::shared_ptr<orvane::dictation::SpeechWorker>(orvane::dictation::SpeechOptions)>;

// The program's worker: the real recorder and transcriber, held through a
// thread handle so a running one is never destroyed.
std::shared_ptr<orvane::dictation::SpeechWorker> program_speech_worker(orvane::dictation::SpeechOptions options);

struct MicServices {
    SpeechWorkerFactory make_worker;
    orvane::dictation::SpeechServices speech;

    template <class Census>
    void describe(Census& c) const {
        c.required("make_worker", make_worker);
        c.part("speech", speech);
    }
};

// The program's microphone over `speech`.
MicServices program_mic(orvane::dictation::SpeechServices speech);

}  // namespace orvane::gui::dictation
