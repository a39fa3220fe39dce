// Makes a microphone button breathe and glow with the live level while a
// speech worker records, and puts the button back when the worker ends
// (its text, its error or its thread's end), when another pulser takes the
// button over, or when something else replaces the glow.
//
// A pulser is a child of its button.  Once stopped it deletes itself soon
// after: hold it by QPointer.
#pragma once

#include <QGraphicsDropShadowEffect>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QAbstractButton;
class QTimer;

namespace orvane::dictation {
class SpeechWorker;
}

namespace orvane::gui::speech {

inline constexpr int kPulseFrameMs = 80;
inline constexpr char kRecordingMicColor[] = "#5BB8FF";
// The dynamic property naming the pulser that drives a button now.
inline constexpr char kActivePulserProperty[] = "active_mic_pulser";

// The microphone icon (its filled form is the recording microphone).
QIcon icon_mic(const QString& color, bool fill = false);

class MicPulser : public QObject {
    Q_OBJECT
public:
    // Built right after the worker is made, before or just after it starts.
    MicPulser(QAbstractButton* button, orvane::dictation::SpeechWorker* worker, std::optional<QIcon> restore_icon = {},
              QString restore_stylesheet = {});

    bool stopped() const { return stopped_; }
    double level() const { return level_; }
    double phase() const { return phase_; }
    QGraphicsDropShadowEffect* glow() const { return glow_; }

public slots:
    // Anyone may call it, more than once.
    void stop();
    // The worker's live level (0.0 to 1.0), smoothed.
    void on_level(double level);
    // One frame of the breathing glow.
    void frame();

private:
    QPointer<QAbstractButton> button_;
    QPointer<orvane::dictation::SpeechWorker> worker_;
    std::optional<QIcon> restore_icon_;
    QString restore_stylesheet_;
    QPointer<QGraphicsDropShadowEffect> glow_;
    QTimer* timer_ = nullptr;
    double phase_ = 0.0;
    double level_ = 0.0;
    bool stopped_ = false;
};

}  // namespace orvane::gui::speech
