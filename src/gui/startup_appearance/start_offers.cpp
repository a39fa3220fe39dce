#include "gui/startup_appearance/start_offers.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <exception>

#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/start_offer_settings.h"
#include "gui/startup_appearance/start_queue.h"
#include "gui/startup_appearance/timed_asks.h"
#include "oslayer/process.h"

namespace orvane::gui::startup_appearance {

namespace {

bool has_entries(const json& v) { return (v.is_array() || v.is_object()) && !v.empty(); }

QMessageBox* make_box(QWidget* parent, QMessageBox::Icon icon, const char* title, const char* text, const char* more,
                      const char* yes, const char* no) {
    auto* box = new QMessageBox(parent);
    box->setIcon(icon);
    box->setWindowTitle(QString::fromUtf8(title));
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromUtf8(text));
    box->setInformativeText(QString::fromUtf8(more));
    QPushButton* accept = box->addButton(QString::fromUtf8(yes), QMessageBox::AcceptRole);
    QPushButton* reject = box->addButton(QString::fromUtf8(no), QMessageBox::RejectRole);
    box->setDefaultButton(accept);
    box->setEscapeButton(reject);
    return box;
}

// Shows a box through the given asker (default: modally) and answers
// whether it was accepted; the box goes afterwards.
bool answer(const StartOffers& in, QMessageBox* made) {
    QPointer<QMessageBox> box = made;
    const bool yes = in.ask ? in.ask(made) : ask_box(made);
    if (box) box->deleteLater();
    return yes;
}

}  // namespace

QMessageBox* make_vision_invite_box(QWidget* parent) {
    return make_box(parent, QMessageBox::Question, VISION_INVITE_TITLE, VISION_INVITE_TEXT, VISION_INVITE_MORE,
                    VISION_INVITE_YES, VISION_INVITE_NO);
}

QMessageBox* make_admin_block_box(QWidget* parent) {
    return make_box(parent, QMessageBox::Warning, ADMIN_BLOCK_TITLE, ADMIN_BLOCK_TEXT, ADMIN_BLOCK_MORE,
                    ADMIN_BLOCK_YES, ADMIN_BLOCK_NO);
}

bool ask_box(QMessageBox* made) {
    QPointer<QMessageBox> box = made;
    if (!box) return false;
    box->exec();
    // The box may have gone with its window while it was up.
    if (!box) return false;
    QAbstractButton* clicked = box->clickedButton();
    return clicked && box->buttonRole(clicked) == QMessageBox::AcceptRole;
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
QWidget* put(const StartOffers& in, QMessageBox* made, std::function<void(bool)> answered) {
    if (in.ask) {
        answered(answer(in, made));
        return nullptr;
    }
    return ask_box_later(made, std::move(answered));
}

}  // namespace

QWidget* ask_box_later(QMessageBox* made, std::function<void(bool yes)> answered) {
    if (!made) return nullptr;
    QPointer<QMessageBox> box = made;
    made->setWindowModality(Qt::NonModal);
    made->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(made, &QMessageBox::finished, made, [box, answered = std::move(answered)] {
        bool yes = false;
        if (box) {
            QAbstractButton* clicked = box->clickedButton();
            yes = clicked && box->buttonRole(clicked) == QMessageBox::AcceptRole;
        }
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
