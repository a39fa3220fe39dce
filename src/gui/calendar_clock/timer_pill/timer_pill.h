// The timer control in the main window's header.  Idle, it is a quiet
// "Timer" button whose menu starts a preset or any number of minutes.  With
// timers running it shows the one that ends next (its name, clock, pause and
// stop) and, with more than one, a chip listing them all with pause and stop
// for each.
//
// Its one-second tick is what settles the timer store: a countdown that ran
// out ends here.  `changed_locally` tells sync of a change made on this
// computer; `timer_finished` carries a countdown that ran out recently
// enough to ring.  The first tick runs inside the constructor, before
// anything is connected, so what ran out while the program was closed
// settles silently.  GUI thread only; store signals from the sync thread
// arrive queued.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/json.h"
#include "data/json_metatype.h"

class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;

namespace orvane {
class TimerStore;
struct Timer;
}  // namespace orvane

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::timer_pill {

inline constexpr int TICK_MS = 1000;

// "Break" alone for one; "Break, ends next of 3 timers running" for more.
QString running_summary(int count, const QString& leader);
// "and 1 more", "and 2 more".
QString more_label(int count);

class TimerPill : public QWidget {
    Q_OBJECT
public:
    TimerPill(controls::UiPorts& ui, TimerStore* store, QWidget* parent = nullptr);
    ~TimerPill() override;

    // Settle, signal, repaint.
    void tick();
    // Repaint from the store.
    void refresh();
    // Starts a timer in the lowest free lane; false when the store refused.
    bool start(const QString& preset, const QString& mode, const QString& label, long long length_sec);
    // The timer of that id, or (empty id) the one the pill shows.
    bool toggle_pause(const std::string& id = {});
    bool stop_timer(const std::string& id = {});
    void set_collapsed(bool on);
    bool is_collapsed() const { return collapsed_; }

    // What the pill's menus reach beyond the store; each may stay empty.
    std::function<void(const QString& page)> open_clock_tab;
    std::function<void()> open_phone_card;

    template <class Census>
    void describe(Census& c) const {
        c.required("open_clock_tab", open_clock_tab);
        c.required("open_phone_card", open_phone_card);
    }
    // The "Other..." question, the program's card with a minutes box run
    // through the window's ports: minutes, or nothing when cancelled.
    std::optional<int> ask_minutes();

    // The menus as a click builds them (the caller owns them).
    QMenu* build_idle_menu();
    QMenu* build_running_menu();

    QPushButton* idle_button() const { return idle_; }
    QWidget* running_pill() const { return running_; }
    QLabel* name_label() const { return name_; }
    QPushButton* more_chip() const { return chip_; }
    QLabel* clock_label() const { return clock_; }
    QToolButton* pause_button() const { return pause_; }
    QToolButton* stop_button() const { return stop_; }
    QTimer* tick_timer() const { return tick_timer_; }

signals:
    void changed_locally();
    void timer_finished(const orvane::json& timer);

private:
    controls::UiPorts& ui_;
    void open_clock(const QString& page);
    void apply_running_look(bool paused);

    TimerStore* store_;
    bool collapsed_ = false;
    bool running_look_ = false;
    bool paused_look_ = false;
    QPushButton* idle_ = nullptr;
    QWidget* running_ = nullptr;
    QLabel* name_ = nullptr;
    QPushButton* chip_ = nullptr;
    QLabel* clock_ = nullptr;
    void hold_clock_width();
    QToolButton* pause_ = nullptr;
    QToolButton* stop_ = nullptr;
    QTimer* tick_timer_ = nullptr;
};

}  // namespace orvane::gui::timer_pill
