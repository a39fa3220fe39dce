#include "gui/day/startup_appearance/start_toasts.h"

#include <QPointer>
#include <QWidget>
#include <cmath>

#include "core/log.h"
#include "core/run_marker.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/say.h"
#include "gui/toolkit/surfaces/toast.h"

namespace orvane::gui::startup_appearance {

QString low_disk_text(double free_mb) {
    const long long whole = std::isfinite(free_mb) && free_mb > 0 ? static_cast<long long>(free_mb) : 0;
    return QStringLiteral("Low disk space (%1 MB free).  Your data is saved locally. Free up some room so nothing is lost.")
        .arg(whole);
}

void arm_start_toasts(controls::UiPorts& ui, QWidget& window, const StartToasts& in) {
    const QPointer<QWidget> live(&window);
    if (in.previous_unclean)
        ui.single_shot(RECOVERY_TOAST_MS, &window, [&ui, w = live] {
            try {
                if (!w) return;
                surfaces::ToastOptions o;
                o.position = QStringLiteral("top");
                ui.toast_with(w.data(), QStringLiteral("info"), QString::fromUtf8(RECOVERY_TEXT), o);
            } catch (const std::exception& e) {
                log::infof("crash-recovery toast skipped: %s", e.what());
            }
        });
    if (in.disk_low)
        ui.single_shot(LOW_DISK_TOAST_MS, &window, [&ui, w = live, dir = in.data_dir] {
            try {
                if (!w) return;
                surfaces::SayOptions o;
                o.kind = QStringLiteral("warning");
                o.position = QStringLiteral("top");
                ui.say(w.data(), low_disk_text(free_space_mb(dir)), o);
            } catch (const std::exception& e) {
                log::infof("low-disk toast skipped: %s", e.what());
            }
        });
}

}  // namespace orvane::gui::startup_appearance
