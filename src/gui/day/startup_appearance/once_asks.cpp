#include "gui/day/startup_appearance/once_asks.h"

#include <memory>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/phone_intro.h"
#include "core/review_ask.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/day/startup_appearance/timed_asks.h"
#include "gui/toolkit/surfaces/capsule.h"

namespace orvane::gui::startup_appearance {

OnceAsks::OnceAsks(controls::UiPorts& ui, OnceAskServices services, QObject* parent)
    : QObject(parent), ui_(ui), s_(std::move(services)) {}

surfaces::DesktopCapsule* OnceAsks::show(const QString& text, const surfaces::CapsuleOptions& o) {
    return ui_.capsule(text, o);
}

bool OnceAsks::review_ask(bool force) {
    try {
        const bool recording = !force;
        if (recording) {
            if (!s_.config) return false;
            const double now = orvane::now();
            // The rule's cheap answers first: the year of history is read only
            // when they leave the ask open.
            const bool never = review_ask::opted_out(*s_.config);
            const double asked = review_ask::asked_at(*s_.config);
            const double snoozed = review_ask::snoozed_until(*s_.config);
            if (review_asked_ || never) return false;
            long long days = 0;
            if (s_.finished_days) {
                try {
                    days = s_.finished_days();
                } catch (...) {
                    days = 0;
                }
            }
            if (!review_ask::should_ask(now, s_.boot_wall, days, asked, snoozed, never, review_asked_)) return false;
            if (!holds(s_.can_ask_now)) return false;  // held for a later check, not spent
        }
        auto answered = std::make_shared<bool>(false);
        const auto take = [this, answered, recording](bool sure) {
            if (*answered) return;  // one answer per capsule
            *answered = true;
            answer_review(sure, recording);
        };
        surfaces::CapsuleOptions o;
        o.duration_ms = REVIEW_ASK_MS;
        o.action_label = QStringLiteral("Sure");
        o.on_action = [take] { take(true); };
        o.secondary_label = QStringLiteral("Not now");
        o.on_secondary = [take] { take(false); };
        surfaces::DesktopCapsule* capsule = show(QString::fromUtf8(REVIEW_ASK_TEXT), o);
        if (!capsule) return false;
        // Running out or being pushed out of the stack is a "Not now", never a yes.
        connect(capsule, &surfaces::DesktopCapsule::closed, this, [take] { take(false); });
        if (recording) {
            review_asked_ = true;
            review_ask::mark_asked(*s_.config);
            log::info("review ask shown");
        }
        return true;
    } catch (const std::exception& e) {
        log::infof("review ask skipped: %s", std::string(e.what()));
        return false;
    }
}

void OnceAsks::answer_review(bool sure, bool recording) {
    const char* tail = recording ? "" : " (preview, nothing stamped)";
    try {
        if (sure) {
            std::string why;
            const std::string url = s_.config ? review_ask::listing_url(*s_.config) : review_ask::default_listing_url();
            if (!ui_.open_link(url, &why)) log::infof("review ask: could not open the listing: %s", why);
            if (recording && s_.config) review_ask::apply_sure(*s_.config);
            log::infof("review ask: yes, listing opened%s", tail);
        } else {
            if (recording && s_.config) review_ask::apply_not_now(*s_.config);
            log::infof("review ask: not now, quiet for %s days%s", std::to_string(review_ask::SNOOZE_DAYS), tail);
        }
    } catch (const std::exception& e) {
        log::infof("review ask skipped: %s", std::string(e.what()));
    }
}

bool OnceAsks::phone_app_intro(bool force) {
    try {
        if (!force) {
            if (!s_.config) return false;
            const bool done = holds(s_.onboarded);
            if (!phone_intro::should_show_intro(orvane::now(), s_.boot_wall, phone_intro::intro_shown_at(*s_.config),
                                                done, intro_shown_))
                return false;
            if (!holds(s_.can_ask_now)) return false;  // held for a later check, not spent
        }
        surfaces::CapsuleOptions o;
        o.duration_ms = PHONE_INTRO_MS;
        o.action_label = QStringLiteral("Show me");
        o.on_action = s_.open_phone_app;
        if (!show(QString::fromUtf8(PHONE_INTRO_TEXT), o)) return false;
        if (!force) {
            intro_shown_ = true;
            phone_intro::mark_intro_shown(*s_.config);
            log::info("phone app intro shown");
        }
        return true;
    } catch (const std::exception& e) {
        log::infof("phone app intro skipped: %s", std::string(e.what()));
        return false;
    }
}

}  // namespace orvane::gui::startup_appearance
