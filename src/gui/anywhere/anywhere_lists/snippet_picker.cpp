#include "gui/anywhere/anywhere_lists/snippet_picker.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/snippet_store.h"
#include "gui/anywhere/anywhere_lists/text_helpers.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::anywhere {

namespace {

constexpr int kBodyRole = Qt::UserRole + 1;

}  // namespace

QString snippet_preview(const QString& body, int n) {
    const QString folded = body.simplified();
    if (folded.size() <= n) return folded;
    return folded.left(n) + QStringLiteral("\u2026");
}

SnippetPickerPopup::SnippetPickerPopup(SnippetStore* store, QWidget* parent)
    : BubblePopup(controls::BUBBLE_WIDTH, parent), store_(store) {
    setWindowTitle(QStringLiteral("Snippets"));
    card()->setMinimumHeight(380);
    auto* title = new QLabel(QStringLiteral("Snippets"), this);
    theme::palettes::set_stylesheet(title, QStringLiteral("font-size: 15px; font-weight: 700; color: %1; background: transparent;")
                             .arg(QLatin1String(theme::TEXT_PRIMARY)));
    body()->addWidget(title);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("snippet_search"));
    search_->setPlaceholderText(QStringLiteral("Search snippets\u2026"));
    search_->setMinimumHeight(36);
    theme::palettes::set_stylesheet(search_, QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; "
                                          "border-radius: 8px; padding: 0 10px; font-size: 13px; }")
                               .arg(QLatin1String(theme::PANEL_INPUT_BG), QLatin1String(theme::TEXT_PRIMARY),
                                    QLatin1String(theme::BORDER_STRONG)));
    search_->installEventFilter(this);
    body()->addWidget(search_);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("snippet_list"));
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setTextElideMode(Qt::ElideRight);
    theme::palettes::set_stylesheet(list_, QStringLiteral("QListWidget { background: transparent; border: none; color: %1; "
                                        "font-size: 13px; outline: none; }"
                                        "QListWidget::item { padding: 7px 8px; border-radius: 6px; }"
                                        "QListWidget::item:selected { background: rgba(24, 200, 200, 0.22); color: %2; }"
                                        "QListWidget::item:disabled { color: %3; }")
                             .arg(QLatin1String(theme::TEXT_SECONDARY), QLatin1String(theme::TEXT_PRIMARY),
                                  QLatin1String(theme::TEXT_MUTED)));
    body()->addWidget(list_, 1);

    auto* footer = new QHBoxLayout;
    auto* hint = new QLabel(QStringLiteral("Enter inserts \u00b7 Esc closes"), this);
    theme::palettes::set_stylesheet(hint, QStringLiteral("font-size: 11px; color: %1; background: transparent;")
                            .arg(QLatin1String(theme::TEXT_FAINT)));
    footer->addWidget(hint);
    footer->addStretch(1);
    manage_ = new QPushButton(QStringLiteral("Manage\u2026"), this);
    manage_->setCursor(Qt::PointingHandCursor);
    manage_->setAutoDefault(false);
    theme::palettes::set_stylesheet(manage_, QStringLiteral("QPushButton { background: rgba(255, 255, 255, 0.06); color: %1; border: "
                                          "1px solid %2; border-radius: 7px; padding: 5px 12px; font-size: 12px; }"
                                          "QPushButton:hover { background: rgba(255, 255, 255, 0.12); }")
                               .arg(QLatin1String(theme::TEXT_SECONDARY), QLatin1String(theme::BORDER_DEFAULT)));
    footer->addWidget(manage_);
    body()->addLayout(footer);

    connect(search_, &QLineEdit::textChanged, this, [this] { refill(); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { choose(); });
    connect(list_, &QListWidget::itemActivated, this, [this] { choose(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { choose(); });
    connect(manage_, &QPushButton::clicked, this, [this] {
        emit manage_requested();
        close();
    });
    refill();
}

void SnippetPickerPopup::show_centered() {
    BubblePopup::show_centered();
    search_->setFocus(Qt::PopupFocusReason);
}

void SnippetPickerPopup::refill() {
    list_->clear();
    const std::vector<Snippet> found = store_ ? store_->search(search_->text().toStdString()) : std::vector<Snippet>{};
    if (found.empty()) {
        const bool none_at_all = !store_ || store_->all().empty();
        auto* row = new QListWidgetItem(none_at_all
                                            ? QStringLiteral("No snippets yet.  Tap \u201cManage\u2026\u201d to add one.")
                                            : QStringLiteral("No matches."));
        row->setFlags(Qt::NoItemFlags);
        list_->addItem(row);
        return;
    }
    for (const Snippet& s : found) {
        const QString body = from(s.body);
        QString text = s.shortcut.empty() ? QString() : from(s.shortcut) + QStringLiteral("   ");
        text += s.label.empty() ? snippet_preview(body, 48) : from(s.label);
        auto* row = new QListWidgetItem(text);
        row->setData(kBodyRole, body);
        row->setToolTip(surfaces::plain_tip(snippet_preview(body, 120)));
        list_->addItem(row);
    }
    list_->setCurrentRow(0);
}

void SnippetPickerPopup::choose() {
    if (chose_) return;
    QListWidgetItem* row = list_->currentItem();
    if (!row || !(row->flags() & Qt::ItemIsEnabled)) return;
    chose_ = true;
    const QString body = row->data(kBodyRole).toString();
    if (!body.isEmpty()) emit chosen(body);
    close();
}

bool SnippetPickerPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            const int rows = list_->count();
            if (rows > 0 && (list_->item(0)->flags() & Qt::ItemIsEnabled)) {
                const int at = list_->currentRow();
                const int next = key == Qt::Key_Down ? std::min(at + 1, rows - 1) : std::max(at - 1, 0);
                list_->setCurrentRow(next);
            }
            return true;
        }
    }
    return BubblePopup::eventFilter(watched, event);
}

}  // namespace orvane::gui::anywhere
