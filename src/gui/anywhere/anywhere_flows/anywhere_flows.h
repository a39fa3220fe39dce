// The anywhere tools' entry flows: what each global hotkey of the tools
// opens, and what its popup's requests do.  The Rera with its chips, voice
// quick capture, quick add, a question about a screen region, the
// clipboard popup, text transform, the dictation history, the companion's
// docked toggle, and the two one-time tips after start-up.
//
// One object for the life of the program, on the GUI thread: every entry
// operation, signal handler and timer here runs there (a hotkey's action
// is queued onto it by the hotkey layer).  It holds one slot per tool for
// its current popup and worker.  A tool invoked again closes its older
// popup; a worker lives in the program's live set until its thread ends,
// and its result for a popup that has gone is dropped.  A flow started by
// a hotkey answers through the floating card, never a window toast.
//
// Everything it reaches outside itself comes through FlowServices, so the
// tests drive it with recorders, a scripted engine and a manual clock.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

#include "gui/anywhere/dictation/mic_services.h"
#include "gui/toolkit/surfaces/say.h"

namespace orvane {
class BrainDumpStore;
class ClipboardHistory;
class ConfigManager;
class DictationHistory;
namespace ai {
class CaptureEngine;
class ConversationStore;
class SituationService;
}  // namespace ai
}  // namespace orvane
namespace orvane::gui::controls {
class UiPorts;
}
namespace orvane::gui::helm {
class HelmOverlay;
}
namespace orvane::gui::quick {
class QuickAddPopup;
class QuickCapturePopup;
}  // namespace orvane::gui::quick
namespace orvane::gui::screenshot {
class RegionCapture;
class ScreenshotAskPopup;
}  // namespace orvane::gui::screenshot
namespace orvane::gui::text_tools {
class TextTransformPopup;
}
namespace orvane::gui::anywhere {
class ClipboardPopup;
}

namespace orvane::gui::anywhere_flows {

inline constexpr int kHelmChatDelayMs = 60;
inline constexpr int kScreenshotAfterHelmMs = 160;
inline constexpr int kPowersTipMs = 9000;

inline constexpr char kSavedToBrainDump[] = "Saved to Brain Dump";
inline constexpr char kCouldntAdd[] = "Couldn't add that";
inline constexpr char kScreenshotPrefix[] = "Screenshot: ";
inline constexpr char kScreenshotDefaultQuestion[] = "Help me with this screenshot";
inline constexpr char kScreenshotUnread[] =
    "Couldn't read that one. Check you're online and signed in (the Account tab), then try again.";
// The key names are fixed words: they do not follow a rebinding.
inline constexpr char kPowersTip[] =
    "Tip: press Ctrl+Alt+H for the Rera, or select text and press Ctrl+Alt+G to act on it.  All shortcuts live in "
    "Settings, Appearance, Keyboard shortcuts.";

// The main window's side of the flows.  Each may be empty: the step that
// needs it is then left out (a chip without its member does nothing).
struct WindowSide {
    std::function<void(int minutes)> set_dnd_minutes;
    std::function<void(bool focus_input)> open_wins;
    std::function<void(const QString& title, const QString& goal_id)> roadmap_to_today;
    // (added, words) for one line typed into quick add.
    std::function<std::pair<bool, QString>(const QString& text)> add_from_anywhere;
    std::function<void()> show_shortcuts_cheatsheet;
    std::function<void()> refresh_brain_dump;
    // Reminder detection and sorting of a new capture, in the background.
    std::function<void(const QString& text, const QString& item_id)> smart_route_capture;
    // Shows the window normally, raises and activates it.
    std::function<void()> show_dashboard;
    // A message from a background result: a toast while the window is in
    // front, else the floating card.
    std::function<void(const QString& message, const surfaces::SayOptions& options)> say;
    // A toast straight in the window (kind, position "top" or "bottom-right").
    std::function<void(const QString& message, const QString& kind, const QString& position)> toast;
    // For the features tip: setup finished, the Start-your-day page open,
    // the window in front.
    std::function<bool()> onboarded;
    std::function<bool()> day_page_open;
    std::function<bool()> in_front;
    // A tip in its turn among the start's asks, `delay_ms` from now:
    // `say_it` runs when no other ask is on screen (nor the setup, nor
    // Start your day) and answers whether it put a toast up, which the
    // next ask then waits for.
    std::function<void(const QString& name, int delay_ms, std::function<bool()> say_it)> in_turn;

    template <class Census>
    void describe(Census& c) const {
        c.required("set_dnd_minutes", set_dnd_minutes);
        c.required("open_wins", open_wins);
        c.required("roadmap_to_today", roadmap_to_today);
        c.required("add_from_anywhere", add_from_anywhere);
        c.required("show_shortcuts_cheatsheet", show_shortcuts_cheatsheet);
        c.required("refresh_brain_dump", refresh_brain_dump);
        c.required("smart_route_capture", smart_route_capture);
        c.required("show_dashboard", show_dashboard);
        c.required("say", say);
        c.required("toast", toast);
        c.required("onboarded", onboarded);
        c.required("day_page_open", day_page_open);
        c.required("in_front", in_front);
        c.required("in_turn", in_turn);
    }
};

// The companion chat window's side.
struct ChatSide {
    std::function<void()> summon_centered;
    std::function<void()> show_and_raise;
    std::function<void()> hide_widget;
    std::function<void()> toggle_docked;
    // Sends as if typed (does nothing while a reply is still being written).
    std::function<void(const QString& text)> send_text;
    // Connects the chat window's request to put the Rera away (Esc in the
    // centred chat) to `fn`.
    std::function<void(std::function<void()> fn)> on_dismiss_helm_requested;
    // A companion bubble, for an answer when there is no conversation store.
    std::function<void(const QString& text)> add_companion_bubble;

    template <class Census>
    void describe(Census& c) const {
        c.required("summon_centered", summon_centered);
        c.required("show_and_raise", show_and_raise);
        c.required("hide_widget", hide_widget);
        c.required("toggle_docked", toggle_docked);
        c.required("send_text", send_text);
        c.required("on_dismiss_helm_requested", on_dismiss_helm_requested);
        c.required("add_companion_bubble", add_companion_bubble);
    }
};

struct FlowServices {
    ConfigManager* config = nullptr;
    BrainDumpStore* brain_dump = nullptr;
    ClipboardHistory* clipboard_history = nullptr;
    DictationHistory* dictation_history = nullptr;
    ai::ConversationStore* conversation = nullptr;
    ai::SituationService* situation = nullptr;
    WindowSide window;
    ChatSide chat;
    // The activity monitor's engine now, or null (no AI).
    std::function<std::shared_ptr<ai::CaptureEngine>()> engine;
    // The floating card (the program's: _say_floating).
    std::function<void(const QString& message, int duration_ms)> say_floating;
    // The fully-local line, read afresh (the program's: _cloud_off_note).
    std::function<QString()> cloud_off_note;
    // The clipboard's text now, on the GUI thread (the program's: the
    // system's).
    std::function<QString()> clipboard_text;
    // Where the popups come from (the program's: the real ones, nothing
    // held by the services).  A null answer or a throw is a popup that could
    // not be made.
    std::function<helm::HelmOverlay*()> make_helm;
    std::function<quick::QuickCapturePopup*()> make_quick_capture;
    std::function<screenshot::RegionCapture*()> make_region_capture;
    // The dictation history popup over the store (the program's one-at-a-
    // time popup).
    std::function<QWidget*(DictationHistory* history)> open_dictation_history;
    // The text transform popup's microphone (the program's: the real
    // worker over the window's speech services).
    dictation::MicServices mic;

    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("brain_dump", brain_dump);
        c.required("clipboard_history", clipboard_history);
        c.required("dictation_history", dictation_history);
        c.required("conversation", conversation);
        c.required("situation", situation);
        c.part("window", window);
        c.part("chat", chat);
        c.required("engine", engine);
        c.required("say_floating", say_floating);
        c.required("cloud_off_note", cloud_off_note);
        c.required("clipboard_text", clipboard_text);
        c.required("make_helm", make_helm);
        c.required("make_quick_capture", make_quick_capture);
        c.required("make_region_capture", make_region_capture);
        c.required("open_dictation_history", open_dictation_history);
        c.part("mic", mic);
    }
};

class AnywhereFlows : public QObject {
    Q_OBJECT
public:
    // Its waits go through `ui`, which outlives the flows.
    AnywhereFlows(controls::UiPorts& ui, FlowServices services, QObject* parent = nullptr);
    ~AnywhereFlows() override;

    // The entry operations.
    void show_quick_capture();
    void show_quick_add();
    void show_helm();
    void start_screenshot_assist();
    void show_clipboard();
    void show_text_transform();
    void show_dictation_history();
    void toggle_companion();

    // Closes the Rera when it is on screen; true when it was.
    bool close_helm_if_visible();
    // The Rera's chips and its own input (outside chat mode).
    void _on_helm_action(const QString& key);
    void _on_helm_submit(const QString& text);

    // The two one-time tips, armed once at start-up.
    void schedule_tips();

    // The slots, for the tests and the screenshots.
    helm::HelmOverlay* helm() const;
    quick::QuickCapturePopup* quick_capture_popup() const;
    quick::QuickAddPopup* quick_add_popup() const;
    screenshot::RegionCapture* region_capture() const;
    screenshot::ScreenshotAskPopup* screenshot_popup() const;
    anywhere::ClipboardPopup* clipboard_popup() const;
    text_tools::TextTransformPopup* text_transform_popup() const;
    QWidget* dictation_history_popup() const;
    QObject* screenshot_worker() const;
    QObject* transform_worker() const;
    int features_tip_looks() const { return tip_looks_; }
    FlowServices& services() { return s_; }

private:
    bool ensure_helm();
    void begin_region_capture();
    void on_captured(const QPixmap& picture);
    void ask_about(const QPixmap& picture, const QString& question);
    void on_screenshot_answer(const QString& answer);
    void on_quick_capture_saved(const QString& text, const QString& item_id);
    void on_quick_add_submitted(const QString& text);
    void on_transform_requested(const QString& text, const QString& instruction);
    // One look of the features tip; whether it put the toast up.
    bool features_tip_look();
    void later(int ms, std::function<void()> fn);
    // A tip in its turn of the start (on its own timer without a queue).
    void tip_in_turn(const char* name, int ms, std::function<bool()> say_it);
    void floating(const QString& message, int duration_ms = 0);
    QString cloud_off_note() const;
    std::shared_ptr<ai::CaptureEngine> engine() const;

    controls::UiPorts& ui_;
    FlowServices s_;
    QPointer<helm::HelmOverlay> helm_;
    bool helm_wired_ = false;
    QPointer<quick::QuickCapturePopup> quick_capture_;
    QPointer<quick::QuickAddPopup> quick_add_;
    QPointer<screenshot::RegionCapture> region_;
    QPointer<screenshot::ScreenshotAskPopup> ask_;
    QPointer<QObject> screenshot_worker_;
    QPointer<anywhere::ClipboardPopup> clipboard_;
    QPointer<text_tools::TextTransformPopup> transform_;
    QPointer<QObject> transform_worker_;
    QPointer<QWidget> history_;
    int tip_looks_ = 0;
};

}  // namespace orvane::gui::anywhere_flows
