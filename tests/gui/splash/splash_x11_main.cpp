// The launch splash on a private X display with openbox: the window
// manager keeps it above other windows only until its first frame has
// painted (read back from _NET_WM_STATE with xprop), and screenshots of the
// entrance and of the card at rest over a busy desktop go to
// <build>/screenshots/.  Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/window/splash/zuveve_splash.h"
#include "gui/theme/typography.h"
#include "oslayer/fake/fake_window_order.h"

using namespace orvane;
using gui::splash::ZuveveSplash;
using namespace orvane::test::shots;

namespace {

void check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok) ++failures();
}

// Whether the window manager lists the window as kept above the others.
bool kept_above(QWidget* w) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()),
                                          QStringLiteral("_NET_WM_STATE")});
    xprop.waitForFinished(5000);
    return QString::fromUtf8(xprop.readAllStandardOutput()).contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
}

// Whether the window manager stacks `upper` above `lower`
// (_NET_CLIENT_LIST_STACKING lists the windows bottom to top).
bool stacked_above(QWidget* upper, QWidget* lower) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    xprop.waitForFinished(5000);
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput());
    const auto at = [&out](QWidget* w) {
        return out.indexOf(QStringLiteral("0x%1").arg(w->winId(), 0, 16));
    };
    return at(upper) >= 0 && at(lower) >= 0 && at(upper) > at(lower);
}

// Waits (running events) until kept_above gives `want`.
bool becomes_kept_above(QWidget* w, bool want, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (kept_above(w) == want) return true;
        settle(50);
    }
    return kept_above(w) == want;
}

// A busy desktop behind the card, so the frosted backdrop shows.
class Desktop : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, QColor(40, 90, 160));
        g.setColorAt(1, QColor(200, 120, 60));
        p.fillRect(rect(), g);
        p.setPen(Qt::white);
        QFont f = font();
        f.setPixelSize(28);
        p.setFont(f);
        for (int y = 40; y < height(); y += 70)
            p.drawText(QRect(20, y, width() - 40, 40), Qt::AlignLeft,
                       QStringLiteral("Quarterly report  \u00b7  draft 3  \u00b7  budget.xlsx  \u00b7  inbox (12)"));
        p.setBrush(QColor(250, 220, 80));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(width() / 2 - 120, height() / 2), 90, 90);
    }
};

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("splash-x11");
    if (!home.valid()) return 2;
    test::XSession session;
    const std::string why = session.start({.window_manager = true, .screen = "1280x800x24"});
    if (!why.empty()) {
        std::printf("splash on X skipped: %s\n", why.c_str());
        return 77;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    open_folder();
    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());

    // With the stacking left alone the window manager keeps the card above:
    // the reading below can tell the two states apart.
    {
        os::fake::FakeWindowOrder ignored;
        os::fake::ScopedWindowOrder installed(&ignored);
        auto s = ZuveveSplash::create_and_show(&app, [](const QRect&) { return QImage(); });
        settle(300);
        check(ignored.dropped().size() == 1, "the first frame asks once to stop staying on top");
        check(becomes_kept_above(s.get(), true, 3000), "a splash that keeps its place stays above the others");
        s->close_splash();
    }

    // The real request: above until the first frame, then an ordinary window.
    Desktop desktop;
    desktop.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    desktop.show();
    settle(600);

    QRect card_area;
    QTimer::singleShot(260, [&card_area] {
        // Mid-entrance: the mark on its way down, the words not yet in.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<ZuveveSplash*>(w); s && s->isVisible()) {
                card_area = s->frameGeometry();
                save_widget(s, "splash-entrance");
            }
    });
    auto s = ZuveveSplash::create_and_show(&app);
    check(s->entrance_running(), "the entrance plays on after the splash is handed back");
    settle(gui::splash::ENTRANCE_MS + 200);
    check(!s->entrance_running(), "the entrance ends by itself on the event loop");
    check(!card_area.isEmpty(), "the entrance was caught mid-way");
    check(!s->backdrop().isNull(), "the desktop behind the card was read for the backdrop");
    check(becomes_kept_above(s.get(), false, 3000), "after its first frame the splash is no longer kept above");
    settle(300);
    save_widget(s.get(), "splash-rest");

    check(stacked_above(s.get(), &desktop), "the card came up above the desktop");
    // A window brought forward now covers the card.
    desktop.raise();
    desktop.activateWindow();
    settle(500);
    check(s->isVisible() && !s->dismissed(), "the splash stays up behind the window brought forward");
    check(stacked_above(&desktop, s.get()), "the window brought forward is stacked above the card");
    s->close_splash();

    std::printf("splash on X: %d failure(s); screenshots in %s\n", failures(), qPrintable(out_dir()));
    return failures() == 0 ? 0 : 1;
}
