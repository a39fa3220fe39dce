// The window's side of the hosted account and the star rating: the Account
// tab, the header's Signed out pill and star capsule, the start-up's check
// of the saved session and the Settings section ACCOUNT.
#include <QDir>
#include <QPointer>
#include <exception>

#include "core/caught.h"
#include "core/log.h"
#include "core/handover.h"
#include "gui/preferences/account/account_page.h"
#include "gui/preferences/account/session_check.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/dashboard/data_safety_wiring.h"
#include "gui/preferences/rating/header_rating.h"
#include "monitor/ai_seam.h"

namespace orvane::gui::dashboard {

void Dashboard::make_account_area() {
    rating::HeaderRating::Services r;
    r.config = config_;
    r.signed_in = [config = config_] { return rating::rating_session_saved(config); };
    r.make_sender = [config = config_] { return rating::make_rating_sender(config); };
    r.window = this;
    rating_ = new rating::HeaderRating(ui_, std::move(r), this);

    account::AccountServices a;
    a.config = config_;
    a.window = this;
    a.show_and_raise = [this] { show_and_raise(); };
    a.refresh_rating_capsule = [this] { refresh_rating_capsule(); };
    // The tabs' sync lines read the session: a sign-in, sign-out or expiry
    // repaints them at once.
    a.refresh_tab_sync_lines = [this] { frame_.sync().refresh_tab_sync_lines(*this); };
    // The data-safety side's wipe, without a question of its own: the
    // deletion has asked.
    a.perform_wipe = [this] { perform_wipe(*this); };
    a.profile = [this]() -> json {
        return stores_.profile_store ? stores_.profile_store->profile() : json();
    };
    a.home = [] { return QDir::homePath(); };
    account_ = new account::AccountPage(ui_, std::move(a), this);
}

void Dashboard::sign_in_from_pill() { account_->sign_in_from_pill(); }

void Dashboard::refresh_signed_out_pill() {
    account_->set_signed_out_pill(header_parts_.signed_out_pill);
    account_->refresh_signed_out_pill();
}

void Dashboard::session_expired() {
    account_->set_signed_out_pill(header_parts_.signed_out_pill);
    account_->session_expired();
}

void Dashboard::start_session_check() {
    account::SessionCheckServices s;
    s.config = config_;
    QPointer<Dashboard> self(this);
    s.run_on_gui = [self](std::function<void()> fn) {
        on_gui_while(self, std::move(fn));
    };
    s.session_expired = [self] {
        if (self) self->session_expired();
    };
    s.session_valid = [self] {
        if (self) self->account_page()->refresh_account_state_block();
    };
    s.context = this;
    account::start_session_check(std::move(s));
}

void Dashboard::refresh_rating_capsule() {
    if (rating_) rating_->refresh_rating_capsule();
}

void Dashboard::on_rating_taken(int rating) {
    if (rating_) rating_->on_rating_taken(rating);
}

}  // namespace orvane::gui::dashboard
