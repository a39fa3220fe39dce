// A one-line plain-text label that draws its text elided on the right to
// its width, keeps the whole text in its tooltip (shown as written, never
// as markup) and asks for only a small minimum width, so a long text never
// widens its row.
#pragma once

#include <QLabel>

namespace orvane::gui::controls {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    static constexpr int kMinChars = 2;
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);
    void setText(const QString& text);
    const QString& full_text() const { return full_; }
    // What is painted at the present width.
    QString shown_text() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString full_;
};

}  // namespace orvane::gui::controls
