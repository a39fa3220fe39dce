#include "planning/planning_service.h"

#include "ai/action_log.h"
#include "core/caught.h"
#include "core/log.h"
#include "core/prose.h"
#include "data/day_plans.h"
#include "data/day_records.h"
#include "data/plan_proposals.h"
#include "planning/planning_brief.h"
#include "planning/text_reads.h"

namespace orvane::planning {

namespace {

std::string text(const json& r, const char* key) {
    const auto it = r.find(key);
    return it != r.end() && it->is_string() ? it->get<std::string>() : std::string();
}

json day_forms(const std::vector<DayPlan>& days) {
    json out = json::array();
    for (const DayPlan& d : days) out.push_back(d.to_json());
    return out;
}

std::string words_for_status(const std::string& status) {
    if (status == plan_status::APPLIED) return "put in already";
    if (status == plan_status::DECLINED) return "set aside";
    if (status == plan_status::REPLACED) return "replaced by a newer plan";
    if (status == plan_status::EXPIRED) return "left unanswered for a day";
    if (status == plan_status::FAILED) return "not possible to write";
    if (status == plan_status::UNDONE) return "put in and then undone";
    return status;
}

std::string said_for(const json& p) {
    const std::string status = text(p, "status");
    if (status == plan_status::WAITING) return "Still waiting for the person to confirm it.";
    if (status == plan_status::APPLIED)
        return std::string("It is on their days.") +
               (p.value("auto", false) ? " It went in without asking, as they allow." : " They confirmed it.");
    if (status == plan_status::DECLINED) return "The person said not now. Nothing changed.";
    if (status == plan_status::REPLACED) return "A newer plan replaced it before anybody answered. Nothing changed.";
    if (status == plan_status::EXPIRED) return "Nobody answered within a day, so it expired. Nothing changed.";
    if (status == plan_status::FAILED) return "It could not be written, so nothing changed.";
    if (status == plan_status::UNDONE) return "It was put in, then the person undid it.";
    return {};
}

json refused(const std::vector<std::string>& problems) {
    return json{{"status", "refused"}, {"problems", problems}, {"said", SAID_REFUSED}};
}

}  // namespace

PlanningService::PlanningService(StoresFn stores_fn, PlanProposalStore* proposals, ai::AIActionLog* activity_log,
                                 std::shared_ptr<PlanningClients> registry, ServiceCallbacks callbacks)
    : stores_fn_(std::move(stores_fn)),
      own_proposals_(proposals ? nullptr : std::make_unique<PlanProposalStore>()),
      proposals_(proposals ? proposals : own_proposals_.get()),
      activity_log_(activity_log),
      registry_(std::move(registry)),
      callbacks_(std::move(callbacks)) {}

PlanningService::~PlanningService() = default;

Stores PlanningService::stores() const { return stores_fn_ ? stores_fn_() : Stores{}; }

Check PlanningService::check(const json& changes) const { return planning::check(stores(), changes); }

std::string PlanningService::short_name(const PlanningClient& client) {
    if (client.claude_desktop) return "Claude";
    const std::string name = collapse_white(client.name);
    if (name.empty()) return UNNAMED_APP;
    return cut_chars(name, MAX_SHORT_NAME);
}

std::string PlanningService::clean_note(const std::string& note) {
    return cut_chars(scrub_dashes_text(collapse_white(note)), MAX_NOTE);
}

std::string PlanningService::status_words(const std::string& status) { return words_for_status(status); }

bool PlanningService::plans_without_asking(const PlanningClient& client) const {
    return client.can_plan && client.plans_without_asking;
}

void PlanningService::call(const std::function<void(const json&)>& fn, const std::optional<json>& proposal) {
    if (!fn || !proposal) return;
    try {
        fn(*proposal);
    } catch (const std::exception&) {
        log::infof("plan notice failed: %s", caught_kind());
    }
}

void PlanningService::changed() {
    if (!callbacks_.on_changed) return;
    try {
        callbacks_.on_changed();
    } catch (const std::exception&) {
        log::infof("plan refresh failed: %s", caught_kind());
    }
}

json PlanningService::propose(const PlanningClient& given, const json& changes, const std::string& note) {
    PlanningClient client = given;
    if (registry_ && !client.id.empty()) {
        try {
            if (const auto current = registry_->get(client.id)) client = current->client;
        } catch (const std::exception&) {
            log_caught("planning: the client's current record");
        }
    }
    if (!client.can_plan) {
        log::infof("plan from client %s refused: no planning grant", log_id(client.id));
        return refused({NO_PLANNING_GRANT});
    }
    const Check checked = check(changes);
    if (!checked.ok) {
        log::infof("plan from client %s refused: %d problem(s)", log_id(client.id),
                   static_cast<long long>(checked.problems.size()));
        return refused(checked.problems);
    }
    const json proposal = proposals_->add(client.id, short_name(client), plain_changes(checked.changes),
                                          clean_note(note), checked.span, checked.summary(), day_forms(checked.days));
    const std::string id = text(proposal, "id");
    json answer{{"id", id},
                {"span", checked.span},
                {"summary", checked.summary()},
                {"days", day_forms(checked.days)},
                {"left_alone", checked.skipped}};
    if (plans_without_asking(client)) {
        const json written = write(proposal, false);
        if (text(written, "status") == plan_status::APPLIED) {
            answer["status"] = plan_status::APPLIED;
            answer["said"] = SAID_APPLIED;
            call(callbacks_.on_applied, proposals_->get(id));
        } else {
            answer["status"] = plan_status::FAILED;
            answer["problems"] = written.value("problems", json::array());
            answer["said"] = SAID_WRITE_FAILED;
        }
    } else {
        answer["status"] = plan_status::WAITING;
        answer["said"] = SAID_WAITING;
        call(callbacks_.on_waiting, proposal);
    }
    changed();
    return answer;
}

json PlanningService::write(const json& proposal, bool confirmed) {
    const std::string id = text(proposal, "id");
    const Applied applied = planning::apply(stores(), proposal.value("changes", json::array()),
                                            text(proposal, "client_name"), id, activity_log_, "planning", confirmed);
    if (!applied.ok) {
        proposals_->update(id, json{{"status", plan_status::FAILED}, {"problems", applied.problems}});
        log::infof("plan proposal %s could not be written: %d problem(s)", id,
                   static_cast<long long>(applied.problems.size()));
        return json{{"status", plan_status::FAILED}, {"problems", applied.problems}, {"said", SAID_WRITE_FAILED}};
    }
    proposals_->update(id, json{{"status", plan_status::APPLIED},
                                {"undo", applied.undo},
                                {"auto", !confirmed},
                                {"span", applied.span},
                                {"summary", applied.summary()},
                                {"days", day_forms(applied.days)},
                                {"problems", json::array()}});
    return json{{"status", plan_status::APPLIED}, {"span", applied.span}, {"summary", applied.summary()}};
}

json PlanningService::confirm(const std::string& id) {
    const std::optional<json> proposal = proposals_->get(id);
    if (!proposal) return json{{"status", "missing"}, {"said", "That plan is not here any more."}};
    const std::string status = text(*proposal, "status");
    if (status != plan_status::WAITING)
        return json{{"status", status}, {"said", "That plan is no longer waiting: it was " + words_for_status(status) + "."}};
    json answer = write(*proposal, true);
    changed();
    return answer;
}

json PlanningService::decline(const std::string& id) {
    const std::optional<json> proposal = proposals_->get(id);
    if (!proposal || text(*proposal, "status") != plan_status::WAITING)
        return json{{"status", proposal ? text(*proposal, "status") : std::string("missing")}};
    proposals_->update(id, json{{"status", plan_status::DECLINED}});
    log::infof("plan proposal %s declined", id);
    changed();
    return json{{"status", plan_status::DECLINED}};
}

json PlanningService::undo(const std::string& id, const json& record) {
    std::optional<json> proposal;
    if (!id.empty()) proposal = proposals_->get(id);
    if (proposal && text(*proposal, "status") == plan_status::UNDONE)
        return json{{"status", plan_status::UNDONE}, {"undone", 0}, {"notes", json::array({"That plan was already undone."})}};
    json undo_record;
    if (proposal) {
        const json kept = proposal->value("undo", json::object());
        if (kept.is_object() && !kept.empty()) undo_record = kept;
    }
    if (undo_record.is_null() && record.is_object() && !record.empty()) undo_record = record;
    if (undo_record.is_null())
        return json{{"status", "missing"}, {"undone", 0}, {"notes", json::array({"There is nothing of that plan to undo."})}};
    const auto [count, notes] = planning::undo(stores(), undo_record);
    if (proposal) proposals_->update(id, json{{"status", plan_status::UNDONE}});
    std::string who = proposal ? text(*proposal, "client_name") : std::string();
    if (who.empty()) who = text(undo_record, "who");
    const std::string span = proposal ? text(*proposal, "span") : std::string();
    if (activity_log_ && count > 0) {
        try {
            activity_log_->log("plan_undone",
                               !who.empty() && !span.empty() ? "You undid " + who + "'s plan for " + span + "."
                                                             : std::string("You undid a plan."),
                               "planning", json::array());
        } catch (const std::exception&) {
            log_caught("planning: the undo's activity entry");
        }
    }
    changed();
    return json{{"status", plan_status::UNDONE}, {"undone", count}, {"notes", notes}};
}

std::optional<json> PlanningService::describe(const PlanningClient& caller, const std::string& id) {
    const std::optional<json> p = proposals_->get(id);
    // Another client's plan reads as not found: its note, days and summary
    // are that client's business and the person's.
    if (!p || text(*p, "client_id") != caller.id) return std::nullopt;
    json out;
    for (const char* key : {"id", "status", "span", "summary", "days", "note", "problems", "auto"}) {
        const auto it = p->find(key);
        out[key] = it != p->end() ? *it : json();
    }
    out["waiting"] = text(*p, "status") == plan_status::WAITING;
    out["said"] = said_for(*p);
    return out;
}

std::vector<json> PlanningService::waiting() { return proposals_->waiting(); }

json PlanningService::planning_brief() { return planning::planning_brief(stores()); }

json PlanningService::read_days(const std::string& start, const std::optional<std::string>& end) {
    return planning::read_days(stores(), json(start), end ? json(*end) : json());
}

}  // namespace orvane::planning
