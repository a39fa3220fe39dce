#include "two_monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace orvane::test {

std::shared_ptr<void> hold_two_monitors(MonitorRect first, MonitorRect second) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return nullptr;
    const Window root = DefaultRootWindow(d);
    XRRScreenResources* res = XRRGetScreenResources(d, root);
    if (!res || res->noutput < 1) {
        if (res) XRRFreeScreenResources(res);
        XCloseDisplay(d);
        return nullptr;
    }
    // The first takes the screen's one output, so the server drops the
    // monitor it made for that output on its own.
    const MonitorRect rects[2] = {first, second};
    const char* names[2] = {"ORVANE_LEFT", "ORVANE_RIGHT"};
    for (int i = 0; i < 2; ++i) {
        XRRMonitorInfo* m = XRRAllocateMonitor(d, i == 0 ? 1 : 0);
        if (i == 0) m->outputs[0] = res->outputs[0];
        m->name = XInternAtom(d, names[i], False);
        m->primary = i == 0;
        m->x = rects[i].x;
        m->y = rects[i].y;
        m->width = rects[i].width;
        m->height = rects[i].height;
        m->mwidth = rects[i].width * 254 / 960;  // 96 dpi
        m->mheight = rects[i].height * 254 / 960;
        XRRSetMonitor(d, root, m);
        XRRFreeMonitors(m);
    }
    XRRFreeScreenResources(res);
    XSync(d, False);
    int count = 0;
    XRRMonitorInfo* got = XRRGetMonitors(d, root, False, &count);
    if (got) XRRFreeMonitors(got);
    if (count != 2) {
        XCloseDisplay(d);
        return nullptr;
    }
    return std::shared_ptr<void>(d, [](void* p) { XCloseDisplay(static_cast<Display*>(p)); });
}

}  // namespace orvane::test
