// A round, painted icon button of the dictation module's floating bits: a
// plain widget rather than a push button, so the application style cannot
// square it off.  It fills a circle and draws its glyph (an x, a check mark
// or a chevron) with round caps, switches colours while the mouse is over
// it, never takes focus and says clicked() on a left-button press.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace orvane::gui::surfaces {

class CircleButton : public QWidget {
    Q_OBJECT
public:
    // `kind` is "x", "check" or "chevron"; any other draws no glyph.
    CircleButton(QString kind, QColor background, QColor glyph, QColor hover_background, QColor hover_glyph,
                 int size = 24, QWidget* parent = nullptr);

    const QString& kind() const { return kind_; }
    bool hovered() const { return hover_; }
    // The glyph's pen width: the larger of 1.8 and 0.085 times the width.
    double pen_width() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString kind_;
    QColor bg_, glyph_, hover_bg_, hover_glyph_;
    bool hover_ = false;
};

}  // namespace orvane::gui::surfaces
