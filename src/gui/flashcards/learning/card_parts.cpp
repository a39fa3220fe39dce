#include "gui/flashcards/learning/card_parts.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <exception>
#include <stdexcept>

#include "core/caught.h"
#include "gui/flashcards/learning/review_dialog.h"
#include "gui/theme/font_css.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::learning {

using theme::palettes::set_stylesheet;

QString front_text(const LearningItem& card, bool has_front_clip, bool full_screen) {
    const QString front = QString::fromStdString(card.front).trimmed();
    if (!front.isEmpty()) return front;
    if (has_front_clip) return QString::fromLatin1(full_screen ? LISTEN_FULL : LISTEN_CORNER);
    return QString::fromLatin1(REVIEW_BLANK_FRONT);
}

QString back_text(const LearningItem& card) {
    const QString back = QString::fromStdString(card.back);
    return back.isEmpty() ? QString::fromLatin1(REVIEW_NO_ANSWER) : back;
}

int front_pixel_size(const QString& shown, bool compact) {
    const auto n = shown.trimmed().size();
    const int px = n <= 3 ? 76 : n <= 10 ? 52 : n <= 30 ? 34 : 24;
    return compact ? static_cast<int>(px * 0.78) : px;
}

QFont pixel_font(int px, int weight) {
    QFont f = QApplication::font();
    f.setPixelSize(px);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

QLabel* card_label(const QString& text, int px, int weight, const QString& colour, QWidget* parent,
                   const QString& extra_css) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    const QFont font = pixel_font(px, weight);
    l->setFont(font);
    set_stylesheet(l, QStringLiteral("color: %1; background: transparent; border: none;").arg(colour) + extra_css +
                          theme::font_css(font));
    return l;
}

QPushButton* grade_button(const QString& text, const char* colour, int min_height, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(min_height);
    b->setFocusPolicy(Qt::NoFocus);
    set_stylesheet(b, QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1; "
                                     "border-radius: 8px; padding: 6px 12px; font-size: 14px; font-weight: 700; }"
                                     "QPushButton:hover { background: rgba(255, 255, 255, 0.06); }")
                          .arg(QLatin1String(colour)));
    return b;
}

QPushButton* filled_button(const QString& text, const QString& accent, int min_height, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(min_height);
    b->setFocusPolicy(Qt::NoFocus);
    set_stylesheet(b, QStringLiteral("QPushButton { background: %1; color: #0F1115; border: none; border-radius: 8px; "
                                     "padding: 8px 16px; font-size: 14px; font-weight: 800; }"
                                     "QPushButton:hover { background: %1; color: #000000; }")
                          .arg(accent));
    return b;
}

QPushButton* quiet_link(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    set_stylesheet(b, QStringLiteral("QPushButton { background: transparent; border: none; color: #8a929e; "
                                     "font-size: 12px; padding: 2px 4px; }"
                                     "QPushButton:hover { color: #cfd6e0; }"));
    return b;
}

QWidget* card_divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setFrameShape(QFrame::NoFrame);
    set_stylesheet(line, QStringLiteral("background: rgba(255, 255, 255, 0.10); border: none;"));
    return line;
}

QPushButton* play_button(int size, std::function<void()> on_click, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setFixedSize(size, size);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAccessibleName(QString::fromLatin1(PLAY_AUDIO));
    b->setToolTip(QString::fromLatin1(PLAY_AUDIO));
    try {
        const int glyph = size / 2;
        const QIcon icon = theme::icons::icon_play(QStringLiteral("#0F1115"), glyph);
        if (icon.isNull()) throw std::runtime_error("no icon");
        b->setIcon(icon);
        b->setIconSize(QSize(glyph, glyph));
    } catch (const std::exception&) {
        b->setText(QStringLiteral("Play"));
    }
    set_stylesheet(b, QStringLiteral("QPushButton { background: #18C8C8; border: none; border-radius: %1px; "
                                     "color: #0F1115; font-weight: 700; }"
                                     "QPushButton:hover { background: #2ED8D8; }")
                          .arg(size / 2));
    QObject::connect(b, &QPushButton::clicked, b, [fn = std::move(on_click)] {
        try {
            if (fn) fn();
        } catch (const std::exception&) {
            log_caught("card surface: play button");
        }
    });
    return b;
}

}  // namespace orvane::gui::learning
