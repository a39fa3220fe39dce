// The background polls of the maker's messages and surveys: one
// short-lived thread per poll, the messages first 40 s and the surveys 48 s
// after the start wires them, then both every five minutes.  The poll thread
// hands the list to the GUI thread and waits for the inbox to take it, and
// only then acknowledges what the inbox now holds: a message is never
// deleted on the server before this machine has stored it.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "core/json.h"

class QTimer;

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::notifications {

inline constexpr char MESSAGE_POLL_THREAD[] = "notif-poll";
inline constexpr char SURVEY_POLL_THREAD[] = "survey-poll";
inline constexpr char SURVEY_SUBMIT_THREAD[] = "survey-submit";
inline constexpr int FIRST_MESSAGE_POLL_MS = 40000;
inline constexpr int FIRST_SURVEY_POLL_MS = 48000;
inline constexpr int POLL_INTERVAL_MS = 300000;
// How long a poll waits for the GUI thread to store what it fetched; past
// it nothing is acknowledged and the next poll brings the messages again.
inline constexpr int DELIVERY_WAIT_MS = 30000;

struct MessagePollServices {
    ConfigManager* config = nullptr;
    // The GUI thread's turn (the window's run_on_main).
    std::function<void(std::function<void()>)> run_on_gui;
    // Runs on the GUI thread: takes the list, answers the ids it holds.
    std::function<std::set<std::string>(const json& notifications)> receive;
    int delivery_wait_ms = DELIVERY_WAIT_MS;

    template <class Census>
    void describe(Census& c) const {
        c.required("run_on_gui", run_on_gui);
        c.required("receive", receive);
    }
};

// Starts one poll on its own thread and returns.
void start_message_poll(MessagePollServices services);

struct SurveyPollServices {
    ConfigManager* config = nullptr;
    std::function<void(std::function<void()>)> run_on_gui;
    // Runs on the GUI thread with the vetted list (also when it is empty);
    // a poll whose fetch failed hands nothing over.
    std::function<void(const json& surveys)> receive;

    template <class Census>
    void describe(Census& c) const {
        c.required("run_on_gui", run_on_gui);
        c.required("receive", receive);
    }
};

// Starts one survey poll on its own thread ("survey-poll") and returns.
void start_survey_poll(SurveyPollServices services);

// The polls' timers, on the GUI thread: each starter once after its first
// delay, then both on one shared timer.
class OutreachPolls : public QObject {
    Q_OBJECT
public:
    OutreachPolls(std::function<void()> kick_messages, std::function<void()> kick_surveys, QObject* parent = nullptr);
    // Arms the timers (once).
    void arm(int first_message_ms = FIRST_MESSAGE_POLL_MS, int first_survey_ms = FIRST_SURVEY_POLL_MS,
             int interval_ms = POLL_INTERVAL_MS);
    QTimer* shared_timer() const { return timer_; }
    QTimer* first_message_timer() const { return first_messages_; }
    QTimer* first_survey_timer() const { return first_surveys_; }

private:
    std::function<void()> kick_messages_;
    std::function<void()> kick_surveys_;
    QTimer* timer_ = nullptr;
    QTimer* first_messages_ = nullptr;
    QTimer* first_surveys_ = nullptr;
};

}  // namespace orvane::gui::notifications
