#include "gui/calendar_clock/clock_panel/alarm_ringer.h"

#include <QPointer>
#include <string>

#include "core/caught.h"
#include "core/clock_settings.h"
#include "core/config_manager.h"
#include "core/text.h"
#include "data/clock_engine.h"
#include "gui/calendar_clock/alarm_card/alarm_card.h"
#include "gui/calendar_clock/clock_panel/clock_panel.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/capsule.h"

namespace orvane::gui::clock_panel {

AlarmRinger::AlarmRinger(controls::UiPorts& ui, ClockEngine* engine, ConfigManager* config)
    : QObject(engine), ui_(ui), engine_(engine), config_(config) {
    show_card = [this](const json& alarm, int snooze) -> QWidget* {
        QPointer<ClockEngine> e(engine_);
        return alarm_card::show_alarm(
            ui_, alarm, snooze, config_,
            [e](const QString& id) {
                if (e) e->snooze_alarm(id.toStdString());
            },
            [e](const QString& id) {
                if (e) e->dismiss_alarm(id.toStdString());
            });
    };
    if (engine_) connect(engine_, &ClockEngine::alarm_fired, this, &AlarmRinger::ring);
}

void AlarmRinger::ring(const json& alarm) {
    QWidget* card = nullptr;
    try {
        const int snooze = engine_ ? engine_->snooze_minutes(alarm) : DEFAULT_SNOOZE_MINUTES;
        if (show_card) card = show_card(alarm, snooze);
    } catch (...) {
        log_caught("alarm: card");
        card = nullptr;
    }
    if (card) return;
    // No card: the bell and a capsule, so an alarm never rings unseen.
    try {
        if (!config_ || settings::alarm_sounds_enabled.get(*config_)) ui_.play_sound("reminder_bell", config_);
    } catch (...) {
        log_caught("alarm: bell");
    }
    try {
        const std::string words = trim(get_str(alarm, "label"));
        const QString text = words.empty() || words == "Alarm"
                                 ? QStringLiteral("Alarm")
                                 : QStringLiteral("Alarm: ") + QString::fromStdString(words);
        surfaces::CapsuleOptions options;
        options.duration_ms = ALARM_CAPSULE_MS;
        ui_.capsule(text, options);
    } catch (...) {
        log_caught("alarm: capsule");
    }
}

}  // namespace orvane::gui::clock_panel
