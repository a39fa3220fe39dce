#include "gui/anywhere/shortcuts/hotkey_table.h"

#include <QStringList>
#include <algorithm>
#include <cctype>

#include "core/config_manager.h"
#include "core/log.h"
#include "gui/toolkit/surfaces/system_words.h"
#include "oslayer/system_names.h"

namespace orvane::gui::shortcuts {

const std::vector<HotkeyRow>& hotkeys() {
    static const std::vector<HotkeyRow> rows = {
        {"helm_hotkey", "<ctrl>+<alt>+h", "The Rera", "Summon the overlay HUD", "helm_enabled"},
        {"screenshot_assist_hotkey", "<ctrl>+<alt>+s", "Ask screen", "Screenshot \u2192 AI help",
         "screenshot_assist_enabled"},
        {"write_field_hotkey", "<ctrl>+<alt>+w", "Write into field", "Generate text into your focused field",
         "write_into_field_enabled"},
        {"rewrite_hotkey", "<ctrl>+<alt>+r", "Rewrite selection", "Rewrite the selection in a chosen tone",
         "rewrite_selection_enabled"},
        {"selection_actions_hotkey", "<ctrl>+<alt>+g", "Selection actions",
         "Summarize / reply / extract / translate / calculate", "selection_actions_enabled"},
        {"smart_paste_hotkey", "<ctrl>+<alt>+<shift>+v", "Smart paste", "Paste clipboard, cleaned up",
         "smart_paste_enabled"},
        {"clipboard_hotkey", "<ctrl>+<alt>+v", "Clipboard history", "Your recent copies", "clipboard_history_enabled"},
        {"text_transform_hotkey", "<ctrl>+<alt>+x", "Transform text", "Rewrite / translate a block of text",
         "text_transform_enabled"},
        {"snippet_picker_hotkey", "<ctrl>+<alt>+j", "Snippets", "Insert a saved snippet", "snippets_enabled"},
        {"dictation_hotkey", "<ctrl>+<shift>+<cmd>", "Dictation",
         "Speak and it is typed into the field you are in. Tap the three keys to start and tap again to stop, or "
         "hold them while you talk and let go to finish. It only counts if you press nothing else with them, so "
         "Ctrl+Shift+Win+S still belongs to whatever owns it. If another app already listens for Ctrl+Win it may "
         "hear this too, because those two are down at some point either way.",
         "dictation_anywhere_enabled"},
        {"quick_add_hotkey", "<ctrl>+<alt>+t", "Quick-add task", "Add a task to today from anywhere",
         "quick_add_enabled"},
        {"quick_capture_hotkey", "<ctrl>+<alt>+a", "Voice brain-dump", "Speak a thought straight to Brain Dump",
         "quick_capture_enabled"},
        {"teleprompter_hotkey", "<ctrl>+<alt>+p", "Teleprompter",
         "Movable script overlay, hidden from screen recordings", nullptr},
    };
    return rows;
}

QString pretty_combo(std::string_view combo) {
    QStringList parts;
    for (const QString& raw : QString::fromUtf8(combo.data(), static_cast<qsizetype>(combo.size())).split('+')) {
        QString t = raw.trimmed();
        t.remove('<').remove('>');
        t = t.trimmed();
        if (t.isEmpty()) continue;
        const QString low = t.toLower();
        // A modifier by the name this system's keyboard gives it ("Win" on
        // Windows, "Super" elsewhere).
        if (const std::string modifier = os::modifier_key_name(low.toStdString()); !modifier.empty())
            parts << QString::fromStdString(modifier);
        else if (t.size() == 1) parts << t.toUpper();
        else {
            QString words = low;
            words.replace('_', ' ');
            parts << words.left(1).toUpper() + words.mid(1);
        }
    }
    return parts.join(QStringLiteral(" + "));
}

QString hotkey_description(const HotkeyRow& row) {
    return in_key_words(QString::fromUtf8(row.description ? row.description : ""));
}

std::string default_combo(std::string_view key) {
    for (const auto& r : hotkeys())
        if (key == r.key) return r.combo;
    return {};
}

std::string combo_for(std::string_view key, const ConfigManager* config) {
    std::string def = default_combo(key);
    if (def.empty() && key == COMPANION_HOTKEY_KEY) def = COMPANION_HOTKEY_DEFAULT;
    if (!config) return def;
    try {
        const json v = config->setting(key);
        if (v.is_string()) {
            std::string s = v.get<std::string>();
            const auto b = s.find_first_not_of(" \t\r\n");
            if (b != std::string::npos) return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
        }
    } catch (...) {
        // An unreadable entry counts as missing.
    }
    return def;
}

QString pretty_for(std::string_view key, const ConfigManager* config) { return pretty_combo(combo_for(key, config)); }

std::string normalize_combo(std::string_view combo) {
    std::string out;
    for (char c : combo)
        if (!std::isspace(static_cast<unsigned char>(c))) out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

std::optional<std::pair<std::string, QString>> find_conflict(const ConfigManager* config, std::string_view key,
                                                             std::string_view combo) {
    const std::string wanted = normalize_combo(combo);
    if (wanted.empty()) return std::nullopt;
    for (const auto& r : hotkeys()) {
        if (key == r.key) continue;
        if (normalize_combo(combo_for(r.key, config)) == wanted)
            return std::make_pair(std::string(r.key), QString::fromUtf8(r.label));
    }
    return std::nullopt;
}

bool is_modifier_key(int key) {
    switch (key) {
        case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Shift: case Qt::Key_Meta: case Qt::Key_AltGr:
        case Qt::Key_CapsLock: case Qt::Key_NumLock: case Qt::Key_ScrollLock: case Qt::Key_Super_L:
        case Qt::Key_Super_R: case Qt::Key_Hyper_L: case Qt::Key_Hyper_R:
            return true;
        default:
            return false;
    }
}

namespace {

std::optional<std::string> key_token(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::string(1, static_cast<char>('a' + (key - Qt::Key_A)));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return std::string(1, static_cast<char>('0' + (key - Qt::Key_0)));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return "<f" + std::to_string(key - Qt::Key_F1 + 1) + ">";
    switch (key) {
        case Qt::Key_Space: return "<space>";
        case Qt::Key_Tab: return "<tab>";
        case Qt::Key_Return: case Qt::Key_Enter: return "<enter>";
        case Qt::Key_Backspace: return "<backspace>";
        case Qt::Key_Delete: return "<delete>";
        case Qt::Key_Home: return "<home>";
        case Qt::Key_End: return "<end>";
        case Qt::Key_PageUp: return "<page_up>";
        case Qt::Key_PageDown: return "<page_down>";
        case Qt::Key_Up: return "<up>";
        case Qt::Key_Down: return "<down>";
        case Qt::Key_Left: return "<left>";
        case Qt::Key_Right: return "<right>";
        default: return std::nullopt;
    }
}

std::vector<std::string> modifier_tokens(Qt::KeyboardModifiers m) {
    std::vector<std::string> out;
    if (m & Qt::ControlModifier) out.emplace_back("<ctrl>");
    if (m & Qt::AltModifier) out.emplace_back("<alt>");
    if (m & Qt::ShiftModifier) out.emplace_back("<shift>");
    if (m & Qt::MetaModifier) out.emplace_back("<cmd>");
    return out;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "+") + p;
    return out;
}

}  // namespace

std::optional<std::string> keyevent_to_combo(int key, Qt::KeyboardModifiers modifiers) {
    if (is_modifier_key(key)) return std::nullopt;
    const auto token = key_token(key);
    auto parts = modifier_tokens(modifiers);
    if (!token || parts.empty()) return std::nullopt;
    parts.push_back(*token);
    return joined(parts);
}

std::optional<std::string> modifiers_to_combo(Qt::KeyboardModifiers modifiers) {
    const auto parts = modifier_tokens(modifiers);
    if (static_cast<int>(parts.size()) < MODIFIER_ONLY_MIN) return std::nullopt;
    return joined(parts);
}

}  // namespace orvane::gui::shortcuts
