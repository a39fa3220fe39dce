// Screenshots of screenshot assist on a private X display with openbox, in
// the product's look: the region overlay with a selection over a busy
// screen, the question popup, and the review dialog.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/anywhere/screenshot_assist/screenshot_assist.h"
#include "gui/anywhere/screenshot_assist/screenshot_review.h"
#include "gui/theme/motion.h"

using namespace orvane;
using namespace orvane::test::shots;
namespace gs = orvane::gui::screenshot;

namespace {

// Something to capture: a light document window with a chart.
class FakeDesk : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(236, 239, 244));
        p.fillRect(QRect(0, 0, width(), 44), QColor(52, 58, 72));
        p.setPen(Qt::white);
        p.drawText(QRect(16, 0, 600, 44), Qt::AlignVCenter, QStringLiteral("Quarterly report \u2014 Sales by region"));
        p.setPen(QColor(40, 44, 52));
        QFont f = font();
        f.setPointSize(11);
        p.setFont(f);
        p.drawText(QRect(60, 80, 700, 60), Qt::TextWordWrap,
                   QStringLiteral("Revenue rose in three of four regions. The North fell after the distributor change "
                                  "in August; see the chart below."));
        const int base = 520;
        const int bars[] = {220, 140, 260, 90, 180, 240};
        const QColor colours[] = {QColor(24, 160, 200), QColor(242, 160, 48)};
        for (int i = 0; i < 6; ++i)
            p.fillRect(QRect(100 + i * 90, base - bars[i], 56, bars[i]), colours[i % 2]);
        p.setPen(QPen(QColor(80, 86, 98), 2));
        p.drawLine(80, base, 680, base);
        p.drawText(QRect(820, 80, 380, 400), Qt::TextWordWrap,
                   QStringLiteral("Notes\n\n\u2022 North: -18% QoQ\n\u2022 South: +9%\n\u2022 East: +22%\n\u2022 West: +4%"));
    }
};

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("screenshot-assist-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!start_display(session, "1280x800x24", "screenshot-assist")) return 77;

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    product_look(app, config);
    gui::theme::motion::set_reduce_motion(true);

    FakeDesk desk;
    desk.setWindowFlags(Qt::FramelessWindowHint);
    desk.setGeometry(QGuiApplication::primaryScreen()->geometry());
    desk.show();
    settle_still(&desk);
    QCursor::setPos(640, 400);
    settle(200);

    QPixmap region;
    {
        QPointer<gs::RegionCapture> cap = new gs::RegionCapture;
        QObject::connect(cap, &gs::RegionCapture::captured, [&](const QPixmap& p) { region = p; });
        cap->start();
        settle(300);
        save_area(cap->geometry(), QStringLiteral("region-capture-hint"));
        QTest::mousePress(cap, Qt::LeftButton, {}, QPoint(80, 60));
        QTest::mouseMove(cap, QPoint(400, 300));
        QTest::mouseMove(cap, QPoint(720, 540));
        settle(300);
        save_area(cap->geometry(), QStringLiteral("region-capture"));
        QTest::mouseRelease(cap, Qt::LeftButton, {}, QPoint(720, 540));
        settle(100);
        delete cap;
    }
    {
        QPointer<gs::ScreenshotAskPopup> popup = new gs::ScreenshotAskPopup(region);
        popup->show_centered();
        popup->question_field()->setText(QStringLiteral("Why did the North drop?"));
        settle_still(popup);
        save_window(popup, QStringLiteral("screenshot-ask"));
        popup->close();
        delete popup;
    }
    {
        gs::ScreenshotReviewDialog dialog(gs::pixmap_to_jpeg_b64(region));
        dialog.show();
        settle(400);
        save_window(&dialog, QStringLiteral("screenshot-review"));
        dialog.close();
    }
    {
        gs::ScreenshotReviewDialog dialog(QStringLiteral("%%% not base64 %%%"));
        dialog.show();
        settle(400);
        save_window(&dialog, QStringLiteral("screenshot-review-unavailable"));
        dialog.close();
    }
    return finish("screenshot-assist");
}
