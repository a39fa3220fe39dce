// A tiny X11 client for the desktop tests: one window with a given title.
//   orvane_test_window TITLE [normal|fullscreen|maximized|dock|nopid|pid=N]
// Prints the window id (decimal) on standard output once mapped, then runs
// until killed.  "nopid" sets neither _NET_WM_PID nor _NET_WM_NAME, like old
// toolkits: only WM_NAME.  "dock" is a 40-pixel panel along the bottom that
// reserves its strip, so maximised windows stop above it.  "pid=N" claims
// process N in _NET_WM_PID.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string title = argv[1];
    const std::string mode = argc > 2 ? argv[2] : "normal";
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    const int screen = DefaultScreen(d);
    const Window root = RootWindow(d, screen);
    const int sw = DisplayWidth(d, screen), sh = DisplayHeight(d, screen);
    const auto atom = [d](const char* n) { return XInternAtom(d, n, False); };

    const bool dock = mode == "dock";
    const Window w = XCreateSimpleWindow(d, root, dock ? 0 : 60, dock ? sh - 40 : 60,
                                         dock ? sw : 400, dock ? 40 : 300, 0,
                                         BlackPixel(d, screen), WhitePixel(d, screen));
    XStoreName(d, w, title.c_str());
    if (mode != "nopid") {
        const long pid = mode.rfind("pid=", 0) == 0 ? std::stol(mode.substr(4)) : ::getpid();
        XChangeProperty(d, w, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        XChangeProperty(d, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    }
    if (mode == "fullscreen" || mode == "maximized") {
        Atom states[2];
        int n = 0;
        if (mode == "fullscreen") {
            states[n++] = atom("_NET_WM_STATE_FULLSCREEN");
        } else {
            states[n++] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
            states[n++] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        }
        XChangeProperty(d, w, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(states), n);
    }
    if (dock) {
        const Atom type = atom("_NET_WM_WINDOW_TYPE_DOCK");
        XChangeProperty(d, w, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&type), 1);
        long strut[12] = {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, sw - 1};
        XChangeProperty(d, w, atom("_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(strut), 12);
        long s4[4] = {0, 0, 0, 40};
        XChangeProperty(d, w, atom("_NET_WM_STRUT"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(s4), 4);
    }
    XSelectInput(d, w, StructureNotifyMask);
    XMapWindow(d, w);
    for (;;) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type == MapNotify) {
            std::printf("%lu\n", static_cast<unsigned long>(w));
            std::fflush(stdout);
        }
    }
}
