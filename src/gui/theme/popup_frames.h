// The window around a drop-down's list, see-through: the toolkit makes it
// an opaque frame of its own style, which showed as a light square around
// the list's dark rounded card.  An application-wide filter, installed
// once, marks each such window translucent as its drop-down makes it
// (before it first shows); the stylesheet gives it no fill and no border,
// so the list's own card is all that shows.  It never consumes an event.
#pragma once

#include <QObject>

namespace orvane::gui::theme {

class PopupFrameFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// On the application the first time; later calls answer the same filter.
// nullptr without an application.
PopupFrameFilter* install_popup_frame_filter();

}  // namespace orvane::gui::theme
