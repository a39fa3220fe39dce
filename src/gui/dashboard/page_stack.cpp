#include "gui/dashboard/page_stack.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QStackedWidget>

namespace orvane::gui::dashboard {

namespace {
constexpr int kRailWidth = 220;
constexpr int kFoldedRailWidth = 62;
}  // namespace

QString shown_label(const QString& label) {
    QString out = label;
    out.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return out;
}

PlainPageStack::PlainPageStack(QWidget* parent) : PageStack(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    rail_ = new QListWidget(this);
    rail_->setObjectName(QStringLiteral("navSidebar"));
    rail_->setFixedWidth(kRailWidth);
    rail_->setFrameShape(QFrame::NoFrame);
    rail_->setIconSize(QSize(18, 18));
    rail_->setSpacing(2);
    rail_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pages_ = new QStackedWidget(this);
    row->addWidget(rail_);
    row->addWidget(pages_, 1);
    connect(rail_, &QListWidget::currentRowChanged, this, [this](int row_index) {
        if (row_index < 0 || row_index >= pages_->count()) return;
        pages_->setCurrentIndex(row_index);
        emit currentChanged(row_index);
    });
}

int PlainPageStack::add_page(QWidget* page, const QIcon& icon, const QString& label) {
    const int index = pages_->addWidget(page);
    labels_.append(label);
    auto* item = new QListWidgetItem(icon, folded_ ? QString() : shown_label(label), rail_);
    item->setToolTip(shown_label(label));
    item->setSizeHint(QSize(0, 40));
    if (index == 0) {
        const QSignalBlocker block(rail_);
        rail_->setCurrentRow(0);
        pages_->setCurrentIndex(0);
    }
    return index;
}

int PlainPageStack::count() const { return pages_->count(); }
int PlainPageStack::current_index() const { return pages_->currentIndex(); }

void PlainPageStack::set_current_index(int index) {
    if (index < 0 || index >= pages_->count() || index == current_index()) return;
    rail_->setCurrentRow(index);
}

QWidget* PlainPageStack::page(int index) const { return pages_->widget(index); }

QString PlainPageStack::label(int index) const {
    return index >= 0 && index < labels_.size() ? labels_.at(index) : QString();
}

void PlainPageStack::set_folded(bool folded) {
    if (folded == folded_) return;
    folded_ = folded;
    rail_->setFixedWidth(folded ? kFoldedRailWidth : kRailWidth);
    for (int i = 0; i < rail_->count(); ++i)
        rail_->item(i)->setText(folded ? QString() : shown_label(labels_.value(i)));
    emit foldChanged(folded);
}

}  // namespace orvane::gui::dashboard
