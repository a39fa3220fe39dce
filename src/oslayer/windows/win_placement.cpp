// The system's opinion on where a full-screen card landed: the window's
// rectangle and the rectangle of the monitor that holds it, in device
// pixels.  The toolkit can believe a window is placed while the window
// manager put it elsewhere (a monitor asleep, a scaling change), so the
// takeover's safety net asks the system too.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>

#include "oslayer/windows/win_backend.h"

namespace orvane::os::win_backend {

PlacementOpinion WinWindowPlacement::card_on_monitor(std::uint64_t window, const CardInWindow& card,
                                                     const std::string& toolkit_platform) {
    if (window == 0 || toolkit_platform != "windows") return PlacementOpinion::NoAnswer;
    HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
    RECT wr{};
    if (!GetWindowRect(hwnd, &wr)) return PlacementOpinion::NoAnswer;
    HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONULL);
    if (!monitor) return PlacementOpinion::OffScreen;
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitor, &info)) return PlacementOpinion::NoAnswer;

    const double d = card.scale > 0 ? card.scale : 1.0;
    const double cx0 = wr.left + card.x * d;
    const double cy0 = wr.top + card.y * d;
    const double cx1 = cx0 + card.width * d;
    const double cy1 = cy0 + card.height * d;

    // The visible part of the window: its rectangle on the monitor.
    const double ax0 = std::max<double>(wr.left, info.rcMonitor.left);
    const double ay0 = std::max<double>(wr.top, info.rcMonitor.top);
    const double ax1 = std::min<double>(wr.right, info.rcMonitor.right);
    const double ay1 = std::min<double>(wr.bottom, info.rcMonitor.bottom);
    if (ax1 <= ax0 || ay1 <= ay0) return PlacementOpinion::OffScreen;

    const double slack = 2 * d + 2;
    return axis_placed(cx0, cx1, ax0, ax1, slack) && axis_placed(cy0, cy1, ay0, ay1, slack)
               ? PlacementOpinion::Ok
               : PlacementOpinion::OffScreen;
}

}  // namespace orvane::os::win_backend
