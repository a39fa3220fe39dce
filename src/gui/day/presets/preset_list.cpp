#include "gui/day/presets/preset_list.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <string>

#include "core/caught.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::presets {

namespace ps = theme::palettes;
namespace tk = theme;

QString cut_with_ellipsis(const QString& text, int chars) {
    const std::u32string all = text.toStdU32String();
    if (all.size() <= static_cast<std::size_t>(chars)) return text;
    return QString::fromStdU32String(all.substr(0, static_cast<std::size_t>(chars))) + QChar(0x2026);
}

QString used_text(long long use_count) {
    return use_count > 0 ? QStringLiteral("used %1\u00d7").arg(use_count) : QString();
}

namespace {

QLabel* plain_label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    return l;
}

QString dialog_qss() {
    return QStringLiteral(
               "QLabel#presetHeading { color: %1; font-size: 20px; font-weight: 700; }"
               "QLabel#presetIntro { color: %2; }"
               "QLabel#presetSubheading { color: %1; font-size: 14px; font-weight: 700; }"
               "QFrame#presetSaveBox { background: %3; border: 1px solid %4; border-radius: 12px; }"
               "QFrame#presetSaveBox QLabel { background: transparent; }"
               "QLabel#presetSaveHeading { color: %1; font-weight: 700; }"
               "QLabel#presetSaveGoal { color: %2; }"
               "QFrame#presetCard { background: %3; border: 1px solid %4; border-radius: 12px; }"
               "QFrame#presetCard QLabel { background: transparent; }"
               "QLabel#presetName { color: %1; font-weight: 700; }"
               "QLabel#presetUsed { color: %5; font-size: 11px; }"
               "QLabel#presetLine { color: %2; font-size: 12px; }"
               "QLabel#presetEmpty { color: %2; }"
               "QScrollArea#presetScroll { background: transparent; border: none; }"
               "QWidget#presetRows { background: transparent; }"
               "QPushButton#presetDelete { padding: 0px; min-width: 0px; font-size: 13px; }")
        .arg(QString::fromLatin1(tk::TEXT_PRIMARY), QString::fromLatin1(tk::TEXT_MUTED),
             QString::fromLatin1(tk::BG_CARD), QString::fromLatin1(tk::BORDER_SUBTLE), tk::TEXT_BRAND());
}

}  // namespace

PresetList::PresetList(const QString& delete_tip, QWidget* parent) : QWidget(parent), delete_tip_(delete_tip) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("presetScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget(scroll);
    holder->setObjectName(QStringLiteral("presetRows"));
    rows_ = new QVBoxLayout(holder);
    rows_->setContentsMargins(0, 0, 4, 0);
    rows_->setSpacing(8);
    rows_->addStretch(1);
    scroll->setWidget(holder);
    outer->addWidget(scroll);
}

int PresetList::card_count() const {
    int n = 0;
    for (int i = 0; i < rows_->count(); ++i)
        if (QWidget* w = rows_->itemAt(i)->widget(); w && w->objectName() == QStringLiteral("presetCard")) ++n;
    return n;
}

void PresetList::fill(const std::vector<PresetCard>& cards, const QString& empty_text) {
    while (rows_->count() > 1) {
        QLayoutItem* item = rows_->takeAt(0);
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    empty_ = nullptr;
    QWidget* holder = rows_->parentWidget();
    if (cards.empty()) {
        empty_ = plain_label(empty_text, holder);
        empty_->setObjectName(QStringLiteral("presetEmpty"));
        empty_->setWordWrap(true);
        rows_->insertWidget(0, empty_);
        return;
    }
    int at = 0;
    for (const PresetCard& c : cards) {
        auto* card = new QFrame(holder);
        card->setObjectName(QStringLiteral("presetCard"));
        card->setProperty("presetId", c.id);
        auto* col = new QVBoxLayout(card);
        col->setContentsMargins(14, 10, 10, 10);
        col->setSpacing(4);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        auto* name = plain_label(c.name, card);
        name->setObjectName(QStringLiteral("presetName"));
        top->addWidget(name, 1);
        if (const QString used = used_text(c.use_count); !used.isEmpty()) {
            auto* u = plain_label(used, card);
            u->setObjectName(QStringLiteral("presetUsed"));
            top->addWidget(u);
        }
        auto* apply = new QPushButton(QStringLiteral("Apply"), card);
        apply->setObjectName(QStringLiteral("presetApply"));
        apply->setProperty("primary", true);
        auto* remove = new QPushButton(QStringLiteral("\u2715"), card);
        remove->setObjectName(QStringLiteral("presetDelete"));
        remove->setToolTip(surfaces::plain_tip(delete_tip_));
        remove->setProperty("secondary", true);
        remove->setFixedSize(34, 34);
        // Return in the name field saves; no button may take it as well.
        for (QPushButton* b : {apply, remove}) {
            b->setCursor(Qt::PointingHandCursor);
            b->setAutoDefault(false);
        }
        top->addWidget(apply);
        top->addWidget(remove);
        col->addLayout(top);
        auto* line = plain_label(c.line, card);
        line->setObjectName(QStringLiteral("presetLine"));
        line->setWordWrap(true);
        col->addWidget(line);
        const QString id = c.id;
        QObject::connect(apply, &QPushButton::clicked, this, [this, id] {
            if (on_apply) on_apply(id);
        });
        QObject::connect(remove, &QPushButton::clicked, this, [this, id] {
            if (on_delete) on_delete(id);
        });
        rows_->insertWidget(at++, card);
    }
}

QVBoxLayout* build_preset_frame(QDialog& dialog, const QString& title, const QString& intro) {
    dialog.setWindowTitle(title);
    dialog.setModal(true);
    ps::set_stylesheet(&dialog, dialog_qss());
    auto* col = new QVBoxLayout(&dialog);
    col->setContentsMargins(24, 22, 24, 18);
    col->setSpacing(12);
    auto* heading = plain_label(title, &dialog);
    heading->setObjectName(QStringLiteral("presetHeading"));
    col->addWidget(heading);
    auto* line = plain_label(intro, &dialog);
    line->setObjectName(QStringLiteral("presetIntro"));
    line->setWordWrap(true);
    col->addWidget(line);
    return col;
}

PresetList* build_preset_list(QDialog& dialog, QVBoxLayout* col, const QString& heading, const QString& delete_tip,
                              std::optional<QString>* chosen, std::function<void(const std::string& id)> remove,
                              const char* what, std::function<void()> refresh) {
    auto* title = new QLabel(heading, &dialog);
    title->setObjectName(QStringLiteral("presetSubheading"));
    col->addWidget(title);
    auto* list = new PresetList(delete_tip, &dialog);
    col->addWidget(list, 1);
    QDialog* d = &dialog;
    list->on_apply = [d, chosen](const QString& id) {
        *chosen = id;
        d->accept();
    };
    list->on_delete = [remove = std::move(remove), what, refresh](const QString& id) {
        try {
            if (remove) remove(id.toStdString());
        } catch (...) {
            log_caught(what);
        }
        if (refresh) refresh();
    };
    auto* close = new QPushButton(QStringLiteral("Close"), &dialog);
    close->setObjectName(QStringLiteral("presetClose"));
    close->setAutoDefault(false);
    close->setProperty("secondary", true);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
    col->addWidget(close, 0, Qt::AlignRight);
    return list;
}

QWidget* build_save_box(QWidget* parent, const QString& heading, QWidget* extra, QLineEdit** field,
                        QPushButton** button, const QString& placeholder, const QString& button_text) {
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("presetSaveBox"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(8);
    auto* h = plain_label(heading, box);
    h->setObjectName(QStringLiteral("presetSaveHeading"));
    col->addWidget(h);
    if (extra) {
        extra->setParent(box);
        col->addWidget(extra);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    *field = new QLineEdit(box);
    (*field)->setObjectName(QStringLiteral("presetNameField"));
    (*field)->setPlaceholderText(placeholder);
    *button = new QPushButton(button_text, box);
    (*button)->setObjectName(QStringLiteral("presetSave"));
    (*button)->setProperty("primary", true);
    (*button)->setCursor(Qt::PointingHandCursor);
    (*button)->setAutoDefault(false);
    row->addWidget(*field, 1);
    row->addWidget(*button);
    col->addLayout(row);
    return box;
}

}  // namespace orvane::gui::presets
