// The Clock tab: Timers, Stopwatch, Alarms and, when the window hands one
// in, its Reminders page.  Timers and stopwatches are records of the shared
// timer store, which the header pill shows too and sync carries to the phone
// (lane 0), so the two always agree; a stopwatch is a count-up timer.  The
// alarms are the program's one ClockEngine, which this tab only shows (it
// never makes one: two engines would ring every alarm twice).
//
// The tab never ends a timer itself: the pill's settle does, once a second.
// Its own one-second repaint only refreshes the rows already there; rows
// come and go when the set of running timers changes.  GUI thread only.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/json.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class QTimer;
class QVBoxLayout;

namespace orvane {
class ClockEngine;
class ConfigManager;
class TimerStore;
struct Timer;
}  // namespace orvane
namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::clock_panel {

inline constexpr int RECENT_DONE = 4;
inline constexpr int REPAINT_MS = 1000;
inline constexpr int ALARM_CAPSULE_MS = 12000;

// What the tab asks of the main window; each may stay empty.
struct ClockWindow {
    // A timer changed here: sync and the phone's booking hear of it at once.
    std::function<void()> timer_changed_locally;
    // Shows the window's Clock tab on a page, raising the window (also from
    // the tray); false when it could not.
    std::function<bool(const QString& page)> open_clock_tab;

    template <class Census>
    void describe(Census& c) const {
        c.required("timer_changed_locally", timer_changed_locally);
        c.required("open_clock_tab", open_clock_tab);
    }
};

class ClockPanel : public QWidget {
    Q_OBJECT
public:
    // `store` null: a store of the tab's own that lives in memory only.
    // The tones' previews play through `ui`.
    ClockPanel(controls::UiPorts& ui, ConfigManager* config, ClockEngine* engine, QWidget* reminders_page, TimerStore* store,
               ClockWindow window = {}, QWidget* parent = nullptr);
    ~ClockPanel() override;

    ClockEngine* engine() const { return engine_; }
    TimerStore* timer_store() const { return store_; }
    // Selects "timers", "stopwatch", "alarms" or "reminders" (trimmed, any
    // case); false for another name, or "reminders" without that page.
    bool show_page(const QString& name);
    void show_reminders();
    QString current_page() const;

    // Every list; the clock repaint runs the two running lists only.
    void full_redraw();
    void repaint_clocks();

    // Starting from the pages, as their buttons do.
    void start_countdown();
    void start_preset(int minutes);
    void start_stopwatch();
    void add_alarm();

    // What the pages hold, for the tests and the screenshots.
    QTabWidget* tabs() const { return tabs_; }
    QLineEdit* timer_label_field() const { return timer_label_; }
    QSpinBox* minutes_box() const { return minutes_; }
    QSpinBox* seconds_box() const { return seconds_; }
    QPushButton* timer_start_button() const { return timer_start_; }
    QLineEdit* stopwatch_label_field() const { return watch_label_; }
    QPushButton* stopwatch_start_button() const { return watch_start_; }
    QLineEdit* alarm_label_field() const { return alarm_label_; }
    QTimeEdit* alarm_time_field() const { return alarm_time_; }
    QComboBox* alarm_tone_box() const { return alarm_tone_; }
    QCheckBox* alarm_daily_box() const { return alarm_daily_; }
    QComboBox* snooze_box() const { return snooze_; }
    QLabel* sound_hint() const { return sound_hint_; }
    QLabel* timers_empty_line() const { return timers_empty_; }
    QLabel* stopwatch_empty_line() const { return watch_empty_; }
    QLabel* finished_heading() const { return finished_heading_; }
    // The row of a running timer, by id (null when it has none).
    QWidget* countdown_row(const std::string& id) const;
    QWidget* stopwatch_row(const std::string& id) const;
    // The finished list's rows and the alarm rows, in order.
    std::vector<QWidget*> finished_rows() const;
    std::vector<QWidget*> alarm_rows() const;
    // Laps by timer id (elapsed seconds at each press).
    const std::map<std::string, std::vector<double>>& laps() const { return laps_; }
    // Rows made so far, and alarm lists built: a repaint that changes no set
    // makes none.
    int rows_built() const { return rows_built_; }
    int alarm_builds() const { return alarm_builds_; }
    QTimer* repaint_timer() const { return repaint_; }

    // Row actions, by timer id.
    void toggle_pause(const std::string& id);
    void stop(const std::string& id);
    void lap(const std::string& id);
    void pop_out(const std::string& id);
    void remove_finished(const std::string& id);

protected:
    // The one-second repaint runs only while the tab is on screen.
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    struct Row;
    void build_timers_page(QWidget* page);
    void build_stopwatch_page(QWidget* page);
    void build_alarms_page(QWidget* page);
    void draw_running(bool countup);
    void draw_finished();
    void draw_alarms();
    Row* make_row(const Timer& t, bool countup);
    void fill_row(Row& row, const Timer& t, double now, bool countup);
    void changed_here();
    void preview(const std::string& tone);
    void fill_snooze_box();

    controls::UiPorts& ui_;
    ConfigManager* config_;
    ClockEngine* engine_;
    std::unique_ptr<TimerStore> own_store_;
    TimerStore* store_;
    ClockWindow window_;
    QTabWidget* tabs_ = nullptr;
    int reminders_index_ = -1;
    QTimer* repaint_ = nullptr;

    QLineEdit* timer_label_ = nullptr;
    QSpinBox* minutes_ = nullptr;
    QSpinBox* seconds_ = nullptr;
    QPushButton* timer_start_ = nullptr;
    QVBoxLayout* timer_list_ = nullptr;
    QLabel* timers_empty_ = nullptr;
    QLabel* finished_heading_ = nullptr;
    QVBoxLayout* finished_list_ = nullptr;

    QLineEdit* watch_label_ = nullptr;
    QPushButton* watch_start_ = nullptr;
    QVBoxLayout* watch_list_ = nullptr;
    QLabel* watch_empty_ = nullptr;

    QLineEdit* alarm_label_ = nullptr;
    QTimeEdit* alarm_time_ = nullptr;
    // Whether the person set a time since the form last proposed one; a
    // showing proposes the clock's time again unless they did.
    bool alarm_picked_ = false;
    bool proposing_ = false;
    void propose_alarm_time();
    QComboBox* alarm_tone_ = nullptr;
    QCheckBox* alarm_daily_ = nullptr;
    QComboBox* snooze_ = nullptr;
    QLabel* sound_hint_ = nullptr;
    QVBoxLayout* alarm_list_ = nullptr;
    json alarm_signature_;
    bool alarms_drawn_ = false;

    std::map<std::string, std::unique_ptr<Row>> countdown_rows_;
    std::map<std::string, std::unique_ptr<Row>> stopwatch_rows_;
    std::vector<std::string> countdown_order_;
    std::vector<std::string> stopwatch_order_;
    std::map<std::string, std::vector<double>> laps_;
    int rows_built_ = 0;
    int alarm_builds_ = 0;
};

}  // namespace orvane::gui::clock_panel
