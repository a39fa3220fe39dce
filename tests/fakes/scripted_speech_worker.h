// A speech worker a test scripts: its thread runs until the test ends it
// (or, unless told to ignore it, until it is asked to stop recording), and
// the test emits its partial words, its final words and its errors.
#pragma once

#include <QString>
#include <QThread>
#include <atomic>

#include "dictation/speech_worker.h"

namespace orvane::test {

class ScriptedSpeechWorker final : public dictation::SpeechWorker {
public:
    explicit ScriptedSpeechWorker(dictation::SpeechOptions options, bool obeys_stop = true)
        : dictation::SpeechWorker(std::move(options)), obeys_stop_(obeys_stop) {}
    ~ScriptedSpeechWorker() override { end(); }

    void end() {
        release_ = true;
        wait(5000);
    }
    void partial(const QString& text) { emit partial_text(text); }
    void final_text(const QString& text) { emit text_ready(text); }
    void fail(const QString& sentence) { emit error_occurred(sentence); }
    void level(double v) { emit level_update(v); }

protected:
    void run() override {
        while (!release_.load() && !(obeys_stop_ && stop_requested())) QThread::msleep(2);
    }

private:
    const bool obeys_stop_;
    std::atomic<bool> release_{false};
};

}  // namespace orvane::test
