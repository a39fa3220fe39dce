#include "gui/window/dashboard/neighbours.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::dashboard {

QWidget* placeholder_page(const QString& label) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("placeholderPage"));
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(theme::SPACE_10, theme::SPACE_10, theme::SPACE_10, theme::SPACE_10);
    col->addStretch(1);
    auto* title = new QLabel(page);
    title->setTextFormat(Qt::PlainText);
    title->setText(QString(label).replace(QStringLiteral("&&"), QStringLiteral("&")));
    title->setProperty("h1", true);
    title->setAlignment(Qt::AlignCenter);
    auto* body = new QLabel(page);
    body->setTextFormat(Qt::PlainText);
    body->setText(QStringLiteral("This page could not be opened. The log says what went wrong."));
    body->setProperty("muted", true);
    body->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    col->addWidget(body);
    col->addStretch(2);
    return page;
}

}  // namespace orvane::gui::dashboard
