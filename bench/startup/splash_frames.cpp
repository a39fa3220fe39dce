// How smoothly the launch splash's entrance runs on a private X display with
// openbox, with nothing else for the event loop to do: the frames painted
// during the 550 ms descent of the mark, over a few runs (target: at least
// 30 each).  Usage: orvane_splash_frames [runs]
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fakes/x11_session.h"
#include "gui/window/splash/zuveve_splash.h"
#include "private_home_dir.h"

int main(int argc, char** argv) {
    orvane::bench::PrivateHome home;
    if (!home.valid()) return 2;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    orvane::test::XSession x;
    const std::string why = x.start();
    if (!why.empty()) {
        std::printf("splash frames skipped: %s\n", why.c_str());
        return 0;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    int qargc = 1;
    QApplication app(qargc, argv);
    std::vector<int> frames;
    for (int i = 0; i < runs; ++i) {
        using orvane::gui::splash::ZuveveSplash;
        int at_rest = 0;
        auto s = std::make_unique<ZuveveSplash>([](const QRect&) { return QImage(); });
        s->show();
        QCoreApplication::processEvents();
        const int before = s->frames_painted();
        // The entrance as create_and_show starts it, played by the event
        // loop; the frames are counted until the mark comes to rest (550 ms).
        QTimer* watch = new QTimer(s.get());
        watch->setInterval(1);
        QEventLoop loop;
        QObject::connect(watch, &QTimer::timeout, [&] {
            if (!at_rest && s->logo_y() == orvane::gui::splash::LOGO_REST_Y) at_rest = s->frames_painted() - before;
            if (!s->entrance_running()) loop.quit();
        });
        watch->start();
        s->play_entrance();
        loop.exec();
        frames.push_back(at_rest ? at_rest : s->frames_painted() - before);
        s->close_splash();
    }
    std::sort(frames.begin(), frames.end());
    std::printf("splash entrance: frames painted in 550 ms, min %d, median %d, max %d over %d runs (target >= 30)\n",
                frames.front(), frames[frames.size() / 2], frames.back(), runs);
    return 0;
}
