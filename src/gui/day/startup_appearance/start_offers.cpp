#include "gui/day/startup_appearance/start_offers.h"

#include <QPushButton>
#include <QWidget>
#include <exception>

#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/start_offer_settings.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/system_words.h"
#include "gui/day/startup_appearance/start_queue.h"
#include "gui/day/startup_appearance/timed_asks.h"

namespace orvane::gui::startup_appearance {

namespace {

bool has_entries(const json& v) { return (v.is_array() || v.is_object()) && !v.empty(); }

controls::MessageDialog* make_box(QWidget* parent, const char* title, const char* text, const char* more,
                                  const char* yes, const char* no) {
    using Role = controls::MessageDialog::Role;
    auto* box = new controls::MessageDialog(parent, QString::fromUtf8(title), QString::fromUtf8(text));
    box->set_informative_text(QString::fromUtf8(more));
    QPushButton* reject = box->add_button(QString::fromUtf8(no), Role::Reject);
    QPushButton* accept = box->add_button(QString::fromUtf8(yes), Role::Accept);
    box->set_default_button(accept);
    box->set_escape_button(reject);
    return box;
}

}  // namespace

controls::MessageDialog* make_vision_invite_box(QWidget* parent) {
    return make_box(parent, VISION_INVITE_TITLE, VISION_INVITE_TEXT, VISION_INVITE_MORE, VISION_INVITE_YES,
                    VISION_INVITE_NO);
}

controls::MessageDialog* make_admin_block_box(QWidget* parent) {
    const QString more = site_blocking_admin_reason() + QStringLiteral("\n\n") + QString::fromUtf8(ADMIN_BLOCK_ASK);
    return make_box(parent, ADMIN_BLOCK_TITLE, ADMIN_BLOCK_TEXT, more.toUtf8().constData(), ADMIN_BLOCK_YES,
                    ADMIN_BLOCK_NO);
}

QWidget* offer_finish_setup(const StartOffers& in) {
    try {
        QWidget* capsule = in.offer_finish_setup ? in.offer_finish_setup() : nullptr;
        if (capsule) log::info("offered AI setup (hosted, can_serve=False)");
        return capsule;
    } catch (const std::exception& e) {
        log::infof("AI-setup offer skipped: %s", e.what());
    }
    return nullptr;
}

namespace {

void vision_answer(const StartOffers& in, bool yes) {
    try {
        if (yes) settings::cloud_screenshot_analysis_enabled.set(*in.config, true);
        settings::vision_invite_pending.set(*in.config, false);
        log::info(yes ? "vision invite: user turned screen awareness ON"
                      : "vision invite: user kept screen awareness off");
    } catch (const std::exception& e) {
        log::infof("vision invite skipped: %s", e.what());
    }
}

void admin_answer(const StartOffers& in, bool yes) {
    if (yes) {
        log::info("admin block warning: user chose restart-as-admin");
        if (in.restart_as_admin) in.restart_as_admin();
    } else {
        log::info("admin block warning: user declined");
    }
}

}  // namespace

QWidget* vision_invite(controls::UiPorts& ui, const StartOffers& in) {
    try {
        if (!in.config || !settings::vision_invite_pending.get(*in.config) || !holds(in.onboarded)) return nullptr;
        return ui.ask_without_waiting(make_vision_invite_box(in.window.data()),
                                      [in](bool yes) { vision_answer(in, yes); });
    } catch (const std::exception& e) {
        log::infof("vision invite skipped: %s", e.what());
    }
    return nullptr;
}

QWidget* admin_block_warning(controls::UiPorts& ui, const StartOffers& in) {
    try {
        if (in.elevated || !in.config || !holds(in.onboarded)) return nullptr;
        if (settings::admin_block_prompt_seen.get(*in.config)) return nullptr;
        if (!has_entries(settings::websites_blocked.get(*in.config)) &&
            !has_entries(settings::categories_blocked.get(*in.config)))
            return nullptr;
        if (!in.can_restart_elevated) {
            // Elsewhere the rights come from how the program was started:
            // a restart offer would lead nowhere.
            log::info("admin block warning skipped: this system has no restart as administrator");
            return nullptr;
        }
        // Once per installation, whatever the answer (or none).
        settings::admin_block_prompt_seen.set(*in.config, true);
        return ui.ask_without_waiting(make_admin_block_box(in.window.data()),
                                      [in](bool yes) { admin_answer(in, yes); });
    } catch (const std::exception& e) {
        log::infof("admin block warning skipped: %s", e.what());
    }
    return nullptr;
}

void arm_start_offers(controls::UiPorts& ui, const StartOffers& in) {
    QWidget* window = in.window.data();
    if (in.queue) {
        in.queue->arm(QStringLiteral("finish setup offer"), FINISH_SETUP_OFFER_MS,
                      [in] { return offer_finish_setup(in); });
        in.queue->arm(QStringLiteral("screen awareness"), VISION_INVITE_MS,
                      [&ui, in] { return vision_invite(ui, in); });
        in.queue->arm(QStringLiteral("administrator warning"), ADMIN_BLOCK_WARNING_MS,
                      [&ui, in] { return admin_block_warning(ui, in); });
        return;
    }
    ui.single_shot(FINISH_SETUP_OFFER_MS, window, [in] { offer_finish_setup(in); });
    ui.single_shot(VISION_INVITE_MS, window, [&ui, in] { vision_invite(ui, in); });
    ui.single_shot(ADMIN_BLOCK_WARNING_MS, window, [&ui, in] { admin_block_warning(ui, in); });
}

}  // namespace orvane::gui::startup_appearance
