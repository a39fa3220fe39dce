// What the handler files of the developer section share: the outlets that
// report through the section's result dialog, and the probe objects kept
// as children of the controller (made at the first press, found again at
// the next, so a worker a probe started answers for the window's life).
#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <string>

#include "core/json.h"
#include "gui/developer/dev_probes/window_sources.h"
#include "gui/developer/dev_tools/dev_tools.h"

namespace orvane::gui::dev_tools {

// The window's outlets with the result slot going to this controller's
// result dialog (a press after the controller is gone reports nothing).
inline dev_probes::DevOutlets dev_outlets(DevTools& dev) {
    QPointer<DevTools> d(&dev);
    return dev_probes::window_outlets(dev.window(), [d](const QString& title, const QString& message, bool error) {
        if (d) d->dev_result(title, message, error);
    });
}

// The probe of type T kept under the controller by object name, made by
// `make` at the first press.
template <class T>
T& kept_probe(DevTools& dev, const char* name, const std::function<T*(DevTools&)>& make) {
    if (auto* p = dev.findChild<T*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly)) return *p;
    T* p = make(dev);
    p->setParent(&dev);
    p->setObjectName(QString::fromLatin1(name));
    return *p;
}

// The row's bound text, or `fallback` when the row binds none.
inline std::string text_arg(const json& arg, const char* fallback) {
    return arg.is_string() ? arg.get<std::string>() : std::string(fallback);
}

}  // namespace orvane::gui::dev_tools
