// The program's global hotkeys, bound once at start in one fixed order, with
// the steps that sit between them: the clipboard watch after the screenshot
// key, the snippet expansion after the snippet picker's key, the dictation
// key with its tap-or-hold gesture and the notices about that key.
//
// A tool of the anywhere-tools area that this build does not have (its slot
// is empty) is not bound at all, so its chord stays free for whatever else
// the person runs.  The one-time tips are armed after the dictation key.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/shell_services.h"

class QWidget;

namespace orvane {
class ConfigManager;
}
namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::app {

// One global hotkey: its name in the log, the settings key holding its
// chord, and the switch it is bound under (null: always bound).
struct GlobalHotkey {
    const char* name;
    const char* config_key;
    const settings::Setting<bool>* feature;
};
// The fourteen, in the order they are bound.
const std::vector<GlobalHotkey>& global_hotkeys();
// The chord a hotkey binds when its setting is empty.
std::string default_chord(const GlobalHotkey& row);

// How long after the wiring the person hears about the dictation key.
inline constexpr int kDictationRefusedNoticeMs = 7000;
inline constexpr int kDictationMovedNoticeMs = 5000;
// %s: the chord in its display form ("Ctrl + Shift + Win").
inline constexpr char kDictationRefusedText[] =
    "%s could not be taken for dictation. Something else on this machine has it. Pick another one in Settings, "
    "Keyboard shortcuts.";
inline constexpr char kDictationMovedText[] =
    "Dictation moved to %s. Tap it to start and tap again to stop, or hold it while you talk. It used to be "
    "Ctrl + Alt + D, which was a stretch for the one you press most. You can change it in Settings, Keyboard "
    "shortcuts.";

struct HotkeyWiring {
    ConfigManager* config = nullptr;
    HotkeyService* hotkeys = nullptr;
    // The anywhere tools; an empty one is not bound.
    AnywhereTools tools;
    std::function<void()> helm;
    std::function<void()> teleprompter;
    std::function<void()> companion;
    // The dictation key: its plain toggle and its gesture (which outlives
    // the bindings).
    std::function<void()> dictation_toggle;
    HotkeyGesture* dictation_gesture = nullptr;
    // The steps between the keys: the clipboard watch (after the screenshot
    // key), the snippet expansion (after the snippet picker's key) and the
    // one-time tips (after the dictation key).
    std::function<void()> after_screenshot_assist;
    std::function<void()> after_snippet_picker;
    std::function<void()> after_dictation;
    // Where the dictation notices are said (a toast while it is in front,
    // else the desktop capsule), and what their timers live on.
    QPointer<QWidget> window;

    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("hotkeys", hotkeys);
        c.part("tools", tools);
        c.required("helm", helm);
        c.required("teleprompter", teleprompter);
        c.required("companion", companion);
        c.required("dictation_toggle", dictation_toggle);
        c.required("dictation_gesture", dictation_gesture);
        c.required("after_screenshot_assist", after_screenshot_assist);
        c.required("after_snippet_picker", after_snippet_picker);
        c.required("after_dictation", after_dictation);
        c.required("window", window);
    }
};

// What the wiring did, for the log and the tests.
struct HotkeysWired {
    // Every hotkey asked of the hotkey manager, in order, with its answer.
    std::vector<std::pair<std::string, bool>> registered;
};

// Binds the hotkeys in order and arms the dictation notice that applies.
// Every step is guarded: a failure is logged and the rest goes on.
// The dictation notice waits and is said through `ui`, which outlives the
// window.
HotkeysWired wire_hotkeys(gui::controls::UiPorts& ui, const HotkeyWiring& in);

}  // namespace orvane::app
