// The anywhere tools as members of the main window, so the window, the tray
// menu, the Settings page and the developer section reach the very flows
// the global hotkeys run.  A child of the window, filled by the start-up
// (app/anywhere_wiring.cpp, the selection tools by app/selection_wiring.cpp);
// every member is required and the wiring census checks each, so an empty
// one is only a test's bare window.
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
    // lands beneath or inside it (the anywhere flows fill it).
    std::function<void()> close_helm_if_visible;
    DictationHistory* _dictation_history = nullptr;

    // Every tool is part of this build.
    template <class Census>
    void describe(Census& c) const {
        c.required("_show_quick_capture", _show_quick_capture);
        c.required("_show_quick_add", _show_quick_add);
        c.required("_show_helm", _show_helm);
        c.required("_start_screenshot_assist", _start_screenshot_assist);
        c.required("_show_clipboard", _show_clipboard);
        c.required("_show_text_transform", _show_text_transform);
        c.required("_show_dictation_history", _show_dictation_history);
        c.required("_toggle_companion", _toggle_companion);
        c.required("_start_write_into_field", _start_write_into_field);
        c.required("_start_rewrite_selection", _start_rewrite_selection);
        c.required("_start_selection_actions", _start_selection_actions);
        c.required("_smart_paste", _smart_paste);
        c.required("_show_snippet_picker", _show_snippet_picker);
        c.required("_open_snippet_manager", _open_snippet_manager);
        c.required("close_helm_if_visible", close_helm_if_visible);
        c.required("_dictation_history", _dictation_history);
    }
};

}  // namespace orvane::gui::anywhere_flows
