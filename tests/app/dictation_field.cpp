// The field another application has focused, for the dictation run: one
// line edit in a window titled "Dictation target".  Once the field has the
// keyboard focus it prints "field: ready", then every change as
// "field: text=<text>".  While the file named by its argument exists (the
// dictation is running) it watches the X server's input focus every 10 ms
// (XGetInputFocus on a connection of its own), printing "field: focus left"
// the first time the focus is outside its window.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <X11/Xlib.h>

#include <cstdio>

namespace {

// Whether `w` is `top` or lies inside it.
bool inside(Display* d, Window w, Window top) {
    for (int depth = 0; w && w != PointerRoot && depth < 32; ++depth) {
        if (w == top) return true;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &n)) return false;
        if (children) XFree(children);
        if (parent == root) return false;
        w = parent;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::printf("field: no display\n");
        return 2;
    }
    const QString watch_file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Dictation target"));
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    column->addWidget(field);
    window.resize(480, 120);
    window.move(80, 80);
    window.show();
    field->setFocus();

    bool ready = false, left = false;
    QObject::connect(field, &QLineEdit::textChanged, [](const QString& text) {
        std::printf("field: text=%s\n", text.toUtf8().constData());
        std::fflush(stdout);
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        const bool ours = inside(display, focus, static_cast<Window>(window.winId()));
        if (!ready) {
            if (ours && field->hasFocus()) {
                ready = true;
                std::printf("field: ready\n");
                std::fflush(stdout);
            }
            return;
        }
        if (!ours && !left && !watch_file.isEmpty() && QFile::exists(watch_file)) {
            left = true;
            std::printf("field: focus left (to 0x%lx)\n", static_cast<unsigned long>(focus));
            std::fflush(stdout);
        }
    });
    watch.start(10);
    const int rc = app.exec();
    XCloseDisplay(display);
    return rc;
}
