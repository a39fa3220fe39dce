#include "planning_wiring.h"

#include <QDate>
#include <stdexcept>

#include "agent/planning_clients.h"
#include "calendar_wiring.h"
#include "core/caught.h"
#include "core/change_applier.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/slot_census.h"
#include "data/plan_proposals.h"
#include "gui/preferences/agent_settings/agent_access_settings.h"
#include "gui/calendar_clock/calendar_view/calendar_view.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window_api/undo.h"
#include "gui/calendar_clock/plan_review/plan_review.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/toolkit/surfaces/toast.h"
#include "planning/planning.h"
#include "planning/planning_brief.h"
#include "planning/planning_service.h"

namespace orvane::app {

namespace review = gui::plan_review;

namespace {

constexpr char kSetAside[] = "I set that plan aside. Your days are as they were.";
constexpr char kTakenBack[] = "I took that plan back off your days.";
constexpr char kNothingToUndo[] = "Nothing to undo.";
constexpr char kSimulateTitle[] = "Planning: a plan arrives from a pretend app";
constexpr char kSampleNote[] =
    "The last few days were heavy, so the third day is a light one. The draft sits in the morning, in your best "
    "focus hours.";

std::string text(const json& r, const char* key) {
    if (!r.is_object()) return {};
    const auto it = r.find(key);
    return it != r.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<std::string> texts(const json& r, const char* key) {
    std::vector<std::string> out;
    if (!r.is_object()) return out;
    const auto it = r.find(key);
    if (it == r.end() || !it->is_array()) return out;
    for (const json& v : *it)
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

// Runs a call on one of the window's other parts; a failure is passed over.
template <class F>
void guarded(F&& fn) {
    try {
        fn();
    } catch (...) {
    }
}

// The developer section's question before sample data goes into the
// person's real days; Cancel is the default and the answer to Escape.
bool confirm_samples(gui::controls::UiPorts& ui, QWidget* parent, const QString& title, const QStringList& writes,
                     const QString& undo) {
    QString body = QStringLiteral("This writes into your real data:\n");
    for (const QString& w : writes) body += QStringLiteral("\n\u2022 ") + w;
    body += QStringLiteral("\n\nWhen you are signed in, these changes sync to your other devices too.\n\n") + undo;
    return ui.confirm(parent, title, gui::controls::plain_html(body), QStringLiteral("OK"), QStringLiteral("Cancel"),
                      false, true);
}

// The controller's window parts over the main window; a child of the
// controller, so it goes after everything the controller holds.
class WindowPlanningParts final : public QObject, public PlanningWindow {
public:
    WindowPlanningParts(gui::dashboard::Dashboard& window, ConfigManager& config) : w_(window), config_(config) {}
    gui::calendar_view::CalendarPage* calendar() override { return calendar_of(w_); }
    void apply_changes(const json& changes) override {
        w_.dispatcher().apply_ai_changes(changes, change_sources::ACTIVITY_UNDO);
    }
    std::shared_ptr<planning::PlanningClients> registry() override { return agent::planning_clients(config_); }
    // The developer result dialog is the developer section's; a build
    // without one only logs the result.
    void dev_result(const QString& title, const QString& message, bool error) override {
        if (auto* developer = w_.developer()) developer->result(w_, title, message, error);
        else log::infof("developer result%s: %s", error ? " (error)" : "", title.toStdString());
    }
    // Settings' list of connected software, redrawn after the pretend
    // app's switch changed (the section is made on first use).
    void refresh_connected_apps() override {
        if (auto* access = w_.agent_access_settings()) access->refresh_local_clients();
    }

private:
    gui::dashboard::Dashboard& w_;
    ConfigManager& config_;
};

}  // namespace

PlanningController::PlanningController(gui::dashboard::Dashboard& window, ConfigManager& config,
                                       gui::controls::UiPorts& ui, PlanningWindow& parts)
    : QObject(&window), window_(window), config_(config), ui_(ui), parts_(parts) {
    setObjectName(QString::fromLatin1(kPlanningControllerName));

    // The three developer operations by name (the developer section's
    // buttons and the palette run them).
    if (auto* developer = window_.developer()) {
        developer->add_action("_dev_plan_simulate", [](gui::dashboard::Dashboard& d) {
            if (auto* c = PlanningController::of(&d)) c->dev_plan_simulate();
        });
        developer->add_action("_dev_plan_brief", [](gui::dashboard::Dashboard& d) {
            if (auto* c = PlanningController::of(&d)) c->dev_plan_brief();
        });
        developer->add_action("_dev_plan_toggle_no_ask", [](gui::dashboard::Dashboard& d) {
            if (auto* c = PlanningController::of(&d)) c->dev_plan_toggle_no_ask();
        });
    }
    // The activity window's way to undo, the agent-access settings' seams
    // and the one-file export's plans reach this controller.
    window_.attach_planning(*this, *this);
}

gui::dashboard::PretendPlanner PlanningController::pretend_planner() { return dev_pretend_planner(); }

std::vector<json> PlanningController::plan_proposals() { return service().proposals().all(); }

PlanningController::~PlanningController() = default;

PlanningController* PlanningController::of(QObject* window) {
    if (!window) return nullptr;
    return dynamic_cast<PlanningController*>(window->findChild<QObject*>(QString::fromLatin1(kPlanningControllerName)));
}

void PlanningController::attach_plan_proposals(std::unique_ptr<PlanProposalStore> store) {
    if (service_) {
        // Agent access already holds the service made over the store it
        // had; swapping the store under it would leave that reference
        // dangling, so a late store waits for the next start.
        log::info("plan proposals: the planning service already runs on its own store");
        return;
    }
    proposals_ = std::move(store);
}

void PlanningController::flush_proposals() {
    if (proposals_) proposals_->flush();
}

planning::PlanningService& PlanningController::service() {
    if (service_) return *service_;
    gui::dashboard::Dashboard* w = &window_;
    ConfigManager* config = &config_;
    auto stores = [w, config] {
        const gui::dashboard::WindowStores& s = w->stores();
        planning::Stores out;
        out.mission_store = s.mission_store;
        out.goal_store = s.goal_store;
        out.reminder_store = s.reminder_store;
        out.rhythm_store = s.rhythm_store;
        out.profile_store = s.profile_store;
        out.config = config;
        // The window's one engine, read at each call.
        out.clock_engine = [w] { return w->clock_engine(); };
        return out;
    };
    if (!proposals_) proposals_ = std::make_unique<PlanProposalStore>();
    std::shared_ptr<planning::PlanningClients> registry;
    try {
        registry = parts_.registry();
    } catch (const std::exception&) {
        log::infof("planning without a client registry: %s", caught_kind());
    }
    planning::ServiceCallbacks callbacks;
    callbacks.on_waiting = [this](const json& p) { on_waiting(p); };
    callbacks.on_applied = [this](const json& p) { on_applied(p); };
    callbacks.on_changed = [this] { on_changed(); };
    wiring::note("planning::ServiceCallbacks", callbacks);
    service_ = std::make_unique<planning::PlanningService>(std::move(stores), proposals_.get(),
                                                           window_.stores().ai_actions_log, std::move(registry),
                                                           std::move(callbacks));
    return *service_;
}

// ------------------------------------------------------------------ notices

void PlanningController::say(const QString& text) {
    guarded([&] { ui_.toast(&window_, QStringLiteral("info"), text); });
}

void PlanningController::show_notice(const QString& text, const QString& first, std::function<void()> on_first,
                                     const QString& second, std::function<void()> on_second) {
    try {
        gui::surfaces::CapsuleOptions o;
        o.action_label = first;
        o.on_action = std::move(on_first);
        o.secondary_label = second;
        o.on_secondary = std::move(on_second);
        o.duration_ms = PLAN_NOTICE_MS;
        if (!ui_.capsule(text, o)) throw std::runtime_error("the capsule could not be made");
    } catch (const std::exception&) {
        // The plan stays reachable from the Calendar.
        log::infof("plan notice not shown: %s", caught_kind());
    }
}

void PlanningController::on_waiting(const json& proposal) {
    const std::string id = text(proposal, "id");
    log::infof("plan proposal %s waits for the person", id);
    show_notice(review::headline(proposal) + QStringLiteral(". Nothing changes until you say yes."),
                QStringLiteral("Review"), [this, id] { open_review(id); }, QStringLiteral("Later"), nullptr);
}

void PlanningController::on_applied(const json& proposal) {
    const std::string id = text(proposal, "id");
    log::infof("plan proposal %s went in without asking", id);
    open_id_ = id;
    undo_notes_.clear();
    show_notice(QStringLiteral("%1 changed your plan for %2.").arg(review::who_of(proposal), review::span_of(proposal)),
                QStringLiteral("Undo"), [this, id] { undo(id); }, QStringLiteral("Show me"),
                [this, id] { open_review(id); });
    push_undo(id);
}

void PlanningController::push_undo(const std::string& id) {
    guarded([&] {
        if (gui::dashboard::UndoManager* undo_stack = window_.undo_manager())
            undo_stack->push(QString::fromLatin1(PLAN_UNDO_LABEL), [this, id] { undo(id); });
    });
}

void PlanningController::on_changed() {
    guarded([&] {
        if (gui::calendar_view::CalendarPage* page = parts_.calendar()) {
            page->mark_dirty();
            if (!page->isVisible()) page->refresh();
        }
    });
    // Today and its time blocks card repaint through the page's one repaint.
    guarded([&] {
        window_.refresh_today();
    });
    refresh_review();
}

// ------------------------------------------------------------------ the review

void PlanningController::refresh_review() {
    gui::calendar_view::CalendarPage* page = nullptr;
    guarded([&] { page = parts_.calendar(); });
    if (!page) return;
    planning::PlanningService& svc = service();
    std::vector<QWidget*> widgets;
    if (open_id_) {
        const std::optional<json> p = svc.proposals().get(*open_id_);
        const std::string status = p ? text(*p, "status") : std::string();
        if (status == review::WAITING || status == review::APPLIED || status == review::FAILED ||
            status == review::UNDONE) {
            review::CardOptions o;
            o.state = status;
            o.on_confirm = [this](const std::string& id) { confirm(id); };
            o.on_decline = [this](const std::string& id) { decline(id); };
            o.on_undo = [this](const std::string& id) { undo(id); };
            o.on_close = [this] { close_review(); };
            if (status == review::FAILED) o.problems = texts(*p, "problems");
            if (status == review::UNDONE) o.notes = undo_notes_;
            widgets.push_back(new review::PlanReviewCard(*p, std::move(o)));
        } else {
            open_id_.reset();
        }
    }
    for (const json& w : svc.waiting()) {
        if (open_id_ && text(w, "id") == *open_id_) continue;
        widgets.push_back(new review::WaitingLine(w, [this](const std::string& id) { open_review(id); }));
    }
    try {
        page->set_review(widgets);
    } catch (...) {
        for (QWidget* w : widgets) delete w;
    }
}

void PlanningController::open_review(const std::string& id) {
    open_id_ = id;
    undo_notes_.clear();
    // The person asked for the plan: the window comes forward even from the tray.
    guarded([&] { window_.show_and_raise(); });
    guarded([&] { window_.switch_to_tab(QStringLiteral("Calendar")); });
    gui::calendar_view::CalendarPage* page = nullptr;
    guarded([&] { page = parts_.calendar(); });
    if (page) {
        const std::optional<json> p = service().proposals().get(id);
        if (p) {
            const json days = p->value("days", json::array());
            if (days.is_array() && !days.empty() && days[0].is_object())
                guarded([&] { page->select(q(text(days[0], "date"))); });
        }
    }
    refresh_review();
    if (page) guarded([&] { page->scroll_to_top(); });
}

void PlanningController::close_review() {
    open_id_.reset();
    refresh_review();
}

json PlanningController::confirm(const std::string& id) {
    const json answer = service().confirm(id);
    const std::string status = text(answer, "status");
    if (status == review::APPLIED || status == review::FAILED) {
        open_id_ = id;
        if (status == review::APPLIED) push_undo(id);
    } else {
        // No longer waiting (expired, replaced or set aside meanwhile):
        // nothing was written; the card goes and the service says why.
        if (open_id_ == id) open_id_.reset();
        if (!text(answer, "said").empty()) say(q(text(answer, "said")));
    }
    refresh_review();
    return answer;
}

json PlanningController::decline(const std::string& id) {
    // The service answers "declined" also for a plan set aside before, so
    // whether this press set it aside is read first.
    const std::optional<json> before = service().proposals().get(id);
    const bool was_waiting = before && text(*before, "status") == plan_status::WAITING;
    const json answer = service().decline(id);
    if (open_id_ == id) open_id_.reset();
    refresh_review();
    const std::string status = text(answer, "status");
    if (was_waiting && status == plan_status::DECLINED) {
        say(QString::fromLatin1(kSetAside));
    } else {
        // Nothing was waiting: the plan keeps the state it had, and the
        // person hears which.
        say(status == "missing" ? QStringLiteral("That plan is not here any more.")
                                : QStringLiteral("That plan is no longer waiting: it was %1.")
                                      .arg(q(planning::PlanningService::status_words(status))));
    }
    return answer;
}

json PlanningController::undo(const std::string& id, const json& record) {
    const json answer = service().undo(id, record);
    undo_notes_ = texts(answer, "notes");
    if (!id.empty() && service().proposals().get(id)) open_id_ = id;
    refresh_review();
    const long long count = answer.value("undone", 0LL);
    if (count > 0) say(QString::fromLatin1(kTakenBack));
    else if (!undo_notes_.empty()) say(q(undo_notes_.front()));
    else say(QString::fromLatin1(kNothingToUndo));
    return answer;
}

void PlanningController::undo_activity_changes(const json& changes) {
    if (!changes.is_array()) return;
    json rest = json::array();
    for (const json& c : changes) {
        if (c.is_object() && text(c, "action") == planning::UNDO_ACTION) {
            const auto id = c.find("id");
            std::string plan_id;
            if (id != c.end()) plan_id = id->is_string() ? id->get<std::string>() : id->dump();
            undo(plan_id, c.value("undo", json::object()));
        } else {
            rest.push_back(c);
        }
    }
    if (!rest.empty()) parts_.apply_changes(rest);
}

QWidget* PlanningController::client_planning_block(std::shared_ptr<planning::PlanningClients> registry,
                                                   const planning::ConnectedApp& client, QWidget* parent) {
    return review::planning_switches(std::move(registry), client,
                                     [this](const QString& text) {
                                         guarded([&] { ui_.toast(&window_, QStringLiteral("success"), text); });
                                     },
                                     parent);
}

// ------------------------------------------------------------------ developer

std::pair<std::shared_ptr<planning::PlanningClients>, planning::ConnectedApp> PlanningController::dev_pretend_planner() {
    std::shared_ptr<planning::PlanningClients> registry = parts_.registry();
    if (!registry) throw std::runtime_error("no client registry");
    for (const planning::ConnectedApp& app : registry->list_clients())
        if (app.client.name == PRETEND_NAME && app.kind == "native") return {registry, app};
    auto made = registry->register_client(PRETEND_NAME, "native", "", {"planning"});
    // A developer button must not leave a live planning credential behind:
    // the token goes at once, so agent access refuses anyone holding it;
    // the pretend app's plans reach the service in process.
    registry->forget_token(made.first.client.id);
    return {registry, made.first};
}

std::pair<json, std::string> PlanningController::dev_plan_sample(const QDate& today) {
    const std::string d1 = today.addDays(1).toString(Qt::ISODate).toStdString();
    const std::string d2 = today.addDays(2).toString(Qt::ISODate).toStdString();
    const std::string d3 = today.addDays(3).toString(Qt::ISODate).toStdString();
    json plan = json::array({
        json{{"kind", "set_mission"},
             {"date", d1},
             {"mission", "Get the launch post drafted"},
             {"why", "So there is time to get feedback before launch day"}},
        json{{"kind", "add_task"}, {"date", d1}, {"title", "Outline the post"}},
        json{{"kind", "add_task"}, {"date", d1}, {"title", "Write the first draft"}},
        json{{"kind", "add_task"}, {"date", d1}, {"title", "Pick three screenshots"}},
        json{{"kind", "add_reminder"}, {"at", d1 + "T09:00"}, {"text", "Start with the outline, before email"}},
        json{{"kind", "set_blocks"},
             {"date", d1},
             {"blocks", json::array({json{{"label", "Write the first draft"}, {"minutes", 90}},
                                     json{{"label", "Break"}, {"minutes", 15}},
                                     json{{"label", "Pick screenshots"}, {"minutes", 30}}})}},
        json{{"kind", "set_mission"}, {"date", d2}, {"mission", "Get feedback on the draft"}},
        json{{"kind", "add_task"}, {"date", d2}, {"title", "Send the draft to two people"}},
        json{{"kind", "add_task"}, {"date", d2}, {"title", "Fold in their notes"}},
        json{{"kind", "add_alarm"}, {"at", d2 + "T08:00"}, {"label", "Feedback day"}},
        json{{"kind", "set_mission"}, {"date", d3}, {"mission", "A lighter day: tidy up"}},
        json{{"kind", "add_task"}, {"date", d3}, {"title", "Reply to email"}},
        json{{"kind", "add_task"}, {"date", d3}, {"title", "Clear the brain dump"}},
    });
    return {plan, kSampleNote};
}

void PlanningController::dev_plan_simulate() {
    auto result = [this](const QString& title, const QString& message, bool error) {
        parts_.dev_result(title, message, error);
    };
    std::pair<std::shared_ptr<planning::PlanningClients>, planning::ConnectedApp> pretend;
    try {
        pretend = dev_pretend_planner();
    } catch (const std::exception& e) {
        return result(QStringLiteral("Planning"), QStringLiteral("No pretend app: ") + QString::fromUtf8(e.what()), true);
    }
    const auto [changes, note] = dev_plan_sample(service().stores().today());
    if (pretend.second.client.can_plan && pretend.second.client.plans_without_asking) {
        const bool go = confirm_samples(
            ui_, &window_, QString::fromLatin1(kSimulateTitle),
            {QStringLiteral("The pretend app may change your plans without asking, so its three day sample plan goes "
                            "straight onto your real days: missions and tasks for the next three days, a reminder, a "
                            "one-time alarm and time blocks.")},
            QStringLiteral("Undo on the notice, or Ctrl+Z, takes it all back. Switch 'without asking' off first to "
                           "have it wait for your yes instead."));
        if (!go) return;
    }
    const json answer = service().propose(pretend.second.client, changes, note);
    QStringList lines;
    lines << QStringLiteral("Status: ") + q(text(answer, "status")) << QString() << q(text(answer, "summary"))
          << QString();
    for (const std::string& p : texts(answer, "problems")) lines << q(p);
    lines << QString() << q(text(answer, "said"));
    result(QStringLiteral("A plan from the pretend app"), lines.join(QLatin1Char('\n')), false);
}

void PlanningController::dev_plan_brief() {
    QString message;
    bool error = false;
    try {
        message = q(planning::brief_text(planning::planning_brief(service().stores())));
    } catch (const std::exception& e) {
        message = QStringLiteral("It failed: ") + QString::fromUtf8(e.what());
        error = true;
    }
    parts_.dev_result(QStringLiteral("Planning brief"), message, error);
}

void PlanningController::dev_plan_toggle_no_ask() {
    bool now_on = false;
    try {
        auto [registry, app] = dev_pretend_planner();
        now_on = !(app.client.can_plan && app.client.plans_without_asking);
        const auto changed = registry->set_plans_without_asking(app.client.id, now_on);
        if (!changed) throw std::runtime_error("the pretend app is gone");
        now_on = changed->client.plans_without_asking;
    } catch (const std::exception& e) {
        parts_.dev_result(QStringLiteral("Planning"), QStringLiteral("It failed: ") + QString::fromUtf8(e.what()), true);
        return;
    }
    guarded([&] { parts_.refresh_connected_apps(); });
    const QString said = now_on ? QStringLiteral("On. The pretend app's plans now go straight onto your days, with an Undo.")
                                : QStringLiteral("Off. The pretend app's plans wait for your yes again.");
    parts_.dev_result(QStringLiteral("Pretend app: without asking"),
                      said + QStringLiteral(" Its card is in Settings, About and advanced, Agent access."), false);
}

PlanningController& make_planning_side(gui::dashboard::Dashboard& window, ConfigManager& config,
                                       gui::controls::UiPorts& ui) {
    auto* parts = new WindowPlanningParts(window, config);
    auto* controller = new PlanningController(window, config, ui, *parts);
    parts->setParent(controller);
    return *controller;
}

void attach_plan_proposals(PlanningController& controller, const std::string& data_dir) {
    try {
        controller.attach_plan_proposals(
            std::make_unique<PlanProposalStore>(data_dir + "/" + std::string(PLAN_PROPOSALS_FILE)));
    } catch (const std::exception&) {
        log::warningf("plan proposals unavailable: %s", caught_kind());
    }
}

}  // namespace orvane::app
