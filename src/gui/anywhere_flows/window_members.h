// The anywhere tools as members of the main window, so the window, the tray
// menu, the Settings page and the developer section reach the very flows
// the global hotkeys run.  A child of the window, filled by the start-up;
// a member left empty is a tool this build does not have.
#pragma once

#include <QObject>
#include <QWidget>

#include <functional>

namespace orvane {
class DictationHistory;
}

namespace orvane::gui::anywhere_flows {

class WindowMembers : public QObject {
    Q_OBJECT
public:
    explicit WindowMembers(QWidget* window) : QObject(window) {}
    // The window's members, made on first use (nullptr without a window).
    static WindowMembers* of(QWidget* window) {
        if (!window) return nullptr;
        if (auto* m = window->findChild<WindowMembers*>(QString(), Qt::FindDirectChildrenOnly)) return m;
        return new WindowMembers(window);
    }

    // The entry flows.
    std::function<void()> _show_quick_capture;
    std::function<void()> _show_quick_add;
    std::function<void()> _show_helm;
    std::function<void()> _start_screenshot_assist;
    std::function<void()> _show_clipboard;
    std::function<void()> _show_text_transform;
    std::function<void()> _show_dictation_history;
    std::function<void()> _toggle_companion;
    // The selection flows.
    std::function<void()> _start_write_into_field;
    std::function<void()> _start_rewrite_selection;
    std::function<void()> _start_selection_actions;
    std::function<void()> _smart_paste;
    std::function<void()> _show_snippet_picker;
    std::function<void()> _open_snippet_manager;
    // Closes the Rera when it is on screen, so a tool opened over it never
    // lands beneath or inside it (empty: no Rera in this build).
    std::function<void()> close_helm_if_visible;
    DictationHistory* _dictation_history = nullptr;
};

}  // namespace orvane::gui::anywhere_flows
