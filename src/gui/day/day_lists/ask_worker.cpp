#include "gui/day/day_lists/ask_worker.h"

#include <exception>
#include <typeinfo>

#include "core/log.h"
#include "core/worker_threads.h"

namespace orvane::gui::day_lists {

AskWorker::AskWorker(std::function<json()> job) : job_(std::move(job)) {
    static const int id = qRegisterMetaType<orvane::json>();
    (void)id;
}

void AskWorker::run() {
    json answer = json::array();
    try {
        if (job_) {
            json got = job_();
            if (got.is_array()) answer = std::move(got);
        }
    } catch (const std::exception& e) {
        // The kind only: the message could carry the person's words.
        log::infof("day lists: AI request failed (%s)", std::string(typeid(e).name()));
    } catch (...) {
        log::infof("day lists: AI request failed");
    }
    emit answered(answer);
}

void ask_off_thread(QObject* context, const char* thread_name, std::function<json()> job,
                    std::function<void(const json&)> on_answer) {
    auto* worker = new AskWorker(std::move(job));
    QObject::connect(worker, &AskWorker::answered, context, [on_answer = std::move(on_answer)](const json& a) {
        if (on_answer) on_answer(a);
    });
    workers::hold(worker, thread_name);
    worker->start();
}

}  // namespace orvane::gui::day_lists
