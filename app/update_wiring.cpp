#include "update_wiring.h"

#include <exception>

#include "core/log.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/update/update_check.h"

namespace orvane::gui::update {

using dashboard::Dashboard;

namespace {
constexpr char kCheckName[] = "updateCheck";
constexpr char kStartupName[] = "startupUpdater";
}  // namespace

UpdateCheck* update_check_of(Dashboard& window, const std::string& manifest_url) {
    if (auto* found = window.findChild<UpdateCheck*>(QString::fromLatin1(kCheckName), Qt::FindDirectChildrenOnly))
        return found;
    UpdateCheckServices s;
    s.window = &window;
    s.config = window.config();
    s.running_version = running_version();
    s.manifest_url = manifest_url;
    auto* check = new UpdateCheck(window.ui(), std::move(s), &window);
    check->setObjectName(QString::fromLatin1(kCheckName));
    return check;
}

Updater* arm_startup_check(Dashboard& window, std::string manifest_url, int delay_ms) {
    try {
        auto* updater = new Updater(window.config(), running_version(), &window, std::move(manifest_url));
        updater->setObjectName(QString::fromLatin1(kStartupName));
        QPointer<Dashboard> win(&window);
        QObject::connect(updater, &Updater::update_available, &window, [win](const json& manifest) {
            if (win) win->frame().outreach().on_update_available(*win, manifest);
        });
        window.ui().single_shot(delay_ms, updater, [updater] { updater->check_async(false); });
        return updater;
    } catch (const std::exception& e) {
        log::infof("Background update check skipped: %s", std::string(e.what()));
        return nullptr;
    }
}

}  // namespace orvane::gui::update
