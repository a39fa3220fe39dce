// The rail's slide ends without a jump: on a private X display with
// openbox, the main window's page area painted mid-slide at openness 1 and
// at openness 0 equals the labelled and the folded resting looks pixel for
// pixel, in both directions of travel, and the cover's pictures are taken at
// the screen's device pixel ratio.  Run once at scale 1 and once with
// QT_SCALE_FACTOR 1.5 (set by the test).  Exits 77 (skipped) where Xvfb or
// openbox is missing; a failing comparison writes the two images to
// ORVANE_PIXELS_DIR.
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QVariantAnimation>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/event_wait.h"
#include "fakes/private_home.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/sidebar/sidebar_nav.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/theme/palettes.h"
#include "gui/theme/typography.h"

using orvane::gui::sidebar::SidebarNav;
using orvane::gui::sidebar::SidebarShell;

namespace {

int failures = 0;

void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        orvane::test::run_events_once();
        QCoreApplication::sendPostedEvents();
    }
}

// The page area as the window paints it (its own background included).
QImage shot(SidebarShell* shell) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    QWidget* top = shell->window();
    return top->grab(QRect(shell->mapTo(top, QPoint(0, 0)), shell->size()))
        .toImage()
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// `skip`: a rectangle (in the shell's coordinates) left out of the
// comparison.
void same(const char* what, QImage got, QImage want, QRect skip = {}) {
    if (!skip.isEmpty() && got.size() == want.size()) {
        const qreal dpr = got.devicePixelRatio();
        const QRect device(QPoint(static_cast<int>(std::floor(skip.left() * dpr)),
                                  static_cast<int>(std::floor(skip.top() * dpr))),
                           QPoint(static_cast<int>(std::ceil((skip.right() + 1) * dpr)),
                                  static_cast<int>(std::ceil((skip.bottom() + 1) * dpr))));
        for (QImage* img : {&got, &want})
            for (int y = std::max(0, device.top()); y < std::min(img->height(), device.bottom()); ++y)
                for (int x = std::max(0, device.left()); x < std::min(img->width(), device.right()); ++x)
                    img->setPixel(x, y, 0xff000000);
    }
    const QString dir = QString::fromLocal8Bit(qgetenv("ORVANE_PIXELS_DIR"));
    if (got.size() != want.size()) {
        std::printf("FAIL %s: size %dx%d, resting look %dx%d\n", what, got.width(), got.height(), want.width(),
                    want.height());
        ++failures;
    } else {
        long differ = 0;
        QRect box;
        for (int y = 0; y < got.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(got.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(want.constScanLine(y));
            for (int x = 0; x < got.width(); ++x)
                if (a[x] != b[x]) {
                    ++differ;
                    box |= QRect(x, y, 1, 1);
                }
        }
        if (differ == 0) {
            std::printf("ok   %s (%dx%d device pixels)\n", what, got.width(), got.height());
            return;
        }
        std::printf("FAIL %s: %ld pixels differ within x %d..%d, y %d..%d\n", what, differ, box.left(), box.right(),
                    box.top(), box.bottom());
        ++failures;
    }
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        got.save(QStringLiteral("%1/%2-slide.png").arg(dir, QString::fromLatin1(what)));
        want.save(QStringLiteral("%1/%2-rest.png").arg(dir, QString::fromLatin1(what)));
    }
}

void check(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++failures;
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("rail");
    if (!home.valid()) return 2;

    orvane::test::XSession session;
    const std::string why = session.start({.window_manager = true, .screen = "1920x1200x24"});
    if (!why.empty()) {
        std::printf("rail pixel test skipped: %s\n", why.c_str());
        return 77;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);

    QApplication app(argc, argv);
    orvane::gui::theme::typography::load_app_fonts();
    app.setFont(orvane::gui::theme::typography::app_default_font());
    orvane::ConfigManager config(home.path().toStdString() + "/config.json", orvane::default_config());
    orvane::gui::theme::palettes::apply(&config);

    orvane::gui::dashboard::Dashboard window(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, {}, orvane::test::placeholder_pages());
    window.resize(1100, 720);
    window.move(30, 30);
    window.show_and_raise();
    // The pointer away from the window: no hover look in either picture.
    QCursor::setPos(window.screen(), QPoint(1900, 1180));
    settle(800);

    SidebarShell* shell = window.tabs();
    SidebarNav* nav = shell->tabBar();
    shell->set_tour_link(QString(), true);
    shell->set_mark_all_read_visible(true);
    shell->setCurrentIndex(3);
    settle(500);
    const qreal dpr = window.screen()->devicePixelRatio();
    std::printf("scale %s, device pixel ratio %.2f\n", qgetenv("QT_SCALE_FACTOR").constData(), dpr);
    check(!nav->is_compact(), "the rail starts labelled at 1100 px");

    const QImage open_rest = shot(shell);
    shell->set_nav_folded(true);
    settle(300);
    const QImage folded_rest = shot(shell);
    shell->set_nav_folded(false);
    settle(300);
    same("open-again", shot(shell), open_rest);

    // Folding: openness 1 is the first frame, 0 the last.
    shell->set_nav_folded(true, true);
    check(nav->is_sliding(), "an explicit fold slides");
    if (!nav->is_sliding()) return 1;
    nav->slide_animation()->pause();
    check(std::abs(shell->cover()->from_picture().devicePixelRatio() - dpr) < 1e-9 &&
              std::abs(shell->cover()->to_picture().devicePixelRatio() - dpr) < 1e-9,
          "the cover's pictures are at the screen's device pixel ratio");
    // The first frame of a leg already shows the fold control as it will be
    // (its icon points the other way); everything else is the resting look.
    const auto control = [&] {
        QWidget* c = nav->fold_control();
        return QRect(c->mapTo(shell, QPoint(0, 0)), c->size());
    };
    nav->apply_openness(1.0);
    QImage frame = shot(shell);
    same("fold-at-1", frame, open_rest, control());
    nav->apply_openness(0.0);
    same("fold-at-0", shot(shell), folded_rest);
    nav->slide_animation()->setCurrentTime(nav->slide_animation()->duration());
    settle(200);
    check(!nav->is_sliding() && nav->is_compact(), "the fold ends compact");
    same("folded-after-slide", shot(shell), folded_rest);

    // Unfolding: openness 0 first, 1 last.
    shell->set_nav_folded(false, true);
    if (!nav->is_sliding()) return 1;
    nav->slide_animation()->pause();
    nav->apply_openness(0.0);
    frame = shot(shell);
    same("unfold-at-0", frame, folded_rest, control());
    nav->apply_openness(1.0);
    same("unfold-at-1", shot(shell), open_rest);
    nav->slide_animation()->setCurrentTime(nav->slide_animation()->duration());
    settle(200);
    same("open-after-slide", shot(shell), open_rest);

    window.hide();
    std::printf("%d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
