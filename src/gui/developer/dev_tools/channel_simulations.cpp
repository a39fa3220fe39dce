#include "gui/developer/dev_tools/channel_simulations.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <exception>

#include "core/account_settings.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/daily_reminders.h"
#include "core/log.h"
#include "core/notify_client.h"
#include "core/rating_capsule.h"
#include "core/review_ask.h"
#include "core/session.h"
#include "data/finished_days.h"
#include "gui/preferences/account/account_page.h"
#include "gui/preferences/feedback/feedback_welcome.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/fixtures.h"
#include "gui/developer/dev_tools/preview_services.h"
#include "gui/developer/dev_tools/text_helpers.h"
#include "gui/preferences/notifications/survey_panel.h"
#include "gui/preferences/rating/header_rating.h"
#include "gui/preferences/rating/rating_capsule.h"

namespace orvane::gui::dev_tools {

namespace {

QString yes_no(bool v) { return v ? q("yes") : q("no"); }

long long now_ms() { return QDateTime::currentMSecsSinceEpoch(); }

constexpr char kSubject[] = "?subject=Two%20sentences%20about%20Orvane";

// "not set" for 0, else the local date and time to the minute (the raw
// number when it cannot be read as a time).
QString stamp_text(double epoch) {
    if (epoch == 0) return q("not set");
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(epoch * 1000.0));
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString::number(epoch, 'f', 3);
}

std::string sample_id() { return sample_survey().value("id", std::string()); }

}  // namespace

ChannelSimulations::ChannelSimulations(DevTools& dev) : QObject(&dev), dev_(dev) {}

notifications::SurveyPanel* ChannelSimulations::survey_panel() const { return panel_.data(); }
rating::RatingPopup* ChannelSimulations::rating_popup() const { return popup_.data(); }

// ------------------------------------------------------------ messages

json ChannelSimulations::sample_notification(const std::string& which, long long ms) {
    const std::string stamp = std::to_string(ms);
    if (which == "broadcast")
        return json{{"id", "dev-bcast-" + stamp},
                    {"kind", "broadcast"},
                    {"title", "New in Orvane: time blocks"},
                    {"body",
                     "You can now plan your day as a playlist of blocks and Orvane will nudge you at each handoff. Try "
                     "it from the Today tab."},
                    {"created_at", ms}};
    if (which == "action")
        return json{{"id", "dev-action-" + stamp},
                    {"kind", "direct"},
                    {"title", "Two sentences, if you have them"},
                    {"body",
                     "What is Orvane actually doing for you these days? Hit the button and tell me in a line or two. "
                     "It comes straight to me. Quennet"},
                    {"created_at", ms},
                    {"action_url", std::string(notify::FEEDBACK_ACTION) + kSubject},
                    {"action_label", "Write to Quennet"}};
    if (which == "mailto")
        return json{{"id", "dev-mailto-" + stamp},
                    {"kind", "direct"},
                    {"title", "Two sentences, by email"},
                    {"body",
                     "Same ask, handed to whatever this machine calls a mail client. Check that the subject arrives "
                     "filled in."},
                    {"created_at", ms},
                    {"action_url", std::string("mailto:") + DEV_SUPPORT_MAILBOX + kSubject},
                    {"action_label", "Write back"}};
    return json{{"id", "dev-direct-" + stamp},
                {"kind", "direct"},
                {"title", "Thanks for the bug report"},
                {"body",
                 "Just pushed a fix for the blocking issue you hit \u2014 grab the latest build when you get a sec. "
                 "Really appreciate you testing Orvane. \u2014 Quennet"},
                {"created_at", ms}};
}

void ChannelSimulations::sim_notification(const std::string& which) {
    last_ms_ = std::max(now_ms(), last_ms_ + 1);
    try {
        (void)dev_.window().receive_notifications(json::array({sample_notification(which, last_ms_)}));
    } catch (const std::exception& e) {
        dev_.dev_result(q("Notifications"), q("Failed: ") + q(e.what()), true);
    }
}

void ChannelSimulations::poll_notifications() {
    dev_.window().kick_notifications();
    dev_.dev_result(q("Notifications"), q("Kicked a background poll. If you're signed in and there are pending "
                                          "notifications, they'll pop within a moment."));
}

void ChannelSimulations::open_notifications_inbox() { (void)dev_.window().open_notifications_inbox(); }

void ChannelSimulations::sim_session_expired() {
    ConfigManager* config = dev_.window().config();
    // Cleared first, so the flag reads as new and the capsule shows.
    if (config) settings::session_expired.set(*config, false);
    dev_.window().session_expired();
}

void ChannelSimulations::clear_session_expired() {
    if (account::AccountPage* page = dev_.window().account_page()) {
        // The header's pill, also when no expiry was seen in this run.
        page->set_signed_out_pill(dev_.window().header_parts().signed_out_pill);
        page->session_restored();
    }
    dev_.dev_result(q("Session state"), q("Signed-out flag cleared and the pill hidden."));
}

// ------------------------------------------------------------- surveys

void ChannelSimulations::deliver_sample_survey(bool keep_answered_mark) {
    json sample = sample_survey();
    sample["created_at"] = now_ms();
    if (!keep_answered_mark) sample["answered"] = false;
    // The person's own open surveys stay beside the sample.
    json list = json::array();
    for (const json& s : dev_.window().bell_inbox().surveys)
        if (s.is_object() && s.value("id", std::string()) != sample_id()) list.push_back(s);
    list.push_back(sample);
    dev_.window().receive_surveys(list);
}

void ChannelSimulations::sim_survey() {
    deliver_sample_survey(false);
    dev_.dev_result(q("Surveys"),
                    q("One open survey is in the bell. Open the bell and look at the SURVEYS section at the top."));
}

void ChannelSimulations::sim_answered_survey() {
    deliver_sample_survey(true);
    dev_.window().mark_survey_answered(sample_id());
    dev_.dev_result(q("Surveys"), q("Marked answered. The row stays, the button goes, and the bell count drops back."));
}

void ChannelSimulations::open_sample_survey() {
    if (panel_) panel_->close();
    QPointer<ChannelSimulations> self(this);
    auto* panel = new notifications::SurveyPanel(
        sample_survey(),
        [self](const std::string&, const json& answers) {
            // Answers go nowhere.
            if (!self) return;
            const int n = answers.is_object() ? static_cast<int>(answers.size()) : 0;
            self->dev_.dev_result(q("Surveys"), q("Panel finished. ") + QString::number(n) +
                                                    q(" question(s) answered. Nothing was sent anywhere."));
        },
        &dev_.window());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::ApplicationModal);
    panel_ = panel;
    panel->show();
}

void ChannelSimulations::poll_surveys() {
    dev_.window().kick_surveys();
    dev_.dev_result(q("Surveys"), q("Kicked a background fetch. If you are signed in and there is an open survey, it "
                                    "lands in the bell within a moment. A backend without the route is silently no "
                                    "surveys."));
}

void ChannelSimulations::clear_surveys() {
    // Only the sample goes: the person's own open surveys stay.
    json kept = json::array();
    for (const json& s : dev_.window().bell_inbox().surveys)
        if (s.is_object() && s.value("id", std::string()) != sample_id()) kept.push_back(s);
    dev_.window().receive_surveys(kept);
    dev_.dev_result(q("Surveys"), kept.empty() ? q("Cleared. The bell is back to messages.")
                                               : q("Cleared the sample. ") + QString::number(kept.size()) +
                                                     q(" survey(s) of your own stay in the bell."));
}

// ------------------------------------------------------ daily reminders

void ChannelSimulations::sim_daily_reminder(const std::string& name) {
    const auto& fire = preview_services(dev_.window()).daily_reminder;
    if (!fire) {
        dev_.dev_result(q("Daily reminders"),
                        q("The daily reminder hook is not installed on this window (the start-up code installs it), "
                          "so there is nothing to fire."),
                        true);
        return;
    }
    try {
        (void)fire(name, true);
    } catch (const std::exception& e) {
        dev_.dev_result(q("Daily reminders"), q("Failed: ") + q(e.what()), true);
    }
}

void ChannelSimulations::reset_daily_reminder_stamps() {
    ConfigManager* config = dev_.window().config();
    if (!config) {
        dev_.dev_result(q("Daily reminders"), q("No settings to change."), true);
        return;
    }
    QStringList keys;
    for (const char* name : daily_reminders::REMINDERS) keys << q(daily_reminders::state_key(name));
    daily_reminders::reset_stamps(
        *config, {daily_reminders::REMINDERS[0], daily_reminders::REMINDERS[1], daily_reminders::REMINDERS[2]});
    dev_.dev_result(q("Daily reminders"),
                    q("Cleared: ") + keys.join(q(", ")) +
                        q(".\n\nEach reminder is due again at the next check (about every 10 minutes) if its state "
                          "still holds."));
}

// ------------------------------------------------------------ review ask

void ChannelSimulations::preview_review_ask() {
    const auto& ask = preview_services(dev_.window()).review_ask;
    if (!ask) {
        dev_.dev_result(q("Review ask"),
                        q("The review ask hook is not installed on this window, so there is nothing to show."), true);
        return;
    }
    try {
        (void)ask(true);
    } catch (const std::exception& e) {
        dev_.dev_result(q("Review ask"), q("Failed: ") + q(e.what()), true);
    }
}

void ChannelSimulations::review_ask_state() {
    ConfigManager* config = dev_.window().config();
    if (!config) {
        dev_.dev_result(q("Review ask"), q("No settings to read."), true);
        return;
    }
    const double t = orvane::now();
    const long long days = finished_days(dev_.window().stores().mission_store, review_ask::HISTORY_DAYS);
    const double asked = review_ask::asked_at(*config);
    const double snoozed = review_ask::snoozed_until(*config);
    const bool never = review_ask::opted_out(*config);
    const double quiet = review_ask::quiet_until(asked, snoozed);
    const bool would = review_ask::should_ask(t, 0, days, asked, snoozed, never, false);
    QString text = q("Finished days (last ") + QString::number(review_ask::HISTORY_DAYS) + q("): ") +
                   QString::number(days) + q(" of the ") + QString::number(review_ask::THRESHOLD) + q(" it takes\n\n");
    text += q(review_ask::ASKED_AT_KEY) + q(": ") + stamp_text(asked) + q("\n");
    text += q(review_ask::SNOOZED_UNTIL_KEY) + q(": ") + stamp_text(snoozed) + q("\n");
    text += q(review_ask::NEVER_KEY) + q(": ") + yes_no(never) + q("\n");
    text += q("quiet until: ") + stamp_text(quiet) + q("\n\n");
    text += q("Would ask at the next check: ") + yes_no(would) +
            q("  (boot grace and the once-per-run flag are ignored here)\n\n");
    text += q("Listing 'Sure' opens: ") + q(review_ask::listing_url(*config));
    dev_.dev_result(q("Review ask"), text);
}

void ChannelSimulations::reset_review_ask() {
    ConfigManager* config = dev_.window().config();
    if (!config) {
        dev_.dev_result(q("Review ask"), q("No settings to change."), true);
        return;
    }
    QStringList keys;
    for (const char* key : review_ask::reset_stamps(*config)) keys << q(key);
    dev_.dev_result(q("Review ask"),
                    q("Cleared: ") + keys.join(q(", ")) +
                        q(".\n\nThe ask is due again at the next check (about every 10 minutes, and at least 5 minutes "
                          "after boot) if there are ") +
                        QString::number(review_ask::THRESHOLD) + q(" finished days."));
}

// -------------------------------------------------------- rating capsule

void ChannelSimulations::rating_capsule_show() {
    ConfigManager* config = dev_.window().config();
    QStringList keys;
    if (config) {
        try {
            for (const char* key : rating_capsule::reset(*config)) keys << q(key);
        } catch (...) {
            log::info("dev rating capsule: the save failed");
        }
    }
    if (keys.isEmpty())
        for (const char* key : rating_capsule::STATE_KEYS) keys << q(key);
    dev_.window().refresh_rating_capsule();
    dev_.dev_result(q("Ratings capsule"),
                    q("Cleared: ") + keys.join(q(", ")) +
                        q(".\n\nThe capsule is back right of the wordmark if you are signed in and the window is wide "
                          "enough for it."));
}

void ChannelSimulations::rating_capsule_dropdown() {
    if (popup_) {
        popup_->close();
        popup_->deleteLater();
    }
    // No sender and a dry run: it sends nothing and stamps nothing.
    auto* popup = new rating::RatingPopup(dev_.window().ui(), {}, true, &dev_.window());
    popup_ = popup;
    const dashboard::HeaderParts& parts = dev_.window().header_parts();
    QWidget* anchor = parts.rating_capsule && parts.rating_capsule->isVisible()
                          ? parts.rating_capsule.data()
                          : static_cast<QWidget*>(parts.wordmark.data());
    if (!anchor) anchor = &dev_.window();
    popup->open_for(anchor, 4);
}

void ChannelSimulations::rating_capsule_state() {
    ConfigManager* config = dev_.window().config();
    const bool dismissed = config && rating_capsule::dismissed(*config);
    const int rated = config ? rating_capsule::rated(*config) : 0;
    bool signed_in = false;
    if (rating::HeaderRating* h = dev_.window().header_rating()) {
        signed_in = h->rating_signed_in();
    } else if (config) {
        try {
            signed_in = load_session(*config).has_value();
        } catch (...) {
            signed_in = false;
        }
    }
    QString text = q(rating_capsule::DISMISSED_KEY) + q(": ") + yes_no(dismissed) + q("\n");
    text += q(rating_capsule::RATED_KEY) + q(": ") + (rated > 0 ? QString::number(rated) : q("no")) + q("\n");
    text += q("signed in (a session to send with): ") + yes_no(signed_in);
    rating::RatingCapsule* capsule = dev_.window().header_rating() ? dev_.window().header_rating()->capsule() : nullptr;
    if (capsule) {
        text += q("\nwanted by the state: ") + yes_no(capsule->wanted());
        text += q("\ngiven way to a narrow window: ") + yes_no(capsule->is_collapsed());
        text += q("\non screen: ") + yes_no(capsule->isVisible());
    }
    dev_.dev_result(q("Ratings capsule"), text);
}

// ------------------------------------------------------ first-launch note

void ChannelSimulations::show_feedback_welcome() {
    controls::UiPorts& ui = dev_.window().ui();
    (void)feedback::welcome::maybe_show(&dev_.window(), dev_.window().config(), true, true,
                                        [&ui](feedback::welcome::FeedbackWelcomeDialog& note) { ui.run_dialog(note); });
}

void ChannelSimulations::reset_feedback_welcome() {
    ConfigManager* config = dev_.window().config();
    if (!config) {
        dev_.dev_result(q("First launch note"), q("No settings to change."), true);
        return;
    }
    const bool was = feedback::welcome::already_shown(*config);
    feedback::welcome::reset(*config);
    dev_.dev_result(q("First launch note"),
                    q("feedback_welcome_shown was ") + (was ? q("set") : q("not set")) +
                        q(", and is cleared now. It shows again on a launch that has not finished setup."));
}

}  // namespace orvane::gui::dev_tools
