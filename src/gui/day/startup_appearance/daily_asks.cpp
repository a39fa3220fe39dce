#include "gui/day/startup_appearance/daily_asks.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <typeinfo>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/daily_reminders.h"
#include "core/log.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/day/startup_appearance/start_queue.h"

namespace orvane::gui::startup_appearance {

namespace {

// The fact's answer; a failing one reads as false.
template <class F>
bool holds(F&& fact) {
    try {
        return fact();
    } catch (...) {
        return false;
    }
}

}  // namespace

DailyAsks::DailyAsks(ConfigManager& config, AskFacts& facts, controls::UiPorts& ui, QObject* parent)
    : QObject(parent), config_(config), facts_(facts), ui_(ui) {}

void DailyAsks::start() {
    if (timer_) return;
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("dailyAsksTimer"));
    timer_->setInterval(daily_reminders::CHECK_EVERY_MS);
    connect(timer_, &QTimer::timeout, this, &DailyAsks::check);
    timer_->start();
}

bool DailyAsks::can_ask_now() const {
    if (QApplication::activeModalWidget()) return false;
    // The test failing does not hold the ask back.
    return !holds([this] { return facts_.overlays_suppressed(); });
}

bool DailyAsks::condition(const std::string& name) const {
    if (name == "finish_setup") {
        std::string mode = "hosted";
        try {
            const json v = config_.get({"auth_mode"});
            if (v.is_string()) mode = v.get<std::string>();
        } catch (...) {
            mode = "hosted";
        }
        return daily_reminders::ai_setup_needed(holds([this] { return facts_.onboarded(); }), mode,
                                                [this] { return facts_.can_serve(); });
    }
    if (name == "no_mission")
        return holds([this] { return facts_.onboarded(); }) && !holds([this] { return facts_.has_mission_today(); });
    if (name == "sync_stuck")
        return holds([this] { return facts_.sync_ready(); }) && !holds([this] { return facts_.has_session(); });
    return false;
}

surfaces::DesktopCapsule* DailyAsks::show_capsule_of(const std::string& name) {
    surfaces::CapsuleOptions o;
    o.duration_ms = 15000;
    QString text;
    if (name == "finish_setup") {
        text = QString::fromLatin1(FINISH_SETUP_TEXT);
        o.action_label = QStringLiteral("Finish setup");
        o.on_action = [this] { facts_.open_account(); };
    } else if (name == "no_mission") {
        text = QString::fromLatin1(NO_MISSION_TEXT);
        o.action_label = QStringLiteral("Take me there");
        o.on_action = [this] { facts_.go_to_mission_box(); };
    } else if (name == "sync_stuck") {
        text = QString::fromLatin1(holds([this] { return facts_.session_expired(); }) ? SYNC_EXPIRED_TEXT
                                                                                        : SYNC_SIGNED_OUT_TEXT);
        o.accent = QStringLiteral("#F2C230");
        o.duration_ms = 16000;
        o.action_label = QStringLiteral("Sign in");
        o.on_action = [this] { facts_.open_account(); };
    } else {
        return nullptr;
    }
    return ui_.capsule(text, o);
}

bool DailyAsks::offer(const std::string& name) { return offer_capsule(name) != nullptr; }

QWidget* DailyAsks::offer_capsule(const std::string& name) { return condition(name) ? show_capsule_of(name) : nullptr; }

surfaces::DesktopCapsule* DailyAsks::reminder_capsule(const std::string& name, bool force) {
    try {
        if (!force) {
            const double last = daily_reminders::last_shown(config_, name);
            if (!daily_reminders::should_show(orvane::now(), last, condition(name))) return nullptr;
            if (!can_ask_now()) return nullptr;  // held for the next check, not spent
        }
        surfaces::DesktopCapsule* capsule = show_capsule_of(name);
        if (!capsule) return nullptr;
        daily_reminders::stamp_shown(config_, name);
        log::infof("daily reminder shown: %s%s", name, force ? " (forced)" : "");
        return capsule;
    } catch (const std::exception& e) {
        log::infof("daily reminder %s skipped: %s", name, std::string(typeid(e).name()));
        return nullptr;
    }
}

bool DailyAsks::daily_reminder(const std::string& name, bool force) { return reminder_capsule(name, force) != nullptr; }

void DailyAsks::reminder_in_turn(const std::string& name, int delay_ms) {
    if (!queue_) {
        QTimer::singleShot(delay_ms, this, [this, name] { daily_reminder(name); });
        return;
    }
    QPointer<DailyAsks> self(this);
    queue_->arm(QString::fromStdString(name), delay_ms,
                [self, name]() -> QWidget* { return self ? self->reminder_capsule(name, false) : nullptr; });
}

QWidget* DailyAsks::check_now() {
    if (QWidget* shown = reminder_capsule("finish_setup", false)) return shown;
    if (QWidget* shown = reminder_capsule("sync_stuck", false)) return shown;
    // The two once-asks answer only whether they showed: their capsule is
    // the newest one on screen.
    const std::vector<surfaces::DesktopCapsule*> before = surfaces::capsule_stack();
    const auto newest = [&before]() -> QWidget* {
        const std::vector<surfaces::DesktopCapsule*> now = surfaces::capsule_stack();
        for (auto it = now.rbegin(); it != now.rend(); ++it)
            if (std::find(before.begin(), before.end(), *it) == before.end()) return *it;
        return nullptr;
    };
    if (holds([this] { return facts_.phone_app_intro(); })) return newest();
    if (holds([this] { return facts_.review_ask(); })) return newest();
    return nullptr;
}

void DailyAsks::check() {
    if (!queue_) {
        check_now();
        return;
    }
    QPointer<DailyAsks> self(this);
    queue_->arm(QStringLiteral("once-a-day asks"), 0, [self]() -> QWidget* { return self ? self->check_now() : nullptr; });
}

}  // namespace orvane::gui::startup_appearance
