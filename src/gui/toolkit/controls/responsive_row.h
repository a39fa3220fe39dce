// A row whose children stand side by side while its width holds the sum of
// their minimum widths plus spacing, and top to bottom otherwise.  It never
// raises its window's minimum width: there is always a width at which it
// stacks.
#pragma once

#include <QWidget>

class QBoxLayout;

namespace orvane::gui::controls {

class ResponsiveRow : public QWidget {
    Q_OBJECT
public:
    explicit ResponsiveRow(int spacing = 16, QWidget* parent = nullptr);
    QWidget* addWidget(QWidget* widget, int stretch = 1);
    bool is_stacked() const { return stacked_; }
    // The children that count (not explicitly hidden): the sum of their
    // needs plus the spacing between them; 0 with none.
    int side_by_side_needs() const;
    // Stacks or unstacks by the present width; a subclass may extend it,
    // calling the base first.
    virtual void reflow();
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    QBoxLayout* box() const { return layout_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QList<QWidget*> counted() const;
    QBoxLayout* layout_;
    bool stacked_ = false;
    bool busy_ = false;
};

}  // namespace orvane::gui::controls
