#include "gui/preferences/notifications/message_poll.h"

#include <QThread>
#include <QTimer>
#include <chrono>
#include <future>
#include <memory>

#include "core/caught.h"
#include "core/log.h"
#include "core/notify_client.h"
#include "core/slot_census.h"
#include "core/survey_client.h"
#include "core/worker_threads.h"

namespace orvane::gui::notifications {

namespace {

using Held = std::optional<std::set<std::string>>;

// Hands the list to the GUI thread and waits for the inbox's answer.  A
// turn that never runs (the window went first) breaks the promise; a
// failure inside it answers nothing; either way nothing is acknowledged.
Held deliver(const MessagePollServices& s, const json& notes) {
    auto promise = std::make_shared<std::promise<Held>>();
    std::future<Held> answer = promise->get_future();
    s.run_on_gui([promise, receive = s.receive, notes] {
        try {
            promise->set_value(receive(notes));
        } catch (...) {
            log::info("receive_notifications failed: " + caught_kind());
            promise->set_value(std::nullopt);
        }
    });
    if (answer.wait_for(std::chrono::milliseconds(s.delivery_wait_ms)) != std::future_status::ready) {
        log::info("notification poll failed: the inbox did not answer in time");
        return std::nullopt;
    }
    try {
        return answer.get();
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

void start_message_poll(MessagePollServices s) {
    wiring::note("MessagePollServices", s);
    if (!s.config || !s.run_on_gui || !s.receive) return;
    try {
        QThread* thread = QThread::create(
            [s] { notify::poll_once(*s.config, [&s](const json& notes) { return deliver(s, notes); }); });
        workers::hold(thread, MESSAGE_POLL_THREAD);
        thread->start();
    } catch (...) {
        log::info("notification poll failed: " + caught_kind());
    }
}

void start_survey_poll(SurveyPollServices s) {
    wiring::note("SurveyPollServices", s);
    if (!s.config || !s.run_on_gui || !s.receive) return;
    try {
        QThread* thread = QThread::create([s] {
            survey::poll_once(*s.config, [&s](const json& list) {
                s.run_on_gui([receive = s.receive, list] {
                    try {
                        receive(list);
                    } catch (...) {
                        log::info("receive_surveys failed: " + caught_kind());
                    }
                });
            });
        });
        workers::hold(thread, SURVEY_POLL_THREAD);
        thread->start();
    } catch (...) {
        log::info("survey poll failed: " + caught_kind());
    }
}

OutreachPolls::OutreachPolls(std::function<void()> kick_messages, std::function<void()> kick_surveys, QObject* parent)
    : QObject(parent), kick_messages_(std::move(kick_messages)), kick_surveys_(std::move(kick_surveys)) {}

void OutreachPolls::arm(int first_message_ms, int first_survey_ms, int interval_ms) {
    if (timer_) return;
    const auto kick = [](const std::function<void()>& fn) {
        if (!fn) return;
        try {
            fn();
        } catch (...) {
            log_caught("starting a poll");
        }
    };
    first_messages_ = new QTimer(this);
    first_messages_->setSingleShot(true);
    first_messages_->setInterval(first_message_ms);
    connect(first_messages_, &QTimer::timeout, this, [this, kick] { kick(kick_messages_); });
    first_surveys_ = new QTimer(this);
    first_surveys_->setSingleShot(true);
    first_surveys_->setInterval(first_survey_ms);
    connect(first_surveys_, &QTimer::timeout, this, [this, kick] { kick(kick_surveys_); });
    timer_ = new QTimer(this);
    timer_->setInterval(interval_ms);
    connect(timer_, &QTimer::timeout, this, [this, kick] {
        kick(kick_messages_);
        kick(kick_surveys_);
    });
    first_messages_->start();
    first_surveys_->start();
    timer_->start();
}

}  // namespace orvane::gui::notifications
