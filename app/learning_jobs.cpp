#include "learning_jobs.h"

#include <QCoreApplication>
#include <QPointer>
#include <exception>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "core/slot_census.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/flashcards/learning/ambient.h"
#include "gui/flashcards/learning/learning_wiring.h"
#include "monitor/monitor_thread.h"
#include "monitor/presence.h"

namespace orvane::app {

namespace gl = gui::learning;

std::vector<JobRow> learning_job_rows(gl::AmbientLearning* ambient) {
    const QPointer<gl::AmbientLearning> a(ambient);
    return {
        {kAmbientTickJob, gl::AMBIENT_TICK_MS, gl::AMBIENT_TICK_MS,
         [a] {
             if (a) a->ambient_tick();
         }},
        {kReviewNoticeJob, gl::REVIEW_NOTICE_FIRST_MS, gl::REVIEW_NOTICE_MS,
         [a] {
             if (a) a->review_notice_tick();
         }},
    };
}

gl::AmbientLearning* add_learning_jobs(BackgroundJobs& jobs, gui::dashboard::Dashboard& window, ConfigManager* config) {
    gl::AmbientWindowParts parts;
    // The shell's hold on overlays: a call, or an application in full screen.
    parts.overlays_held = [config] {
        if (!config) return false;
        try {
            if (settings::auto_quiet_in_call.get(*config) && call_state::is_in_call()) return true;
            if (settings::suppress_when_fullscreen.get(*config) && MonitorThread::is_foreground_fullscreen())
                return true;
        } catch (const std::exception&) {
            log_caught("learning: overlay hold");
        }
        return false;
    };
    wiring::note("AmbientWindowParts", parts);
    gl::AmbientLearning* ambient = gl::install_ambient_learning(window, std::move(parts));
    for (JobRow& row : learning_job_rows(ambient)) jobs.add(std::move(row));
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, ambient, [ambient] { ambient->stop(); });
    return ambient;
}

}  // namespace orvane::app
