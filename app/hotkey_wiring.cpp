#include "hotkey_wiring.h"

#include <QWidget>
#include <exception>
#include <optional>

#include "core/config_manager.h"
#include "core/log.h"
#include "core/slot_census.h"
#include "core/text.h"
#include "gui/anywhere/shortcuts/hotkey_table.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/say.h"

namespace orvane::app {

namespace {

constexpr char kDictationKey[] = "dictation_hotkey";

// Which action of the wiring a row runs.
enum class Act {
    QuickCapture,
    QuickAdd,
    ScreenshotAssist,
    Clipboard,
    TextTransform,
    WriteIntoField,
    RewriteSelection,
    SelectionActions,
    SmartPaste,
    SnippetPicker,
    Dictation,
    Helm,
    Teleprompter,
    Companion,
};

struct Row {
    GlobalHotkey hotkey;
    Act act;
};

const std::vector<Row>& rows() {
    using namespace settings;
    static const std::vector<Row> table = {
        {{"Quick-capture", "quick_capture_hotkey", &quick_capture_enabled}, Act::QuickCapture},
        {{"Quick-add", "quick_add_hotkey", &quick_add_enabled}, Act::QuickAdd},
        {{"Screenshot-assist", "screenshot_assist_hotkey", &screenshot_assist_enabled}, Act::ScreenshotAssist},
        {{"Clipboard", "clipboard_hotkey", &clipboard_history_enabled}, Act::Clipboard},
        {{"Text-transform", "text_transform_hotkey", &text_transform_enabled}, Act::TextTransform},
        {{"Write-into-field", "write_field_hotkey", &write_into_field_enabled}, Act::WriteIntoField},
        {{"Rewrite-selection", "rewrite_hotkey", &rewrite_selection_enabled}, Act::RewriteSelection},
        {{"Selection-actions", "selection_actions_hotkey", &selection_actions_enabled}, Act::SelectionActions},
        {{"Smart-paste", "smart_paste_hotkey", &smart_paste_enabled}, Act::SmartPaste},
        {{"Snippet-picker", "snippet_picker_hotkey", &snippets_enabled}, Act::SnippetPicker},
        {{"Dictation-anywhere", kDictationKey, &dictation_anywhere_enabled}, Act::Dictation},
        {{"Rera", "helm_hotkey", &helm_enabled}, Act::Helm},
        {{"Teleprompter", "teleprompter_hotkey", nullptr}, Act::Teleprompter},
        {{"Companion", gui::shortcuts::COMPANION_HOTKEY_KEY, nullptr}, Act::Companion},
    };
    return table;
}

const std::function<void()>& action_of(const HotkeyWiring& in, Act act) {
    static const std::function<void()> none;
    const AnywhereTools& t = in.tools;
    switch (act) {
        case Act::QuickCapture: return t.show_quick_capture;
        case Act::QuickAdd: return t.show_quick_add;
        case Act::ScreenshotAssist: return t.start_screenshot_assist;
        case Act::Clipboard: return t.show_clipboard;
        case Act::TextTransform: return t.show_text_transform;
        case Act::WriteIntoField: return t.start_write_into_field;
        case Act::RewriteSelection: return t.start_rewrite_selection;
        case Act::SelectionActions: return t.start_selection_actions;
        case Act::SmartPaste: return t.smart_paste;
        case Act::SnippetPicker: return t.show_snippet_picker;
        case Act::Dictation: return in.dictation_toggle;
        case Act::Helm: return in.helm;
        case Act::Teleprompter: return in.teleprompter;
        case Act::Companion: return in.companion;
    }
    return none;
}

bool switched_on(const GlobalHotkey& h, const ConfigManager* config) {
    if (!h.feature) return true;
    if (!config) return h.feature->default_value();
    return h.feature->get(*config);
}

void run_step(const std::function<void()>& step, const char* what) {
    if (!step) return;
    try {
        step();
    } catch (const std::exception& e) {
        log::warningf("%s failed: %s", what, std::string(e.what()));
    } catch (...) {
        log::warningf("%s failed: %s", what, "unknown error");
    }
}

// The notice about the dictation key that applies now, if any: a refused
// chord says so 7 s in; an accepted one that this launch moved off its old
// default says where it went 5 s in.  A fresh installation hears nothing.
// When no hotkey at all could be bound (no keyboard facility on this
// desktop), the chord is not what was refused: saying something else holds
// it would be untrue, so nothing is said.
void arm_dictation_notice(gui::controls::UiPorts& ui, const HotkeyWiring& in, bool accepted, bool others_bound) {
    if (!in.hotkeys) return;
    if (!accepted && !others_bound) {
        log::info("Dictation-anywhere: no global hotkey could be bound at all, so the refused chord is not told");
        return;
    }
    const std::string chord = in.hotkeys->current(kDictationKey, DEFAULT_DICTATION_HOTKEY);
    const QString shown = gui::shortcuts::pretty_combo(chord);
    gui::surfaces::SayOptions options;
    QString text;
    int delay = 0;
    if (!accepted) {
        options.kind = QStringLiteral("warning");
        text = QString::fromLatin1(kDictationRefusedText).replace(QStringLiteral("%s"), shown);
        delay = kDictationRefusedNoticeMs;
    } else if (in.config && in.config->dictation_hotkey_moved()) {
        options.position = QStringLiteral("top");
        text = QString::fromLatin1(kDictationMovedText).replace(QStringLiteral("%s"), shown);
        delay = kDictationMovedNoticeMs;
    } else {
        return;
    }
    auto fire = [&ui, window = in.window, text, options] {
        try {
            ui.say(window, text, options);
        } catch (const std::exception& e) {
            log::warningf("dictation notice failed: %s", std::string(e.what()));
        }
    };
    ui.single_shot(delay, in.window.data(), std::move(fire));
}

}  // namespace

const std::vector<GlobalHotkey>& global_hotkeys() {
    static const std::vector<GlobalHotkey> list = [] {
        std::vector<GlobalHotkey> out;
        for (const Row& r : rows()) out.push_back(r.hotkey);
        return out;
    }();
    return list;
}

std::string default_chord(const GlobalHotkey& row) {
    const std::string key = row.config_key;
    if (key == gui::shortcuts::COMPANION_HOTKEY_KEY) return gui::shortcuts::COMPANION_HOTKEY_DEFAULT;
    return gui::shortcuts::default_combo(key);
}

HotkeysWired wire_hotkeys(gui::controls::UiPorts& ui, const HotkeyWiring& in) {
    wiring::note("HotkeyWiring", in);
    HotkeysWired out;
    std::optional<bool> dictation_answer;
    for (const Row& row : rows()) {
        const GlobalHotkey& h = row.hotkey;
        if (switched_on(h, in.config)) {
            const std::function<void()>& action = action_of(in, row.act);
            const bool dictation = row.act == Act::Dictation;
            if (!in.hotkeys) {
                log::infof("%s hotkey wiring failed: %s", h.name, "no hotkey manager");
            } else if (!action && !dictation) {
                // Nothing was handed over to answer the chord: it stays free.
                log::infof("%s hotkey not registered: nothing was wired to answer it", h.name);
            } else {
                try {
                    const bool ok = dictation ? in.hotkeys->register_gesture(h.config_key, default_chord(h), action,
                                                                             in.dictation_gesture)
                                              : in.hotkeys->register_hotkey(h.config_key, default_chord(h), action);
                    out.registered.emplace_back(h.name, ok);
                    log::infof("%s hotkey registered: %s", h.name, ok);
                    if (dictation) dictation_answer = ok;
                } catch (const std::exception& e) {
                    log::infof("%s hotkey wiring failed: %s", h.name, std::string(e.what()));
                } catch (...) {
                    log::infof("%s hotkey wiring failed: %s", h.name, "unknown error");
                }
            }
        }
        if (row.act == Act::ScreenshotAssist) run_step(in.after_screenshot_assist, "clipboard watch");
        if (row.act == Act::SnippetPicker) run_step(in.after_snippet_picker, "snippet expansion");
        if (row.act == Act::Dictation) run_step(in.after_dictation, "start-up tips");
    }
    if (dictation_answer) {
        bool others_bound = false;
        for (const auto& [name, ok] : out.registered)
            if (ok && name != std::string("Dictation-anywhere")) others_bound = true;
        try {
            arm_dictation_notice(ui, in, *dictation_answer, others_bound);
        } catch (const std::exception& e) {
            log::infof("Dictation-anywhere hotkey wiring failed: %s", std::string(e.what()));
        }
    }
    return out;
}

}  // namespace orvane::app
