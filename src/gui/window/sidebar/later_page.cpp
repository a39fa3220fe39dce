#include "gui/window/sidebar/later_page.h"

#include <QVBoxLayout>
#include <utility>

namespace orvane::gui::sidebar {

LaterPage::LaterPage(Builder build, QWidget* parent) : QWidget(parent), build_(std::move(build)) {
    setObjectName(QStringLiteral("laterPage"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
}

QWidget* LaterPage::build() {
    if (built_ || building_) return page_;
    building_ = true;
    // The builder runs once: whatever it reaches through this widget while
    // it runs sees a page still being built.
    const Builder build = std::move(build_);
    build_ = nullptr;
    QWidget* page = nullptr;
    try {
        page = build ? build() : nullptr;
    } catch (...) {
        building_ = false;
        built_ = true;
        throw;
    }
    building_ = false;
    built_ = true;
    page_ = page;
    if (!page) return nullptr;
    column_->addWidget(page);
    emit page_built(page);
    if (isVisible()) {
        // Shown already: shown now at its place rather than on a later turn
        // (a layout shows a child added to a visible widget only then, and
        // lays out no child that is still hidden).
        page->setGeometry(contentsRect());
        page->show();
        column_->activate();
    }
    return page;
}

void LaterPage::showEvent(QShowEvent* event) {
    build();
    QWidget::showEvent(event);
}

LaterPage* later_page_in(QWidget* page) {
    if (!page) return nullptr;
    if (auto* later = qobject_cast<LaterPage*>(page)) return later;
    return page->findChild<LaterPage*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace orvane::gui::sidebar
