#include "gui/theme/surface_shape.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsEffect>
#include <QImage>
#include <QPainter>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "core/caught.h"
#include "core/log.h"
#include "oslayer/compositing.h"
#include "oslayer/os.h"

namespace orvane::gui::theme::surface_shape {

namespace {

constexpr char kShapedProperty[] = "_orvane_shaped";
constexpr char kGuardName[] = "_orvane_surface_shape";
inline constexpr char kCompositingOn[] = "Surfaces: a compositing manager blends the windows";
inline constexpr char kCompositingOff[] =
    "Surfaces: no compositing manager; rounded windows are shaped to their cards";

// The guard is a child of the application object, found by its name.
SurfaceShapeGuard* guard_of(QCoreApplication* app) {
    return app ? app->findChild<SurfaceShapeGuard*>(QString::fromLatin1(kGuardName), Qt::FindDirectChildrenOnly)
               : nullptr;
}

os::Compositing* compositing() {
    try {
        return os::platform().compositing;
    } catch (...) {
        return nullptr;
    }
}

// Each row of the picture as runs of covered pixels; equal rows one after
// the other make one rectangle, so a rounded card comes to a few dozen.
QRegion region_of(const QImage& image) {
    QRegion out;
    std::vector<std::pair<int, int>> runs, previous;
    int band_top = 0;
    const auto close_band = [&](int bottom) {
        for (const auto& [x0, x1] : previous) out += QRect(x0, band_top, x1 - x0, bottom - band_top);
    };
    for (int y = 0; y < image.height(); ++y) {
        runs.clear();
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int start = -1;
        for (int x = 0; x < image.width(); ++x) {
            const bool in = qAlpha(line[x]) >= kOpaqueFrom;
            if (in && start < 0) start = x;
            if (!in && start >= 0) {
                runs.emplace_back(start, x);
                start = -1;
            }
        }
        if (start >= 0) runs.emplace_back(start, image.width());
        if (runs != previous) {
            close_band(y);
            previous = runs;
            band_top = y;
        }
    }
    close_band(image.height());
    return out;
}

}  // namespace

bool wants_shape(const QWidget* window) {
    if (!window || !window->isWindow() || !window->testAttribute(Qt::WA_TranslucentBackground)) return false;
    // A window that shaped itself (a round bubble, the splash) keeps its own.
    return window->mask().isEmpty() || shaped(window);
}

bool shaped(const QWidget* window) { return window && window->property(kShapedProperty).toBool(); }

QRegion painted_outline(QWidget* window) {
    if (!window || window->width() <= 0 || window->height() <= 0) return {};
    // The shape is what the card is at rest: shadows and fades are off
    // while it is drawn for the measure (each put back after).
    std::vector<QGraphicsEffect*> off;
    const auto take_off = [&off](QWidget* w) {
        if (QGraphicsEffect* e = w->graphicsEffect(); e && e->isEnabled()) {
            e->setEnabled(false);
            off.push_back(e);
        }
    };
    take_off(window);
    for (QWidget* child : window->findChildren<QWidget*>())
        if (child->window() == window) take_off(child);
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        // The shape on it now must not cut the new measure.
        window->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::IgnoreMask);
    }
    for (QGraphicsEffect* e : off) e->setEnabled(true);
    return region_of(image);
}

bool fit(QWidget* window, bool composited) {
    if (!wants_shape(window)) return false;
    if (composited) {
        if (shaped(window)) {
            window->clearMask();
            window->setProperty(kShapedProperty, false);
        }
        return false;
    }
    const QRegion outline = painted_outline(window);
    // A window that paints nothing opaque yet keeps no shape: an empty one
    // would hide it whole.
    if (outline.isEmpty()) return shaped(window);
    if (!shaped(window) || window->mask() != outline) window->setMask(outline);
    window->setProperty(kShapedProperty, true);
    return true;
}

// ----------------------------------------------------------------- guard

SurfaceShapeGuard::SurfaceShapeGuard(QObject* parent) : QObject(parent) { recheck(true); }

SurfaceShapeGuard::~SurfaceShapeGuard() = default;

void SurfaceShapeGuard::watch_descriptor() {
    os::Compositing* c = compositing();
    const int fd = c ? c->wake_descriptor() : -1;
    if (fd == wake_fd_) return;
    wake_.reset();
    wake_fd_ = fd;
    if (fd < 0) return;
    // The window system's news wakes the guard; what it says is read (and
    // counted) by the OS layer, never waited for.
    wake_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(wake_.get(), &QSocketNotifier::activated, this, [this] { recheck(); });
}

void SurfaceShapeGuard::recheck(bool force) {
    os::Compositing* c = compositing();
    if (!c) return;
    bool now = composited_;
    try {
        const std::uint64_t count = c->changes();
        if (!force && read_once_ && count == seen_changes_) return;
        seen_changes_ = count;
        now = c->active(-1);
    } catch (...) {
        log_caught("surfaces: compositing");
        return;
    }
    watch_descriptor();
    const bool moved = !read_once_ || now != composited_;
    read_once_ = true;
    if (!moved) return;
    composited_ = now;
    log::info(now ? kCompositingOn : kCompositingOff);
    fit_all();
    emit compositing_changed(now);
}

void SurfaceShapeGuard::fit_all() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && wants_shape(top)) fit(top, composited_);
}

void SurfaceShapeGuard::fit_soon(QWidget* window) {
    pending_.emplace_back(window);
    if (fit_queued_) return;
    fit_queued_ = true;
    QTimer::singleShot(0, this, [this] {
        fit_queued_ = false;
        std::vector<QPointer<QWidget>> now;
        now.swap(pending_);
        std::sort(now.begin(), now.end());
        now.erase(std::unique(now.begin(), now.end()), now.end());
        for (const QPointer<QWidget>& w : now)
            if (w && w->isVisible()) fit(w, composited_);
    });
}

bool SurfaceShapeGuard::eventFilter(QObject* watched, QEvent* event) {
    // Every event of the application passes here: the type comes first.
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Resize) return false;
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow() || !wants_shape(w)) return false;
    try {
        if (type == QEvent::Show) {
            // Before the window is on screen: it never shows a black corner.
            // Once more when the events of the show are in, since another
            // filter or the window itself may still change what it paints
            // (a drop-down's list clears its fill as it shows).
            recheck();
            fit(w, composited_);
            if (!composited_) fit_soon(w);
        } else if (w->isVisible() && !composited_) {
            // A window that grows or shrinks (an entrance, a list that
            // fills) is shaped again once the events of the moment are in.
            fit_soon(w);
        }
    } catch (...) {
        log_caught("surfaces: shape a window");
    }
    return false;
}

SurfaceShapeGuard* install(QCoreApplication* app) {
    if (!app) app = QCoreApplication::instance();
    if (!app) return nullptr;
    if (SurfaceShapeGuard* g = guard_of(app)) return g;
    auto* g = new SurfaceShapeGuard(app);
    g->setObjectName(QString::fromLatin1(kGuardName));
    app->installEventFilter(g);
    return g;
}

void uninstall(QCoreApplication* app) {
    if (!app) app = QCoreApplication::instance();
    SurfaceShapeGuard* g = guard_of(app);
    if (!g) return;
    app->removeEventFilter(g);
    delete g;
}

SurfaceShapeGuard* guard() { return guard_of(QCoreApplication::instance()); }

}  // namespace orvane::gui::theme::surface_shape
