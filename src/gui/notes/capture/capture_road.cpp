#include "gui/notes/capture/capture_road.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <cmath>
#include <exception>
#include <thread>
#include <typeinfo>

#include "ai/capture_engine.h"
#include "ai/model_setup.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/handover.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "core/worker_threads.h"
#include "data/brain_dump_store.h"
#include "data/reminders.h"
#include "gui/notes/capture/capture_answers.h"
#include "gui/notes/capture/capture_helpers.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "monitor/privacy.h"
#include "monitor/quieting.h"

namespace orvane::gui::capture {

void start_named(const char* name, std::function<void()> work) {
    // Held while it runs: it writes into the stores.
    workers::start(name, std::move(work));
}

bool background_ai_ok(ConfigManager* config) {
    if (!config) return true;
    try {
        return quiet::background_ai_allowed(*config);
    } catch (const std::exception& e) {
        log::infof("background AI check failed (%s); going ahead", std::string(typeid(e).name()));
        return true;
    } catch (...) {
        return true;
    }
}

QString detection_warning(const json& answer) {
    const std::string reason = text_of(answer, "error_reason");
    if (reason == "past_time") {
        const QString content = QString::fromStdString(text_of(answer, "content")).trimmed().left(kPastContentChars);
        if (content.isEmpty()) return QStringLiteral("That time's already passed.  Did you mean tomorrow?");
        return QStringLiteral("That time's already passed for \"%1\".  Did you mean tomorrow?").arg(content);
    }
    if (reason == "too_far_future")
        return QStringLiteral("That time looked too far in the future.  Try a specific date or a shorter phrase.");
    return QStringLiteral("Couldn't schedule that reminder.  Try again.");
}

QString offer_label(const json& answer) {
    const QString interpretation = QString::fromStdString(text_of(answer, "interpretation")).trimmed();
    const QString content = QString::fromStdString(text_of(answer, "content")).trimmed();
    const double fire_at = number_of(answer, "fire_at_ts");
    const double appointment = number_of(answer, "appointment_at_ts");
    const long long travel = whole_of(answer, "travel_minutes");
    const long long buffer = whole_of(answer, "prep_buffer_minutes");
    if (!interpretation.isEmpty()) return interpretation;
    if (flag_of(answer, "is_travel_aware") && travel > 0 && appointment > 0)
        return QStringLiteral("Leave at %1 for %2 at %3 (%4 min travel + %5 min buffer)")
            .arg(hhmm(fire_at), content, hhmm(appointment), QString::number(travel), QString::number(buffer));
    return content + QStringLiteral(" at ") + hhmm(fire_at);
}

QString confirmation_text(const QString& content, double fire_at, double appointment_at, long long travel_minutes,
                          long long buffer_minutes) {
    if (appointment_at > 0 && travel_minutes > 0)
        return QStringLiteral("Reminder set for %1: leave for %2 at %3 (%4 min travel + %5 min buffer)")
            .arg(hhmm(fire_at), content, hhmm(appointment_at), QString::number(travel_minutes),
                 QString::number(buffer_minutes));
    return QStringLiteral("Reminder set for ") + hhmm(fire_at);
}

CaptureRoad::CaptureRoad(controls::UiPorts& ui, RoadServices services, QObject* parent)
    : QObject(parent), ui_(ui), s_(std::move(services)) {
    require_hop(s_.run_on_main, "the reminder road");
    setObjectName(QStringLiteral("captureRoad"));
}

void CaptureRoad::hop(std::function<void()> fn) const { post(s_.run_on_main, std::move(fn)); }

void CaptureRoad::speak(const QString& message, const surfaces::SayOptions& options) const {
    try {
        ui_.say(s_.parent, message, options);
    } catch (const std::exception& e) {
        log::warningf("reminder road: message failed (%s)", std::string(typeid(e).name()));
    }
}

bool CaptureRoad::maybe_detect_reminder(const QString& text, const QString& source, const std::string& capture_id) {
    if (!s_.reminders) return true;
    try {
        if (s_.config && !settings::reminder_auto_detect_enabled.get(*s_.config)) return true;
    } catch (...) {
        return true;
    }
    const QString trimmed = text.trimmed();
    if (trimmed.size() < kMinDetectChars) return true;
    std::shared_ptr<ai::CaptureEngine> engine;
    try {
        if (s_.engine) engine = s_.engine();
    } catch (...) {
        engine.reset();
    }
    if (!engine) return true;
    // Only a model finds a reminder in words (the rules find none): without
    // one nothing is asked, and the caller tells the person.
    bool model = true;
    try {
        // Fully local, the local side answers; an engine without a
        // configuration is not taken for one.
        model = (engine->config() && privacy::is_fully_local(engine->config())) || engine->has_model();
    } catch (...) {
        log_caught("reminder detection: model check");
    }
    if (!ai::model_setup(model, engine->config()).ready()) {
        log::info("reminder detection: skipped, no model is set up");
        return false;
    }
    log::infof("reminder detection: asking (%d chars, source %s)", static_cast<int>(trimmed.size()),
               source.toStdString());
    const QPointer<CaptureRoad> self(this);
    start_named("detect-reminder", [engine, words = trimmed.toStdString(), source, capture_id, self,
                                     run_on_main = s_.run_on_main] {
        std::optional<json> answer;
        try {
            answer = engine->detect_reminder_in_text(words);
        } catch (const std::exception& e) {
            log::infof("reminder detection failed (%s)", std::string(typeid(e).name()));
            answer.reset();
        } catch (...) {
            answer.reset();
        }
        if (!answer || !answer->is_object()) return;
        post(run_on_main, [self, got = *answer, source, capture_id] {
            if (self) self->on_detected(got, source, capture_id);
        });
    });
    return true;
}

void CaptureRoad::on_detected(const json& answer, const QString& source, const std::string& capture_id) {
    if (!text_of(answer, "error_reason").empty()) {
        log::infof("reminder detection: refused (%s, source %s)", text_of(answer, "error_reason"), source.toStdString());
        surfaces::SayOptions o;
        o.kind = QStringLiteral("warning");
        o.position = QStringLiteral("top");
        speak(detection_warning(answer), o);
        return;
    }
    const QString content = QString::fromStdString(text_of(answer, "content")).trimmed();
    const double fire_at = number_of(answer, "fire_at_ts");
    if (content.isEmpty() || !(fire_at > 0)) return;
    const double appointment = number_of(answer, "appointment_at_ts");
    const long long travel = whole_of(answer, "travel_minutes");
    const long long buffer = whole_of(answer, "prep_buffer_minutes");
    log::infof("reminder detection: found (%d chars, source %s, fires %d, travel %d min, buffer %d min)",
               static_cast<int>(content.size()), source.toStdString(), static_cast<long long>(fire_at), travel, buffer);

    if (!capture_id.empty() && s_.brain_dump && flag_of(answer, "is_travel_aware") && appointment > 0) {
        try {
            const json alarm = {{"alarm_at_ts", fire_at},
                                {"appointment_at_ts", appointment},
                                {"travel_minutes", travel},
                                {"prep_buffer_minutes", buffer}};
            if (s_.brain_dump->merge_extra(capture_id, alarm) && s_.refresh_brain_dump) s_.refresh_brain_dump();
        } catch (const std::exception& e) {
            log::warningf("maybe_detect_reminder: failed to patch brain dump entry: %s",
                          std::string(typeid(e).name()));
        }
    }

    // The values the offer stores are fixed now, when it is shown.
    surfaces::SayOptions o;
    o.position = QStringLiteral("top");
    o.action_label = QStringLiteral("Yes");
    const QPointer<CaptureRoad> self(this);
    o.action_callback = [self, content, fire_at, source, appointment, travel, buffer] {
        if (self) self->confirm_reminder(content, fire_at, source, appointment, travel, buffer);
    };
    speak(QStringLiteral("Set reminder?  ") + offer_label(answer), o);
}

bool CaptureRoad::confirm_reminder(const QString& content, double fire_at, const QString& source,
                                   double appointment_at, long long travel_minutes, long long buffer_minutes) {
    if (!s_.reminders) return false;
    try {
        NewReminder r;
        r.content = content.toStdString();
        r.fire_at = fire_at;
        r.source = source.toStdString();
        r.appointment_at = appointment_at;
        r.travel_minutes = travel_minutes;
        r.prep_buffer_minutes = buffer_minutes;
        const Reminder stored = s_.reminders->add(r);
        log::infof("reminder set from %s (fires %d)", r.source, static_cast<long long>(stored.fire_at));
    } catch (const std::exception& e) {
        log::warningf("reminder not stored (%s)", std::string(typeid(e).name()));
        return false;
    }
    surfaces::SayOptions o;
    o.kind = QStringLiteral("success");
    speak(confirmation_text(content, fire_at, appointment_at, travel_minutes, buffer_minutes), o);
    return true;
}

void CaptureRoad::on_conversation_message(const json& message) {
    try {
        if (!message.is_object() || text_of(message, "role") != "user") return;
        maybe_detect_reminder(QString::fromStdString(text_of(message, "content")), QString::fromLatin1(kSourceChat));
    } catch (const std::exception& e) {
        log::infof("reminder detection on chat skipped (%s)", std::string(typeid(e).name()));
    }
}

void CaptureRoad::smart_route_capture(const QString& text, const std::string& capture_id) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return;
    try {
        maybe_detect_reminder(trimmed, QString::fromLatin1(kSourceQuickCapture), capture_id);
    } catch (...) {
        // Detection is a bonus; the capture is already saved.
    }
    std::shared_ptr<ai::CaptureEngine> engine;
    try {
        if (s_.engine) engine = s_.engine();
    } catch (...) {
        engine.reset();
    }
    if (!engine || capture_id.empty() || !s_.brain_dump) return;
    const QPointer<CaptureRoad> self(this);
    start_named("qc-categorize", [engine, words = trimmed.toStdString(), capture_id, self,
                                   run_on_main = s_.run_on_main] {
        const std::optional<json> answer = ask_category(*engine, words);
        if (!answer) return;
        post(run_on_main, [self, capture_id, got = *answer] {
            if (self) self->on_categorized(capture_id, got);
        });
    });
}

void CaptureRoad::on_categorized(const std::string& capture_id, const json& answer) {
    if (!s_.brain_dump) return;
    try {
        apply_category(*s_.brain_dump, capture_id, answer);
        if (s_.refresh_brain_dump) s_.refresh_brain_dump();
    } catch (const std::exception& e) {
        log::infof("quick capture category not written (%s)", std::string(typeid(e).name()));
    }
}

}  // namespace orvane::gui::capture
