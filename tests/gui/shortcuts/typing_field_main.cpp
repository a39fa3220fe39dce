// A small window of another program for the keyboard tests: one text field
// that has the focus.  It prints "ready <window id>" once shown and
// "text <field text, UTF-8>" after every change, one line each; with
// "--report-at N" only once the text has N characters or more.
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const int report_at = argc >= 3 && std::strcmp(argv[1], "--report-at") == 0 ? std::atoi(argv[2]) : 0;
    QApplication app(argc, argv);
    QLineEdit field;
    field.setMaxLength(100000);
    field.setWindowTitle(QStringLiteral("orvane typing field"));
    field.resize(600, 60);
    QObject::connect(&field, &QLineEdit::textChanged, [report_at](const QString& text) {
        if (report_at > 0 && text.toUcs4().size() < report_at) return;
        std::printf("text %s\n", text.toUtf8().constData());
        std::fflush(stdout);
    });
    field.show();
    field.activateWindow();
    field.setFocus();
    QTimer::singleShot(300, [&] {
        std::printf("ready %llu\n", static_cast<unsigned long long>(field.winId()));
        std::fflush(stdout);
    });
    return app.exec();
}
