// A small movable always-on-top window showing one timer or stopwatch while
// the person works elsewhere.  One capsule per timer at most: popping out a
// timer whose capsule is up brings that window forward.  "✕" puts it away
// (the timer keeps running); "Pop back in" puts it away and shows the Clock
// tab.  It has no parent window, so it stays up and keeps counting while
// the main window sits in the tray.  GUI thread only.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QTimer;

namespace orvane {
class TimerStore;
}

namespace orvane::gui::clock_capsule {

inline constexpr int TICK_MS = 1000;

class ClockCapsule : public QWidget {
    Q_OBJECT
public:
    // `on_pop_in` is the way back in; `on_local_change` reports a pause or
    // resume made here, as the pill and the Clock tab report theirs.
    ClockCapsule(TimerStore* store, std::string timer_id, std::function<void()> on_pop_in = {},
                 std::function<void()> on_local_change = {}, QWidget* parent = nullptr);
    ~ClockCapsule() override;

    const std::string& timer_id() const { return id_; }
    // Reads the timer again; closes the capsule when the store no longer
    // holds it.
    void refresh();
    void toggle_pause();
    // Closes the capsule, then takes the way back in.
    void pop_back_in();

    QLabel* title_label() const { return title_; }
    QLabel* time_label() const { return time_; }
    QPushButton* pause_button() const { return pause_; }
    QPushButton* pop_in_button() const { return pop_in_; }
    QPushButton* close_button() const { return close_; }
    QWidget* card() const { return card_; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void leave_register();

    QPointer<TimerStore> store_;
    std::string id_;
    std::function<void()> on_pop_in_;
    std::function<void()> on_local_change_;
    std::optional<QPoint> drag_;
    bool closing_ = false;
    QTimer* tick_ = nullptr;
    QWidget* card_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* time_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* pop_in_ = nullptr;
    QPushButton* close_ = nullptr;
};

// Shows the timer in a capsule, or brings its capsule forward; null when no
// capsule was shown (empty id, a timer the store does not hold, a failure).
ClockCapsule* pop_capsule(TimerStore* store, const std::string& timer_id, std::function<void()> on_pop_in = {},
                          std::function<void()> on_local_change = {});
// The capsule showing that timer, or null.
ClockCapsule* popped_out(const std::string& timer_id);
// Puts every capsule away; how many there were.  The timers keep running.
int close_all();

}  // namespace orvane::gui::clock_capsule
