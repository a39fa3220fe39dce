// The window's side of the feedback form: the header's Feedback button (and
// every other way in: the Today page's note, a maker's message whose action
// is the feedback link) opens it modally under the button, with the
// backend's address, the local profile's id, the program's version, the
// review listing and the window's rating sender.
#include <exception>

#include "core/auth_client.h"
#include "core/caught.h"
#include "core/log.h"
#include "core/review_ask.h"
#include "core/settings.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/feedback/feedback_dialog.h"
#include "gui/preferences/rating/header_rating.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "monitor/ai_seam.h"
#include "orvane_version.h"

namespace orvane::gui::dashboard {

void Dashboard::open_feedback_dialog() { show_feedback_dialog(); }

void Dashboard::show_feedback_dialog(const QString& subject, const QString& category) {
    try {
        feedback::FeedbackSetup s;
        try {
            s.base_url = config_ ? auth::backend_base_url(*config_) : settings::hosted_backend_url.default_value();
        } catch (...) {
            s.base_url = settings::hosted_backend_url.default_value();
        }
        try {
            if (stores_.profile_store) s.account_id = get_str(stores_.profile_store->profile(), "id");
        } catch (...) {
            s.account_id.clear();
        }
        s.app_version = ORVANE_VERSION;
        if (s.app_version.empty()) s.app_version = "0.0.0-dev";
        try {
            if (config_) s.review_address = review_ask::listing_url(*config_);
        } catch (...) {
            s.review_address.clear();
        }
        s.subject = subject;
        s.kind = category;
        s.rating_sender = rating::make_rating_sender(config_);
        s.on_rated = [self = QPointer<Dashboard>(this)](int rating) {
            if (self) self->on_rating_taken(rating);
        };
        feedback::FeedbackDialog form(ui_, std::move(s), this);
        ui_.run_dialog(form);
    } catch (...) {
        log_caught("feedback form");
    }
}

}  // namespace orvane::gui::dashboard
