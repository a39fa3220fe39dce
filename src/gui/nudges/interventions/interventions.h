// The intervention handlers: every signal of the activity monitor that the
// person should see arrives here on the GUI thread and becomes a nudge card,
// a capsule, a message where the person is looking or the self-care break;
// the answers go back as a snooze or reset on the monitor, a close at the
// end of an auto-enforce countdown, an allow entry a reply taught, and an
// activity event.
//
// The application object owns one Interventions and connects the monitor's
// signals to it.  Everything it touches outside itself comes in through the
// slots below (the monitor, the main window's later parts, the surfaces),
// so tests drive it with recording stand-ins.  Every handler catches what
// it calls, logs the failure by kind and goes on.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "gui/nudges/overlay/overlay_window.h"
#include "gui/nudges/self_care_overlay/self_care_overlay.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/toolkit/surfaces/say.h"
#include "monitor/enforcer.h"

namespace orvane {
class ConfigManager;
class MissionStore;
class MonitorThread;
}  // namespace orvane
namespace orvane::ai {
class AIEngine;
class ConversationStore;
class ProfileStore;
}  // namespace orvane::ai
namespace orvane::gui::controls {
class UiPorts;
}
namespace orvane::gui::learned_rules {
class LearnedRules;
}

namespace orvane::gui::interventions {

inline constexpr int ENFORCE_COUNTDOWN_MS = 20000;
inline constexpr double AUTO_ENFORCE_GAP_S = 300.0;
inline constexpr int SELF_CARE_SNOOZE_MS = 300000;
inline constexpr int AUTOCOMPLETE_RETRY_MS = 60000;
inline constexpr int AUTOCOMPLETE_MAX_RETRIES = 5;
inline constexpr int MIN_PATTERN_CHARS = 3;
inline constexpr char ENFORCE_ACCENT[] = "#FF6B6B";
inline constexpr char FAILED_CLOSE_ACCENT[] = "#F2C230";

inline constexpr char ENFORCE_TEXT[] =
    "You're still on %1 and off your mission. Closing it in 20 seconds. Save anything now.";
inline constexpr char GIVE_ME_2[] = "Give me 2 minutes";
inline constexpr char CLOSE_IT_NOW[] = "Close it now";
inline constexpr char CLOSED_BACK[] = "Closed %1. Back to the mission.";
inline constexpr char STILL_RUNNING[] = "I tried to close %1, but it's still running.";
inline constexpr char BREAK_SAID[] = "Nice, that's your %1 break today.";
inline constexpr char TAKE_A_BREATH[] = "Take a breath";
inline constexpr char OPEN_TODAY[] = "Open Today";
inline constexpr char PICK_UP[] = "Pick up right where you left off.";
inline constexpr char WIND_DOWN_TEXT[] = "That's the screen time you asked for today. Land the plane.";
inline constexpr char WRAP_UP[] = "Wrap up the day";
inline constexpr char TIME_BLOCKS_TEXT[] = "That was the last block. Day plan complete.";
inline constexpr char CHURN_TEXT[] =
    "You've bounced between %1 apps in %2 minutes. Want a 15 minute single window sprint?";
inline constexpr char START_SPRINT[] = "Start the sprint";
inline constexpr char TURN_OFF[] = "Turn this off";
inline constexpr char CHURN_OFF_TEXT[] =
    "Okay, no more app-switching nudges. Turn them back on any time in Settings.";
inline constexpr char TRIGGERED_FALLBACK[] = "Here's the notification you asked for.";
inline constexpr char MARKED_DONE[] = "Marked done: \u201c%1\u201d  \u2713";
inline constexpr char OPTED_OUT[] = "Got it, I won't offer to auto-complete that one again.";
inline constexpr char ALWAYS_ALLOW[] = "Always allow";
inline constexpr char ASK_ALWAYS[] = "Want me to always allow %1?";

// "1st", "2nd", "3rd", "4th", "11th", "21st", "111th".
QString ordinal(int n);
// The welcome-back capsule's text from its record.
QString welcome_back_text(const json& record);
// The away-resumed capsule's text.
QString away_resumed_text(double minutes);

// What the handlers ask of the monitor.  An empty slot does nothing (and
// answers nothing, false or "still running").
struct MonitorOps {
    std::function<void(int minutes)> snooze_current_app;
    std::function<void()> reset_current_app;
    std::function<std::optional<std::string>()> last_app;
    std::function<KillResult(const std::string& pattern)> kill_app;
    std::function<bool(const std::string& name)> still_running;
    // Sets the stamp the monitor keeps its auto-enforce countdowns apart by.
    std::function<void(double epoch)> set_last_enforce_at;
    std::function<void(int minutes)> snooze_wind_down;
    std::function<bool()> in_call;
    std::function<bool()> foreground_fullscreen;
    // Holds drift nudges on an activity the person meant ("I meant to do
    // this" on a card): the minutes granted.
    overlay::DriftHold hold_drift;

    template <class Census>
    void describe(Census& c) const {
        c.required("snooze_current_app", snooze_current_app);
        c.required("reset_current_app", reset_current_app);
        c.required("last_app", last_app);
        c.required("kill_app", kill_app);
        c.required("still_running", still_running);
        c.required("set_last_enforce_at", set_last_enforce_at);
        c.required("snooze_wind_down", snooze_wind_down);
        c.required("in_call", in_call);
        c.required("foreground_fullscreen", foreground_fullscreen);
        c.required("hold_drift", hold_drift);
    }
};
// The running monitor's operations; `set_last_enforce_at` comes from the
// drift judgement that keeps the stamp.
MonitorOps monitor_ops(MonitorThread* monitor, std::function<void(double)> set_last_enforce_at = {});

// What the main window and the areas made after the handlers offer; empty:
// nothing.
struct ShellHooks {
    std::function<void()> open_today;  // shows the window and its Today page
    std::function<void()> wrap_up_the_day;
    std::function<void()> open_calm_down_dialog;
    std::function<void(const json& changes)> apply_ai_changes;
    std::function<bool()> last_ai_apply_ok;
    std::function<void(int count)> set_breaks_today;
    std::function<void(const std::string& event)> track_usage;
    std::function<void(const QString& sound)> play;
    // The browser extension offer.
    QString offer_text, offer_action, offer_dismiss, offer_dismissed_toast;
    std::function<bool()> may_offer_extension;
    std::function<void()> mark_extension_offered;
    std::function<void()> dismiss_extension_offer;
    std::function<void()> open_get_extension;
    // One auto-complete question (shown one at a time by the Today page).
    std::function<void(const QString& id, const QString& title, std::function<void()> confirm,
                       std::function<void()> opt_out)>
        ask_autocomplete;
    // Opens the chat on a nudge card (the card's "Talk about it").
    std::function<void(overlay::OverlayWindow* card)> open_chat;

    template <class Census>
    void describe(Census& c) const {
        c.required("open_today", open_today);
        c.required("wrap_up_the_day", wrap_up_the_day);
        c.required("open_calm_down_dialog", open_calm_down_dialog);
        c.required("apply_ai_changes", apply_ai_changes);
        c.required("last_ai_apply_ok", last_ai_apply_ok);
        c.required("set_breaks_today", set_breaks_today);
        c.required("track_usage", track_usage);
        c.required("play", play);
        c.required("may_offer_extension", may_offer_extension);
        c.required("mark_extension_offered", mark_extension_offered);
        c.required("dismiss_extension_offer", dismiss_extension_offer);
        c.required("open_get_extension", open_get_extension);
        c.required("ask_autocomplete", ask_autocomplete);
        c.required("open_chat", open_chat);
    }
};

// The windows the handlers put up (the program's: real_nudge_card and
// real_self_care), each handed the handlers' UI ports; the capsules and
// said messages go through the UI ports.
struct Surfaces {
    std::function<overlay::OverlayWindow*(controls::UiPorts& ui, overlay::CardInputs inputs)> make_card;
    std::function<self_care::SelfCareOverlay*(controls::UiPorts& ui, const QString& kind, const QString& message)>
        make_self_care;

    template <class Census>
    void describe(Census& c) const {
        c.required("make_card", make_card);
        c.required("make_self_care", make_self_care);
    }
};

overlay::OverlayWindow* real_nudge_card(controls::UiPorts& ui, overlay::CardInputs inputs);
self_care::SelfCareOverlay* real_self_care(controls::UiPorts& ui, const QString& kind, const QString& message);

struct Inputs {
    ConfigManager* config = nullptr;
    MissionStore* missions = nullptr;
    ai::ProfileStore* profiles = nullptr;
    ai::ConversationStore* conversation = nullptr;
    std::shared_ptr<ai::AIEngine> ai;
    QWidget* window = nullptr;  // the main window: the parent of what is said
    learned_rules::LearnedRules* learned = nullptr;
    MonitorOps monitor;
    ShellHooks shell;
    Surfaces surfaces;

    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("missions", missions);
        c.required("profiles", profiles);
        c.required("conversation", conversation);
        c.required("ai", ai);
        c.required("window", window);
        c.required("learned", learned);
        c.part("monitor", monitor);
        c.part("shell", shell);
        c.part("surfaces", surfaces);
    }
};

class Interventions : public QObject {
    Q_OBJECT
public:
    // The capsules and said messages go through `ui`, which outlives the
    // handlers.
    Interventions(controls::UiPorts& ui, Inputs inputs, QObject* parent = nullptr);
    ~Interventions() override;

    // Connects every monitor signal to its handler (queued).  Any object
    // with the monitor's signals will do (tests use a fake).
    void connect_monitor(QObject* monitor);
    // The block countdown driver's close-now, once it started.
    void set_close_now(std::function<bool(const std::string& key)> close_now) { close_now_ = std::move(close_now); }

    Inputs& inputs() { return in_; }
    controls::UiPorts& ui() const { return ui_; }
    bool overlays_suppressed();
    // Whether a card asked for now without force would be held back: a call
    // or a full-screen window, quiet nudges, or within the spacing between
    // nudges.  Stamps nothing.
    bool card_held();
    bool say_wherever(const QString& message, const QString& kind = QStringLiteral("info"),
                      const QString& position = {}, const QString& action_label = {},
                      std::function<void()> action = {});

    // The open cards, oldest first.
    std::vector<overlay::OverlayWindow*> active_overlays() const;
    bool enforce_pending() const { return enforce_pending_; }
    // The countdown on screen is the developer's preview (it closes nothing).
    bool enforce_dry_run() const { return enforce_dry_run_; }
    bool enforce_resolved() const { return enforce_resolved_; }
    QTimer* enforce_timer() const { return enforce_timer_; }
    self_care::SelfCareOverlay* self_care_card() const { return self_care_; }

public slots:
    void show_overlay(const QString& message, const QString& severity, const orvane::json& reason);
    void on_enforce_countdown(const QString& app, const QString& pattern, const QString& message);
    // The same countdown as a dry run: its close, whether pressed or at the
    // end, closes nothing and only logs; a reprieve still counts against
    // today's allowance.  False (nothing shown) while a countdown is on
    // screen already.
    bool preview_enforce_countdown(const QString& app, const QString& pattern, const QString& message);
    void on_self_care(const QString& kind, const QString& message);
    void on_calm_down_suggestion(const QString& message);
    void on_welcome_back(const orvane::json& record);
    void on_away_resumed(double minutes);
    void on_wind_down_finished(int snoozes_left);
    void on_time_blocks_finished();
    void on_churn_detected(int apps, int minutes);
    void on_browser_extension_offer(bool force = false);
    void on_triggered_nudge(const QString& message);
    void on_confirm_autocomplete(const orvane::json& candidates, int retry = 0);

public:
    // A card's answers (the card's signals land here; tests call them).
    void on_dismiss(const json& record, const QString& kind);
    void on_response(const QString& text, int snooze_minutes, const QString& reasoning, bool honors_mission,
                     const QString& rule_scope, const QString& rule_pattern, const QString& rule_rationale);
    // The auto-enforce countdown's two ends.
    void enforce_close();
    void enforce_reprieve();
    // A break taken: the count said.
    int record_self_care_break();
    void ac_complete(const QString& task_id);
    void ac_opt_out(const QString& task_id);

private:
    bool capsule(const QString& text, const surfaces::CapsuleOptions& options);
    void track(const std::string& event);
    void play(const QString& sound);
    bool muted(const char* type);
    bool start_enforce(const QString& app, const QString& pattern, bool dry_run);
    void learn_rule(const QString& text, const QString& scope, const QString& pattern, const QString& rationale);

    controls::UiPorts& ui_;
    Inputs in_;
    std::vector<QPointer<overlay::OverlayWindow>> overlays_;
    std::function<bool(const std::string&)> close_now_;
    bool enforce_pending_ = false;
    bool enforce_resolved_ = false;
    bool enforce_dry_run_ = false;
    QString enforce_app_, enforce_pattern_, enforce_task_;
    QTimer* enforce_timer_ = nullptr;
    QPointer<self_care::SelfCareOverlay> self_care_;
};

}  // namespace orvane::gui::interventions
