// The floors bench/cpu_cost sets the program beside, each as small as Qt
// allows, running until it is stopped:
//   orvane_floor_programs tray    a main window that is never shown and an
//                                 icon in the tray (what a program hidden in
//                                 the tray holds at the least)
//   orvane_floor_programs caret   a plain text box shown and focused, its
//                                 caret blinking (the least a focused text
//                                 box costs)
#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>
#include <QPixmap>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2 || (std::strcmp(argv[1], "tray") != 0 && std::strcmp(argv[1], "caret") != 0)) {
        std::fprintf(stderr, "usage: %s tray|caret\n", argv[0]);
        return 2;
    }
    const bool tray = std::strcmp(argv[1], "tray") == 0;
    QApplication app(argc, argv);
    if (tray) {
        QMainWindow window;
        window.resize(900, 660);
        QPixmap mark(64, 64);
        mark.fill(Qt::darkCyan);
        QSystemTrayIcon icon{QIcon(mark)};
        icon.show();
        return app.exec();
    }
    QPlainTextEdit box;
    box.setWindowTitle(QStringLiteral("A text box"));
    box.resize(600, 300);
    box.show();
    box.activateWindow();
    box.setFocus();
    return app.exec();
}
