// The Companion category of the Settings page: NUDGES & BLOCKING, AI
// BEHAVIOR, the COMPANION check-ins with their own Save, CUSTOM RULES and
// SOUNDS.  (AI MODE stands first in the category; its body belongs to the
// AI mode area.)
//
// Every control is bound to its registry entry through the page, so it
// shows the file when the page is built, writes on change through autosave
// (a few quietly, as their rows say) and follows a change made elsewhere.
// The check-in controls are the exception: they write nothing until Save,
// and Save writes only what the person changed.
//
// The section reaches the window only through CompanionWindow; a hook left
// empty disables its button (the adaptive review, the companion activity,
// the sound previews) or falls back to a plain autosave (the co-working and
// Take-a-breath switches).  GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QVBoxLayout;
class QWidget;

namespace orvane::ai {
class ProfileStore;
}
namespace orvane::gui::surfaces {
class CollapsibleSection;
}

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::settings_page {

class SettingsPage;
struct SettingsServices;

inline constexpr char kNudgesTitle[] = "NUDGES & BLOCKING";
inline constexpr char kAiBehaviorTitle[] = "AI BEHAVIOR";
inline constexpr char kCompanionTitle[] = "COMPANION";
inline constexpr char kCustomRulesTitle[] = "CUSTOM RULES";
inline constexpr char kSoundsTitle[] = "SOUNDS";

inline constexpr char kBrutalWarning[] =
    "Fair warning: Brutal mode will insult you. Constantly. It's a bit, and it never touches who you are as a "
    "person, but it will NOT be nice about your slacking. Thick skin required.";
inline constexpr char kRoastToast[] = "Roast mode is on. Genuinely excited to see what you call 'working' today.";
inline constexpr char kClingyToast[] = "Clingy girlfriend mode is on. So you'll still look at me sometimes... right? Right??";
inline constexpr char kBrutalToast[] = "Brutal mode is on. Enjoy this sentence. It's the nicest one you're getting.";
inline constexpr char kCheckinsSavedToast[] = "Got it - I've saved that.";
inline constexpr char kNoSeparateLimit[] = "No separate limit";

// The sound each preview button plays, in button order.
struct SoundPreview {
    const char* label;
    const char* sound;
};
inline constexpr std::array<SoundPreview, 4> kSoundPreviews{{
    {"Mission complete", "mission_complete"},
    {"Reminder bell", "reminder_bell"},
    {"Capture chime", "subtle_chime"},
    {"Notification ping", "notification_ping"},
}};

// What the sections use of the window and of the areas that own the
// operations their buttons start.
struct CompanionWindow {
    // Both AI engines drop their model client (rebuilt at their next call).
    std::function<void()> invalidate_ai_clients;
    // Refills the privacy card; empty while there is none.
    std::function<void()> refresh_privacy_status;
    // The buttons' operations; empty disables the button.
    std::function<void()> open_adaptive_review;
    std::function<void()> open_companion_activity;
    std::function<void(const QString& sound)> preview_sound;
    // The co-working and Take-a-breath switches: each writes its key and
    // shows or hides its button at once.  Empty: the key is autosaved.
    std::function<void(bool on)> on_cowork_toggle;
    std::function<void(bool on)> on_calm_down_toggle;
    // Brings the floating companion forward; nothing when there is none.
    std::function<void()> show_chat_widget_now;
    // Told after Save, so the check-in timer reads the new schedule.
    std::function<void()> schedule_saved;
    // The permanent allow-list: its rows go into the holder the section
    // hands over, and are rebuilt at build and on every profile change.
    std::function<void(QVBoxLayout* holder)> set_custom_rules_container;
    std::function<void()> refresh_custom_rules_list;
    ai::ProfileStore* profiles = nullptr;

    // The window gives every one of them, co-working and Take a breath
    // once they exist (a test leaves out what it does not watch).
    template <class Census>
    void describe(Census& c) const {
        c.required("invalidate_ai_clients", invalidate_ai_clients);
        c.required("refresh_privacy_status", refresh_privacy_status);
        c.required("open_adaptive_review", open_adaptive_review);
        c.required("open_companion_activity", open_companion_activity);
        c.required("preview_sound", preview_sound);
        c.required("on_cowork_toggle", on_cowork_toggle);
        c.required("on_calm_down_toggle", on_calm_down_toggle);
        c.required("show_chat_widget_now", show_chat_widget_now);
        c.required("schedule_saved", schedule_saved);
        c.required("set_custom_rules_container", set_custom_rules_container);
        c.required("refresh_custom_rules_list", refresh_custom_rules_list);
        c.required("profiles", profiles);
    }
};

class CompanionSettings : public QObject {
    Q_OBJECT
public:
    // Its toasts go through `ui`, over the page's window.
    CompanionSettings(controls::UiPorts& ui, CompanionWindow window, QObject* parent = nullptr);

    // Puts the five builders into the page's table of sections.
    void install(SettingsServices& services);

    surfaces::CollapsibleSection* make_nudges_section(SettingsPage& page, QWidget* parent);
    surfaces::CollapsibleSection* make_ai_behavior_section(SettingsPage& page, QWidget* parent);
    surfaces::CollapsibleSection* make_companion_checkin_section(SettingsPage& page, QWidget* parent);
    surfaces::CollapsibleSection* make_custom_rules_section(SettingsPage& page, QWidget* parent);
    surfaces::CollapsibleSection* make_sounds_section(SettingsPage& page, QWidget* parent);

    // The check-in section's Save: writes what the person changed there,
    // repaints the notes, confirms with a toast and tells the check-in
    // timer.  False before the section is built.
    bool save_chat_widget_settings();

    CompanionWindow& window() { return w_; }

    // The controls, for the window and tests.
    struct Controls {
        // NUDGES & BLOCKING
        QPointer<QComboBox> check_interval, screenshot_monitor, warn_after, close_after, snooze;
        QPointer<QCheckBox> every_monitor;
        QPointer<QComboBox> strictness, persona;
        QPointer<QLabel> brutal_warning, limit_pointer;
        QPointer<QCheckBox> firmness, encouragement;
        QPointer<QComboBox> checkin_frequency;
        QPointer<QCheckBox> busy_wait, immersion, churn, auto_enforce;
        QPointer<QComboBox> reprieve_per_day;
        QPointer<QSpinBox> reprieve_count, reprieve_per_task;
        QPointer<QWidget> reprieve_row;
        // AI BEHAVIOR
        QPointer<QCheckBox> vision_chat;
        QPointer<QComboBox> adaptive_mode;
        QPointer<QPushButton> review_suggestions;
        QPointer<QComboBox> action_mode;
        QPointer<QPushButton> view_activity;
        QPointer<QCheckBox> reflection;
        QPointer<QTimeEdit> reflection_time;
        QPointer<QCheckBox> compassion, weekly_retro;
        QPointer<QComboBox> retro_day;
        QPointer<QCheckBox> rhythm, cowork, cowork_check_in, cowork_suggestions, calm_down;
        // COMPANION
        QPointer<QCheckBox> companion_enabled, checkins;
        QPointer<QComboBox> checkin_interval, active_from, active_to;
        std::array<QPointer<QCheckBox>, 7> days;
        QPointer<QWidget> days_row;
        QPointer<QPushButton> save, pop_out;
        // CUSTOM RULES
        QPointer<QWidget> custom_rules_holder;
        // SOUNDS
        QPointer<QCheckBox> sounds;
        std::array<QPointer<QPushButton>, 4> previews;
    };
    const Controls& controls() const { return c_; }

private:
    surfaces::CollapsibleSection* new_section(const QString& title, QWidget* parent) const;
    void toast(bool success, const QString& text);
    void on_reprieve_changed();
    void show_reprieve_state();
    void on_persona_changed();
    void show_brutal_warning();
    void on_vision_chat_changed();

    controls::UiPorts& ui_;
    CompanionWindow w_;
    QPointer<SettingsPage> page_;
    Controls c_;
};

}  // namespace orvane::gui::settings_page
