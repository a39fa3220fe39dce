#include "chat_wiring.h"

#include <QPointer>
#include <QString>

#include "ai/ai_engine.h"
#include "ai/chat_engine.h"
#include "core/caught.h"
#include "core/change_applier.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/slot_census.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/companion_chat/chat_widget/mic_dictation.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/window/dashboard/dashboard.h"

namespace orvane::app {

std::unique_ptr<gui::chat::ChatWidget> make_chat_widget(gui::controls::UiPorts& ui, ConfigManager& config, ai::ConversationStore* conversation,
                                                        ai::ProfileStore* profiles, MissionStore* missions,
                                                        GoalStore* goals, ai::SituationService* situation,
                                                        UsageTrack track, const dictation::SpeechServices& speech,
                                                        ai::ProposalFeedbackStore* feedback) {
    try {
        auto chat = std::make_unique<gui::chat::ChatWidget>(ui, config, conversation, profiles, missions, feedback, goals);
        chat->situation = situation;
        chat->track_usage = [track = std::move(track), c = &config](const std::string& event) {
            if (track) track(event, c);
        };
        if (chat->dictation()) chat->dictation()->set_speech(speech);
        if (settings::hide_from_screen_capture.get(config)) chat->set_capture_excluded(true);
        return chat;
    } catch (const std::exception& e) {
        log::warningf("companion window failed to start: %s", std::string(typeid(e).name()));
        return nullptr;
    }
}

CheckinTimer::CheckinTimer(ConfigManager& config, QObject* parent) : QObject(parent), config_(config) {
    connect(&timer_, &QTimer::timeout, this, &CheckinTimer::due);
}

void CheckinTimer::restart() {
    timer_.stop();
    json minutes, enabled;
    try {
        minutes = config_.get({"chat_widget", "checkin_interval_minutes"}, kDefaultCheckinMinutes);
        enabled = config_.get({"chat_widget", "enabled"}, true);
    } catch (...) {
        log_caught("check-in timer: read the settings");
    }
    int m = minutes.is_number() ? static_cast<int>(minutes.get<double>()) : 0;
    if (m <= 0) m = kDefaultCheckinMinutes;
    timer_.setInterval(m * 60 * 1000);
    if (!enabled.is_boolean() || enabled.get<bool>()) timer_.start();
}

void wire_chat_widget(gui::chat::ChatWidget& chat, const ChatWiring& in) {
    wiring::note("ChatWiring", in);
    gui::dashboard::Dashboard* w = in.window;
    if (w) w->set_chat_widget(&chat);
    chat.set_ai(ai::chat_engine_of(in.engine));
    if (w) {
        // Direct: the apply has finished when the emit returns, so the
        // result checks right after it read this apply.
        // What a failed list left unapplied, so a card's retry sends only that.
        auto remaining = std::make_shared<json>(json::array());
        QObject::connect(
            &chat, &gui::chat::ChatWidget::config_changed, w,
            [w, remaining](const json& changes, const QString& source) {
                const ApplyResult r = w->dispatcher().apply_ai_changes(changes, source.toStdString());
                *remaining = r.ok ? json::array() : r.remaining;
            },
            Qt::DirectConnection);
        chat.apply_remaining_check = [remaining] { return *remaining; };
        chat.apply_result_check = [w] { return w->dispatcher().last_ai_apply_ok(); };
        chat.apply_missed_check = [w] {
            QStringList out;
            const json missed = w->dispatcher().last_ai_apply_missed();
            if (missed.is_array())
                for (const json& m : missed)
                    if (m.is_string()) out << QString::fromStdString(m.get<std::string>());
            return out;
        };
        QObject::connect(&chat, &gui::chat::ChatWidget::settings_requested, w, [w] {
            w->showNormal();
            w->show_and_raise();
            for (const QString& label : w->tab_labels())
                if (label.contains(QStringLiteral("settings"), Qt::CaseInsensitive)) {
                    w->switch_to_tab(label);
                    break;
                }
        });
    }
    if (in.checkins) {
        QObject::connect(&chat, &gui::chat::ChatWidget::presence_changed, in.checkins, &CheckinTimer::restart);
        // A saved schedule (Settings, or the companion's own save) restarts
        // the timer on the new interval.
        if (w) w->attach_checkins(*in.checkins, *in.checkins);
        in.checkins->restart();
    }
}

std::function<void()> companion_toggle(gui::chat::ChatWidget* chat) {
    QPointer<gui::chat::ChatWidget> guard(chat);
    return [guard] {
        if (!guard) {
            log::infof("toggle companion failed: %s", "no companion window");
            return;
        }
        guard->toggle_docked();
    };
}

std::function<void()> helm_toggle(gui::chat::ChatWidget* chat) {
    QPointer<gui::chat::ChatWidget> guard(chat);
    return [guard] {
        if (!guard) {
            log::infof("Rera import failed: %s", "no companion window");
            return;
        }
        if (guard->isVisible() && guard->centred()) {
            guard->hide_widget();
            return;
        }
        QTimer::singleShot(kHelmSummonDelayMs, guard.data(), [guard] {
            if (guard) guard->summon_centered();
        });
    };
}

bool show_chat_at_start(gui::chat::ChatWidget& chat, const ConfigManager& config, bool quiet_start,
                        bool logon_over_fullscreen) {
    json on;
    try {
        on = config.get({"chat_widget", "show_on_startup"}, true);
    } catch (...) {
        on = true;
    }
    if (quiet_start || logon_over_fullscreen || (on.is_boolean() && !on.get<bool>())) return false;
    chat.show_and_raise();
    return true;
}

}  // namespace orvane::app
