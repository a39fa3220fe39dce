// The developer previews of surfaces that normally wait for a hotkey, a
// time or an event: each puts one surface of another area on screen now,
// feeds it a sample where it needs one, replays a sequence on timers or
// says what the surface answered.  Nothing here changes the person's data
// except the auto-complete answers, the seeded dictation history, the
// companion-change test and the test tone's file.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "gui/developer/dev_probes/dev_outlets.h"
#include "gui/day/startup_appearance/startup_appearance.h"

#include <QWidget>

namespace orvane {
class ConfigManager;
class DictationHistory;
class MissionStore;
struct DailyMission;
}  // namespace orvane

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::dev_probes {

inline constexpr char DEV_LONG_TOAST[] =
    "This is a long toast, about as long as the All features tip. It wraps at a fixed width now and stays until it "
    "has been read, about eight seconds for this one.";
extern const std::vector<QString> DEV_FLOATING_MESSAGES;
// (message, button label); an empty label means no button.
extern const std::vector<std::pair<QString, QString>> DEV_ANYWHERE_MESSAGES;
inline constexpr int DEV_ANYWHERE_DELAY_MS = 3000;

// The test tone: A4 for 1.3 s, mono 16-bit at 44100 Hz, a 50 ms ramp at
// each end.
inline constexpr char TONE_FILE[] = "_dev_tone_a4.wav";
inline constexpr int TONE_RATE = 44100;
inline constexpr int TONE_FRAMES = 57330;
inline constexpr int TONE_RAMP = 2205;
// Sample i of the tone.
std::int16_t tone_sample(int i);
// The whole WAV file (44-byte header and the samples, little-endian).
QByteArray tone_wav();
// Writes the tone into `folder` unless it is there already; its path.
// Throws std::runtime_error when the folder or the file cannot be made.
QString ensure_tone_file(const QString& folder);

// The companion's schedule today, six lines, from the configuration's
// chat_widget and settings sections, for a weekday (Monday 0).
QString companion_schedule_text(const json& chat_widget, const json& settings, int weekday);

// What a press of the export question's preview shows, for its answer.
QString export_choice_text(const std::optional<bool>& include);

struct PreviewSources {
    QPointer<QWidget> window;
    ConfigManager* config = nullptr;
    // The anywhere tools and the window's own openers; an empty one leaves
    // its button doing nothing.
    std::function<void()> show_quick_add;
    std::function<void()> show_helm;
    std::function<void()> start_screenshot_assist;
    std::function<void()> show_clipboard;
    std::function<void()> show_text_transform;
    std::function<void()> start_write_into_field;
    std::function<void()> open_snippet_manager;
    std::function<void()> open_deck_generator;
    std::function<void()> open_find_deck;
    // A Rera of the preview's own over the configuration and the stores,
    // summoned, for when the hook is absent or fails; and its animated
    // dismissal.
    std::function<QWidget*()> make_helm;
    std::function<void(QWidget* helm)> dismiss_own_helm;
    // The Rera's animated dismissal when it is up; the floating companion
    // window's collapsed bubble; a sample nudge card, shown, which the
    // person dismisses (the motion showcase's steps).
    std::function<void()> dismiss_helm;
    std::function<void()> show_chat_bubble;
    std::function<QWidget*(const QString& message)> show_sample_nudge;
    // The companion's change dispatcher (may throw).
    std::function<void(const json& changes)> apply_ai_changes;
    // The mission-complete celebration over the window.
    std::function<void()> celebrate;
    // Today's mission store; the question of an auto-complete.
    MissionStore* missions = nullptr;
    std::function<void(const QString& id, const QString& title, std::function<void(const QString&)> yes,
                       std::function<void(const QString&)> opt_out)>
        ask_autocomplete;
    // The export question: include, leave out, or nothing (cancelled).
    std::function<std::optional<bool>()> ask_export;
    // The dictation history store (null: none) and its window.
    std::function<DictationHistory*()> dictation_history;
    std::function<void()> open_dictation_history;
    // The learning store's media folder (empty: no store) and the ambient card.
    std::function<QString()> media_dir;
    std::function<bool(const json& card)> show_ambient_card;
    // The log-on replay: the start-up routine's surfaces, what hides the
    // window and the companion window, and the window's Plan today.
    std::function<startup_appearance::Surfaces()> startup_surfaces;
    std::function<void()> hide_windows;
    std::function<void()> plan_today;
    // The feedback form over the window with no backend address, run
    // modally; `after_start` runs once its own event loop turns.
    std::function<void(std::function<void(QWidget* form)> after_start)> run_feedback_form;
    // The four header pop-outs, in their order.
    std::function<void()> open_feedback;
    std::function<void()> open_features;
    std::function<void()> open_palette;
    std::function<void()> open_inbox;
    // Today's weekday, Monday 0; always given (the window's: the local
    // date).
    std::function<int()> weekday;

    template <class Census>
    void describe(Census& c) const {
        c.required("show_quick_add", show_quick_add);
        c.required("show_helm", show_helm);
        c.required("start_screenshot_assist", start_screenshot_assist);
        c.required("show_clipboard", show_clipboard);
        c.required("show_text_transform", show_text_transform);
        c.required("start_write_into_field", start_write_into_field);
        c.required("open_snippet_manager", open_snippet_manager);
        c.required("open_deck_generator", open_deck_generator);
        c.required("open_find_deck", open_find_deck);
        c.required("make_helm", make_helm);
        c.required("dismiss_own_helm", dismiss_own_helm);
        c.required("dismiss_helm", dismiss_helm);
        c.required("show_chat_bubble", show_chat_bubble);
        c.required("show_sample_nudge", show_sample_nudge);
        c.required("apply_ai_changes", apply_ai_changes);
        c.required("celebrate", celebrate);
        c.required("ask_autocomplete", ask_autocomplete);
        c.required("ask_export", ask_export);
        c.required("dictation_history", dictation_history);
        c.required("open_dictation_history", open_dictation_history);
        c.required("media_dir", media_dir);
        c.required("show_ambient_card", show_ambient_card);
        c.required("startup_surfaces", startup_surfaces);
        c.required("hide_windows", hide_windows);
        c.required("plan_today", plan_today);
        c.required("run_feedback_form", run_feedback_form);
        c.required("open_feedback", open_feedback);
        c.required("open_features", open_features);
        c.required("open_palette", open_palette);
        c.required("open_inbox", open_inbox);
        c.required("weekday", weekday);
    }
};

class SurfacePreviews : public QObject {
    Q_OBJECT
public:
    // The short messages, the alert, the end-of-day dialog and the timers go
    // through `ui`.
    SurfacePreviews(controls::UiPorts& ui, PreviewSources sources, DevOutlets outlets, QObject* parent = nullptr);

    void preview_quick_add();
    void preview_helm();
    void test_companion_changes();
    void preview_celebrations();
    void showcase_motion();
    void preview_shutdown_ritual();
    void preview_rewrite_selection();
    void preview_selection_actions();
    void preview_autocomplete_confirm();
    void preview_screenshot_assist();
    void preview_clipboard();
    void companion_schedule_today();
    void preview_dictation_history();
    void preview_export_choice();
    void preview_text_transform();
    void preview_write_into_field();
    void preview_deck_generator();
    void preview_find_deck();
    void open_snippet_manager();
    void show_long_toast();
    void show_floating_message();
    void say_wherever();
    void preview_audio_card();
    void sim_logon_start(const std::string& mode);
    void open_every_panel();
    void feedback_thanks();

    PreviewSources& sources() { return src_; }
    QWidget* rewrite_popup() const { return rewrite_popup_; }
    QWidget* own_helm() const { return helm_; }
    QWidget* selection_actions_popup() const { return selection_actions_popup_; }

private:
    void call(const std::function<void()>& hook, const char* what);
    // Says `message` at the top of the screen, where the person looks, with
    // a button when `label` is given.
    void say_top(const QString& message, const QString& label, std::function<void()> pressed);

    controls::UiPorts& ui_;
    PreviewSources src_;
    DevOutlets out_;
    int long_toast_n_ = 0;
    int floating_n_ = 0;
    int anywhere_n_ = 0;
    QPointer<QWidget> rewrite_popup_;
    QPointer<QWidget> sample_overlay_;
    QPointer<QWidget> helm_;
    QPointer<QWidget> selection_actions_popup_;
};

inline constexpr char SHOWCASE_NUDGE[] =
    "Showcase: this is a sample distraction overlay so you can see the slide-up fade-in and the symmetric fade-out "
    "exit. Click any button to dismiss.";

// The samples the two selection popups preview.
inline constexpr char REWRITE_SAMPLE[] = "This is some sample selected text that you can rewrite in a different tone.";
inline constexpr char SELECTION_SAMPLE[] =
    "Could you send me the quarterly report by Friday? Write to sam@example.com if anything is missing. We spent "
    "$1,240 last quarter, and the order was 12 * 34.";

}  // namespace orvane::gui::dev_probes
