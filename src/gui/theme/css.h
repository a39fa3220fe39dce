// Writing stylesheet rules.
#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>

namespace orvane::gui::theme::css {

// "selector { decl; decl; }"
QString rule(const QString& selector, std::initializer_list<QString> declarations);
// The same with every selector of a comma list given a suffix
// ("QLineEdit, QComboBox" + ":hover" -> "QLineEdit:hover, QComboBox:hover").
QString with_state(const QString& selectors, const QString& suffix);

}  // namespace orvane::gui::theme::css
