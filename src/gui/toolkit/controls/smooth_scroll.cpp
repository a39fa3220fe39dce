#include "gui/toolkit/controls/smooth_scroll.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGraphicsView>
#include <QHeaderView>
#include <QMetaClassInfo>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "gui/toolkit/controls/app_filter.h"
#include "gui/theme/motion.h"

namespace orvane::gui::controls::smooth_scroll {

namespace {

constexpr char kInstanceProperty[] = "_orvane_smooth_scroll";

bool& enabled_flag() {
    static bool on = true;
    return on;
}

std::vector<SmoothScroll*>& instances() {
    static std::vector<SmoothScroll*> all;
    return all;
}

double steady_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Decided once per class: whether the class (or a base class of the
// program's own) handles the wheel itself.
bool handles_wheel_itself(const QMetaObject* meta) {
    static QHash<const QMetaObject*, bool> known;
    if (auto it = known.constFind(meta); it != known.constEnd()) return *it;
    const int index = meta->indexOfClassInfo(HANDLES_WHEEL_CLASSINFO);
    const bool own = index >= 0 && qstrcmp(meta->classInfo(index).value(), "true") == 0;
    known.insert(meta, own);
    return own;
}

bool in_dropdown(const QAbstractItemView* view) {
    if (view->isWindow() && (view->windowFlags() & Qt::Popup) == Qt::Popup) return true;
    const QObject* parent = view->parent();
    return parent && qstrcmp(parent->metaObject()->className(), "QComboBoxPrivateContainer") == 0;
}

// The scrolling area whose viewport, or one of whose two bars, this is.
QAbstractScrollArea* area_of(QWidget* w, QScrollBar** at_bar) {
    *at_bar = nullptr;
    if (auto* bar = qobject_cast<QScrollBar*>(w)) {
        QObject* container = bar->parent();
        auto* area = container ? qobject_cast<QAbstractScrollArea*>(container->parent()) : nullptr;
        if (area && (area->verticalScrollBar() == bar || area->horizontalScrollBar() == bar)) {
            *at_bar = bar;
            return area;
        }
        return nullptr;
    }
    auto* area = qobject_cast<QAbstractScrollArea*>(w->parent());
    return area && area->viewport() == w ? area : nullptr;
}

}  // namespace

void set_enabled(bool on) {
    enabled_flag() = on;
    if (!on)
        for (SmoothScroll* s : instances()) s->stop_all();
}

bool is_enabled() { return enabled_flag(); }

bool active() { return enabled_flag() && !theme::motion::reduce_motion_enabled(); }

double ease_out(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const double u = 1 - t;
    return 1 - u * u * u;
}

int notch_distance(const QScrollBar* bar, int delta) {
    const int lines = std::max(1, QApplication::wheelScrollLines());
    double d = static_cast<double>(lines) * bar->singleStep() * std::abs(delta) / 120.0;
    d = std::min(d, static_cast<double>(bar->pageStep()));
    return std::max(1, static_cast<int>(d));
}

void make_per_pixel(QAbstractItemView* view) {
    if (!view || qobject_cast<QHeaderView*>(view)) return;
    if (view->property(NATIVE_PROPERTY).toBool()) return;
    if (view->objectName().startsWith(QLatin1String("qt_"))) return;
    if (in_dropdown(view)) return;
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

bool left_to_qt(const QAbstractScrollArea* area, bool horizontal) {
    if (qobject_cast<const QPlainTextEdit*>(area) || qobject_cast<const QGraphicsView*>(area)) return true;
    if (!area->isEnabled() || area->property(NATIVE_PROPERTY).toBool()) return true;
    if (const auto* view = qobject_cast<const QAbstractItemView*>(area)) {
        const auto mode = horizontal ? view->horizontalScrollMode() : view->verticalScrollMode();
        if (mode != QAbstractItemView::ScrollPerPixel || in_dropdown(view)) return true;
    }
    return handles_wheel_itself(area->metaObject());
}

// ---------------------------------------------------------------- filter

SmoothScroll::SmoothScroll(QObject* parent, Clock clock, std::optional<double> frame_ms)
    : QObject(parent), clock_(clock ? std::move(clock) : Clock(&steady_ms)), frame_ms_(frame_ms) {
    timer_ = new QTimer(this);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &SmoothScroll::tick);
    instances().push_back(this);
}

SmoothScroll::~SmoothScroll() { std::erase(instances(), this); }

bool SmoothScroll::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Wheel && type != QEvent::Polish) return false;
    try {
        if (type == QEvent::Polish) {
            if (auto* view = qobject_cast<QAbstractItemView*>(watched)) make_per_pixel(view);
            return false;
        }
        if (!active() || !watched->isWidgetType()) return false;
        return on_wheel(static_cast<QWidget*>(watched), static_cast<QWheelEvent*>(event));
    } catch (...) {
        return false;
    }
}

bool SmoothScroll::on_wheel(QWidget* receiver, QWheelEvent* event) {
    // Only a whole notch of a plain wheel.
    if (event->phase() != Qt::NoScrollPhase || !event->pixelDelta().isNull()) return false;
    if (event->modifiers() & Qt::ControlModifier) return false;
    const QPoint angle = event->angleDelta();
    const bool sideways = std::abs(angle.x()) > std::abs(angle.y());
    const int delta = sideways ? angle.x() : angle.y();
    if (delta == 0 || delta % 120 != 0) return false;

    QScrollBar* at_bar = nullptr;
    QAbstractScrollArea* first = area_of(receiver, &at_bar);
    if (!first) return false;
    // Qt handing a viewport's wheel on to its bar, or the program's own copy.
    if (at_bar && !event->spontaneous()) return false;

    const int sign = delta > 0 ? -1 : 1;
    bool settling = false;
    QWidget* window = first->window();
    for (QWidget* w = first; w; w = w->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        if (area) {
            QScrollBar* bar = nullptr;
            bool horizontal = false;
            if (area == first && at_bar) {
                bar = at_bar;
                horizontal = bar->orientation() == Qt::Horizontal;
            } else {
                horizontal = sideways || (event->modifiers() & Qt::ShiftModifier);
                bar = horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
            }
            if (left_to_qt(area, horizontal)) break;
            if (bar) {
                if (bar->isSliderDown()) break;
                if (can_move(bar, sign)) {
                    push(bar, sign * notch_distance(bar, delta));
                    event->accept();
                    return true;
                }
                // An inner list still gliding to its end keeps the notch:
                // the page around it does not lurch.
                if (is_gliding(bar)) {
                    settling = true;
                    break;
                }
            }
        }
        if (w == window) break;
    }
    if (settling) {
        event->accept();
        return true;
    }
    return false;
}

bool SmoothScroll::can_move(QScrollBar* bar, int sign) const {
    if (bar->maximum() <= bar->minimum()) return false;
    int pos = bar->value();
    if (auto it = glides_.constFind(bar); it != glides_.constEnd() && it->bar && it->last == bar->value())
        pos = it->target;
    return sign < 0 ? pos > bar->minimum() : pos < bar->maximum();
}

double SmoothScroll::pos_at(const Glide& g, double now) {
    const double t = (now - g.t0) / DURATION_MS;
    if (t >= 1) return g.target;
    return g.start + (g.target - g.start) * ease_out(t);
}

double SmoothScroll::frame_length(const QScrollBar* bar) const {
    if (frame_ms_) return *frame_ms_;
    double rate = 60;
    const QScreen* screen = bar ? bar->screen() : nullptr;
    if (screen) rate = screen->refreshRate();
    if (!(rate >= 20 && rate <= 480)) rate = 60;
    return 1000.0 / rate;
}

void SmoothScroll::push(QScrollBar* bar, int distance) {
    const double now = clock_();
    const double frame = frame_length(bar);
    const int value = bar->value();
    auto it = glides_.find(bar);
    // Something else moved the bar: the new notch starts afresh.
    if (it != glides_.end() && (!it->bar || it->last != value)) {
        glides_.erase(it);
        it = glides_.end();
    }
    if (it == glides_.end()) {
        Glide g;
        g.bar = bar;
        g.start = g.pos = value;
        g.target = g.last = value;
        it = glides_.insert(bar, g);
    } else {
        it->pos = pos_at(*it, now);
    }
    it->target = std::clamp(it->target + distance, bar->minimum(), bar->maximum());
    it->start = it->pos;
    it->t0 = now - frame;  // the first step is one frame into the curve
    if (!step(*it, now, true)) glides_.remove(bar);
    update_timer(frame);
}

bool SmoothScroll::step(Glide& g, double now, bool nudge) {
    QScrollBar* bar = g.bar;
    if (!bar) return false;
    const int value = bar->value();
    if (value != g.last) return false;  // the person or the program moved it
    if (bar->isSliderDown()) return false;
    g.target = std::clamp(g.target, bar->minimum(), bar->maximum());
    const bool arrived = now - g.t0 >= DURATION_MS;
    g.pos = pos_at(g, now);
    int wanted = static_cast<int>(std::nearbyint(g.pos));  // halves to even
    if (nudge && wanted == value && g.target != value) {
        wanted += g.target > value ? 1 : -1;
        g.pos = wanted;
    }
    if (wanted != value) {
        QPointer<QScrollBar> alive(bar);
        bar->setValue(wanted);
        if (!alive || bar->value() != wanted) return false;
    }
    g.last = wanted;
    return !(arrived || (wanted == g.target && std::abs(g.pos - g.target) <= 0.5));
}

void SmoothScroll::update_timer(double frame) {
    if (glides_.isEmpty()) {
        timer_->stop();
        return;
    }
    const int interval = std::max(1, static_cast<int>(frame));
    if (!timer_->isActive())
        timer_->start(interval);
    else if (interval < timer_->interval())
        timer_->setInterval(interval);
}

void SmoothScroll::tick() {
    const double now = clock_();
    for (auto it = glides_.begin(); it != glides_.end();) {
        if (step(*it, now, false))
            ++it;
        else
            it = glides_.erase(it);
    }
    if (glides_.isEmpty()) timer_->stop();
}

void SmoothScroll::stop_all() {
    glides_.clear();
    timer_->stop();
}

bool SmoothScroll::is_gliding(const QScrollBar* bar) const {
    if (!bar) return !glides_.isEmpty();
    return glides_.contains(bar);
}

std::optional<int> SmoothScroll::target(const QScrollBar* bar) const {
    auto it = glides_.constFind(bar);
    if (it == glides_.constEnd()) return std::nullopt;
    return it->target;
}

bool SmoothScroll::timer_running() const { return timer_->isActive(); }
int SmoothScroll::timer_interval() const { return timer_->interval(); }

SmoothScroll* install(QApplication* app, SmoothScroll::Clock clock, std::optional<double> frame_ms) {
    if (!app) return nullptr;
    if (auto* existing = qobject_cast<SmoothScroll*>(installed_filter(app, kInstanceProperty))) return existing;
    auto* s = new SmoothScroll(app, std::move(clock), frame_ms);
    keep_filter(app, kInstanceProperty, s);
    return s;
}

void uninstall(QApplication* app) {
    // Deleting it drops its glides and its timer.
    delete qobject_cast<SmoothScroll*>(drop_filter(app, kInstanceProperty));
}

}  // namespace orvane::gui::controls::smooth_scroll
