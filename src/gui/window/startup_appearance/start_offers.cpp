#include "gui/window/startup_appearance/start_offers.h"

#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <exception>

#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/start_offer_settings.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/window/startup_appearance/start_queue.h"
#include "gui/window/startup_appearance/timed_asks.h"
#include "oslayer/process.h"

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

// Shows a box through the given asker (default: modally) and answers
// whether it was accepted; the box goes afterwards.
bool answer(const StartOffers& in, controls::MessageDialog* made) {
    QPointer<controls::MessageDialog> box = made;
    const bool yes = in.ask ? in.ask(made) : ask_box(made);
    if (box) box->deleteLater();
    return yes;
}

}  // namespace

controls::MessageDialog* make_vision_invite_box(QWidget* parent) {
    return make_box(parent, VISION_INVITE_TITLE, VISION_INVITE_TEXT, VISION_INVITE_MORE, VISION_INVITE_YES,
                    VISION_INVITE_NO);
}

controls::MessageDialog* make_admin_block_box(QWidget* parent) {
    return make_box(parent, ADMIN_BLOCK_TITLE, ADMIN_BLOCK_TEXT, ADMIN_BLOCK_MORE, ADMIN_BLOCK_YES, ADMIN_BLOCK_NO);
}

namespace {

bool accepted(const controls::MessageDialog& box) {
    const QPushButton* clicked = box.clicked_button();
    return clicked && box.button_role(clicked) == controls::MessageDialog::Role::Accept;
}

}  // namespace

bool ask_box(controls::MessageDialog* made) {
    QPointer<controls::MessageDialog> box = made;
    if (!box) return false;
    box->exec();
    // The box may have gone with its window while it was up.
    if (!box) return false;
    return accepted(*box);
}

void offer_finish_setup(const StartOffers& in) {
    try {
        if (in.offer_finish_setup && in.offer_finish_setup()) log::info("offered AI setup (hosted, can_serve=False)");
    } catch (const std::exception& e) {
        log::infof("AI-setup offer skipped: %s", e.what());
    }
}

namespace {

// The box through the tests' asker (answered at once), else on screen
// without blocking; the box on screen, or null.
QWidget* put(const StartOffers& in, controls::MessageDialog* made, std::function<void(bool)> answered) {
    if (in.ask) {
        answered(answer(in, made));
        return nullptr;
    }
    return ask_box_later(made, std::move(answered));
}

}  // namespace

QWidget* ask_box_later(controls::MessageDialog* made, std::function<void(bool yes)> answered) {
    if (!made) return nullptr;
    QPointer<controls::MessageDialog> box = made;
    made->setWindowModality(Qt::NonModal);
    made->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(made, &QDialog::finished, made, [box, answered = std::move(answered)] {
        const bool yes = box && accepted(*box);
        try {
            if (answered) answered(yes);
        } catch (const std::exception& e) {
            log::infof("a start question's answer was not handled: %s", e.what());
        }
    });
    made->show();
    made->raise();
    return made;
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

QWidget* vision_invite(const StartOffers& in) {
    try {
        if (!in.config || !settings::vision_invite_pending.get(*in.config) || !holds(in.onboarded)) return nullptr;
        return put(in, make_vision_invite_box(in.window.data()), [in](bool yes) { vision_answer(in, yes); });
    } catch (const std::exception& e) {
        log::infof("vision invite skipped: %s", e.what());
    }
    return nullptr;
}

QWidget* admin_block_warning(const StartOffers& in) {
    try {
        if (in.elevated || !in.config || !holds(in.onboarded)) return nullptr;
        if (settings::admin_block_prompt_seen.get(*in.config)) return nullptr;
        if (!has_entries(settings::websites_blocked.get(*in.config)) &&
            !has_entries(settings::categories_blocked.get(*in.config)))
            return nullptr;
        const bool can_restart =
            in.can_restart_elevated ? holds(in.can_restart_elevated) : os::can_relaunch_elevated();
        if (!can_restart) {
            // Elsewhere the rights come from how the program was started:
            // a restart offer would lead nowhere.
            log::info("admin block warning skipped: this system has no restart as administrator");
            return nullptr;
        }
        // Once per installation, whatever the answer (or none).
        settings::admin_block_prompt_seen.set(*in.config, true);
        return put(in, make_admin_block_box(in.window.data()), [in](bool yes) { admin_answer(in, yes); });
    } catch (const std::exception& e) {
        log::infof("admin block warning skipped: %s", e.what());
    }
    return nullptr;
}

void arm_start_offers(const StartOffers& in) {
    const auto later = single_shot_or_window(in.single_shot, in.window);
    later(FINISH_SETUP_OFFER_MS, [in] { offer_finish_setup(in); });
    if (in.queue) {
        in.queue->arm(QStringLiteral("screen awareness"), VISION_INVITE_MS, [in] { return vision_invite(in); });
        in.queue->arm(QStringLiteral("administrator warning"), ADMIN_BLOCK_WARNING_MS,
                      [in] { return admin_block_warning(in); });
        return;
    }
    later(VISION_INVITE_MS, [in] { vision_invite(in); });
    later(ADMIN_BLOCK_WARNING_MS, [in] { admin_block_warning(in); });
}

}  // namespace orvane::gui::startup_appearance
