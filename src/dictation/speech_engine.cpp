#include "dictation/speech_engine.h"

#include <mutex>
#include <utility>

namespace orvane::dictation {

namespace {
std::mutex g_mu;
std::shared_ptr<SpeechEngine>& installed() {
    static auto* e = new std::shared_ptr<SpeechEngine>();  // outlives worker threads at exit
    return *e;
}
}  // namespace

void set_speech_engine(std::shared_ptr<SpeechEngine> engine) {
    std::lock_guard lock(g_mu);
    installed() = std::move(engine);
}

std::shared_ptr<SpeechEngine> speech_engine() {
    std::lock_guard lock(g_mu);
    return installed();
}

bool local_engine_available() {
    auto e = speech_engine();
    if (!e) return false;
    try {
        return e->available();
    } catch (...) {
        return false;
    }
}

}  // namespace orvane::dictation
