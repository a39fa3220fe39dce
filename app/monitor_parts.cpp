#include "monitor_parts.h"

#include <QPointer>
#include <QTimer>

#include "ai/ai_engine.h"
#include "ai/conversation_store.h"
#include "ai/profile_store.h"
#include "agent/browser_nudges.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "data/brain_dump_store.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "data/rhythm.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/day/looking_back/looking_back.h"
#include "gui/window/dashboard/dashboard.h"
#include "monitor/monitor_thread.h"
#include "program.h"
#include "setup_wiring.h"

namespace orvane::app {

std::unique_ptr<MonitorThread> make_monitor(ConfigManager& config, Stores& stores, const AIEngineFactory& engines,
                                            const BrowserServices& browsers) {
    MonitorThread::Options options;
    options.mission_store = stores.missions.get();
    options.profile_store = stores.profiles.get();
    options.goal_store = stores.goals.get();
    options.browser_nudge_store = stores.browser_nudges.get();
    options.ai = make_ai_engine(engines, config);
    options.browsers = browsers;
    return std::make_unique<MonitorThread>(config, options);
}

JobParts job_parts_of(ConfigManager& config, gui::dashboard::Dashboard& window, gui::chat::ChatWidget* chat,
                      MonitorThread& monitor, Stores& stores, ai::SituationService* situation,
                      std::optional<std::string> speech_model) {
    JobParts parts;
    parts.config = &config;
    parts.window = &window;
    parts.chat = chat;
    parts.monitor = &monitor;
    parts.engine = std::dynamic_pointer_cast<ai::AIEngine>(monitor.ai_ptr());
    parts.profiles = stores.profiles.get();
    parts.missions = stores.missions.get();
    parts.rhythm = stores.rhythm.ptr();
    parts.brain_dump = stores.brain_dump.get();
    parts.conversation = stores.conversation.get();
    parts.situation = situation;
    parts.offer_feedback = stores.offer_feedback.get();
    parts.speech_model = std::move(speech_model);
    return parts;
}

void wire_looking_back(gui::dashboard::Dashboard& window, MonitorThread& monitor, Stores& stores,
                       ai::SituationService* situation, gui::chat::ChatWidget* chat) {
    auto* looking_back = gui::looking_back::looking_back_of(window);
    if (!looking_back) return;
    gui::looking_back::LookingBackOptions& o = looking_back->options();
    if (auto engine = std::dynamic_pointer_cast<ai::AIEngine>(monitor.ai_ptr())) {
        ai::DayStores day_stores;
        day_stores.profiles = stores.profiles.get();
        day_stores.missions = stores.missions.get();
        day_stores.brain_dump = stores.brain_dump.get();
        day_stores.conversation = stores.conversation.get();
        day_stores.situation = situation;
        o.reflection = [engine, day_stores] { return engine->generate_daily_reflection_message(day_stores); };
    }
    o.add_assistant_message = [c = stores.conversation.get()](const std::string& text) { c->add("assistant", text); };
    o.apply = gui::looking_back::ritual_on_store(stores.missions.get());
    QPointer<gui::chat::ChatWidget> chat_ref(chat);
    o.show_chat = [chat_ref] {
        if (chat_ref) chat_ref->show_and_raise();
    };
}

void resume_monitoring_once_set_up(MonitorThread& monitor, QWidget& window, const SetupRun& setup) {
    auto* resume = new QTimer(&monitor);
    resume->setInterval(1500);
    const auto try_resume = [resume, m = &monitor, w = &window, setup = &setup] {
        if (!monitoring_may_resume(w, *setup)) return false;
        resume->stop();
        resume->deleteLater();
        m->unsuppress();
        log::info("Setup complete - monitoring resumed");
        return true;
    };
    QObject::connect(resume, &QTimer::timeout, resume, [try_resume] { try_resume(); });
    QTimer::singleShot(6000, resume, [resume, try_resume] {
        if (!try_resume()) resume->start();
    });
}

}  // namespace orvane::app
