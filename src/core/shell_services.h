// What the program's start-up asks of areas above core, as slots the owning
// area fills in and app/ hands over.  There are no stand-ins: main() fills
// the bridge, the usage counter and the staged restore (a test entry hands
// its own, tests/fakes/entry_shell.h), and the start-up fills the rest from
// the parts it makes before any of them is called.  The wiring census names
// a slot left empty.
//
// The program owns one `ShellServices` value: main() fills the slots it
// knows before the program exists, the start-up fills the rest, and each
// part that needs a slot is handed it.  Slots are filled before the
// start-up reads them and never changed after.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane {

class ConfigManager;

// A restore staged by the data-safety area and put in place at start.
struct RestoreResult {
    std::string status;              // "applied", "waiting" or "failed"
    std::vector<std::string> files;  // the store names of the staging
    std::string safety_dir;          // the copy of what was replaced; empty when none
    int failures = 0;                // failed starts of this staging so far
};

// What a chord's whole life is told to (the dictation's tap-or-hold key),
// on the GUI thread.  `held_s` is measured where the keys are watched, so a
// busy GUI thread cannot lengthen a tap.
class HotkeyGesture {
public:
    virtual ~HotkeyGesture() = default;
    virtual void pressed() = 0;
    virtual void released(double held_s) = 0;
    virtual void aborted() = 0;
};

// Global hotkeys (the keyboard-hook area).
class HotkeyService {
public:
    virtual ~HotkeyService() = default;
    // Binds the chord saved under `config_key` (or `default_chord`) to
    // `action`; whether the system accepted it.
    virtual bool register_hotkey(const std::string& config_key, const std::string& default_chord,
                                 std::function<void()> action) = 0;
    // As register_hotkey, with the chord's press, release and abort going to
    // `gesture` (which outlives the registration) instead of `action`; the
    // action then runs only where the system cannot report them.
    virtual bool register_gesture(const std::string& config_key, const std::string& default_chord,
                                  std::function<void()> action, HotkeyGesture*) {
        return register_hotkey(config_key, default_chord, std::move(action));
    }
    // The chord in use for the key.
    virtual std::string current(const std::string& config_key, const std::string& default_chord) = 0;
    virtual bool is_registered(const std::string& config_key) = 0;
    // Saves the chord and binds it; whether the system accepted it.
    virtual bool rebind(const std::string& config_key, const std::string& chord) = 0;
    virtual void stop_all() = 0;
};

// The dictation's callbacks for its tap-or-hold key, each on the GUI thread.
struct DictationCallbacks {
    std::function<bool()> is_active;  // a dictation runs right now
    std::function<void()> start;      // remember the window in front, start recording
    std::function<void()> stop;       // stop recording and write the words up
    std::function<void()> cancel;     // abandon: nothing typed, nothing kept
    std::function<void()> toggle;     // start, or confirm the running one (a plain hotkey)

    template <class Census>
    void describe(Census& c) const {
        c.required("is_active", is_active);
        c.required("start", start);
        c.required("stop", stop);
        c.required("cancel", cancel);
        c.required("toggle", toggle);
    }
};

// The anywhere tools (the tools area), each the action of its global hotkey,
// run on the GUI thread.  No stand-ins: a tool left empty is not part of
// this build, and its hotkey is not bound, so its chord stays free.
struct AnywhereTools {
    std::function<void()> show_quick_capture;
    std::function<void()> show_quick_add;
    std::function<void()> start_screenshot_assist;
    std::function<void()> show_clipboard;
    std::function<void()> show_text_transform;
    std::function<void()> start_write_into_field;
    std::function<void()> start_rewrite_selection;
    std::function<void()> start_selection_actions;
    std::function<void()> smart_paste;
    std::function<void()> show_snippet_picker;

    // Every tool is part of this build.
    template <class Census>
    void describe(Census& c) const {
        c.required("show_quick_capture", show_quick_capture);
        c.required("show_quick_add", show_quick_add);
        c.required("start_screenshot_assist", start_screenshot_assist);
        c.required("show_clipboard", show_clipboard);
        c.required("show_text_transform", show_text_transform);
        c.required("start_write_into_field", start_write_into_field);
        c.required("start_rewrite_selection", start_rewrite_selection);
        c.required("start_selection_actions", start_selection_actions);
        c.required("smart_paste", smart_paste);
        c.required("show_snippet_picker", show_snippet_picker);
    }
};

// One anonymous usage event (sent only when the person opted in).
using UsageTrack = std::function<void(const std::string& event, ConfigManager* config)>;

struct ShellServices {
    // The desktop bridge program: every argument after the program name;
    // answers the process exit code.
    std::function<int(const std::vector<std::string>& args)> bridge_main;
    // Puts a staged restore in place before any store loads.
    std::function<std::optional<RestoreResult>(const std::string& data_root, const std::string& data_dir)>
        apply_pending_restore;
    // One anonymous usage event (sent only when the person opted in).
    UsageTrack track;
    DictationCallbacks dictation;
    AnywhereTools anywhere;
    // The snippet store's shortcut texts, asked on the snippet watch's thread
    // for every printable key (cheap and safe there).  No stand-in: without
    // a store there is nothing to watch for, and the watch never starts.
    std::function<std::vector<std::string>()> snippet_shortcuts;
    // What a typed shortcut turns into (the anywhere tools' handler), called
    // on the snippet watch's thread.
    std::function<void(const std::string& shortcut)> expand_snippet;

    template <class Census>
    void describe(Census& c) const {
        c.required("bridge_main", bridge_main);
        c.required("apply_pending_restore", apply_pending_restore);
        c.required("track", track);
        c.part("dictation", dictation);
        c.part("anywhere", anywhere);
        c.required("snippet_shortcuts", snippet_shortcuts);
        c.required("expand_snippet", expand_snippet);
    }
};

// The bridge's arguments when `--mcp-bridge` is anywhere after the program
// name: every argument after the program name, the switch included.
std::optional<std::vector<std::string>> bridge_arguments(int argc, const char* const* argv);

}  // namespace orvane
