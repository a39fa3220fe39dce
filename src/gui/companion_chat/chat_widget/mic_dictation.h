// Speaking instead of typing in a companion composer (the floating window
// and the main window's Companion tab): a checkable microphone button drives
// one speech worker per recording, its partial and final words go into the
// input, and a recording still being written up when its message was sent
// never refills the emptied input.
//
// A running worker is never destroyed: a replaced or abandoned one is held
// until its thread ends.  Signals of a worker that is no longer this
// composer's, or of a composer that is gone, are dropped.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "dictation/speech_services.h"

class QAbstractButton;
class QTimer;

namespace orvane {
class ConfigManager;
}
namespace orvane::dictation {
class SpeechWorker;
struct SpeechOptions;
}  // namespace orvane::dictation
namespace orvane::gui::speech {
class MicPulser;
}

namespace orvane::gui::chat {

inline constexpr char kMicTip[] = "Click to speak";
inline constexpr char kMicListeningTip[] = "Listening\u2026 click to cancel";
inline constexpr char kListeningPlaceholder[] = "Listening\u2026";
inline constexpr char kNoSpeechFallback[] = "Didn't catch that.";
inline constexpr int kNoSpeechPlaceholderMs = 2500;
inline constexpr int kStopWaitMs = 2000;

// The click of the microphone: mono at 44100 samples a second, 880 Hz for
// 0.085 s to start, 520 Hz for 0.115 s to stop; 0.22 under e^(-22 t), the
// first 220 samples also ramping up from 0.
inline constexpr int kClickRate = 44100;
std::vector<float> mic_click_samples(bool starting);
// Played without waiting; silent where there is no sound output.
void play_mic_click(bool starting);

class MicDictation : public QObject {
    Q_OBJECT
public:
    // Where a recording's worker comes from (a test hands a scripted one).
    using WorkerFactory =
        std::function<std::shared_ptr<::orvane::dictation::SpeechWorker>(const ::orvane::dictation::SpeechOptions& options)>;

    struct Hooks {
        std::function<QString()> input_text;
        // Replaces the input's text, the cursor at its end.
        std::function<void(const QString&)> set_input;
        std::function<void()> focus_input;
        std::function<void(const QString&)> set_placeholder;
        // A failure sentence of the worker (the whole text as it came);
        // with `soft_miss_placeholder`, only the failures that are not a
        // soft miss ("NO_SPEECH: ...") come here.
        std::function<void(const QString&)> on_error;
        // A soft miss shows its sentence as the placeholder for 2.5 s.
        bool soft_miss_placeholder = false;
        QString rest_placeholder;
        // The words go after what the input held when the recording began
        // (the floating window); otherwise they replace the input.
        bool keep_text_before = true;
        QIcon rest_icon;
        QString rest_stylesheet;
        WorkerFactory make_worker;

        template <class Census>
        void describe(Census& c) const {
            c.required("input_text", input_text);
            c.required("set_input", set_input);
            c.required("focus_input", focus_input);
            c.required("set_placeholder", set_placeholder);
            c.required("on_error", on_error);
            c.may_lack("make_worker", make_worker, "the real speech worker");
        }
    };

    MicDictation(QAbstractButton* button, ConfigManager* config, Hooks hooks, QObject* parent = nullptr);
    ~MicDictation() override;

    // What the program lends each recording (the dictionary's hint, the
    // history, the account's token); none until the owner sets it.
    void set_speech(::orvane::dictation::SpeechServices speech);
    // Where this button's later recordings get their worker (empty: the
    // real one).
    void set_worker_factory(WorkerFactory factory) { hooks_.make_worker = std::move(factory); }

    // The button's toggle: checked starts, unchecked stops.
    void toggle(bool checked);
    // A message went out: the recording now current is stale from here on.
    void mark_sent();

    bool recording() const;
    const QString& text_before() const { return before_; }
    ::orvane::dictation::SpeechWorker* worker() const { return worker_.get(); }
    speech::MicPulser* pulser() const;
    QTimer* placeholder_hold() const { return hold_; }

private:
    void start();
    void stop();
    // Each recording by its serial number, with the text it goes after.
    struct Take {
        int id = 0;
        QString before;
    };
    bool stale(int id) const { return id == sent_; }
    void on_partial(const Take& take, const QString& text);
    void on_result(const Take& take, const QString& text);
    void on_error(const QString& text);
    void on_finished(int id);
    void reset();

    QPointer<QAbstractButton> button_;
    ConfigManager* config_;
    Hooks hooks_;
    ::orvane::dictation::SpeechServices speech_;
    std::shared_ptr<::orvane::dictation::SpeechWorker> worker_;
    int worker_id_ = 0;
    int next_id_ = 0;
    int sent_ = 0;  // 0: none
    // Workers still running after they stopped being current.
    std::vector<std::pair<int, std::shared_ptr<::orvane::dictation::SpeechWorker>>> held_;
    QString before_;
    QPointer<speech::MicPulser> pulser_;
    // While it runs, the placeholder shows a soft miss's sentence.
    QTimer* hold_ = nullptr;
};

}  // namespace orvane::gui::chat
