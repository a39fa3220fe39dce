// The window's side of the maker's surveys: the open list it keeps (and
// stores), the bell's share of them, opening one from the popover, sending
// the answers on a thread of their own, and the poll that brings the list.
#include <QThread>
#include <exception>
#include <set>

#include "core/auth_client.h"
#include "core/bell_settings.h"
#include "core/caught.h"
#include "core/log.h"
#include "core/session.h"
#include "core/survey_client.h"
#include "core/text.h"
#include "core/worker_threads.h"
#include "core/handover.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/notifications/message_poll.h"
#include "gui/preferences/notifications/survey_panel.h"
#include "orvane_version.h"

namespace orvane::gui::dashboard {

namespace nt = notifications;

void Dashboard::receive_surveys(const json& surveys) {
    json fresh = survey::normalize_surveys(surveys);
    // An answer given here outlives the polls while the survey is listed,
    // even before the server has recorded it.
    std::set<std::string> answered;
    for (const json& s : bell_inbox_.surveys)
        if (get_bool(s, "answered")) answered.insert(get_str(s, "id"));
    for (json& s : fresh)
        if (answered.count(get_str(s, "id"))) s["answered"] = true;
    bell_inbox_.surveys = std::move(fresh);
    persist_surveys();
    refresh_notif_bell();
}

void Dashboard::persist_surveys() {
    if (!config_) return;
    try {
        settings::surveys_open.set(*config_, bell_inbox_.surveys);
    } catch (...) {
        log_caught("saving the open surveys");
    }
}

int Dashboard::open_survey_count() const {
    int n = 0;
    for (const json& s : bell_inbox_.surveys)
        if (s.is_object() && !get_bool(s, "answered") && !survey::length_word(s).empty()) ++n;
    return n;
}

nt::SurveyPanel* Dashboard::open_survey(const json& survey) {
    if (survey::length_word(survey).empty()) return nullptr;
    QPointer<Dashboard> self(this);
    auto* panel = new nt::SurveyPanel(
        survey,
        [self](const std::string& id, const json& answers) {
            if (self) self->submit_survey(id, answers);
        },
        this);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->show();
    return panel;
}

void Dashboard::submit_survey(const std::string& survey_id, const json& answers) {
    if (survey_id.empty()) return;
    // Answered here: the bell stops offering it whatever the network says.
    mark_survey_answered(survey_id);
    std::string base;
    try {
        base = config_ ? auth::backend_base_url(*config_) : std::string();
    } catch (...) {
        base.clear();
    }
    const std::string version = ORVANE_VERSION;
    ConfigManager* config = config_;
    auto send = [config, base, version, survey_id, answers] {
        try {
            if (!config) return;
            const auto session = load_session(*config);
            if (!session || trim(session->second).empty()) return;
            survey::submit_response(base, session->second, survey_id, answers, version);
        } catch (...) {
            log::info("survey submit failed for " + survey_id + ": " + caught_kind());
        }
    };
    QThread* thread = nullptr;
    try {
        thread = QThread::create(send);
    } catch (...) {
        thread = nullptr;
    }
    if (!thread) {
        send();
        return;
    }
    workers::hold(thread, nt::SURVEY_SUBMIT_THREAD);
    thread->start();
}

void Dashboard::mark_survey_answered(const std::string& survey_id) {
    bool changed = false;
    for (json& s : bell_inbox_.surveys)
        if (s.is_object() && get_str(s, "id") == survey_id && !get_bool(s, "answered")) {
            s["answered"] = true;
            changed = true;
        }
    if (!changed) return;
    persist_surveys();
    refresh_notif_bell();
}

void Dashboard::kick_surveys() {
    nt::SurveyPollServices s;
    s.config = config_;
    QPointer<Dashboard> self(this);
    s.run_on_gui = [self](std::function<void()> fn) {
        on_gui_while(self, std::move(fn));
    };
    s.receive = [self](const json& list) {
        if (self) self->receive_surveys(list);
    };
    nt::start_survey_poll(std::move(s));
}

}  // namespace orvane::gui::dashboard
