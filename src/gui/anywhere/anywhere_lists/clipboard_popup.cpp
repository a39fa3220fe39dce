#include "gui/anywhere/anywhere_lists/clipboard_popup.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/clipboard_history.h"
#include "gui/toolkit/controls/empty_state.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::anywhere {

QString clipboard_row_text(const QString& text) {
    const QString folded = text.simplified();
    if (folded.size() <= 80) return folded;
    return folded.left(79) + QStringLiteral("\u2026");
}

ClipboardPopup::ClipboardPopup(ClipboardHistory* history, QWidget* parent)
    : BubblePopup(controls::BUBBLE_WIDTH, parent), history_(history) {
    setWindowTitle(QStringLiteral("Clipboard history"));
    card()->setMinimumHeight(420);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Clipboard history"), this);
    theme::palettes::set_stylesheet(title, QStringLiteral("font-size: 15px; font-weight: 700; color: %1; background: transparent;")
                             .arg(QLatin1String(theme::TEXT_PRIMARY)));
    header->addWidget(title);
    header->addStretch(1);
    clear_ = new QPushButton(QStringLiteral("Clear"), this);
    clear_->setObjectName(QStringLiteral("clip_clear"));
    clear_->setCursor(Qt::PointingHandCursor);
    clear_->setAutoDefault(false);
    theme::palettes::set_stylesheet(clear_, QStringLiteral("QPushButton { background: transparent; color: %1; border: none; "
                                         "font-size: 12px; padding: 2px 6px; }"
                                         "QPushButton:hover { color: %2; }")
                              .arg(QLatin1String(theme::TEXT_FAINT), QLatin1String(theme::SEMANTIC_ERROR)));
    header->addWidget(clear_);
    // Clear of the card's corner close: the space is the row's, so the
    // button ends where its face does.
    header->addSpacing(24);
    body()->addLayout(header);

    auto* note = new QLabel(QStringLiteral("In-memory only, cleared when Orvane closes."), this);
    theme::palettes::set_stylesheet(note, QStringLiteral("font-size: 11px; color: %1; background: transparent;")
                            .arg(QLatin1String(theme::TEXT_FAINT)));
    body()->addWidget(note);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    theme::palettes::set_stylesheet(scroll_, QStringLiteral("QScrollArea { background: transparent; }"));
    body()->addWidget(scroll_, 1);

    connect(clear_, &QPushButton::clicked, this, [this] {
        if (history_) history_->clear();
        refill();
    });
    refill();
}

QWidget* ClipboardPopup::rows() const { return scroll_->widget(); }

void ClipboardPopup::put_back(const QString& text) {
    try {
        if (QClipboard* c = QGuiApplication::clipboard()) c->setText(text);
    } catch (...) {
        // Not set: the popup closes all the same.
    }
    close();
}

void ClipboardPopup::refill() {
    // The old rows go once the click that asked for this has returned.
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    auto* content = new QWidget;
    theme::palettes::set_stylesheet(content, QStringLiteral("background: transparent;"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(6);
    const std::vector<ClipboardEntry> entries = history_ ? history_->items() : std::vector<ClipboardEntry>{};
    if (entries.empty()) {
        controls::EmptyStateOptions o;
        o.title = QStringLiteral("Nothing copied yet");
        o.body = QStringLiteral(
            "Copy text anywhere and it shows up here.  Pin the keepers so they survive the session.");
        o.icon = theme::icons::icon_copy(QLatin1String(theme::TEXT_MUTED), 22);
        o.compact = true;
        auto* empty = new controls::EmptyState(o, content);
        empty->setObjectName(QStringLiteral("clip_empty"));
        column->addWidget(empty);
    }
    for (const ClipboardEntry& e : entries) {
        const QString full = QString::fromStdString(e.text);
        auto* row = new QFrame(content);
        row->setObjectName(QStringLiteral("clip_row"));
        theme::palettes::set_stylesheet(row, QStringLiteral("QFrame#clip_row { background: %1; border: 1px solid %2; border-radius: 8px; }"
                                          "QFrame#clip_row:hover { background: %3; }")
                               .arg(QLatin1String(theme::PANEL_ROW_BG), QLatin1String(theme::PANEL_ROW_BORDER),
                                    QLatin1String(theme::PANEL_ROW_BG_HOVER)));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 4, 4, 4);
        line->setSpacing(4);

        auto* text = new QPushButton(row);
        text->setObjectName(QStringLiteral("clip_text"));
        text->setText(surfaces::plain_button(clipboard_row_text(full)));
        text->setToolTip(QStringLiteral("Click to copy back to the clipboard"));
        text->setCursor(Qt::PointingHandCursor);
        text->setAutoDefault(false);
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        theme::palettes::set_stylesheet(text, QStringLiteral("QPushButton { background: transparent; border: none; color: %1; "
                                           "font-size: 13px; font-weight: 400; text-align: left; padding: 4px 2px; }"
                                           "QPushButton:hover { color: %2; }")
                                .arg(QLatin1String(theme::TEXT_SECONDARY), QLatin1String(theme::TEXT_PRIMARY)));
        connect(text, &QPushButton::clicked, this, [this, full] { put_back(full); });
        line->addWidget(text, 1);

        auto* pin = new QToolButton(row);
        pin->setObjectName(QStringLiteral("clip_pin"));
        pin->setIcon(theme::icons::icon_pin(QLatin1String(e.pinned ? theme::TEXT_PRIMARY : theme::TEXT_FAINT), 16, e.pinned));
        pin->setIconSize(QSize(16, 16));
        const QString pin_words = e.pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin to top");
        pin->setToolTip(pin_words);
        pin->setAccessibleName(pin_words);
        pin->setCursor(Qt::PointingHandCursor);
        pin->setAutoRaise(true);
        theme::palettes::set_stylesheet(pin, QStringLiteral("QToolButton { background: transparent; border: none; padding: 4px; }"
                                          "QToolButton:hover { background: rgba(255, 255, 255, 0.10); "
                                          "border-radius: 6px; }"));
        connect(pin, &QToolButton::clicked, this, [this, t = e.text] {
            if (history_) history_->toggle_pin(t);
            refill();
        });
        line->addWidget(pin);

        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("clip_remove"));
        remove->setText(QStringLiteral("\u00d7"));
        remove->setToolTip(QStringLiteral("Remove this snippet"));
        remove->setAccessibleName(QStringLiteral("Remove clipboard snippet"));
        remove->setCursor(Qt::PointingHandCursor);
        remove->setAutoRaise(true);
        theme::palettes::set_stylesheet(remove, QStringLiteral("QToolButton { background: transparent; border: none; color: %1; "
                                             "font-size: 16px; padding: 0 6px; }"
                                             "QToolButton:hover { color: %2; }")
                                  .arg(QLatin1String(theme::TEXT_FAINT), QLatin1String(theme::SEMANTIC_ERROR)));
        connect(remove, &QToolButton::clicked, this, [this, t = e.text] {
            if (history_) history_->remove(t);
            refill();
        });
        line->addWidget(remove);
        column->addWidget(row);
    }
    column->addStretch(1);
    scroll_->setWidget(content);
}

}  // namespace orvane::gui::anywhere
