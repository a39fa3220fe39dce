// Rounded and translucent windows on a desktop with no compositing manager.
// Pills, capsules, cards, popups and panels paint a rounded card inside a
// clear margin (for a shadow) on a translucent window; without a
// compositor the window system keeps no alpha and every clear pixel shows
// black.  One application-wide filter watches those windows: while no
// compositor runs it shapes each to the outline of what it paints opaque
// (the shadow and every other see-through part left out), and with one it
// takes that shape off again, so the shadow and the soft edge are back.
// Whether a compositor runs is asked of the OS layer when a window shows
// and whenever the window system says a compositor started or stopped.
// GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRegion>
#include <memory>
#include <vector>

class QCoreApplication;
class QSocketNotifier;
class QWidget;

namespace orvane::gui::theme::surface_shape {

// A pixel belongs to the outline from this much cover on (of 255): the
// card's own fill and its inner edge, never a shadow's falloff.
inline constexpr int kOpaqueFrom = 160;

// A shown top-level window with a translucent background that has not set
// a shape of its own.
bool wants_shape(const QWidget* window);
// What the window paints at least kOpaqueFrom opaque, rendered with every
// graphics effect inside it off (a shadow, a fade half-way in); empty when
// it paints nothing that opaque.
QRegion painted_outline(QWidget* window);
// The window shaped to its outline while nothing composites, its own
// shape given back while something does.  True when a shape of ours is on
// it now.
bool fit(QWidget* window, bool composited);
// Whether the shape on the window is ours.
bool shaped(const QWidget* window);

class SurfaceShapeGuard : public QObject {
    Q_OBJECT
public:
    explicit SurfaceShapeGuard(QObject* parent = nullptr);
    ~SurfaceShapeGuard() override;

    // The last answer read: whether a compositing manager blends windows.
    bool composited() const { return composited_; }
    // Asks the OS layer again when it counted a change (or `force`), and
    // fits every shown window anew when the answer moved.
    void recheck(bool force = false);

signals:
    void compositing_changed(bool composited);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch_descriptor();
    void fit_soon(QWidget* window);
    void fit_all();

    bool composited_ = true;
    std::uint64_t seen_changes_ = 0;
    bool read_once_ = false;
    std::unique_ptr<QSocketNotifier> wake_;
    int wake_fd_ = -1;
    std::vector<QPointer<QWidget>> pending_;
    bool fit_queued_ = false;
};

// The one guard on the application (made on the first call, the same one
// after); nullptr without an application.
SurfaceShapeGuard* install(QCoreApplication* app = nullptr);
void uninstall(QCoreApplication* app = nullptr);
// The installed guard, or nullptr.
SurfaceShapeGuard* guard();

}  // namespace orvane::gui::theme::surface_shape
