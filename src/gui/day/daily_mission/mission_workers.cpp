#include "gui/day/daily_mission/mission_workers.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "core/shutdown_bound.h"
#include "core/worker_threads.h"

namespace orvane::gui::daily_mission {

namespace {

QString message_of(const std::exception& e) { return QString::fromUtf8(e.what()); }

void register_types() {
    static const int id = qRegisterMetaType<orvane::json>();
    (void)id;
}

}  // namespace

ParseWorker::ParseWorker(std::shared_ptr<ai::MissionEngine> engine, std::string text, json profile, json energy)
    : engine_(std::move(engine)),
      text_(std::move(text)),
      profile_(std::move(profile)),
      energy_(energy.is_null() ? json(0) : std::move(energy)) {
    register_types();
}

void ParseWorker::run() {
    try {
        if (!engine_) throw std::runtime_error("no engine");
        json answer;
        try {
            answer = engine_->parse_daily_mission(text_, profile_, energy_);
        } catch (const ai::ArgumentsRefused&) {
            // An engine that does not take the energy yet.
            answer = engine_->parse_daily_mission(text_, profile_, std::nullopt);
        }
        emit parsed(answer);
    } catch (const std::exception& e) {
        emit failed(message_of(e));
    }
}

SplitWorker::SplitWorker(std::shared_ptr<ai::MissionEngine> engine, std::string goal, json energy,
                         std::string context, std::vector<std::string> existing)
    : engine_(std::move(engine)),
      goal_(std::move(goal)),
      energy_(energy.is_null() ? json(0) : std::move(energy)),
      context_(std::move(context)) {
    register_types();
    for (std::string& t : existing)
        if (t.find_first_not_of(" \t\r\n\f\v") != std::string::npos) existing_.push_back(std::move(t));
}

void SplitWorker::run() {
    try {
        if (!engine_) throw std::runtime_error("no engine");
        json answer;
        try {
            answer = engine_->propose_mission_split(goal_, energy_, context_, existing_);
        } catch (const ai::ArgumentsRefused&) {
            try {
                answer = engine_->propose_mission_split(goal_, energy_, context_, std::nullopt);
            } catch (const ai::ArgumentsRefused&) {
                try {
                    answer = engine_->propose_mission_split(goal_, energy_, std::nullopt, std::nullopt);
                } catch (const ai::ArgumentsRefused&) {
                    answer = json::array();
                }
            }
        }
        emit done(answer.is_array() ? answer : json::array());
    } catch (const std::exception& e) {
        emit failed(message_of(e));
    }
}

DownscaleWorker::DownscaleWorker(std::shared_ptr<ai::MissionEngine> engine, std::string goal, json energy,
                                 json tasks)
    : engine_(std::move(engine)),
      goal_(std::move(goal)),
      energy_(energy.is_null() ? json(0) : std::move(energy)),
      tasks_(std::move(tasks)) {
    register_types();
}

void DownscaleWorker::run() {
    try {
        if (!engine_) throw std::runtime_error("no engine");
        const std::optional<json> answer = engine_->suggest_mission_downscale(goal_, energy_, tasks_);
        emit done(answer && answer->is_object() ? *answer : json::object());
    } catch (const std::exception& e) {
        emit failed(message_of(e));
    }
}

void keep_worker_alive(QThread* worker) { workers::hold(worker); }

int live_workers() { return workers::running_qthreads(); }

bool is_live(const QThread* worker) { return workers::held(worker); }

int wait_for_live_workers(int ms) {
    return workers::wait(quit_time_left(std::chrono::milliseconds(std::max(0, ms))));
}

}  // namespace orvane::gui::daily_mission
