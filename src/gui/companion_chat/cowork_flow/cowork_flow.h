// The main window's co-working sessions: the start path behind the header's
// Co-work pill, the companion window put into co-working for the session,
// the companion's five lines (opening, halfway, timed suggestions, "I'm
// stuck" and the sign-off), the end path every way of ending goes through,
// and the session's mirror as a countdown with preset "cowork" in the timer
// store, which the header pill and the phone show and whose Stop (here or on
// the phone) ends the session.  It also rings any countdown that ran out on
// this computer.
//
// One CoworkFlow lives as a child of the main window (install_cowork_flow).
// Everything runs on the GUI thread; each AI line is asked on a worker of
// the day form's live set (bounded at quit) that holds the engine's lines by
// shared ownership, and the answer comes back through the window's
// run_on_main.  Every end path ends the session in the store before it stops
// the mirror, so the mirror's own stop finds no session to end.  Log lines
// carry kinds of failure only, never the intent or a timer's label.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/json.h"
#include "data/json_metatype.h"
#include "gui/window_api/later_parts.h"
#include "gui/window_api/page_host.h"

namespace orvane {
struct CoworkSession;
class CoworkStore;
class TimerStore;
struct NewTimer;
namespace ai {
class DayLines;
}
}  // namespace orvane
namespace orvane::gui::chat {
class ChatWidget;
}
namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::cowork_flow {

inline constexpr char kNotReadyTitle[] = "Co-working not ready";
inline constexpr char kNotReadyText[] = "The companion chat widget is still starting up.  Try again in a few seconds.";
inline constexpr char kHalfwayLine[] = "Halfway in.  Still with you.";
inline constexpr char kHelpUnreachable[] = "Couldn't reach the AI just now.  Try again in a moment.";
inline constexpr char kMirrorLabel[] = "Co-work";
inline constexpr int kTimerDoneMs = 10000;
inline constexpr int kDefaultCoworkMinutes = 50;
inline constexpr int kDefaultSuggestionCeiling = 3;

// The worker threads' names.
inline constexpr char kIntroThread[] = "cowork-intro";
inline constexpr char kHalfwayThread[] = "cowork-halfway";
inline constexpr char kSuggestionThread[] = "cowork-suggestion";
inline constexpr char kHelpThread[] = "cowork-help";
inline constexpr char kOutroThread[] = "cowork-outro";

// The mirror of a session: a countdown with preset "cowork", the intent as
// its label ("Co-work" when blank), the target as its length, started at
// the session's start plus the shared clock's offset (now when the session
// has no start).
NewTimer mirror_of(const CoworkSession& session, double sync_offset);
// "Pomodoro is done. 25 minutes.", "Co-work: Write the report is done. 50
// minutes.", "Timer is done." for a countdown without a length.
QString timer_done_message(const json& timer);

// What the start form answered.
struct CoworkAnswer {
    QString intent;
    int minutes = kDefaultCoworkMinutes;
    bool suggestions = false;
};

// What the flow reads of the activity monitor; each may be empty (no
// engine's lines: the lines are skipped or fixed ones stand in; no
// application known).  The program hands
// monitor_reads(window); tests hand their own.  The start form, the boxes,
// the sounds, the capsule and the messages go through the window's UI ports.
struct FlowSeams {
    // The engine's lines, or null when the monitor or its engine is missing.
    std::function<std::shared_ptr<ai::DayLines>()> lines;
    // The application in front as the monitor last saw it ("" for none).
    std::function<std::string()> current_app;

    template <class Census>
    void describe(Census& c) const {
        c.required("lines", lines);
        c.required("current_app", current_app);
    }
};
// The engine's lines and the application in front of the window's monitor.
FlowSeams monitor_reads(dashboard::PageHost& window);

// The window's co-working (handed to it by install_cowork_flow).
class CoworkFlow : public QObject, public dashboard::CoworkLink {
    Q_OBJECT
public:
    CoworkFlow(dashboard::PageHost& window, FlowSeams seams);
    ~CoworkFlow() override;

    // The header's Co-work pill, the features directory, the search
    // palette and the developer menu.
    void open_cowork_dialog() override;
    // Asks for the opening line; posted only while that session still runs.
    void cowork_intro_async(const CoworkSession& session);
    // Shows the session in the companion window and raises it (the
    // companion's own start_cowork comes here too).
    void enter_cowork_mode(const CoworkSession& session, const QString& intro = {});
    // The chat window's four co-working signals.
    void on_cowork_chat_halfway(double elapsed_seconds);
    void on_cowork_chat_suggestion_due();
    void on_cowork_help_requested();
    void on_cowork_chat_end_requested(bool completed);
    // The mirror.
    void cowork_timer_start(const CoworkSession& session);
    void cowork_timer_stop(bool completed);
    // The timer store's timer_updated: a co-work mirror stopped elsewhere
    // ends the session.
    void on_timer_record_changed(const json& timer);
    // The header pill's timer_finished: the phone's ring, the bell and the
    // capsule for any countdown that ran out here.
    void on_timer_finished_here(const json& timer) override;
    // The Settings switch: saves cowork_enabled, shows or hides the pill.
    void on_cowork_toggle(bool on) override;

    FlowSeams& seams() { return seams_; }
    bool signals_connected() const { return connected_; }
    bool suggestion_in_flight() const { return suggestion_in_flight_; }

private:
    chat::ChatWidget* chat() const;
    CoworkStore* store() const;
    TimerStore* timers() const;
    std::optional<CoworkSession> active() const;
    void post(const std::string& text);
    // Runs `job` on a named worker and hands its answer to `back` through
    // the window's run_on_main while this flow lives.
    void off_main(const char* name, std::function<std::string()> job, std::function<void(const std::string&)> back);
    void tell_sync();
    // False while every kind of notification is quiet; true when unsure.
    bool background_ai_ok() const;

    // Runs the start form with its defaults; nothing unless accepted.
    std::optional<CoworkAnswer> ask_start(const QString& intent, int minutes, bool suggestions);
    // A short message at the top where the person is looking.
    void say_top(const QString& text);

    controls::UiPorts& ui_;
    dashboard::HostPtr window_;
    FlowSeams seams_;
    bool connected_ = false;
    bool suggestion_in_flight_ = false;
};

CoworkFlow* install_cowork_flow(dashboard::PageHost& window, FlowSeams seams);
CoworkFlow* cowork_flow_of(dashboard::PageHost& window);

}  // namespace orvane::gui::cowork_flow
