#include "gui/toolkit/controls/app_filter.h"

#include <QApplication>
#include <QVariant>

namespace orvane::gui::controls {

QObject* installed_filter(const QApplication* app, const char* property) {
    return app ? app->property(property).value<QObject*>() : nullptr;
}

void keep_filter(QApplication* app, const char* property, QObject* filter) {
    app->installEventFilter(filter);
    app->setProperty(property, QVariant::fromValue<QObject*>(filter));
}

QObject* drop_filter(QApplication* app, const char* property) {
    if (!app) return nullptr;
    QObject* filter = installed_filter(app, property);
    app->setProperty(property, QVariant());
    if (filter) app->removeEventFilter(filter);
    return filter;
}

}  // namespace orvane::gui::controls
