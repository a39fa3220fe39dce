// A small microphone button beside a text field: click to dictate, click
// again to stop; the words are added after what the field holds, never in
// its place.  It drives the same speech worker as every other microphone,
// so it follows the configured transcription path.  Whoever builds the
// view it sits in hands it the window's UI ports (a worker's error is a
// toast there) and the microphone's services.
#pragma once

#include <QPointer>
#include <QString>
#include <QToolButton>
#include <functional>
#include <memory>

#include "gui/anywhere/dictation/mic_services.h"

namespace orvane {
class ConfigManager;
}
namespace orvane::dictation {
class SpeechWorker;
}
namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::dictation {

inline constexpr char BUTTON_IDLE_TIP[] = "Dictate. Click to talk; click again to stop.";
inline constexpr char BUTTON_RECORDING_TIP[] = "Listening… click to stop";
inline constexpr char BUTTON_TRANSCRIBING_TIP[] = "Transcribing…";
inline constexpr char BUTTON_MISSED_TEXT[] = "Dictation didn't catch that.  Try again.";

// A hook the microphones call on every click; it does nothing.
void maybe_show_dictation_beta_notice(QWidget* parent, const ConfigManager* config);

// The sentence a worker's error is shown as: trimmed, a soft miss's marker
// dropped, an empty one replaced.
QString dictation_error_text(const QString& message);

class DictationButton : public QToolButton {
    Q_OBJECT
public:
    enum class Look { Idle, Recording, Transcribing };

    // `target` is a QPlainTextEdit, QTextEdit or QLineEdit; each recording
    // comes from `mic`'s worker factory and is lent its speech services.  A
    // worker's error sentence is an information toast on the button's
    // window, through `ui`.  Refuses a microphone without a worker factory
    // (std::invalid_argument).
    DictationButton(controls::UiPorts& ui, QWidget* target, ConfigManager* config, MicServices mic,
                    QWidget* parent = nullptr);
    ~DictationButton() override;

    Look look() const { return look_; }
    bool busy() const { return worker_ != nullptr; }
    const QString& baseline() const { return baseline_; }

private:
    void on_click();
    void start();
    void stop();
    void on_text(const QString& text);
    void on_error(const QString& message);
    void on_finished(const orvane::dictation::SpeechWorker* worker);
    void set_look(Look look);
    QString field_text() const;
    void set_field_text(const QString& text);

    controls::UiPorts& ui_;
    QPointer<QWidget> target_;
    ConfigManager* config_ = nullptr;
    MicServices mic_;
    std::shared_ptr<orvane::dictation::SpeechWorker> worker_;
    QString baseline_;
    Look look_ = Look::Idle;
};

}  // namespace orvane::gui::dictation
