// The guided tour on a private X display with openbox.  Screenshots in
// <build>/screenshots/: tour-chip-first (the dimmed window, the first chip
// under Today's rail entry, the lit hole with its outline, Skip tour and
// "1 of 9") and tour-explanation (the first stop's explanation).  Checks,
// on real windows: after resizing and moving the window the chip is still
// under its rail entry and the outline is painted round it; a real
// pointer click on a header button under the dim reaches the button.
// Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/sidebar/sidebar_nav.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/theme/palettes.h"
#include "gui/theme/typography.h"
#include "gui/window/tour/tour.h"

using namespace orvane;
using namespace orvane::gui;
using orvane::test::shots::settle;

namespace {

// The real tour; the palette only counted.
struct TourParts : orvane::test::BareFrame {
    void start_dashboard_tour(dashboard::Dashboard& w) override { tour::start_dashboard_tour(w); }
};

void check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok) ++orvane::test::shots::failures();
}

// Whether the screen shows the outline's teal near a point (global).
bool screen_teal_near(const QPoint& at) {
    const QPixmap pic = QGuiApplication::primaryScreen()->grabWindow(0, at.x() - 2, at.y() - 2, 5, 5);
    const QImage image = pic.toImage();
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - 0x18) < 40 && std::abs(c.green() - 0xC8) < 40 && std::abs(c.blue() - 0xC8) < 40)
                return true;
        }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("tour");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!orvane::test::shots::start_display(session, "1600x1000x24", "tour")) return 77;

    QApplication app(argc, argv);
    theme::typography::load_app_fonts();
    app.setFont(theme::typography::app_default_font());
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    theme::palettes::apply(&config);
    TourParts parts;
    dashboard::Dashboard window(orvane::test::program_ports(), parts, &config, false, dashboard::WindowStores{}, orvane::test::placeholder_pages());
    window.move(20, 20);
    window.resize(1280, 800);
    window.show_and_raise();
    settle(900);
    window.header_parts().cowork_main_btn->show();
    window.header_parts().feedback_btn->show();
    settle(200);

    window.start_dashboard_tour();
    tour::TourChipController* t = tour::tour_of(window);
    settle(700);
    check(t && t->running() && t->stop_count() == 9, "nine stops");
    check(t && t->progress_label()->text() == QStringLiteral("1 of 9"), "the progress reads 1 of 9");
    orvane::test::shots::save_area(window.frameGeometry(), QStringLiteral("tour-chip-first"));

    // Resized and moved: the chip stays under Today's entry, the outline round it.
    sidebar::SidebarNav* nav = window.tabs()->tabBar();
    for (const QRect& g : {QRect(120, 80, 1100, 720), QRect(60, 40, 1400, 900)}) {
        window.setGeometry(g);
        settle(600);
        const QRect r = nav->tabRect(0);
        const QRect entry(nav->mapTo(&window, r.topLeft()), r.size());
        check(t->chip() && t->chip()->pos() == QPoint(std::max(4, entry.left()), entry.top() + entry.height() + 8),
              "the chip is under its rail entry after a resize and a move");
        check(t->overlay()->spotlight() == entry, "the spotlight is the entry");
        const QRect hole = entry.adjusted(-6, -6, 6, 6);
        check(screen_teal_near(window.mapToGlobal(QPoint(hole.right(), hole.center().y()))),
              "the outline's right side shows on screen");
        check(screen_teal_near(window.mapToGlobal(QPoint(hole.center().x(), hole.bottom()))),
              "the outline's bottom shows on screen");
    }

    // A real pointer click on the Search pill under the dim.
    QWidget* search = window.header_parts().search_btn;
    const QPoint at = search->mapToGlobal(search->rect().center());
    const std::string xdotool = orvane::test::find_program("xdotool");
    if (!xdotool.empty()) {
        orvane::test::x_tool({xdotool, "mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y())});
        settle(200);
        orvane::test::x_tool({xdotool, "click", "1"});
    } else {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, window.mapFromGlobal(at));
    }
    settle(500);
    check(parts.palette_opens == 1, "a click under the dim reaches the header button");

    // The first stop's explanation.
    window.setGeometry(QRect(20, 20, 1280, 800));
    settle(500);
    QTimer::singleShot(700, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            orvane::test::shots::save_window(modal, QStringLiteral("tour-explanation"));
            modal->close();
        } else {
            check(false, "the explanation opened");
        }
    });
    QTest::mouseClick(t->chip(), Qt::LeftButton);
    settle(400);
    check(t->position() == 1, "closing the explanation moves the tour on");
    QTest::mouseClick(t->skip_button(), Qt::LeftButton);
    settle(300);
    check(!t->running() && !t->overlay(), "Skip tour ends it");
    window.hide();
    return orvane::test::shots::finish("tour");
}
