#include "gui/companion_chat/companion/chat_workers.h"

#include <exception>

#include "core/config_manager.h"
#include "core/log.h"
#include "gui/day/daily_mission/mission_workers.h"

namespace orvane::gui::companion {

namespace {

void register_types() {
    static const int id = qRegisterMetaType<orvane::json>();
    (void)id;
}

ai::ChatInputs inputs_of(const ChatTurn& t) {
    ai::ChatInputs in;
    in.config_data = t.config;
    in.profile = t.profile;
    in.memory = t.memory;
    in.today_mission = t.today_mission;
    in.today_stats = t.today_stats;
    in.recent_activity = t.recent_activity;
    in.confirmation = t.confirmation;
    in.reviewed_screenshot = t.reviewed_screenshot;
    return in;
}

QString message_of(const std::exception& e) { return QString::fromUtf8(e.what()); }

constexpr char kNoEngine[] = "the companion is not available";
constexpr char kUnknown[] = "unknown error";

}  // namespace

json ChatTurn::config_copy(const ConfigManager* config) { return config ? config->data() : json::object(); }

ChatWorker::ChatWorker(ChatTurn turn) : turn_(std::move(turn)) { register_types(); }

void ChatWorker::run() {
    json result;
    QString error;
    bool ok = false;
    try {
        if (!turn_.engine) throw std::runtime_error(kNoEngine);
        ai::ChatInputs in = inputs_of(turn_);
        in.situation_block = turn_.situation;
        // Every turn streams, whether or not the owner listens.
        in.on_partial_reply = [this](const std::string& text) { emit partial_text(QString::fromStdString(text)); };
        result = turn_.engine->chat(turn_.history, turn_.context, in).to_json();
        ok = true;
    } catch (const std::exception& e) {
        error = message_of(e);
    } catch (...) {
        error = QString::fromLatin1(kUnknown);
    }
    if (ok) emit result_ready(result);
    else emit error_occurred(error);
}

AssistantWorker::AssistantWorker(ChatTurn turn) : turn_(std::move(turn)) { register_types(); }

void AssistantWorker::run() {
    json result;
    QString error;
    bool ok = false;
    try {
        if (!turn_.engine) throw std::runtime_error(kNoEngine);
        const ai::ChatResult r = turn_.engine->chat(turn_.history, turn_.context, inputs_of(turn_));
        result = json{{"summary", r.reply}, {"changes", r.changes.is_array() ? r.changes : json::array()}};
        ok = true;
    } catch (const std::exception& e) {
        error = message_of(e);
    } catch (...) {
        error = QString::fromLatin1(kUnknown);
    }
    if (ok) emit result_ready(result);
    else emit error_occurred(error);
}

AnalyzeWorker::AnalyzeWorker(std::shared_ptr<ai::ChatEngine> engine, json context)
    : engine_(std::move(engine)), context_(std::move(context)) {
    register_types();
}

void AnalyzeWorker::run() {
    json answer;
    try {
        if (!engine_) return;
        answer = engine_->analyze_screen(context_);
    } catch (...) {
        // A check-in that could not be decided is simply not made.
        return;
    }
    if (!answer.is_object() || answer.value("check_in", json(false)) != json(true)) return;
    const json msg = answer.value("message", json());
    if (!msg.is_string() || msg.get<std::string>().empty()) return;
    const json changes = answer.value("changes", json());
    emit should_checkin(QString::fromStdString(msg.get<std::string>()),
                        changes.is_array() ? changes : json::array());
}

void start_worker(QThread* worker) {
    if (!worker) return;
    daily_mission::keep_worker_alive(worker);
    worker->start();
}

}  // namespace orvane::gui::companion
