#include "dictation_wiring.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>

#include <utility>

#include "dictation/cloud_fallback.h"
#include "gui/surfaces/capsule.h"

namespace orvane::app {

bool run_on_gui_thread(std::function<void()> fn) {
    try {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || !fn) return false;
        return QMetaObject::invokeMethod(
            app,
            [fn = std::move(fn)] {
                try {
                    fn();
                } catch (...) {
                }
            },
            Qt::QueuedConnection);
    } catch (...) {
        return false;
    }
}

bool post_fallback_notice(const std::string& message, const std::string& accent, int duration_ms) {
    return run_on_gui_thread([text = QString::fromStdString(message), accent = QString::fromStdString(accent),
                              duration_ms] {
        gui::surfaces::CapsuleOptions options;
        options.accent = accent;
        options.duration_ms = duration_ms;
        gui::surfaces::show_capsule(text, options);
    });
}

void install_dictation_notices() { dictation::set_notice_sink(post_fallback_notice); }

void remove_dictation_notices() { dictation::set_notice_sink(nullptr); }

}  // namespace orvane::app
