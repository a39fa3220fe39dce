#include "gui/preferences/rating/header_rating.h"

#include <exception>

#include "core/auth_client.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/rating_capsule.h"
#include "core/review_client.h"
#include "core/session.h"
#include "core/slot_census.h"
#include "orvane_version.h"

namespace orvane::gui::rating {

Sender make_rating_sender(ConfigManager* config) {
    const std::string base = config ? auth::backend_base_url(*config) : std::string();
    const std::string version = ORVANE_VERSION;
    return [config, base, version](int rating, const std::string& note, bool publish) -> std::optional<json> {
        std::optional<std::pair<std::string, std::string>> session;
        try {
            if (config) session = load_session(*config);
        } catch (...) {
            session.reset();
        }
        if (!session || session->second.empty()) return no_session_answer();
        return review::submit_review(base, session->second, rating, note, publish, version);
    };
}

bool rating_session_saved(ConfigManager* config) {
    if (!config) return false;
    try {
        const auto session = load_session(*config);
        return session && !session->second.empty();
    } catch (...) {
        return false;
    }
}

HeaderRating::HeaderRating(controls::UiPorts& ui, Services services, QObject* parent)
    : QObject(parent), ui_(ui), s_(std::move(services)) {
    wiring::note("HeaderRating::Services", s_);
}

RatingCapsule* HeaderRating::make_capsule(QWidget* parent) {
    auto* capsule = new RatingCapsule(parent);
    capsule_ = capsule;
    connect(capsule, &StarPill::starClicked, this, &HeaderRating::on_rating_capsule_star);
    connect(capsule, &StarPill::xClicked, this, &HeaderRating::on_rating_capsule_x);
    return capsule;
}

bool HeaderRating::rating_signed_in() const {
    try {
        return s_.signed_in();
    } catch (...) {
        return false;
    }
}

void HeaderRating::refresh_rating_capsule() {
    if (!capsule_) return;
    try {
        const bool wanted = s_.config && rating_capsule::header_visible(*s_.config, rating_signed_in());
        capsule_->set_wanted(wanted);
    } catch (...) {
        log_caught("rating capsule refresh");
    }
}

void HeaderRating::on_rating_taken(int rating) {
    if (s_.config) {
        try {
            rating_capsule::mark_rated(*s_.config, rating);
        } catch (...) {
            log_caught("rating stamp");
        }
    }
    // Not from under an open box: the popup's closing refreshes.
    if (!popup_ || !popup_->isVisible()) refresh_rating_capsule();
}

void HeaderRating::on_rating_capsule_star(int n) {
    if (!capsule_) return;
    capsule_->set_rating(n);
    if (popup_ && popup_->form->submitted_ok()) {
        popup_->hide();
        popup_->deleteLater();
        popup_ = nullptr;
    }
    if (!popup_) {
        auto* popup = new RatingPopup(ui_, s_.make_sender(), false, s_.window);
        popup->setAttribute(Qt::WA_DeleteOnClose, false);
        popup_ = popup;
        connect(popup->form, &RatingForm::rated, this, &HeaderRating::on_rating_taken);
        connect(popup->form, &RatingForm::ratingChanged, capsule_.data(), &RatingCapsule::set_rating);
        connect(popup, &RatingPopup::closed, this, &HeaderRating::on_rating_popup_closed);
    }
    popup_->open_for(capsule_, n);
}

void HeaderRating::on_rating_popup_closed() { refresh_rating_capsule(); }

void HeaderRating::on_rating_capsule_x() {
    if (s_.config) {
        try {
            rating_capsule::mark_dismissed(*s_.config);
        } catch (...) {
            log_caught("rating capsule dismissed stamp");
        }
    }
    if (popup_) popup_->close();
    refresh_rating_capsule();
}

}  // namespace orvane::gui::rating
