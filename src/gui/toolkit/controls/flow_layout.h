// A layout that places its widgets left to right and wraps them onto new
// lines like words, so rows of pills wrap on a narrow window instead of
// being clipped.  Reports its height for a width.
#pragma once

#include <QLayout>
#include <QList>

namespace orvane::gui::controls {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int margin = 0, int hspacing = 8, int vspacing = 8);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int horizontalSpacing() const { return hspacing_; }
    int verticalSpacing() const { return vspacing_; }
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    // Lays the items out in rect (only measures when place is false);
    // answers the height used.
    int run(const QRect& rect, bool place) const;

    QList<QLayoutItem*> items_;
    int hspacing_;
    int vspacing_;
};

}  // namespace orvane::gui::controls
