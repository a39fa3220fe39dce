#include "gui/anywhere/anywhere_flows/anywhere_flows.h"

#include <QTimer>

#include <exception>
#include <string>
#include <typeinfo>

#include "ai/capture_engine.h"
#include "ai/conversation_store.h"
#include "ai/one_shot_worker.h"
#include "ai/situation.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/shown_once_settings.h"
#include "gui/anywhere/anywhere_flows/telling.h"
#include "gui/anywhere/anywhere_lists/clipboard_popup.h"
#include "gui/anywhere/dictation/history_popup.h"
#include "gui/anywhere/anywhere_flows/features_tip.h"
#include "gui/anywhere/helm/helm_overlay.h"
#include "gui/anywhere/quick_capture/quick_add.h"
#include "gui/anywhere/quick_capture/quick_capture.h"
#include "gui/anywhere/screenshot_assist/screenshot_assist.h"
#include "gui/anywhere/text_tools/text_tools.h"
#include "gui/toolkit/controls/ui_ports.h"

namespace orvane::gui::anywhere_flows {

namespace {

std::string what_of(const std::exception& e) { return e.what(); }

// Runs one step; a throw is logged with the words given and goes no further.
template <class Fn>
bool guarded(const char* pattern, Fn&& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        log::infof(pattern, what_of(e));
    } catch (...) {
        log::infof(pattern, std::string("unknown error"));
    }
    return false;
}

bool read_flag(const settings::Setting<bool>& flag, const ConfigManager* config) {
    if (!config) return flag.default_value();
    try {
        return flag.get(*config);
    } catch (...) {
        return flag.default_value();
    }
}

}  // namespace

AnywhereFlows::AnywhereFlows(controls::UiPorts& ui, FlowServices services, QObject* parent)
    : QObject(parent), ui_(ui), s_(std::move(services)) {}

AnywhereFlows::~AnywhereFlows() {
    // The Rera is a top-level window of its own; it goes with the flows.
    if (helm_) delete helm_.data();
}

helm::HelmOverlay* AnywhereFlows::helm() const { return helm_; }
quick::QuickCapturePopup* AnywhereFlows::quick_capture_popup() const { return quick_capture_; }
quick::QuickAddPopup* AnywhereFlows::quick_add_popup() const { return quick_add_; }
screenshot::RegionCapture* AnywhereFlows::region_capture() const { return region_; }
screenshot::ScreenshotAskPopup* AnywhereFlows::screenshot_popup() const { return ask_; }
anywhere::ClipboardPopup* AnywhereFlows::clipboard_popup() const { return clipboard_; }
text_tools::TextTransformPopup* AnywhereFlows::text_transform_popup() const { return transform_; }
QWidget* AnywhereFlows::dictation_history_popup() const { return history_; }
QObject* AnywhereFlows::screenshot_worker() const { return screenshot_worker_; }
QObject* AnywhereFlows::transform_worker() const { return transform_worker_; }

// --- Shared ------------------------------------------------------------------

void AnywhereFlows::later(int ms, std::function<void()> fn) { ui_.single_shot(ms, this, std::move(fn)); }

void AnywhereFlows::floating(const QString& message, int duration_ms) {
    if (!s_.say_floating) return;
    try {
        s_.say_floating(message, duration_ms);
    } catch (const std::exception& e) {
        log::warningf("floating message failed: %s", std::string(typeid(e).name()));
    }
}

QString AnywhereFlows::cloud_off_note() const {
    if (!s_.cloud_off_note) return {};
    try {
        return s_.cloud_off_note();
    } catch (...) {
        return {};
    }
}

std::shared_ptr<ai::CaptureEngine> AnywhereFlows::engine() const {
    if (!s_.engine) return nullptr;
    try {
        return s_.engine();
    } catch (...) {
        return nullptr;
    }
}

bool AnywhereFlows::close_helm_if_visible() {
    if (!helm_ || !helm_->isVisible()) return false;
    helm_->close();
    return true;
}

// --- The Rera ----------------------------------------------------------------

bool AnywhereFlows::ensure_helm() {
    if (helm_) return true;
    helm::HelmOverlay* made = nullptr;
    try {
        if (s_.make_helm) made = s_.make_helm();
        if (!made) throw std::runtime_error("no Rera");
    } catch (const std::exception& e) {
        log::infof("Rera import failed: %s", what_of(e));
        return false;
    }
    helm_ = made;
    if (helm_wired_) return true;
    helm_wired_ = true;
    connect(made, &helm::HelmOverlay::action, this, &AnywhereFlows::_on_helm_action);
    connect(made, &helm::HelmOverlay::submitted, this, &AnywhereFlows::_on_helm_submit);
    connect(made, &helm::HelmOverlay::roadmap_task_to_today, this, [this](const QString& title, const QString& id) {
        if (s_.window.roadmap_to_today) guarded("Rera goal step failed: %s", [&] { s_.window.roadmap_to_today(title, id); });
    });
    made->set_chat_mode(true);
    connect(made, &helm::HelmOverlay::dismissed, this, [this] {
        if (s_.chat.hide_widget) guarded("Rera dismiss failed: %s", [&] { s_.chat.hide_widget(); });
    });
    if (s_.chat.on_dismiss_helm_requested)
        guarded("Rera wiring failed: %s", [&] {
            s_.chat.on_dismiss_helm_requested([self = QPointer<AnywhereFlows>(this)] {
                if (self) self->close_helm_if_visible();
            });
        });
    if (s_.situation) {
        try {
            connect(s_.situation, &ai::SituationService::situation_changed, made, &helm::HelmOverlay::refresh);
        } catch (...) {
        }
    }
    return true;
}

void AnywhereFlows::show_helm() {
    if (!ensure_helm()) return;
    // The same key puts it away.
    if (close_helm_if_visible()) return;
    helm_->summon();
    // The whole companion chat floats centred over the dimmed Rera as its
    // talk-or-type box.
    later(kHelmChatDelayMs, [this] {
        if (s_.chat.summon_centered) guarded("Rera chat failed: %s", [&] { s_.chat.summon_centered(); });
    });
}

void AnywhereFlows::_on_helm_action(const QString& key) {
    const std::string k = key.toStdString();
    auto run = [&](const std::function<void()>& fn) {
        try {
            if (fn) fn();
        } catch (const std::exception& e) {
            log::infof("Rera action %s failed: %s", k, what_of(e));
        } catch (...) {
            log::infof("Rera action %s failed: %s", k, std::string("unknown error"));
        }
    };
    const WindowSide& w = s_.window;
    if (key == QLatin1String("pause30") || key == QLatin1String("pause60")) {
        const int minutes = key == QLatin1String("pause30") ? 30 : 60;
        run([&] {
            if (w.set_dnd_minutes) w.set_dnd_minutes(minutes);
        });
        close_helm_if_visible();
        return;
    }
    std::function<void()> then;
    if (key == QLatin1String("braindump")) {
        // Whatever quick_capture_enabled says: the chip is a way in of its own.
        then = [this] { show_quick_capture(); };
    } else if (key == QLatin1String("screenshot")) {
        then = [this] { start_screenshot_assist(); };
    } else if (key == QLatin1String("transform")) {
        then = [this] { show_text_transform(); };
    } else if (key == QLatin1String("clipboard")) {
        then = [this] { show_clipboard(); };
    } else if (key == QLatin1String("dictations")) {
        then = [this] { show_dictation_history(); };
    } else if (key == QLatin1String("wins")) {
        then = [&w] {
            if (w.open_wins) w.open_wins(true);
        };
    } else if (key == QLatin1String("keys")) {
        then = [&w] {
            if (w.show_shortcuts_cheatsheet) w.show_shortcuts_cheatsheet();
        };
    } else if (key == QLatin1String("dashboard")) {
        then = [&w] {
            if (w.show_dashboard) w.show_dashboard();
        };
    } else {
        return;
    }
    run([this] { close_helm_if_visible(); });
    run(then);
}

void AnywhereFlows::_on_helm_submit(const QString& text) {
    guarded("Rera submit failed: %s", [&] {
        const QString t = text.trimmed();
        close_helm_if_visible();
        if (t.isEmpty()) return;
        if (s_.chat.show_and_raise) s_.chat.show_and_raise();
        if (s_.chat.send_text) s_.chat.send_text(t);
    });
}

// --- Voice quick capture -----------------------------------------------------

void AnywhereFlows::show_quick_capture() {
    if (quick_capture_ && quick_capture_->isVisible()) {
        quick_capture_->raise();
        quick_capture_->activateWindow();
        return;
    }
    quick_capture_.clear();
    const bool ok = guarded("Quick-capture popup failed: %s", [&] {
        quick::QuickCapturePopup* popup = s_.make_quick_capture ? s_.make_quick_capture() : nullptr;
        if (!popup) throw std::runtime_error("no popup");
        quick_capture_ = popup;
        connect(popup, &quick::QuickCapturePopup::closed, this, [this, popup] {
            if (quick_capture_ == popup) quick_capture_.clear();
        });
        connect(popup, &quick::QuickCapturePopup::saved, this, &AnywhereFlows::on_quick_capture_saved);
        popup->show_capture();
    });
    if (!ok) quick_capture_.clear();
}

void AnywhereFlows::on_quick_capture_saved(const QString& text, const QString& item_id) {
    surfaces::SayOptions options;
    options.kind = QStringLiteral("success");
    options.position = QStringLiteral("top");
    try {
        if (s_.window.say) s_.window.say(QString::fromLatin1(kSavedToBrainDump), options);
    } catch (...) {
    }
    try {
        if (s_.window.refresh_brain_dump) s_.window.refresh_brain_dump();
    } catch (...) {
    }
    if (!read_flag(settings::quick_capture_smart_route, s_.config)) return;
    try {
        if (s_.window.smart_route_capture) s_.window.smart_route_capture(text, item_id);
    } catch (...) {
    }
}

// --- Quick add ---------------------------------------------------------------

void AnywhereFlows::show_quick_add() {
    if (quick_add_ && quick_add_->isVisible()) {
        quick_add_->raise();
        quick_add_->activateWindow();
        quick_add_->focus_input();
        return;
    }
    // A popup that has closed is never brought back.
    quick::QuickAddPopup* popup = nullptr;
    try {
        popup = new quick::QuickAddPopup();
    } catch (const std::exception& e) {
        log::infof("quick-add popup import failed: %s", what_of(e));
        return;
    }
    quick_add_ = popup;  // cleared by the popup's own deletion on close
    connect(popup, &quick::QuickAddPopup::submitted, this, &AnywhereFlows::on_quick_add_submitted);
    popup->show_centered();
}

void AnywhereFlows::on_quick_add_submitted(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return;
    QPointer<quick::QuickAddPopup> popup = qobject_cast<quick::QuickAddPopup*>(sender());
    if (!popup) popup = quick_add_;
    bool added = false;
    QString words;
    try {
        if (!s_.window.add_from_anywhere) throw std::runtime_error("no list");
        std::tie(added, words) = s_.window.add_from_anywhere(t);
    } catch (const std::exception& e) {
        log::infof("quick-add failed: %s", std::string(typeid(e).name()));
        added = false;
        words.clear();
    }
    if (words.isEmpty()) words = QString::fromLatin1(kCouldntAdd);
    if (popup) popup->flash_confirm(words, added);
}

// --- Screenshot assist ---------------------------------------------------------

void AnywhereFlows::start_screenshot_assist() {
    // The frozen picture must not hold the Rera.
    if (close_helm_if_visible()) {
        later(kScreenshotAfterHelmMs, [this] { begin_region_capture(); });
        return;
    }
    begin_region_capture();
}

void AnywhereFlows::begin_region_capture() {
    // An older capture or question still open gives way to the new one.
    if (region_) region_->close();
    if (ask_) ask_->close();
    screenshot::RegionCapture* capture = nullptr;
    try {
        capture = s_.make_region_capture ? s_.make_region_capture() : nullptr;
        if (!capture) throw std::runtime_error("no overlay");
    } catch (const std::exception& e) {
        log::infof("screenshot assist import failed: %s", what_of(e));
        return;
    }
    capture->setAttribute(Qt::WA_DeleteOnClose);
    region_ = capture;
    connect(capture, &screenshot::RegionCapture::captured, this, &AnywhereFlows::on_captured);
    capture->start();
}

void AnywhereFlows::on_captured(const QPixmap& picture) {
    guarded("screenshot assist failed: %s", [&] {
        if (ask_) ask_->close();
        auto* popup = new screenshot::ScreenshotAskPopup(picture);
        popup->setAttribute(Qt::WA_DeleteOnClose);
        ask_ = popup;
        connect(popup, &screenshot::ScreenshotAskPopup::asked, this,
                [this, picture](const QString& question) { ask_about(picture, question); });
        popup->show_centered();
    });
}

void AnywhereFlows::ask_about(const QPixmap& picture, const QString& question) {
    const QString image = screenshot::pixmap_to_jpeg_b64(picture);
    auto ai = engine();
    if (image.isEmpty() || !ai) return;
    try {
        if (s_.chat.show_and_raise) s_.chat.show_and_raise();
    } catch (...) {
    }
    const QString shown = question.isEmpty() ? QString::fromLatin1(kScreenshotDefaultQuestion) : question;
    try {
        if (s_.conversation)
            s_.conversation->add("user", (QString::fromLatin1(kScreenshotPrefix) + shown).toStdString());
    } catch (...) {
    }
    // Fully local mode: no picture leaves the machine; the line answers.
    if (!cloud_off_note().isEmpty()) {
        on_screenshot_answer({});
        return;
    }
    auto* worker = new screenshot::ScreenshotWorker(ai, image, question);
    screenshot_worker_ = worker;
    connect(worker, &ai::OneShotWorker::done, this, &AnywhereFlows::on_screenshot_answer);
    ai::live_workers().start(worker);
}

void AnywhereFlows::on_screenshot_answer(const QString& answer) {
    try {
        QString message = answer;
        if (message.trimmed().isEmpty()) {
            message = cloud_off_note();
            if (message.isEmpty()) message = QString::fromLatin1(kScreenshotUnread);
        }
        if (s_.conversation) {
            s_.conversation->add("assistant", message.toStdString());
        } else if (s_.chat.add_companion_bubble) {
            s_.chat.add_companion_bubble(message);
        }
    } catch (...) {
    }
}

// --- Clipboard -----------------------------------------------------------------

void AnywhereFlows::show_clipboard() {
    close_helm_if_visible();
    guarded("clipboard popup failed: %s", [&] {
        if (clipboard_) clipboard_->close();
        auto* popup = new anywhere::ClipboardPopup(s_.clipboard_history);
        popup->setAttribute(Qt::WA_DeleteOnClose);
        clipboard_ = popup;
        popup->show_centered();
    });
}

// --- Text transform ------------------------------------------------------------

void AnywhereFlows::show_text_transform() {
    close_helm_if_visible();
    QString text;
    try {
        if (s_.clipboard_text) text = s_.clipboard_text();
    } catch (...) {
        text.clear();
    }
    text_tools::TextTransformPopup* popup = nullptr;
    try {
        if (transform_) transform_->close();
        popup = new text_tools::TextTransformPopup(ui_, text, s_.config, s_.mic);
    } catch (const std::exception& e) {
        log::infof("text transform import failed: %s", what_of(e));
        return;
    }
    popup->setAttribute(Qt::WA_DeleteOnClose);
    transform_ = popup;
    connect(popup, &text_tools::TextTransformPopup::transform_requested, this, &AnywhereFlows::on_transform_requested);
    popup->show_centered();
}

void AnywhereFlows::on_transform_requested(const QString& text, const QString& instruction) {
    QPointer<text_tools::TextTransformPopup> popup = qobject_cast<text_tools::TextTransformPopup*>(sender());
    if (!popup) return;
    auto ai = engine();
    const QString note = cloud_off_note();
    if (!ai || !note.isEmpty()) {
        popup->set_result({}, note);
        return;
    }
    auto* worker = new text_tools::TransformWorker(ai, text, instruction);
    transform_worker_ = worker;
    // The popup as the receiver: a result for a popup that has gone is dropped.
    connect(worker, &ai::OneShotWorker::done, popup.data(),
            [popup](const QString& result) {
                if (popup) popup->set_result(result);
            });
    ai::live_workers().start(worker);
}

// --- Dictation history and the companion ---------------------------------------

void AnywhereFlows::show_dictation_history() {
    close_helm_if_visible();
    guarded("dictation history popup failed: %s", [&] {
        QWidget* popup = s_.open_dictation_history ? s_.open_dictation_history(s_.dictation_history) : nullptr;
        if (!popup) throw std::runtime_error("no dictation history");
        if (history_ && history_ != popup) history_->close();
        history_ = popup;
    });
}

void AnywhereFlows::toggle_companion() {
    guarded("toggle companion failed: %s", [&] {
        if (!s_.chat.toggle_docked) throw std::runtime_error("no companion window");
        s_.chat.toggle_docked();
    });
}

// --- The one-time tips -----------------------------------------------------------

void AnywhereFlows::tip_in_turn(const char* name, int ms, std::function<bool()> say_it) {
    if (s_.window.in_turn) {
        QPointer<AnywhereFlows> self(this);
        s_.window.in_turn(QString::fromLatin1(name), ms, [self, say_it = std::move(say_it)] { return self && say_it(); });
        return;
    }
    later(ms, [say_it = std::move(say_it)] { say_it(); });
}

void AnywhereFlows::schedule_tips() {
    if (!read_flag(settings::seen_powers_tip, s_.config))
        tip_in_turn("powers tip", kPowersTipMs, [this] {
            bool said = false;
            guarded("powers tip failed: %s", [&] {
                if (s_.window.toast) {
                    s_.window.toast(QString::fromLatin1(kPowersTip), QStringLiteral("info"), QStringLiteral("bottom-right"));
                    said = true;
                }
                if (s_.config) settings::seen_powers_tip.set(*s_.config, true);
            });
            return said;
        });
    if (!read_flag(settings::seen_features_directory, s_.config)) {
        tip_looks_ = 0;
        tip_in_turn("features tip", features_directory::TIP_FIRST_LOOK_MS, [this] { return features_tip_look(); });
    }
}

bool AnywhereFlows::features_tip_look() {
    try {
        const WindowSide& w = s_.window;
        const bool onboarded = w.onboarded ? w.onboarded() : false;
        const bool day_open = w.day_page_open ? w.day_page_open() : false;
        const bool front = w.in_front ? w.in_front() : false;
        const std::string due = features_directory::tip_due(onboarded, day_open, front, tip_looks_);
        if (due == features_directory::TIP_WAIT) {
            ++tip_looks_;
            tip_in_turn("features tip", features_directory::TIP_RETRY_MS, [this] { return features_tip_look(); });
            return false;
        }
        if (due != features_directory::TIP_SHOW) return false;  // skipped: the next start asks again
        if (s_.config) settings::seen_features_directory.set(*s_.config, true);
        if (!w.toast) return false;
        w.toast(QString::fromLatin1(features_directory::ONCE_TIP), QStringLiteral("info"), QStringLiteral("top"));
        return true;
    } catch (...) {
    }
    return false;
}

}  // namespace orvane::gui::anywhere_flows
