// The explainer of each page that has one, keyed by the page's label as it
// is added (so "Apps && Sites" with its doubled ampersand).  A label that
// is a key has help.
#pragma once

#include <QString>
#include <QStringList>
#include <map>

namespace orvane::gui::help {

struct HelpText {
    QString title;
    QStringList body;  // paragraphs, shown as bullets
};

const std::map<QString, HelpText>& HELP_CONTENT();
// The entry for a label, or null when the label has no help.
const HelpText* help_for(const QString& label);

}  // namespace orvane::gui::help
