// Dictation anywhere's handles on the main window, for the parts that reach
// it through the window (the Developer section): the toggle, the dictation
// key's gesture and the latest pill.  A child of the window, set by the
// start-up.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace orvane {
class HotkeyGesture;
}

namespace orvane::gui::dictation {

class DictationHandles : public QObject {
    Q_OBJECT
public:
    explicit DictationHandles(QWidget* window) : QObject(window) {}
    // The window's handles, made on first use (nullptr without a window).
    static DictationHandles* of(QWidget* window) {
        if (!window) return nullptr;
        if (auto* h = window->findChild<DictationHandles*>(QString(), Qt::FindDirectChildrenOnly)) return h;
        return new DictationHandles(window);
    }

    std::function<void()> toggle;
    HotkeyGesture* gesture = nullptr;
    QPointer<QWidget> indicator;

    template <class Census>
    void describe(Census& c) const {
        c.required("toggle", toggle);
    }
};

}  // namespace orvane::gui::dictation
