// Screenshots of the developer readouts' two image windows on a private X
// display with openbox, over a scripted capture (a pretend desktop with a
// private window blacked out and the judged window boxed in green),
// written to <build>/screenshots/: dev-sent-screenshot.png (the image at
// its own size with the three-line caption) and dev-judged-window.png
// (scaled to 900 wide).  Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWindow>
#include <cstdio>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "gui/developer/dev_probes/dev_monitor.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/typography.h"

namespace {

using namespace orvane;
using orvane::test::shots::settle;

bool wait_for(const std::function<bool()>& pred, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        settle(20);
    }
    return true;
}

// A pretend monitor as the classifier sends it: an editor in front with the
// green box round it, a private window blacked out beside it.
std::string pretend_capture() {
    QImage image(1024, 576, QImage::Format_RGB32);
    image.fill(QColor(QStringLiteral("#2b3a4a")));
    QPainter p(&image);
    p.fillRect(0, 548, 1024, 28, QColor(QStringLiteral("#1b222c")));  // the panel
    p.fillRect(60, 50, 560, 440, QColor(QStringLiteral("#f4f1ea")));  // the editor
    p.fillRect(60, 50, 560, 28, QColor(QStringLiteral("#d9d4c7")));
    p.setPen(QColor(QStringLiteral("#5a5a5a")));
    for (int y = 100; y < 470; y += 22) p.drawLine(90, y, 90 + (y * 37 % 420) + 60, y);
    p.fillRect(660, 120, 320, 300, Qt::black);  // a private window, blacked out
    QPen green(QColor(0x00, 0xFF, 0x80));
    green.setWidth(3);
    p.setPen(green);
    p.drawRect(58, 48, 563, 443);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 65);
    return bytes.toBase64().toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("dev-probes-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!orvane::test::shots::start_display(session, "1400x1000x24", "dev probes")) return 77;

    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    gui::theme::stylesheets::compose_app_stylesheet(&config);

    gui::dev_probes::MonitorSources sources = gui::dev_probes::machine_sources();
    sources.config = &config;
    const std::string image = pretend_capture();
    sources.capturer = [image] {
        return std::function<gui::dev_probes::Shot()>([image] { return gui::dev_probes::Shot{image, true, 1}; });
    };
    // The countdown runs out at once.
    struct AtOnce : orvane::test::FakeUiPorts {
        void single_shot(int, QObject*, std::function<void()> fn) override { fn(); }
    } ui;
    gui::dev_probes::MonitorReadouts readouts(ui, sources, {});

    readouts.preview_sent_screenshot();
    if (!wait_for([&] { return readouts.sent_screenshot_dialog() != nullptr; })) {
        std::printf("the sent-screenshot window did not come up\n");
        ++orvane::test::shots::failures();
    } else {
        QDialog* d = readouts.sent_screenshot_dialog();
        wait_for([&] { return d->windowHandle() && d->windowHandle()->isExposed(); });
        settle(500);
        orvane::test::shots::save_window(d, QStringLiteral("dev-sent-screenshot"));
        d->close();
    }
    readouts.preview_judged_window();
    if (!wait_for([&] { return readouts.judged_window_dialog() != nullptr; })) {
        std::printf("the judged-window window did not come up\n");
        ++orvane::test::shots::failures();
    } else {
        QDialog* d = readouts.judged_window_dialog();
        wait_for([&] { return d->windowHandle() && d->windowHandle()->isExposed(); });
        settle(500);
        orvane::test::shots::save_window(d, QStringLiteral("dev-judged-window"));
        d->close();
    }
    return orvane::test::shots::finish("dev probes");
}
