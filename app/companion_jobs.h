// The two times the companion speaks first: the timed check-in (a short
// message in the chat window, or the chat window's own judgement whether
// to check in at all) and the end-of-day reflection, written by the engine
// on a worker thread and posted into the conversation once a day.
//
// Both run on GUI-thread timers: the check-in on CheckinTimer's `due`, the
// reflection's check every five minutes from a minute after it is armed.
// The days and hours are the rules of core/companion_schedule.h.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "background_jobs.h"
#include "core/json.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::app {

inline constexpr int kReflectionCheckMs = 300000;
inline constexpr int kReflectionFirstMs = 60000;
inline constexpr char kReflectionWorker[] = "daily-reflection";

// What the check-ins and the reflection read and do; an empty slot skips
// its part.  The background-AI gate is the quiet module's over `config`.
struct CompanionServices {
    ConfigManager* config = nullptr;
    // The window in front is a private one (any failure counts as private).
    std::function<bool()> sensitive_in_front;
    // The monitor's application in front and its running seconds.
    std::function<std::optional<std::string>()> current_app;
    std::function<std::map<std::string, double>()> app_timers;
    std::function<std::vector<std::string>()> running_apps;
    // The day's parts of the context record: the distraction rows, the
    // mission (null without one) and the offers hint.
    std::function<json()> top_distractions;
    std::function<json()> recurring_distractions;
    std::function<json()> today_mission;
    std::function<std::string()> proposal_prefs;
    // The chat window.
    std::function<void(const json& context)> update_context;
    std::function<void(const json& context)> consider_check_in;
    std::function<void()> show_chat;
    std::function<void(const QString& text)> add_companion_bubble;
    // The reflection: the engine's message (blocks; nothing when it has
    // none), and adding a companion message to the conversation.
    std::function<std::optional<std::string>()> reflection_message;
    std::function<void(const std::string& text)> add_assistant_message;
    std::function<void(std::function<void()>)> run_on_main;

    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("sensitive_in_front", sensitive_in_front);
        c.required("current_app", current_app);
        c.required("app_timers", app_timers);
        c.required("running_apps", running_apps);
        c.required("top_distractions", top_distractions);
        c.required("recurring_distractions", recurring_distractions);
        c.required("today_mission", today_mission);
        c.required("proposal_prefs", proposal_prefs);
        c.required("update_context", update_context);
        c.required("consider_check_in", consider_check_in);
        c.required("show_chat", show_chat);
        c.required("add_companion_bubble", add_companion_bubble);
        c.required("reflection_message", reflection_message);
        c.required("add_assistant_message", add_assistant_message);
        c.required("run_on_main", run_on_main);
    }
};

class CompanionJobs : public QObject {
    Q_OBJECT
public:
    CompanionJobs(CompanionServices services, JobWorkers& workers, QObject* parent = nullptr);
    ~CompanionJobs() override;

    // The reflection check's timer (first after a minute, then every five).
    void arm();
    QTimer& reflection_timer() { return every_; }

    // One reflection check; whether a generation was started.
    bool check_daily_reflection();
    // One check-in tick; the text shown, or empty.
    QString do_check_in();
    bool within_check_in_window() const;
    json build_context() const;

    // The fixed check-in line.
    static QString check_in_text(const std::optional<std::string>& app, double seconds);

private:
    bool ai_ok() const;

    CompanionServices s_;
    JobWorkers& workers_;
    QTimer first_;
    QTimer every_;
    std::shared_ptr<std::atomic<bool>> alive_;
};

}  // namespace orvane::app
