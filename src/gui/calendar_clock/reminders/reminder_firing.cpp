#include "gui/calendar_clock/reminders/reminder_firing.h"

#include <QPointer>
#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "data/reminders.h"
#include "gui/companion_chat/cowork_flow/calm_down.h"
#include "gui/window_api/page_host.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/toolkit/surfaces/say.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "monitor/monitor_thread.h"
#include "monitor/quieting.h"

namespace orvane::gui::reminders {

namespace {

constexpr char kFiringName[] = "reminderFiring";

std::string lower_trimmed(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    std::string out(text.substr(b, e - b));
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

}  // namespace

std::string normalise_fire_mode(std::string_view stored) {
    std::string mode = lower_trimmed(stored);
    return mode.empty() ? std::string("capsule") : mode;
}

QString format_reminder_message(const Reminder& r, const QString& content) {
    if (r.appointment_at > 0 && r.travel_minutes > 0)
        return QStringLiteral("Time to head out: %1 at %2 (%3 min drive)")
            .arg(content, cowork_flow::format_time_hhmm(r.appointment_at), QString::number(r.travel_minutes));
    return QStringLiteral("Reminder: ") + content;
}

json reminder_reason() {
    return json{{"kind", "reminder"},   {"headline", kReminderHeadline}, {"detail", kReminderDetail},
                {"app", ""},            {"pattern", ""},                 {"window_title", ""},
                {"allow", false}};
}

ReminderFiring::ReminderFiring(dashboard::PageHost& window, ReminderStore* store, FiringSurfaces surfaces)
    : QObject(&window.widget()), window_(window), store_(store), s_(std::move(surfaces)) {
    setObjectName(QString::fromLatin1(kFiringName));
}

void ReminderFiring::fire_due_reminders(const std::vector<Reminder>& due) {
    if (!store_) return;
    in_round_ = true;
    card_this_round_ = false;
    std::string fallback = "capsule";
    if (ConfigManager* config = window_.config()) {
        try {
            fallback = normalise_fire_mode(settings::reminder_fire_mode.get(*config));
        } catch (...) {
            log_caught("reminders: read the fire mode");
        }
    }
    for (const Reminder& r : due) {
        std::string mode = lower_trimmed(r.fire_mode);
        if (mode.empty() || mode == "default") mode = fallback;
        Shown shown = Shown::Nothing;
        double until = 0;
        try {
            shown = fire_one_reminder(r, mode, &until);
        } catch (...) {
            // Retired all the same, so it cannot fail again every minute.
            log::infof("fire_one_reminder failed: %s", caught_kind());
        }
        try {
            if (shown == Shown::QuietUntil) {
                const double minutes = std::max(1.0, (until - orvane::now()) / 60.0);
                store_->snooze(r.id, minutes);
                log::infof("Reminder %s waits out the quiet (%d min)", r.id, static_cast<int>(std::ceil(minutes)));
                continue;
            }
            if (!store_->reschedule_repeat(r.id)) store_->mark_fired(r.id);
        } catch (...) {
            log_caught("reminders: retire a fired reminder");
        }
    }
    in_round_ = false;
    card_this_round_ = false;
}

ReminderFiring::Shown ReminderFiring::fire_one_reminder(const Reminder& r, const std::string& mode,
                                                        double* quiet_until) {
    const QString content = QString::fromStdString(r.content).trimmed();
    if (content.isEmpty()) return Shown::Nothing;
    if (ConfigManager* config = window_.config()) {
        const double now = orvane::now();
        if (quiet::is_muted(*config, quiet::REMINDERS, now)) {
            const double end = quiet::all_muted(*config) ? 0.0 : quiet::timer_until(*config, quiet::REMINDERS, now);
            if (end > now) {
                if (quiet_until) *quiet_until = end;
                return Shown::QuietUntil;
            }
            log::infof("Reminder %s not shown: reminders are quiet", r.id);
            return Shown::QuietForGood;
        }
    }
    const QString message = format_reminder_message(r, QString::fromStdString(r.content));
    try {
        window_.ui().play_sound(kReminderSound, window_.config());
    } catch (...) {
        log_caught("reminders: the bell");
    }
    QString channel;
    if (mode == "tray") channel = fire_reminder_tray(message);
    else if (mode == "toast") channel = fire_reminder_toast(message);
    else if (mode == "capsule") channel = fire_reminder_capsule(message);
    else channel = fire_reminder_overlay(message);
    log::infof("Reminder fired: id=%s mode=%s channel=%s", r.id, mode, channel.toStdString());
    return Shown::Yes;
}

QString ReminderFiring::fire_reminder_capsule(const QString& message) {
    surfaces::CapsuleOptions o;
    o.accent = QString::fromLatin1(kReminderAccent);
    o.action_label = QStringLiteral("View");
    dashboard::HostPtr w(&window_);
    o.on_action = [w] {
        if (w) w->show_and_raise();
    };
    o.duration_ms = kReminderCapsuleMs;
    bool shown = false;
    try {
        shown = window_.ui().capsule(message, o) != nullptr;
    } catch (...) {
        log_caught("reminders: the capsule");
    }
    return shown ? QStringLiteral("capsule") : fire_reminder_toast(message);
}

QString ReminderFiring::fire_reminder_overlay(const QString& message) {
    bool held = card_this_round_;
    if (!held && s_.card_held) {
        try {
            held = s_.card_held();
        } catch (...) {
            log_caught("reminders: ask the card's host");
        }
    }
    // A held card would never show, so the capsule carries it instead.
    if (held) return fire_reminder_capsule(message);
    bool sent = false;
    try {
        sent = s_.card && s_.card(message, QStringLiteral("encourage"), reminder_reason());
    } catch (...) {
        log_caught("reminders: the nudge card");
    }
    if (!sent) return fire_reminder_toast(message);
    card_this_round_ = in_round_;
    return QStringLiteral("card");
}

QString ReminderFiring::fire_reminder_toast(const QString& message) {
    try {
        surfaces::SayOptions top;
        top.position = QStringLiteral("top");
        window_.ui().say(&window_.widget(), message, top);
    } catch (...) {
        log_caught("reminders: the toast");
    }
    return QStringLiteral("toast");
}

QString ReminderFiring::fire_reminder_tray(const QString& message) {
    bool shown = false;
    try {
        shown = s_.tray && s_.tray(QString::fromLatin1(kReminderTrayTitle), message, kReminderTrayMs);
    } catch (...) {
        log_caught("reminders: the tray balloon");
    }
    return shown ? QStringLiteral("tray") : fire_reminder_toast(message);
}

ReminderFiring* install_reminder_firing(dashboard::PageHost& window, ReminderStore* store, FiringSurfaces surfaces) {
    if (ReminderFiring* old = reminder_firing_of(window)) delete old;
    auto* firing = new ReminderFiring(window, store, std::move(surfaces));
    window.attach_reminder_toast(*firing, *firing);
    return firing;
}

ReminderFiring* reminder_firing_of(dashboard::PageHost& window) {
    return window.widget().findChild<ReminderFiring*>(QString::fromLatin1(kFiringName), Qt::FindDirectChildrenOnly);
}

}  // namespace orvane::gui::reminders
