// The placeholder a list or panel shows when it has nothing yet: an
// optional icon in a soft tinted circle, a headline, an optional muted
// sentence and an optional button that offers a way forward.
#pragma once

#include <QFrame>
#include <QIcon>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvane::gui::controls {

struct EmptyStateOptions {
    QString title;
    QString body;
    QString icon_text;  // a glyph such as a check mark
    QIcon icon;         // or a ready icon (wins over the glyph)
    QString cta_label;
    std::function<void()> on_cta;
    bool compact = false;
};

class EmptyState : public QFrame {
    Q_OBJECT
public:
    explicit EmptyState(EmptyStateOptions options, QWidget* parent = nullptr);
    QLabel* icon_label() const { return icon_; }
    QLabel* title_label() const { return title_; }
    QLabel* body_label() const { return body_; }
    QPushButton* cta_button() const { return cta_; }
    QVBoxLayout* column() const { return column_; }

private:
    QLabel* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* body_ = nullptr;
    QPushButton* cta_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};

}  // namespace orvane::gui::controls
