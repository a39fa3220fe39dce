#include "gui/nudges/takeover/screen_dim.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/caught.h"
#include "core/log.h"
#include "gui/theme/motion.h"
#include "oslayer/os.h"
#include "oslayer/process.h"

namespace orvane::gui::takeover {

namespace {

int index_of(QScreen* screen, const std::vector<QScreen*>& screens) {
    const auto it = std::find(screens.begin(), screens.end(), screen);
    return it == screens.end() ? -1 : static_cast<int>(it - screens.begin());
}

bool differs(const QRect& a, const QRect& b) {
    return std::abs(a.x() - b.x()) > SLACK || std::abs(a.y() - b.y()) > SLACK ||
           std::abs(a.width() - b.width()) > SLACK || std::abs(a.height() - b.height()) > SLACK;
}

// The screen a window is on now: the toolkit's answer once the window has
// a native window, else the screen at the centre of its geometry.
QScreen* window_screen(QWidget* window) {
    if (!window) return nullptr;
    if (window->windowHandle()) return window->screen();
    return QGuiApplication::screenAt(window->geometry().center());
}

std::string native_word(os::PlacementOpinion o) {
    switch (o) {
    case os::PlacementOpinion::Ok: return "ok";
    case os::PlacementOpinion::OffScreen: return "off screen";
    case os::PlacementOpinion::NoAnswer: break;
    }
    return "unknown";
}

}  // namespace

// ------------------------------------------------------------------ facts

json PlacementFacts::to_json() const {
    json j = json::object();
    j["why"] = why;
    j["native"] = native;
    j["screens"] = screens;
    j["screen"] = screen;
    j["card"] = json::array({card.width(), card.height()});
    j["at"] = json::array({at.x(), at.y()});
    j["window"] = json::array({window.width(), window.height()});
    j["area"] = json::array({area.width(), area.height()});
    j["scale"] = scale;
    return j;
}

std::string describe(const PlacementFacts& f) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "card %dx%d at %+d,%+d, window %dx%d, screen %d of %d (%dx%d), scale %.2f, native %s",
                  f.card.width(), f.card.height(), f.at.x(), f.at.y(), f.window.width(), f.window.height(),
                  f.screen + 1, f.screens, f.area.width(), f.area.height(), f.scale, f.native.c_str());
    std::string line = buf;
    if (!f.why.empty()) line += ", " + f.why;
    return line;
}

std::string describe(const json& j) {
    const auto pair = [&](const char* key, int& a, int& b) {
        const json& v = j.at(key);
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) throw std::invalid_argument(key);
        a = v[0].get<int>();
        b = v[1].get<int>();
    };
    try {
        if (!j.is_object()) return "no details";
        PlacementFacts f;
        int a = 0, b = 0;
        pair("card", a, b), f.card = QSize(a, b);
        pair("at", a, b), f.at = QPoint(a, b);
        pair("window", a, b), f.window = QSize(a, b);
        pair("area", a, b), f.area = QSize(a, b);
        if (!j.at("screens").is_number() || !j.at("screen").is_number() || !j.at("scale").is_number() ||
            !j.at("native").is_string() || !j.at("why").is_string())
            return "no details";
        f.screens = j["screens"].get<int>();
        f.screen = j["screen"].get<int>();
        f.scale = j["scale"].get<double>();
        f.native = j["native"].get<std::string>();
        f.why = j["why"].get<std::string>();
        return describe(f);
    } catch (const std::exception&) {
        return "no details";
    }
}

// ------------------------------------------------------------------- seat

bool seat(QWidget* window, QScreen* screen, bool force) {
    if (!window || !screen) return false;
    try {
        const QRect target = screen->geometry();
        if (target.width() <= 0 || target.height() <= 0) return false;
        // The screen decides how logical pixels become device pixels and
        // which monitor a request for full screen would mean.
        window->setScreen(screen);
        if (force && window->geometry() == target) window->setGeometry(target.adjusted(0, 0, 0, -1));
        window->setGeometry(target);
        return true;
    } catch (...) {
        log::infof("screen dim: seating failed (%s)", os::current_exception_type());
        return false;
    }
}

// -------------------------------------------------------------- placement

std::pair<bool, PlacementFacts> placement(QWidget* window, QWidget* card, std::optional<QRect> bounds) {
    PlacementFacts f;
    try {
        const auto screens = all_screens();
        f.screens = static_cast<int>(screens.size());
        if (window) {
            f.window = window->size();
            f.scale = window->devicePixelRatioF();
        }
        if (card) f.card = card->size();
        if (!window || !window->isVisible()) {
            f.why = "window not visible";
            return {false, f};
        }
        if (!card || !card->isVisibleTo(window)) {
            f.why = "card hidden";
            return {false, f};
        }
        if (card->width() < MIN_CARD_W || card->height() < MIN_CARD_H) {
            f.why = "card too small";
            return {false, f};
        }
        QRect area;
        if (bounds) {
            area = *bounds;
        } else {
            QScreen* s = window_screen(window);
            if (!s) {
                f.why = "no screen";
                return {false, f};
            }
            f.screen = index_of(s, screens);
            area = s->geometry();
        }
        const QPoint card_at = card->mapToGlobal(QPoint(0, 0));
        f.area = area.size();
        f.at = card_at - area.topLeft();
        const QRect visible = area.intersected(window->geometry());
        if (visible.isEmpty()) {
            f.why = "window is not on its screen";
            return {false, f};
        }
        const double x0 = card_at.x(), y0 = card_at.y();
        const double x1 = x0 + card->width(), y1 = y0 + card->height();
        if (!os::axis_placed(x0, x1, visible.x(), visible.x() + visible.width(), SLACK) ||
            !os::axis_placed(y0, y1, visible.y(), visible.y() + visible.height(), SLACK)) {
            f.why = "card outside the visible window";
            return {false, f};
        }
        if (!bounds) {
            if (os::WindowPlacement* native = os::platform().window_placement) {
                const QPoint in = card->mapTo(window, QPoint(0, 0));
                const os::CardInWindow c{double(in.x()), double(in.y()), double(card->width()),
                                         double(card->height()), f.scale};
                const auto opinion = native->card_on_monitor(static_cast<std::uint64_t>(window->winId()), c,
                                                             QGuiApplication::platformName().toStdString());
                f.native = native_word(opinion);
                if (opinion == os::PlacementOpinion::OffScreen) {
                    f.why = "Windows places the card off its monitor";
                    return {false, f};
                }
            }
        }
        return {true, f};
    } catch (...) {
        // A check that cannot run is no reason to take a card down.
        const std::string type = os::current_exception_type();
        f.why = "check failed (" + type + ")";
        log::infof("screen dim: placement check could not run (%s)", type);
        return {true, f};
    }
}

// -------------------------------------------------------------- DimWindow

DimWindow::DimWindow(QScreen* screen, Painter paint, QWidget* owner)
    : QWidget(nullptr,
              Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::NoDropShadowWindowHint |
                  Qt::WindowDoesNotAcceptFocus),
      screen_(screen), paint_(std::move(paint)), owner_(owner) {
    setObjectName(QStringLiteral("screenDim"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    reseat();
}

bool DimWindow::reseat() { return seat(this, screen_); }

void DimWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (paint_) {
        try {
            paint_(p, rect());
            return;
        } catch (...) {
            // The surface's painter failed for this paint: the plain fill stands in.
            log::infof("screen dim: backdrop painter failed (%s)", os::current_exception_type());
        }
    }
    p.fillRect(rect(), DEFAULT_DIM);
}

void DimWindow::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // A click on a dim means the person is looking for the card.
    if (owner_) {
        owner_->raise();
        owner_->activateWindow();
    }
}

void DimWindow::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void DimWindow::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void DimWindow::wheelEvent(QWheelEvent* event) { event->accept(); }

void DimWindow::keyPressEvent(QKeyEvent* event) {
    // The keyboard belongs to the card on the other monitor.
    if (owner_) {
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                       static_cast<ushort>(event->count()));
        QApplication::sendEvent(owner_, &copy);
    }
    event->accept();
}

void DimWindow::keyReleaseEvent(QKeyEvent* event) { event->accept(); }

// ------------------------------------------------------------- ScreenDims

ScreenDims::ScreenDims(QWidget* owner, Painter paint) : QObject(owner), owner_(owner), paint_(std::move(paint)) {
    watch_ = new QTimer(this);
    watch_->setInterval(WATCH_MS);
    connect(watch_, &QTimer::timeout, this, &ScreenDims::watch_tick);
}

ScreenDims::~ScreenDims() {
    for (auto& d : dims_)
        if (d) delete d.data();
}

void ScreenDims::show(QScreen* card_screen) {
    shown_ = true;
    sync(card_screen);
    watch_->start();
}

DimWindow* ScreenDims::make_dim(QScreen* screen) {
    auto* dim = new DimWindow(screen, paint_, owner_);
    dim->setWindowOpacity(opacity_);
    if (owner_ && owner_->testAttribute(Qt::WA_DontShowOnScreen)) dim->setAttribute(Qt::WA_DontShowOnScreen);
    dim->show();
    if (capture_hidden_) {
        if (os::CaptureProtection* cp = os::platform().capture_protection)
            cp->set_window_capture_protection(static_cast<std::uint64_t>(dim->winId()), true);
    }
    return dim;
}

void ScreenDims::drop(DimWindow* dim) {
    if (!dim) return;
    dim->hide();
    dim->close();
    dim->deleteLater();
}

bool ScreenDims::sync(QScreen* card_screen) {
    if (!shown_) return false;
    if (card_screen) card_screen_ = card_screen;
    if (!card_screen_) return false;
    bool changed = false;
    const QRect card_geo = card_screen_->geometry();
    std::vector<QScreen*> wanted;
    for (QScreen* s : all_screens()) {
        if (!s || s == card_screen_) continue;
        const QRect g = s->geometry();
        // Mirrored or overlapping displays get no dim: it would lie over the card.
        if (g.width() <= 0 || g.height() <= 0 || g.intersects(card_geo)) continue;
        wanted.push_back(s);
    }
    // Forget dims whose native window is gone, drop the unwanted ones.
    std::vector<QPointer<DimWindow>> kept;
    for (auto& d : dims_) {
        if (!d) {
            changed = true;
            continue;
        }
        if (std::find(wanted.begin(), wanted.end(), d->dim_screen()) == wanted.end()) {
            drop(d);
            changed = true;
            continue;
        }
        kept.push_back(d);
    }
    dims_ = std::move(kept);
    for (QScreen* s : wanted) {
        const auto it = std::find_if(dims_.begin(), dims_.end(), [&](const auto& d) { return d->dim_screen() == s; });
        if (it == dims_.end()) {
            try {
                dims_.emplace_back(make_dim(s));
                changed = true;
            } catch (...) {
                // The card never depends on a dim.
                log::warningf("screen dim: could not cover a screen (%s), carrying on without it",
                              os::current_exception_type());
            }
            continue;
        }
        DimWindow* d = *it;
        if (differs(d->geometry(), s->geometry())) {
            d->reseat();
            changed = true;
        }
        if (!d->isVisible()) {
            d->show();
            changed = true;
        }
    }
    return changed;
}

void ScreenDims::raise_() {
    for (auto& d : dims_)
        if (d) d->raise();
}

void ScreenDims::set_opacity(double value) {
    if (std::isnan(value)) return;
    opacity_ = std::clamp(value, 0.0, 1.0);
    for (auto& d : dims_)
        if (d) d->setWindowOpacity(opacity_);
}

void ScreenDims::hide_from_capture() {
    capture_hidden_ = true;
    os::CaptureProtection* cp = os::platform().capture_protection;
    if (!cp) return;
    for (auto& d : dims_)
        if (d) cp->set_window_capture_protection(static_cast<std::uint64_t>(d->winId()), true);
}

void ScreenDims::close() {
    shown_ = false;
    watch_->stop();
    for (auto& d : dims_) drop(d);
    dims_.clear();
}

std::vector<DimWindow*> ScreenDims::windows() const {
    std::vector<DimWindow*> out;
    for (const auto& d : dims_)
        if (d) out.push_back(d);
    return out;
}

void ScreenDims::watch_tick() {
    // Dims never outlive the card's window being on screen.
    if (!owner_ || !owner_->isVisible()) close();
}

// --------------------------------------------------------------- Takeover

Takeover::Takeover(QWidget* window, Painter paint, QString name)
    : QObject(window), window_(window), paint_(std::move(paint)), name_(std::move(name)) {
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &Takeover::tick);
    pretend_ = overlay_fit::is_forced();
    forced_rect_ = overlay_fit::forced_rect();
    screen_ = overlay_fit::target_screen();
    if (!window) return;
    if (forced_rect_) window->setGeometry(*forced_rect_);
    else seat(window, screen_);
}

Takeover::~Takeover() = default;

overlay_fit::Budget Takeover::budget() const { return overlay_fit::budget(overlay_fit::available_height(screen_)); }

std::optional<QRect> Takeover::rect() const {
    if (pretend_) return forced_rect_;
    return overlay_fit::screen_rect(screen_);
}

QMargins Takeover::confine(QLayout* outer) {
    QLayout* l = outer ? outer : outer_.data();
    const auto r = rect();
    if (!r) return overlay_fit::unconfine(l);
    return overlay_fit::confine(window_, l, r);
}

void Takeover::watch(QWidget* card, QLayout* outer, LostFn on_lost, Watch options) {
    card_ = card;
    outer_ = outer;
    on_lost_ = std::move(on_lost);
    options_ = std::move(options);
    settle_ms_ = std::max(0, options_.settle_ms);
}

std::vector<QWidget*> Takeover::windows() const {
    std::vector<QWidget*> out;
    if (window_) out.push_back(window_);
    if (dims_)
        for (DimWindow* d : dims_->windows()) out.push_back(d);
    return out;
}

void Takeover::set_opacity(double value) {
    if (dims_) dims_->set_opacity(value);
}

QVariantAnimation* Takeover::fade_in(int ms, const char* what) {
    QWidget* w = window_.data();
    const auto at_once = [this, w] {
        if (w) w->setWindowOpacity(1.0);
        set_opacity(1.0);
    };
    if (!w) return nullptr;
    try {
        if (theme::motion::reduce_motion_enabled()) {
            at_once();
            return nullptr;
        }
        w->setWindowOpacity(0.0);
        set_opacity(0.0);
        auto* a = new QVariantAnimation(w);
        a->setStartValue(0.0);
        a->setEndValue(1.0);
        a->setDuration(ms);
        connect(a, &QVariantAnimation::valueChanged, w, [this, w](const QVariant& v) {
            w->setWindowOpacity(v.toDouble());
            set_opacity(v.toDouble());
        });
        a->start(QAbstractAnimation::DeleteWhenStopped);
        return a;
    } catch (...) {
        log_caught(what);
        at_once();
        return nullptr;
    }
}

void Takeover::raise_dims() {
    if (dims_) dims_->raise_();
}

void Takeover::hide_from_capture() {
    capture_hidden_ = true;
    if (dims_) dims_->hide_from_capture();
}

void Takeover::shown(std::optional<int> settle_ms) {
    outcome_.clear();
    stage_ = 0;
    if (pretend_ || !window_) return;
    try {
        if (!dims_) {
            dims_ = new ScreenDims(window_, paint_);
            if (capture_hidden_) dims_->hide_from_capture();
        }
        dims_->show(screen_);
    } catch (...) {
        log::warningf("%s: could not dim the other screens (%s)", name_.toStdString(), os::current_exception_type());
    }
    if (window_->testAttribute(Qt::WA_DontShowOnScreen)) return;
    if (card_) fire_in(settle_ms ? std::max(0, *settle_ms) : settle_ms_);
}

void Takeover::hidden() {
    timer_->stop();
    if (dims_) dims_->close();
}

std::pair<bool, PlacementFacts> Takeover::check() {
    if (pretend_) {
        const QRect area = forced_rect_ ? *forced_rect_ : (window_ ? window_->geometry() : QRect());
        return placement(window_, card_, area);
    }
    return placement(window_, card_);
}

void Takeover::fire_in(int ms) {
    timer_->start(std::max(0, ms));
}

void Takeover::tick() {
    if (!window_ || !window_->isVisible()) {
        hidden();
        return;
    }
    if (options_.closing) {
        bool closing = false;
        try {
            closing = options_.closing();
        } catch (...) {
            log::infof("%s: closing flag could not be read (%s)", name_.toStdString(), os::current_exception_type());
            closing = false;
        }
        if (closing) return;
    }
    if (stage_ == 0 && (outcome_ == QLatin1String("ok") || outcome_ == QLatin1String("replaced"))) {
        // The light poll: only where the window is and the dims.
        if (keep_seated()) {
            outcome_.clear();
            fire_in(RECHECK_MS);
        } else {
            fire_in(POLL_MS);
        }
        return;
    }
    check_now();
}

QString Takeover::check_now() {
    if (!card_) return QStringLiteral("ok");
    if (stage_ == 0) keep_seated();
    if (options_.before_check) {
        try {
            options_.before_check();
        } catch (...) {
            // A look at the card goes ahead whatever the surface's step did.
            log::infof("%s: step before the check failed (%s)", name_.toStdString(), os::current_exception_type());
        }
    }
    auto [ok, facts] = check();
    last_facts_ = facts;
    const std::string name = name_.toStdString();
    if (ok) {
        if (stage_ == 1) log::infof("%s: card is back on screen after re-placing (%s)", name, describe(facts));
        outcome_ = stage_ == 1 ? QStringLiteral("replaced") : QStringLiteral("ok");
        stage_ = 0;
        fire_in(POLL_MS);
        return outcome_;
    }
    if (stage_ == 0) {
        stage_ = 1;
        log::warningf("%s: card is not on screen (%s), re-placing it", name, describe(facts));
        replace_card();
        fire_in(RECHECK_MS);
        return QStringLiteral("replacing");
    }
    stage_ = 0;
    outcome_ = QStringLiteral("lost");
    timer_->stop();
    log::warningf("%s: card is still not on screen after re-placing (%s), falling back", name, describe(facts));
    if (on_lost_) {
        try {
            on_lost_(facts);
        } catch (...) {
            log::warningf("%s: fallback failed (%s)", name, os::current_exception_type());
        }
    }
    return outcome_;
}

bool Takeover::keep_seated() {
    if (pretend_ || !window_) return false;
    QScreen* now = window_screen(window_);
    if (!now) return false;
    const bool chase = reseats_ < MAX_RESEATS;
    bool moved = false;
    if (now != screen_) {
        screen_ = now;
        moved = true;
    }
    if (chase && differs(window_->geometry(), now->geometry())) moved = true;
    if (moved && chase) seat(window_, now);
    if (dims_ && dims_->sync(now)) moved = true;
    if (moved) {
        ++reseats_;
        const auto screens = all_screens();
        log::infof("%s: screens changed, reseated on screen %d of %d", name_.toStdString(),
                   index_of(now, screens) + 1, static_cast<int>(screens.size()));
        if (options_.reseated) {
            try {
                options_.reseated();
            } catch (...) {
                // The window is seated; the surface's re-fit is its own affair.
                log::infof("%s: re-fit after reseating failed (%s)", name_.toStdString(), os::current_exception_type());
            }
        }
    }
    return moved;
}

void Takeover::replace_card() {
    if (!pretend_ && window_) {
        QScreen* now = window_screen(window_);
        if (!now) now = screen_;
        screen_ = now;
        seat(window_, now, true);
        if (dims_) dims_->sync(now);
    }
    if (options_.replace) {
        try {
            options_.replace();
        } catch (...) {
            // The look that follows decides whether the card is back.
            log::infof("%s: re-placing failed (%s)", name_.toStdString(), os::current_exception_type());
        }
        return;
    }
    if (outer_) {
        overlay_fit::unconfine(outer_);
        outer_->activate();
    }
}

}  // namespace orvane::gui::takeover
