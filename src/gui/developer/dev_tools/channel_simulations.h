// The developer buttons that drive what reaches the person from the
// backend and the once-a-day asks, without waiting for either: made-up
// messages and surveys fed through the window's own delivery calls (so the
// capsule, the bell count, the popover rows and the stored inbox behave as
// for real ones), a pretend expired session, the two polls started now, the
// three daily reminders forced, the review ask, the rating capsule and the
// first-launch note, each with its state and its reset.  The readouts show
// the config keys the rules read; the resets clear only those keys.  Only
// the polls talk to the backend.  GUI thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <string>

#include "core/json.h"

namespace orvane::gui::notifications {
class SurveyPanel;
}
namespace orvane::gui::rating {
class RatingPopup;
}

namespace orvane::gui::dev_tools {

class DevTools;

inline constexpr char DEV_SUPPORT_MAILBOX[] = "support@orvane.app";

class ChannelSimulations : public QObject {
    Q_OBJECT
public:
    explicit ChannelSimulations(DevTools& dev);

    // Messages: "direct", "broadcast", "action" or "mailto".
    void sim_notification(const std::string& which);
    void poll_notifications();
    void open_notifications_inbox();
    void sim_session_expired();
    void clear_session_expired();

    void sim_survey();
    void open_sample_survey();
    void sim_answered_survey();
    void poll_surveys();
    void clear_surveys();

    void sim_daily_reminder(const std::string& name);
    void reset_daily_reminder_stamps();

    void preview_review_ask();
    void review_ask_state();
    void reset_review_ask();

    void rating_capsule_show();
    void rating_capsule_dropdown();
    void rating_capsule_state();

    void show_feedback_welcome();
    void reset_feedback_welcome();

    // The sample message of a kind, stamped now (ids made unique by the
    // time in milliseconds).
    static json sample_notification(const std::string& which, long long now_ms);

    notifications::SurveyPanel* survey_panel() const;
    rating::RatingPopup* rating_popup() const;

private:
    void deliver_sample_survey(bool keep_answered_mark);

    DevTools& dev_;
    // The last stamp a sample message took: two presses within one
    // millisecond still deliver two messages.
    long long last_ms_ = 0;
    QPointer<notifications::SurveyPanel> panel_;
    QPointer<rating::RatingPopup> popup_;
};

}  // namespace orvane::gui::dev_tools
