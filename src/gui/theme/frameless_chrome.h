// Frameless windows without the system's edge: pills, capsules, popups and
// panels paint their own rounded card inside a clear margin for its
// shadow, and on Windows 11 the system would otherwise stroke a 1 px border
// with its own rounding along the window rectangle.  One application-wide
// filter takes that border and rounding off every frameless translucent
// top-level window as it shows; `strip_hwnd` does it for one native window
// at once.  Off Windows nothing happens and the calls answer false.
#pragma once

#include <QObject>
#include <cstdint>

class QCoreApplication;
class QWidget;

namespace orvane::gui::theme::frameless_chrome {

inline constexpr int DWMWA_WINDOW_CORNER_PREFERENCE = 33;
inline constexpr int DWMWA_BORDER_COLOR = 34;
inline constexpr std::uint32_t DWMWCP_DONOTROUND = 1;
inline constexpr std::uint32_t DWMWA_COLOR_NONE = 0xFFFFFFFEu;

// Border colour none, then corners never rounded, on one native window;
// true when the system took either (false without the window manager's
// attributes, as everywhere but Windows, or for handle 0).  The calls paint
// nothing.
bool strip_hwnd(std::uint64_t handle);
// A top-level window with the frameless flag and a translucent background.
bool wants_stripping(const QWidget* widget);
// strip_hwnd on the widget's native window when it wants stripping.
bool strip_window(QWidget* widget);

// The filter: on every Show or native-window change of a widget that wants
// it, the window is stripped again.  It never consumes an event.
class FramelessChromeGuard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The one guard on the application (made on the first call, the same one
// after); nullptr without an application.
FramelessChromeGuard* install(QCoreApplication* app = nullptr);
void uninstall(QCoreApplication* app = nullptr);

}  // namespace orvane::gui::theme::frameless_chrome
