// A developer's window that shows, live, what the dictation key makes of
// each press: a running clock while the keys are down, which side of the
// tap/hold threshold the press is on, and the answer when they come up.
// By default it only watches (the gesture is paused, so no real dictation
// starts); closing it puts dictation back.  It changes only the gesture's
// pause and listeners, never the key's binding.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QTimer;

namespace orvane {
class ConfigManager;
}
namespace orvane::gui::shortcuts {
class TapOrHold;
}

namespace orvane::gui::dictation {

inline constexpr int READOUT_HISTORY = 6;

// The sentence for one decision of the gesture.
QString describe(const std::string& decision, std::optional<double> held_s, double threshold_s);
// The word on the live line after a release.
QString decision_word(const std::string& decision);

class DictationGestureReadout : public QWidget {
    Q_OBJECT
public:
    DictationGestureReadout(shortcuts::TapOrHold& gesture, const QString& key, QWidget* parent = nullptr);
    ~DictationGestureReadout() override;

    void on_decision(const std::string& decision, std::optional<double> held_s);

    QLabel* live_line() const { return live_; }
    QLabel* last_line() const { return last_; }
    QLabel* state_line() const { return state_; }
    QLabel* history_lines() const { return history_label_; }
    QCheckBox* watch_only() const { return watch_; }
    const QStringList& history() const { return history_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void tick();
    void refresh_state();
    void let_go();
    void fit_height();

    shortcuts::TapOrHold* gesture_;
    int listener_ = 0;
    double press_at_ = 0.0;
    QStringList history_;
    QTimer* timer_ = nullptr;
    QLabel* live_ = nullptr;
    QLabel* last_ = nullptr;
    QLabel* state_ = nullptr;
    QLabel* history_label_ = nullptr;
    QCheckBox* watch_ = nullptr;
    bool released_ = false;
};

// What the Developer section calls: closes an earlier readout, then shows
// one over the gesture with the dictation key as people read it; nullptr
// when there is no gesture (dictation anywhere is off).
DictationGestureReadout* open_dictation_gesture_readout(shortcuts::TapOrHold* gesture, const ConfigManager* config,
                                                        QWidget* parent = nullptr);

}  // namespace orvane::gui::dictation
