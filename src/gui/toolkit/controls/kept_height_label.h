// A word-wrapped label that answers a layout's height-for-width question
// from what it measured before for the same width and words.  A selectable
// or rich-text label measures by laying its text document out at the asked
// width and back, and each of those redraws the label; under a card with a
// shadow that redraws the whole card.  A page that lays itself out again for
// something elsewhere on it (a list growing a row) then redrew every such
// label it holds, though none of them changed.
#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <array>

namespace orvane::gui::controls {

class KeptHeightLabel : public QLabel {
    Q_OBJECT
public:
    explicit KeptHeightLabel(QWidget* parent = nullptr);
    int heightForWidth(int width) const override;
    // How often the text was laid out to answer (tests).
    int measures() const { return measures_; }

protected:
    bool event(QEvent* event) override;

private:
    // What the height depends on besides the width.
    struct Shape {
        QString text;
        QFont font;
        QMargins margins;
        int margin = 0;
        int indent = -1;
        bool wrap = false;
        Qt::TextFormat format = Qt::AutoText;
        bool operator==(const Shape&) const = default;
    };
    Shape shape() const;

    mutable Shape kept_shape_;
    // The last two widths asked (a layout asks for the width it has and,
    // now and then, for the one it would like).
    mutable std::array<std::pair<int, int>, 2> kept_{{{-1, 0}, {-1, 0}}};
    mutable int next_ = 0;
    mutable int measures_ = 0;
};

}  // namespace orvane::gui::controls
