// The window's side of the browser extension's picker: the dialog opened
// over the window with the monitor's statistics, and the Settings block
// that opens it, whose refresh the window keeps.
#include <exception>

#include "core/log.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/get_extension/extension_block.h"
#include "gui/preferences/get_extension/get_extension_dialog.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "monitor/monitor_thread.h"

namespace orvane::gui::dashboard {

void Dashboard::open_extension_picker() {
    try {
        const StatsManager* stats = monitor_ ? &monitor_->stats() : nullptr;
        get_extension::open_get_extension(ui_, this, config_, stats);
    } catch (const std::exception& e) {
        log::warningf("could not open the extension picker: %s", e.what());
        ui_.toast(this, QStringLiteral("error"), QStringLiteral("Couldn't open that from here."));
    }
}

QWidget* Dashboard::extension_get_block(QWidget* parent) {
    get_extension::ExtensionBlock block =
        get_extension::make_extension_block(config_, [this] { open_extension_picker(); }, parent);
    refresh_extension_get_ = block.refresh;
    return block.widget;
}

void Dashboard::refresh_extension_get() {
    if (refresh_extension_get_) refresh_extension_get_();
}

}  // namespace orvane::gui::dashboard
