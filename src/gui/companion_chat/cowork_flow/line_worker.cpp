#include "gui/companion_chat/cowork_flow/line_worker.h"

#include <QPointer>
#include <QThread>
#include <memory>

#include "core/caught.h"
#include "core/log.h"
#include "gui/day/daily_mission/mission_workers.h"
#include "gui/window_api/page_host.h"

namespace orvane::gui::cowork_flow {

void line_off_main(dashboard::PageHost& window, QObject* context, const char* thread_name,
                   std::function<std::string()> job, std::function<void(const std::string&)> back) {
    auto answer = std::make_shared<std::string>();
    QThread* worker = QThread::create([job = std::move(job), answer, thread_name] {
        try {
            *answer = job();
        } catch (...) {
            // The kind only: a message could quote the person's words.
            log::infof("%s: AI line failed (%s)", std::string(thread_name), caught_kind());
            answer->clear();
        }
    });
    worker->setObjectName(QString::fromLatin1(thread_name));
    dashboard::HostPtr w(&window);
    QPointer<QObject> ctx(context);
    // `finished` comes from the worker's thread; queued to the context, it
    // carries the answer once the thread has written it.
    QObject::connect(worker, &QThread::finished, context, [w, ctx, answer, back = std::move(back)] {
        if (!w) return;
        w->run_on_main([ctx, answer, back] {
            if (ctx) back(*answer);
        });
    });
    daily_mission::keep_worker_alive(worker);
    worker->start();
}

}  // namespace orvane::gui::cowork_flow
