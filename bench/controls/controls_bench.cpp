// Two costs of the shared controls, offscreen:
//  - one repaint of a page of 8 shadowed cards while it scrolls, with the
//    cached card shadow against Qt's live drop shadow and against no shadow
//    at all (target: the shadow's own cost at least 5x smaller; the whole
//    frame is printed too), and the tile cache making no tile after the
//    first frame;
//  - one glide tick of the smooth scroll with 100 item views open (target:
//    under 1 ms).
// Prints the medians; exits 1 when a target is missed.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsDropShadowEffect>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gui/toolkit/controls/card_shadow.h"
#include "gui/toolkit/controls/smooth_scroll.h"
#include "private_home_dir.h"

namespace controls = orvane::gui::controls;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A page of 8 cards like the Today page's, each with a line, a field and
// buttons; the shadow is the live one or the cached one.
std::unique_ptr<QScrollArea> card_page(bool live) {
    auto page = std::make_unique<QScrollArea>();
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(30, 30, 30, 30);
    col->setSpacing(30);
    for (int i = 0; i < 8; ++i) {
        auto* box = new QGroupBox(QStringLiteral("Card %1").arg(i + 1));
        box->setStyleSheet(QStringLiteral("QGroupBox { background: #1F242F; border: 1px solid #333; border-radius: 12px;"
                                          " margin-top: 30px; color: #F5F7FA; }"));
        auto* inner = new QVBoxLayout(box);
        for (int r = 0; r < 3; ++r) inner->addWidget(new QLabel(QStringLiteral("Row %1 of a task list card").arg(r)));
        auto* row = new QHBoxLayout;
        row->addWidget(new QLineEdit(QStringLiteral("Add a task")), 1);
        row->addWidget(new QPushButton(QStringLiteral("+ Add")));
        inner->addLayout(row);
        if (live) {
            auto* e = new QGraphicsDropShadowEffect(box);
            e->setBlurRadius(24);
            e->setOffset(0, 4);
            e->setColor(QColor(0, 0, 0, 60));
            box->setGraphicsEffect(e);
        } else {
            controls::add_card_shadow(box);
        }
        col->addWidget(box);
    }
    page->setWidget(content);
    page->setWidgetResizable(true);
    page->resize(1600, 1000);
    page->show();
    QApplication::processEvents();
    return page;
}

// Median ms of one frame: the page moves 7 px and repaints.
double scroll_frames(QScrollArea* page, int frames) {
    QScrollBar* bar = page->verticalScrollBar();
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        QElapsedTimer t;
        t.start();
        bar->setValue((bar->value() + 7) % std::max(1, bar->maximum()));
        page->viewport()->repaint();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(ms);
}

bool shadow_bench() {
    constexpr int kFrames = 400;
    controls::clear_shadow_cache();
    auto cached = card_page(false);
    scroll_frames(cached.get(), 1);  // the first frame makes the tiles
    const int made_after_first = controls::shadow_stats().made;
    const double cached_ms = scroll_frames(cached.get(), kFrames);
    const int made_later = controls::shadow_stats().made - made_after_first;
    int copies = 0;
    for (auto* e : cached->widget()->findChildren<controls::CardShadowEffect*>()) copies += e->copies_made();
    cached.reset();
    auto bare = card_page(false);
    for (auto* box : bare->widget()->findChildren<QGroupBox*>()) box->setGraphicsEffect(nullptr);
    scroll_frames(bare.get(), 1);
    const double bare_ms = scroll_frames(bare.get(), kFrames);
    bare.reset();
    auto live = card_page(true);
    scroll_frames(live.get(), 1);
    const double live_ms = scroll_frames(live.get(), kFrames);
    live.reset();

    // The cards' own painting is the same in all three; what the shadow
    // itself costs is the frame less the same frame with no shadow.
    const double cached_own = std::max(cached_ms - bare_ms, 0.01), live_own = live_ms - bare_ms;
    const double frame_ratio = live_ms / cached_ms, own_ratio = live_own / cached_own;
    std::printf("card shadow: one scrolling frame of 8 cards at 1600x1000: cached %.3f ms, live %.3f ms, "
                "no shadow %.3f ms; whole frame %.1fx\n",
                cached_ms, live_ms, bare_ms, frame_ratio);
    std::printf("card shadow: the shadow's own cost per frame: cached %.3f ms, live %.3f ms, ratio %.0fx "
                "(target >= 5x)\n",
                cached_ms - bare_ms, live_own, own_ratio);
    std::printf("card shadow: tiles made in the first frame %d, in the next %d frames %d (target 0); "
                "cards painted through a copy %d\n",
                made_after_first, kFrames, made_later, copies);
    return own_ratio >= 5 && made_later == 0;
}

bool glide_bench() {
    double now = 0;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    controls::smooth_scroll::SmoothScroll* glide =
        controls::smooth_scroll::install(app, [&now] { return now; }, 16.0);
    QScrollArea page;
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    for (int i = 0; i < 100; ++i) {
        auto* list = new QListWidget;
        for (int r = 0; r < 20; ++r) list->addItem(QStringLiteral("list %1 row %2").arg(i).arg(r));
        list->setFixedHeight(120);
        col->addWidget(list);
    }
    page.setWidget(content);
    page.setWidgetResizable(true);
    page.resize(600, 800);
    page.show();
    QApplication::processEvents();
    std::vector<double> ms;
    for (int round = 0; round < 300; ++round) {
        if (!glide->is_gliding()) {
            if (page.verticalScrollBar()->value() >= page.verticalScrollBar()->maximum() - 200)
                page.verticalScrollBar()->setValue(0);
            const QPointF pos(300, 400);
            QWheelEvent ev(pos, page.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(page.viewport(), &ev);
        }
        now += 16;
        QElapsedTimer t;
        t.start();
        glide->tick();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    const double m = median(ms);
    std::printf("smooth scroll: one glide tick with 100 item views open: %.3f ms (target < 1 ms)\n", m);
    controls::smooth_scroll::uninstall(app);
    return m < 1.0;
}

}  // namespace

int main(int argc, char** argv) {
    orvane::bench::PrivateHome home;
    if (!home.valid()) return 2;
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const bool shadow = shadow_bench();
    const bool glide = glide_bench();
    return shadow && glide ? 0 : 1;
}
