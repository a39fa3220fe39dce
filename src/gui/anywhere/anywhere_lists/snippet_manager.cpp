#include "gui/anywhere/anywhere_lists/snippet_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/snippet_store.h"
#include "gui/anywhere/anywhere_lists/text_helpers.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "gui/theme/typography.h"

namespace orvane::gui::anywhere {

namespace {

constexpr int kIdRole = Qt::UserRole + 1;

QPushButton* button(const QString& text, const QString& style, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    // Enter in a field saves nothing: saving stays an explicit press.
    b->setAutoDefault(false);
    b->setDefault(false);
    theme::palettes::set_stylesheet(b, style);
    return b;
}

}  // namespace

SnippetManagerDialog::SnippetManagerDialog(SnippetStore* store, QWidget* parent) : QDialog(parent), store_(store) {
    setWindowTitle(QStringLiteral("Snippets"));
    setModal(true);
    setMinimumSize(620, 460);
    theme::palettes::set_stylesheet(this, QStringLiteral("QDialog { background: %1; }"
                                 "QLabel { color: %2; background: transparent; }"
                                 "QLineEdit, QPlainTextEdit { background: %3; color: %4; border: 1px solid %5; "
                                 "border-radius: 8px; padding: 6px 8px; font-size: 13px; }"
                                 "QListWidget { background: %6; color: %7; border: 1px solid %8; border-radius: 8px; "
                                 "font-size: 13px; outline: none; }"
                                 "QListWidget::item { padding: 6px 8px; }"
                                 "QListWidget::item:selected { background: rgba(24, 200, 200, 0.22); color: %4; }")
                      .arg(QLatin1String(theme::BG_SURFACE), QLatin1String(theme::TEXT_MUTED),
                           QLatin1String(theme::PANEL_INPUT_BG), QLatin1String(theme::TEXT_PRIMARY),
                           QLatin1String(theme::BORDER_STRONG), QLatin1String(theme::PANEL_ROW_BG),
                           QLatin1String(theme::TEXT_SECONDARY), QLatin1String(theme::BORDER_DEFAULT)));
    const QString plain = QStringLiteral(
        "QPushButton { background: rgba(255, 255, 255, 0.06); color: %1; border: 1px solid %2; border-radius: 8px; "
        "padding: 7px 14px; font-size: 13px; } QPushButton:hover { background: rgba(255, 255, 255, 0.12); } "
        "QPushButton:disabled { color: %3; }")
                              .arg(QLatin1String(theme::TEXT_SECONDARY), QLatin1String(theme::BORDER_DEFAULT),
                                   QLatin1String(theme::TEXT_FAINT));
    const QString primary =
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; padding: 7px 18px; "
                       "font-size: 13px; font-weight: 600; } QPushButton:hover { background: %3; }")
            .arg(QLatin1String(theme::DEFAULT_BRAND_TEAL), QLatin1String(theme::TEXT_ON_BRAND),
                 QLatin1String(theme::DEFAULT_BRAND_TEAL_HOVER));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(16);

    auto* left = new QVBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Your snippets"), this);
    theme::palettes::set_stylesheet(caption, QStringLiteral("font-size: 13px; font-weight: 700; color: %1;")
                               .arg(QLatin1String(theme::TEXT_PRIMARY)));
    left->addWidget(caption);
    list_ = new QListWidget(this);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setTextElideMode(Qt::ElideRight);
    list_->setMinimumWidth(220);
    left->addWidget(list_, 1);
    new_ = button(theme::typography::drawable_signs(QStringLiteral("\uff0b New")), plain, this);
    left->addWidget(new_);
    row->addLayout(left, 2);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Shortcut"), this));
    shortcut_ = new QLineEdit(this);
    shortcut_->setPlaceholderText(QStringLiteral("Shortcut (e.g. ;sig), optional"));
    right->addWidget(shortcut_);
    right->addWidget(new QLabel(QStringLiteral("Name"), this));
    name_ = new QLineEdit(this);
    name_->setPlaceholderText(QStringLiteral("Name (shown in the picker)"));
    right->addWidget(name_);
    right->addWidget(new QLabel(QStringLiteral("Expands to"), this));
    body_ = new QPlainTextEdit(this);
    body_->setPlaceholderText(QStringLiteral("The text this expands to\u2026"));
    body_->setMinimumHeight(160);
    right->addWidget(body_, 1);
    auto* buttons = new QHBoxLayout;
    delete_ = button(QStringLiteral("Delete"), plain, this);
    save_ = button(QStringLiteral("Save"), primary, this);
    buttons->addWidget(delete_);
    buttons->addStretch(1);
    buttons->addWidget(save_);
    right->addLayout(buttons);
    row->addLayout(right, 3);

    delete_->setEnabled(false);
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { select_row(); });
    connect(new_, &QPushButton::clicked, this, [this] { start_new(); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    connect(delete_, &QPushButton::clicked, this, [this] { remove(); });
    refill();
}

void SnippetManagerDialog::refill() {
    filling_ = true;
    list_->clear();
    if (store_) {
        for (const Snippet& s : store_->all()) {
            QString text = s.shortcut.empty() ? QString() : from(s.shortcut) + QStringLiteral("   ");
            if (!s.label.empty()) {
                text += from(s.label);
            } else {
                const QString body = from(s.body);
                text += body.size() > 30 ? body.left(30) + QStringLiteral("\u2026") : body;
            }
            auto* item = new QListWidgetItem(text);
            item->setToolTip(surfaces::plain_tip(text));
            item->setData(kIdRole, from(s.id));
            list_->addItem(item);
        }
    }
    list_->clearSelection();
    filling_ = false;
}

void SnippetManagerDialog::select_row() {
    if (filling_ || !store_) return;
    const auto selected = list_->selectedItems();
    if (selected.isEmpty()) return;
    const std::string id = selected.front()->data(kIdRole).toString().toStdString();
    const auto snippet = store_->get(id);
    if (!snippet) return;
    shortcut_->setText(from(snippet->shortcut));
    name_->setText(from(snippet->label));
    body_->setPlainText(from(snippet->body));
    edited_ = id;
    delete_->setEnabled(true);
}

void SnippetManagerDialog::start_new() {
    edited_.reset();
    shortcut_->clear();
    name_->clear();
    body_->clear();
    delete_->setEnabled(false);
    filling_ = true;
    list_->clearSelection();
    filling_ = false;
    shortcut_->setFocus();
}

void SnippetManagerDialog::save() {
    if (!store_) return;
    const std::string body = body_->toPlainText().trimmed().toStdString();
    if (body.empty()) return;
    const std::string shortcut = shortcut_->text().trimmed().toStdString();
    const std::string name = name_->text().trimmed().toStdString();
    if (edited_ && store_->get(*edited_)) {
        store_->update(*edited_, {.shortcut = shortcut, .label = name, .body = body});
    } else {
        edited_ = store_->add(shortcut, body, name).id;
    }
    refill();
    delete_->setEnabled(false);
}

void SnippetManagerDialog::remove() {
    if (!edited_ || !store_) return;
    store_->remove(*edited_);
    start_new();
    refill();
}

}  // namespace orvane::gui::anywhere
