#include "gui/toolkit/controls/opaque_text_box.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

namespace orvane::gui::controls {

namespace {

// The box's background as its style sheet set it (the palette's base), or
// nothing when it is not one opaque colour.
bool solid_base(const QAbstractScrollArea& box, QColor* colour) {
    const QBrush brush = box.palette().brush(QPalette::Base);
    if (brush.style() != Qt::SolidPattern || brush.color().alpha() != 255) return false;
    *colour = brush.color();
    return true;
}

class ViewportBackground final : public QObject {
public:
    explicit ViewportBackground(QAbstractScrollArea* box) : QObject(box->viewport()), box_(box) { settle(); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!box_ || watched != box_->viewport()) return false;
        switch (event->type()) {
            case QEvent::Paint: {
                // Before the box's own painting of the text: the rectangle
                // asked for, in the box's colour as it is now (the style
                // sheet has set it by the time anything paints).
                QColor colour;
                if (!solid_base(*box_, &colour)) {
                    settle();
                    break;
                }
                QPainter p(box_->viewport());
                p.fillRect(static_cast<QPaintEvent*>(event)->rect(), colour);
                break;
            }
            case QEvent::PaletteChange:
            case QEvent::StyleChange:
            case QEvent::Polish:
                settle();
                break;
            default:
                break;
        }
        return false;
    }

private:
    // The viewport covers what is under it only while the box's colour is
    // one solid colour; otherwise the toolkit paints it as it would.
    void settle() {
        if (!box_) return;
        QColor colour;
        box_->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, solid_base(*box_, &colour));
    }

    QPointer<QAbstractScrollArea> box_;
};

}  // namespace

void paint_viewport_background(QAbstractScrollArea* box) {
    if (!box || !box->viewport()) return;
    box->viewport()->installEventFilter(new ViewportBackground(box));
}

}  // namespace orvane::gui::controls
