#include "gui/developer/dev_tools/preview_services.h"

#include <QObject>

#include "gui/window/dashboard/dashboard.h"

namespace orvane::gui::dev_tools {

namespace {

constexpr char kHolderName[] = "devPreviewServices";

class ServicesHolder : public QObject {
public:
    using QObject::QObject;
    PreviewServices services;
};

ServicesHolder* holder_of(const dashboard::Dashboard& window) {
    return window.findChild<ServicesHolder*>(QString::fromLatin1(kHolderName), Qt::FindDirectChildrenOnly);
}

}  // namespace

void set_preview_services(dashboard::Dashboard& window, PreviewServices services) {
    ServicesHolder* holder = holder_of(window);
    if (!holder) {
        holder = new ServicesHolder(&window);
        holder->setObjectName(QString::fromLatin1(kHolderName));
    }
    holder->services = std::move(services);
}

const PreviewServices& preview_services(const dashboard::Dashboard& window) {
    static const PreviewServices none;
    const ServicesHolder* holder = holder_of(window);
    return holder ? holder->services : none;
}

}  // namespace orvane::gui::dev_tools
