#include "gui/toolkit/controls/kept_height_label.h"

#include <QEvent>

namespace orvane::gui::controls {

KeptHeightLabel::KeptHeightLabel(QWidget* parent) : QLabel(parent) {}

KeptHeightLabel::Shape KeptHeightLabel::shape() const {
    return {text(), font(), contentsMargins(), margin(), indent(), wordWrap(), textFormat()};
}

int KeptHeightLabel::heightForWidth(int width) const {
    Shape now = shape();
    if (!(now == kept_shape_)) {
        kept_shape_ = std::move(now);
        kept_ = {{{-1, 0}, {-1, 0}}};
    } else {
        for (const auto& [w, h] : kept_)
            if (w == width && w >= 0) return h;
    }
    ++measures_;
    const int h = QLabel::heightForWidth(width);
    kept_[static_cast<std::size_t>(next_)] = {width, h};
    next_ = 1 - next_;
    return h;
}

bool KeptHeightLabel::event(QEvent* event) {
    switch (event->type()) {
    // A style sheet's padding or a new style can change the room without
    // changing anything the shape compares.
    case QEvent::StyleChange:
    case QEvent::Polish:
    case QEvent::ContentsRectChange:
    case QEvent::LayoutDirectionChange: kept_ = {{{-1, 0}, {-1, 0}}}; break;
    default: break;
    }
    return QLabel::event(event);
}

}  // namespace orvane::gui::controls
