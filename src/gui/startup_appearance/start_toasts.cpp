#include "gui/startup_appearance/start_toasts.h"

#include <QTimer>
#include <QWidget>
#include <cmath>

#include "core/log.h"
#include "core/run_marker.h"
#include "gui/startup_appearance/timed_asks.h"
#include "gui/surfaces/say.h"
#include "gui/surfaces/toast.h"

namespace orvane::gui::startup_appearance {

QString low_disk_text(double free_mb) {
    const long long whole = std::isfinite(free_mb) && free_mb > 0 ? static_cast<long long>(free_mb) : 0;
    return QStringLiteral("Low disk space (%1 MB free).  Your data is saved locally. Free up some room so nothing is lost.")
        .arg(whole);
}

void arm_start_toasts(const StartToasts& in) {
    const auto later = single_shot_or_window(in.single_shot, in.window);
    if (in.previous_unclean)
        later(RECOVERY_TOAST_MS, [w = in.window] {
            try {
                if (!w) return;
                surfaces::ToastOptions o;
                o.position = QStringLiteral("top");
                surfaces::toast_info(w.data(), QString::fromUtf8(RECOVERY_TEXT), o);
            } catch (const std::exception& e) {
                log::infof("crash-recovery toast skipped: %s", e.what());
            }
        });
    if (in.disk_low)
        later(LOW_DISK_TOAST_MS, [w = in.window, dir = in.data_dir] {
            try {
                if (!w) return;
                surfaces::SayOptions o;
                o.kind = QStringLiteral("warning");
                o.position = QStringLiteral("top");
                surfaces::say(w.data(), low_disk_text(free_space_mb(dir)), o);
            } catch (const std::exception& e) {
                log::infof("low-disk toast skipped: %s", e.what());
            }
        });
}

}  // namespace orvane::gui::startup_appearance
