#include "companion_jobs.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>

#include "ai/ai_state.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/companion_schedule.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/text.h"
#include "monitor/quieting.h"

namespace orvane::app {

namespace {

namespace cs = companion_schedule;

constexpr char kCheckInWithApp[] = "Hey! Quick check-in - you've been on %1 for %2 min. How's it going?";
constexpr char kCheckInPlain[] = "Hey! Quick check-in - how's your focus going?";

int minute_of(const QDateTime& t) { return t.time().hour() * 60 + t.time().minute(); }
// Monday 0.
int weekday_of(const QDateTime& t) { return t.date().dayOfWeek() - 1; }

// "HH:MM" as exactly two whole numbers; 21:00 otherwise.
int reflection_target(const std::string& text) {
    const std::string t = trim(text);
    const auto colon = t.find(':');
    const auto whole = [](const std::string& s, int hi) -> std::optional<int> {
        if (s.empty() || s.size() > 2) return std::nullopt;
        for (char c : s)
            if (c < '0' || c > '9') return std::nullopt;
        const int v = std::stoi(s);
        return v <= hi ? std::optional<int>(v) : std::nullopt;
    };
    if (colon != std::string::npos && t.find(':', colon + 1) == std::string::npos) {
        const auto h = whole(t.substr(0, colon), 23);
        const auto m = whole(t.substr(colon + 1), 59);
        if (h && m) return *h * 60 + *m;
    }
    return 21 * 60;
}

}  // namespace

CompanionJobs::CompanionJobs(CompanionServices services, JobWorkers& workers, QObject* parent)
    : QObject(parent), s_(std::move(services)), workers_(workers), alive_(std::make_shared<std::atomic<bool>>(true)) {
    first_.setSingleShot(true);
    every_.setInterval(kReflectionCheckMs);
    connect(&first_, &QTimer::timeout, this, [this] {
        check_daily_reflection();
        every_.start();
    });
    connect(&every_, &QTimer::timeout, this, [this] { check_daily_reflection(); });
}

CompanionJobs::~CompanionJobs() { alive_->store(false); }

void CompanionJobs::arm() { first_.start(kReflectionFirstMs); }

bool CompanionJobs::ai_ok() const {
    try {
        return s_.config ? quiet::background_ai_allowed(*s_.config) : true;
    } catch (...) {
        return true;
    }
}

bool CompanionJobs::check_daily_reflection() {
    if (!s_.config) return false;
    try {
        ConfigManager& config = *s_.config;
        if (!ai_ok() || !settings::daily_reflection_enabled.get(config)) return false;
        const int target = reflection_target(settings::daily_reflection_time.get(config));
        const auto start = cs::clock_minutes(json(settings::chat_widget_start_time.get(config)), "09:00");
        const auto end = cs::clock_minutes(json(settings::chat_widget_end_time.get(config)), "21:00");
        const QDateTime local = local_now();
        if (!cs::reflection_due(minute_of(local), target, start, end)) return false;
        const std::string today = local.date().toString(Qt::ISODate).toStdString();
        if (settings::last_daily_reflection_date.get(config) == today) return false;
        if (settings::pause_until.get(config) > now()) return false;
        if (!settings::chat_widget_enabled.get(config)) return false;
        if (!cs::active_day(settings::chat_widget_days.get(config), weekday_of(local))) {
            log::info("Daily reflection: not an active day, skipping.");
            return false;
        }
        if (!s_.reflection_message) return false;
        auto message = s_.reflection_message;
        auto post = s_.add_assistant_message;
        auto show = s_.show_chat;
        auto run_on_main = s_.run_on_main;
        auto alive = alive_;
        ConfigManager* cfg = s_.config;
        return workers_.start(kReflectionWorker, [message, post, show, run_on_main, alive, cfg, today] {
            std::optional<std::string> text;
            try {
                text = message();
            } catch (const std::exception& e) {
                log::infof("Daily reflection generate failed: %s", std::string(e.what()));
                return;
            }
            if (!text || trim(*text).empty()) {
                log::info("Daily reflection: no message produced.");
                return;
            }
            if (run_on_main)
                run_on_main([alive, post, show, text = *text] {
                    if (!alive->load()) return;
                    try {
                        if (post) post(text);
                        if (show) show();
                        log::info("Daily reflection posted to chat.");
                    } catch (const std::exception& e) {
                        log::warningf("Reflection post failed: %s", std::string(e.what()));
                    }
                });
            try {
                settings::last_daily_reflection_date.set(*cfg, today);
            } catch (...) {
                log_caught("daily reflection stamp");
            }
        });
    } catch (const std::exception& e) {
        log::infof("Daily reflection check failed: %s", std::string(e.what()));
        return false;
    }
}

bool CompanionJobs::within_check_in_window() const {
    if (!s_.config) return false;
    try {
        const ConfigManager& config = *s_.config;
        if (!settings::chat_widget_enabled.get(config)) return false;
        // The chat window's own test of the companion's days and hours.
        return cs::within_active_window(config, local_now());
    } catch (...) {
        log_caught("check-in window");
        return false;
    }
}

json CompanionJobs::build_context() const {
    json ctx = json::object();
    const auto part = [](const char* what, auto&& fn) {
        try {
            fn();
        } catch (...) {
            log_caught(what);
        }
    };
    part("check-in context: app", [&] {
        if (!s_.current_app) return;
        const auto app = s_.current_app();
        if (!app || app->empty()) return;
        double seconds = 0;
        if (s_.app_timers) {
            const auto timers = s_.app_timers();
            if (const auto it = timers.find(*app); it != timers.end()) seconds = it->second;
        }
        ctx["app"] = *app;
        ctx["window_title"] = "";
        ctx["time_spent_minutes"] = seconds / 60.0;
    });
    ctx["running_apps"] = json::array();
    part("check-in context: running apps", [&] {
        if (!s_.running_apps) return;
        auto apps = s_.running_apps();
        std::sort(apps.begin(), apps.end());
        ctx["running_apps"] = apps;
    });
    part("check-in context: distractions", [&] {
        if (s_.top_distractions) {
            const json rows = s_.top_distractions();
            if (rows.is_array() && !rows.empty()) ctx["top_distractions"] = rows;
        }
        if (s_.recurring_distractions) {
            const json rows = s_.recurring_distractions();
            if (rows.is_array() && !rows.empty()) ctx["recurring_distractions"] = rows;
        }
    });
    part("check-in context: mission", [&] {
        if (!s_.today_mission) return;
        const json m = s_.today_mission();
        if (!m.is_object()) return;
        ctx["main_goal"] = m.contains("main_goal") && m["main_goal"].is_string() ? m["main_goal"] : json("");
        int done = 0, total = 0;
        if (m.contains("tasks") && m["tasks"].is_array())
            for (const json& t : m["tasks"]) {
                ++total;
                if (t.is_object() && t.value("status", std::string()) == "completed") ++done;
            }
        ctx["tasks_done"] = done;
        ctx["tasks_total"] = total;
    });
    part("check-in context: offers", [&] {
        if (!s_.proposal_prefs) return;
        const std::string hint = s_.proposal_prefs();
        if (!hint.empty()) ctx["proposal_prefs"] = hint;
    });
    return ctx;
}

QString CompanionJobs::check_in_text(const std::optional<std::string>& app, double seconds) {
    if (!app || app->empty()) return QString::fromLatin1(kCheckInPlain);
    return QString::fromLatin1(kCheckInWithApp)
        .arg(QString::fromStdString(*app), QString::number(std::round(seconds / 60.0), 'f', 0));
}

QString CompanionJobs::do_check_in() {
    if (!s_.config) return {};
    try {
        if (!ai_ok() || !settings::chat_widget_checkins_enabled.get(*s_.config) || !within_check_in_window())
            return {};
        bool sensitive = true;
        try {
            sensitive = s_.sensitive_in_front ? s_.sensitive_in_front() : false;
        } catch (...) {
            sensitive = true;
        }
        if (sensitive) return {};
        const json ctx = build_context();
        if (s_.update_context) s_.update_context(ctx);
        if (settings::smart_checkins.get(*s_.config)) {
            if (s_.consider_check_in) s_.consider_check_in(ctx);
            return {};
        }
        std::optional<std::string> app;
        double minutes = 0;
        if (ctx.contains("app")) {
            app = ctx["app"].get<std::string>();
            minutes = ctx["time_spent_minutes"].get<double>();
        }
        const QString text = check_in_text(app, minutes * 60.0);
        if (s_.show_chat) s_.show_chat();
        if (s_.add_companion_bubble) s_.add_companion_bubble(text);
        return text;
    } catch (...) {
        log_caught("check-in");
        return {};
    }
}

}  // namespace orvane::app
