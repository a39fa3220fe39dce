#include "outreach_wiring.h"

#include <QCheckBox>
#include <QPointer>
#include <QSignalBlocker>

#include "core/caught.h"
#include "core/credentials.h"
#include "core/handover.h"
#include "core/shell_services.h"
#include "core/slot_census.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/settings/privacy_settings.h"
#include "gui/day/startup_appearance/start_queue.h"
#include "gui/day/startup_appearance/usage_ask.h"
#include "gui/toolkit/surfaces/say.h"
#include "gui/toolkit/surfaces/system_words.h"
#include "gui/theme/sounds/sounds.h"
#include "gui/preferences/update/update_check.h"
#include "update_wiring.h"

namespace orvane::app {

using gui::dashboard::Dashboard;

std::function<void(const std::string& event)> usage_counter(ConfigManager* config, UsageTrack track) {
    return [config, track = std::move(track)](const std::string& event) {
        try {
            if (track) track(event, config);
        } catch (...) {
            log_caught("a usage count");
        }
    };
}

void ProgramOutreach::track_usage(Dashboard& window, const QString& event) {
    try {
        if (track_) track_(event.toStdString(), window.config());
    } catch (...) {
        log_caught("a usage count");
    }
}

void ProgramOutreach::check_for_updates(Dashboard& window, QAbstractButton* button) {
    gui::update::update_check_of(window)->run(button);
}

void ProgramOutreach::on_update_available(Dashboard& window, const json& manifest) {
    gui::update::show_update_available(window.ui(), &window, manifest,
                                       QString::fromStdString(gui::update::running_version()), window.config());
}

void ProgramOutreach::preview_sound(Dashboard&, const QString& sound) {
    gui::theme::sounds::preview(sound.toStdString());
}

void arm_outreach(Dashboard& window, std::function<bool()> onboarded) {
    gui::update::arm_startup_check(window);
    gui::startup_appearance::UsageAsk ask;
    ask.window = &window;
    ask.config = window.config();
    ask.onboarded = std::move(onboarded);
    // In its turn among the start's asks, and never a modal box.
    ask.queue = &gui::startup_appearance::start_queue(&window);
    QPointer<Dashboard> win(&window);
    ask.track = [win](const QString& event) {
        if (win) win->frame().outreach().track_usage(*win, event);
    };
    // The Privacy section's switch follows the Yes; its own handler would
    // count the opt-in a second time, so it hears nothing of it.
    ask.show_opt_in = [win](bool on) {
        if (!win) return;
        QCheckBox* box = win->privacy_settings()->controls().analytics;
        if (!box) return;
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    };
    wiring::note("UsageAsk", ask);
    gui::startup_appearance::arm_usage_ask(window.ui(), ask);
    arm_credential_notices(window);
}

void arm_credential_notices(Dashboard& window) {
    // The window's child: the notice goes with it, and no store refusal on
    // another thread reaches a window that has gone.
    auto* context = new QObject(&window);
    QPointer<Dashboard> win(&window);
    const auto say_on_screen = [win](CredentialKind kind) {
        if (!win || !gui::mark_kept_in_memory_told(kind)) return;
        gui::surfaces::SayOptions o;
        o.kind = QStringLiteral("warning");
        o.duration_ms = kCredentialNoticeMs;
        win->ui().say(win, gui::kept_in_memory_text(kind), o);
    };
    set_kept_in_memory_notice([context, say_on_screen](CredentialKind kind) {
        queue_on(context, [say_on_screen, kind] { say_on_screen(kind); });
    });
    QObject::connect(context, &QObject::destroyed, [] { set_kept_in_memory_notice({}); });
    // A refusal before the window existed (a key moved out of config.json
    // at the start) is said once the window had a moment to come up.
    window.ui().single_shot(kCredentialStartNoticeMs, context, [say_on_screen] {
        for (CredentialKind kind :
             {CredentialKind::ApiKey, CredentialKind::SessionToken, CredentialKind::LocalClientToken})
            if (kept_in_memory_this_run(kind)) say_on_screen(kind);
    });
}

}  // namespace orvane::app
