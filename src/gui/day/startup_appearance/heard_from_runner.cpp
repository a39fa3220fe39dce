#include "gui/day/startup_appearance/heard_from_runner.h"

#include <QThread>
#include <QTimer>

#include "core/config_manager.h"
#include "core/log.h"
#include "core/worker_threads.h"

namespace orvane::gui::startup_appearance {

namespace {

// The outcome of an unforced attempt after this run already sent.
constexpr char ALREADY_ATTEMPTED[] = "already_attempted";

}  // namespace

HeardFromRunner::HeardFromRunner(HeardFromServices services, QObject* parent)
    : QObject(parent), s_(std::move(services)) {}

HeardFromRunner::~HeardFromRunner() {
    stopping_->store(true);
    for (QThread* t : threads_) {
        // A request under way is aborted by its keep-going check.
        if (t->wait(5000)) delete t;
        else log::warning("heard_from: a worker did not stop in time");  // left running, never destroyed running
    }
}

void HeardFromRunner::arm(int ms) {
    QTimer::singleShot(ms, this, [this] { attempt(); });
}

void HeardFromRunner::attempt(bool force, std::function<void(const std::string&)> report) {
    // Threads that have finished are let go.
    std::erase_if(threads_, [](QThread* t) {
        if (!t->isFinished()) return false;
        delete t;
        return true;
    });
    // The profile store is read here, on the GUI thread; the session (the
    // credential store) and the request go to the worker.
    bool onboarded = false;
    json profile;
    try {
        onboarded = s_.onboarded && s_.onboarded();
        if (s_.profile) profile = s_.profile();
    } catch (const std::exception& e) {
        log::infof("heard_from attempt failed: %s", std::string(e.what()));
        return;
    }
    auto work = [s = s_, attempted = attempted_, stopping = stopping_, force, onboarded, profile = std::move(profile),
                 report = std::move(report)] {
        std::string outcome = "skipped";
        try {
            if (!force && !onboarded) {
                outcome = "not_onboarded";
            } else if (!force && attempted->load()) {
                outcome = ALREADY_ATTEMPTED;
            } else {
                const std::string token = s.token ? s.token() : std::string();
                const std::string base = s.base_url ? s.base_url() : std::string();
                const heard_from::SendFn send = [&](const std::string& b, const std::string& t, const std::string& src,
                                                    const std::string& detail) {
                    // Taken in one step just before the request: of two
                    // attempts racing (the boot's and the setup's), one sends.
                    if (attempted->exchange(true) && !force) {
                        auth::AuthResult lost;
                        lost.error_code = ALREADY_ATTEMPTED;
                        return lost;
                    }
                    if (!s.send) return auth::AuthResult{};
                    return s.send(b, t, src, detail, [stopping] { return !stopping->load(); });
                };
                outcome = heard_from::attempt(*s.config, profile, token, base, send, force);
                if (outcome == heard_from::INSECURE_BACKEND)
                    log::warning("heard_from: the backend address is not https, so the session was not sent");
                if (outcome != "no_answer" && outcome != "already_sent" && outcome != ALREADY_ATTEMPTED)
                    log::infof("heard_from: %s%s", outcome, force ? " (forced)" : "");
            }
        } catch (const std::exception& e) {
            outcome = "skipped";
            log::infof("heard_from attempt failed: %s", std::string(e.what()));
        }
        if (report && s.run_on_gui && !stopping->load()) {
            s.run_on_gui([report, outcome] {
                try {
                    report(outcome);
                } catch (const std::exception& e) {
                    log::infof("heard_from report failed: %s", std::string(e.what()));
                }
            });
        }
    };
    if (!s_.config) return;
    QThread* t = QThread::create(std::move(work));
    t->setObjectName(QStringLiteral("heard-from"));
    threads_.push_back(t);
    // It reads the configuration: the way out counts it until it ends.
    workers::watch(t);
    t->start();
}

}  // namespace orvane::gui::startup_appearance
