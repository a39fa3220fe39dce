#include "gui/day/daily_mission/layout_helpers.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextEdit>
#include <QTextLayout>
#include <QTextOption>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

#include "core/caught.h"

namespace orvane::gui::daily_mission {

namespace {

// Re-runs a box's growth when its viewport changes width.
class GrowWatch : public QObject {
public:
    GrowWatch(QObject* parent, std::function<void()> regrow) : QObject(parent), regrow_(std::move(regrow)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->width() != last_width_) {
                last_width_ = w->width();
                regrow_();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> regrow_;
    int last_width_ = -1;
};

}  // namespace

void log_signal_holder_failure() { log_caught("signal holder subscriber"); }

AutogrowBounds autogrow_bounds(int line, AutogrowOptions o) {
    line = std::max(1, line);
    const int min_lines = std::max(1, o.min_lines);
    const int max_lines = std::max(1, o.max_lines);
    AutogrowBounds b;
    b.floor = std::max(o.min_px, line * min_lines + kAutogrowChrome);
    b.cap = std::max({b.floor + line, o.max_px, line * max_lines + kAutogrowChrome});
    return b;
}

QSize laid_out_text(const QString& text, const QFont& font, int width) {
    // A line break in the text breaks the layout's line there too.
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    const qreal line_width = std::max(1, width);
    qreal height = 0;
    qreal used = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(line_width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        used = std::max(used, line.naturalTextWidth());
    }
    layout.endLayout();
    return {static_cast<int>(std::ceil(used)), static_cast<int>(std::ceil(height))};
}

void autogrow(QWidget* box, AutogrowOptions options) {
    auto* plain = qobject_cast<QPlainTextEdit*>(box);
    auto* rich = qobject_cast<QTextEdit*>(box);
    if (!plain && !rich) return;
    const QPointer<QWidget> guard(box);
    const auto regrow = [guard, plain, rich, options] {
        if (!guard) return;
        try {
            const QFontMetrics fm(guard->font());
            const AutogrowBounds b = autogrow_bounds(fm.lineSpacing(), options);
            QWidget* viewport = plain ? plain->viewport() : rich->viewport();
            const qreal margin = plain ? plain->document()->documentMargin() : rich->document()->documentMargin();
            const int width = std::max(1, viewport->width() - static_cast<int>(std::ceil(2 * margin)));
            const QString text = plain ? plain->toPlainText() : rich->toPlainText();
            const int wanted = laid_out_text(text, guard->font(), width).height() + kAutogrowChrome;
            guard->setFixedHeight(std::clamp(wanted, b.floor, b.cap));
        } catch (const std::exception&) {
            // The height stays as it was.
            log_caught("autogrow");
        }
    };
    regrow();
    if (plain) {
        QObject::connect(plain, &QPlainTextEdit::textChanged, plain, regrow);
        plain->viewport()->installEventFilter(new GrowWatch(plain, regrow));
    } else {
        QObject::connect(rich, &QTextEdit::textChanged, rich, regrow);
        rich->viewport()->installEventFilter(new GrowWatch(rich, regrow));
    }
}

QSize task_row_chrome(QListWidget* list) {
    if (!list) return {};
    list->ensurePolished();
    QStyleOptionViewItem opt;
    opt.initFrom(list->viewport());
    opt.font = list->font();
    opt.fontMetrics = QFontMetrics(list->font());
    opt.text = QStringLiteral("x");
    opt.features |= QStyleOptionViewItem::HasDisplay;
    if (list->wordWrap()) opt.features |= QStyleOptionViewItem::WrapText;
    opt.rect = QRect(0, 0, 1000, 400);
    opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QStyle* style = list->style();
    const QRect text_rect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, list);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    const QSize item = style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), list);
    const QSize one = laid_out_text(QStringLiteral("x"), list->font(), 100000);
    int spent_w = std::max(0, 1000 - (text_rect.width() - 2 * margin));
    // Under a style sheet the text rectangle comes back as wide as the
    // probe's text, not the row; the item's own size less its text is then
    // what the row spends (its padding, border and margins).
    if (text_rect.width() < 500) spent_w = std::max(0, item.width() - one.width() + 2 * margin);
    const int spent_h = std::max(0, item.height() - one.height());
    return {spent_w, spent_h};
}

void size_task_rows(QListWidget* list, QSize chrome, int* remembered_width) {
    if (!list) return;
    const int width = list->viewport()->width();
    if (width <= 0) return;
    const int text_width = std::max(40, width - chrome.width());
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        QString text = item->text();
        if (text.isEmpty()) text = QStringLiteral(" ");
        const QSize hint(width, laid_out_text(text, list->font(), text_width).height() + chrome.height());
        if (item->sizeHint() != hint) item->setSizeHint(hint);
    }
    if (remembered_width) *remembered_width = width;
}

// --------------------------------------------------------------- the stack

FitStack::FitStack(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
}

int FitStack::addWidget(QWidget* page) {
    pages_.push_back(page);
    column_->addWidget(page);
    const int index = count() - 1;
    if (current_ < 0) {
        current_ = index;
        page->show();
    } else {
        page->hide();
    }
    return index;
}

QWidget* FitStack::widget(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return pages_[static_cast<std::size_t>(index)];
}

void FitStack::setCurrentIndex(int index) {
    if (index < 0 || index >= count()) return;
    for (int i = 0; i < count(); ++i) pages_[static_cast<std::size_t>(i)]->setVisible(i == index);
    updateGeometry();
    if (index == current_) return;
    current_ = index;
    currentChanged.emit_signal(index);
}

}  // namespace orvane::gui::daily_mission
