// A plain X window for the screenshot tests: given title, place, size and
// colour.  Prints "ready" once it is on screen and stays until it is ended.
//   orvane_screen_test_window TITLE X Y WIDTH HEIGHT RRGGBB
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 7) return 2;
    const char* title = argv[1];
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    const unsigned w = static_cast<unsigned>(std::atoi(argv[4])), h = static_cast<unsigned>(std::atoi(argv[5]));
    const unsigned long rgb = std::strtoul(argv[6], nullptr, 16);
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return 3;
    const int screen = DefaultScreen(dpy);
    Window win = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), x, y, w, h, 0, 0, rgb);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = x;
    hints.y = y;
    hints.width = static_cast<int>(w);
    hints.height = static_cast<int>(h);
    XSetWMNormalHints(dpy, win, &hints);
    XStoreName(dpy, win, title);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    XChangeProperty(dpy, win, XInternAtom(dpy, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title), static_cast<int>(std::strlen(title)));
    const long pid = static_cast<long>(getpid());
    XChangeProperty(dpy, win, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XSelectInput(dpy, win, ExposureMask | StructureNotifyMask);
    XMapWindow(dpy, win);
    XFlush(dpy);
    bool mapped = false, exposed = false, told = false;
    for (int tick = 1;; ++tick) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == MapNotify) mapped = true;
            if (ev.type == Expose) {
                exposed = true;
                XClearWindow(dpy, win);
                XFlush(dpy);
            }
        }
        if (mapped && exposed && !told) {
            XSync(dpy, False);
            std::printf("ready %lu\n", static_cast<unsigned long>(win));
            std::fflush(stdout);
            told = true;
        }
        // A window manager still starting up on a busy machine can drop the
        // first map request: ask again every second until it shows.
        if (!mapped && tick % 20 == 0) {
            XMapWindow(dpy, win);
            XFlush(dpy);
        }
        usleep(50000);
    }
}
