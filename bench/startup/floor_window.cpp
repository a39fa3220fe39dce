// The floor of a start: an application object and an empty main window
// titled "floor", ended after its first paint.  Prints "first paint N ms"
// (from main).
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>

namespace {

class FirstPaint final : public QObject {
public:
    explicit FirstPaint(const QElapsedTimer& since) : since_(since) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            std::printf("first paint %lld ms\n", static_cast<long long>(since_.elapsed()));
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    const QElapsedTimer& since_;
    bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer since;
    since.start();
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(900, 660);
    window.setWindowTitle(QStringLiteral("floor"));
    FirstPaint watch(since);
    window.installEventFilter(&watch);
    window.show();
    return app.exec();
}
