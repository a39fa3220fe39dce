// The picture a screen question sends: pixmap_to_jpeg_b64 on a 3840 x 2160
// screen (scaled to 1600 x 900, JPEG quality 80, Base64), offscreen, over a
// picture painted like a busy desktop: windows, text, a chart and a photo-
// like patch of noise (target under 150 ms, so the question popup opens
// without a visible wait).  The bytes sent are reported as a counter.
#include <benchmark/benchmark.h>

#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "gui/anywhere/screenshot_assist/screenshot_assist.h"
#include "private_home.h"

namespace {

QTemporaryDir* g_home = nullptr;

QPixmap busy_desktop() {
    QPixmap pic(3840, 2160);
    pic.fill(QColor(32, 36, 46));
    QPainter p(&pic);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 3840, 2160);
    sky.setColorAt(0, QColor(40, 70, 120));
    sky.setColorAt(1, QColor(200, 120, 80));
    p.fillRect(pic.rect(), sky);
    QFont f = p.font();
    f.setPixelSize(22);
    p.setFont(f);
    for (int w = 0; w < 4; ++w) {
        const QRect win(120 + w * 900, 140 + w * 120, 1500, 1200);
        p.fillRect(win, QColor(246, 247, 250));
        p.fillRect(QRect(win.topLeft(), QSize(win.width(), 48)), QColor(60, 64, 76));
        p.setPen(QColor(30, 30, 36));
        for (int line = 0; line < 36; ++line)
            p.drawText(win.x() + 30, win.y() + 90 + line * 30,
                       QStringLiteral("Line %1 of a document with ordinary words, numbers 12.5%% and a link").arg(line));
        for (int b = 0; b < 8; ++b)
            p.fillRect(QRect(win.x() + 800 + b * 80, win.bottom() - 60 - (b * 37) % 300, 50, (b * 37) % 300 + 40),
                       QColor::fromHsv((b * 45) % 360, 180, 220));
    }
    QImage photo(900, 700, QImage::Format_RGB32);
    auto* rng = QRandomGenerator::global();
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x / 3 + rng->bounded(40)) % 256, (y / 3 + rng->bounded(40)) % 256, 120));
    p.drawImage(2700, 1300, photo);
    return pic;
}

void BM_PixmapToJpegB64_4K(benchmark::State& state) {
    const QPixmap grab = busy_desktop();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QString b64 = orvane::gui::screenshot::pixmap_to_jpeg_b64(grab);
        bytes = b64.size();
        benchmark::DoNotOptimize(b64.constData());
    }
    state.counters["base64_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PixmapToJpegB64_4K)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_at_private_home(argc, argv, &g_home); }
