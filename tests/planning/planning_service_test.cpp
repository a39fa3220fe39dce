// The planning service over real stores (plan_rig.h) and an in-memory
// proposal store on a clock of the test's own: refusals keep nothing, a
// plan waits for Confirm unless the client may plan without asking, the
// registry's current record counts, describe answers only the plan's own
// client, confirm and undo go through the engine, and the short name a
// notice uses is "Claude" only for the Claude Desktop app's own client.
#include <map>

#include "data/plan_proposals.h"
#include "planning/plan_rig.h"
#include "planning/planning_service.h"

namespace orvane::planning {
namespace {

class FakeClients : public PlanningClients {
public:
    std::map<std::string, ConnectedApp> apps;
    bool fail = false;
    std::optional<ConnectedApp> get(std::string_view id) const override {
        if (fail) throw std::runtime_error("registry");
        const auto it = apps.find(std::string(id));
        return it == apps.end() ? std::nullopt : std::optional<ConnectedApp>(it->second);
    }
    std::vector<ConnectedApp> list_clients() const override { return {}; }
    std::pair<ConnectedApp, std::string> register_client(const std::string&, const std::string&, const std::string&,
                                                         const std::vector<std::string>&) override {
        return {};
    }
    std::optional<ConnectedApp> set_planning(std::string_view, bool) override { return std::nullopt; }
    std::optional<ConnectedApp> set_plans_without_asking(std::string_view, bool) override { return std::nullopt; }
};

PlanningClient client(const std::string& id, bool can_plan, bool without_asking = false,
                      const std::string& name = "Zebra helper") {
    return PlanningClient{id, name, can_plan, without_asking};
}

struct Service : test::PlanRig {
    double t = 1'790'000'000.0;
    PlanProposalStore proposals{{}, [this] { return t; }};
    std::shared_ptr<FakeClients> registry = std::make_shared<FakeClients>();
    std::vector<std::string> waiting_ids, applied_ids;
    int changed = 0;
    PlanningService service{[this] { return stores(); }, &proposals, &activity, registry,
                            ServiceCallbacks{[this](const json& p) { waiting_ids.push_back(p["id"]); },
                                             [this](const json& p) { applied_ids.push_back(p["id"]); },
                                             [this] { ++changed; }}};

    json tomorrow_task(const std::string& title) {
        return json::array({json{{"kind", "add_task"}, {"date", day(1)}, {"title", title}}});
    }
};

TEST_F(Service, APlanWaitsForConfirmAndThenGoesOnTheDays) {
    const PlanningClient a = client("cl_a", true);
    json plan = sample_plan(today);
    plan.push_back(json{{"kind", "add_task"}, {"date", day(0)}, {"title", "Zebra today"}});
    const json before = snapshot();
    const json answer = service.propose(a, plan, "Zebra note\twith\n breaks");
    EXPECT_EQ(answer["status"], "waiting");
    EXPECT_EQ(answer["said"], SAID_WAITING);
    EXPECT_EQ(answer["span"], "today to tomorrow");
    std::vector<std::string> keys;
    for (auto it = answer.begin(); it != answer.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "span", "summary", "days", "left_alone", "status", "said"}));
    EXPECT_EQ(snapshot(), before) << "nothing on the days changes before Confirm";
    EXPECT_EQ(waiting_ids.size(), 1u);
    EXPECT_EQ(changed, 1);
    const std::string id = answer["id"];
    EXPECT_EQ((*proposals.get(id))["note"], "Zebra note with breaks");
    EXPECT_FALSE((*proposals.get(id))["changes"][0].contains("_n")) << "kept in plain form";

    const json described = *service.describe(a, id);
    EXPECT_EQ(described["said"], "Still waiting for the person to confirm it.");
    EXPECT_EQ(described["waiting"], true);
    EXPECT_FALSE(described.contains("undo"));
    // Only the plan's own client hears about it.
    EXPECT_FALSE(service.describe(client("cl_b", true), id));
    EXPECT_FALSE(service.describe(a, "plan_nope"));

    const json confirmed = service.confirm(id);
    EXPECT_EQ(confirmed["status"], "applied");
    EXPECT_EQ(confirmed["summary"].get<std::string>().substr(0, 6), "Today:");
    EXPECT_EQ(applied_ids.size(), 0u) << "the window that pressed Confirm shows the result itself";
    EXPECT_EQ(service.describe(a, id)->at("said"), "It is on their days. They confirmed it.");
    EXPECT_EQ(missions.mission_for(day(1))->main_goal, "Get the launch post drafted");
    EXPECT_EQ(activity.recent(1)[0]["summary"].get<std::string>().rfind("You confirmed Zebra helper's plan for today to tomorrow.", 0), 0u);
    EXPECT_EQ(service.confirm(id)["said"], "That plan is no longer waiting: it was put in already.");

    const json undone = service.undo(id);
    EXPECT_EQ(undone["status"], "undone");
    EXPECT_EQ(undone["undone"], 7);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(service.describe(a, id)->at("said"), "It was put in, then the person undid it.");
    EXPECT_EQ(activity.recent(1)[0]["summary"], "You undid Zebra helper's plan for today to tomorrow.");
    EXPECT_EQ(service.undo(id)["notes"], json::array({"That plan was already undone."}));
    EXPECT_EQ(service.confirm("plan_gone")["said"], "That plan is not here any more.");
}

TEST_F(Service, RefusalsKeepNothing) {
    const json no_grant = service.propose(client("cl_x", false), tomorrow_task("Zebra"), "");
    EXPECT_EQ(no_grant, (json{{"status", "refused"}, {"problems", json::array({NO_PLANNING_GRANT})}, {"said", SAID_REFUSED}}));
    EXPECT_EQ(logs.infos("plan from client cl_x refused: no planning grant"), 1);
    EXPECT_EQ(service.propose(client("", false), tomorrow_task("Zebra"), "")["status"], "refused");
    EXPECT_EQ(logs.infos("plan from client - refused: no planning grant"), 1);

    const json yesterday = service.propose(client("cl_a", true),
                                           json::array({json{{"kind", "add_task"}, {"date", day(-1)}, {"title", "Zebra"}}}), "");
    EXPECT_EQ(yesterday["status"], "refused");
    EXPECT_EQ(yesterday["problems"][0].get<std::string>().rfind("Change 1: ", 0), 0u);
    EXPECT_EQ(logs.infos("plan from client cl_a refused: 1 problem(s)"), 1);
    EXPECT_TRUE(proposals.all().empty());
    EXPECT_TRUE(waiting_ids.empty());

    // Switched off in Settings after it connected: the registry's record counts.
    registry->apps["cl_a"] = ConnectedApp{client("cl_a", false), "agent"};
    EXPECT_EQ(service.propose(client("cl_a", true), tomorrow_task("Zebra"), "")["status"], "refused");
    // A failing registry lookup leaves the client as it came.
    registry->fail = true;
    EXPECT_EQ(service.propose(client("cl_a", true), tomorrow_task("Zebra"), "")["status"], "waiting");
}

TEST_F(Service, WithoutAskingItGoesOnAtOnce) {
    const PlanningClient b = client("cl_b", true, true);
    const json answer = service.propose(b, tomorrow_task("Zebra"), "");
    EXPECT_EQ(answer["status"], "applied");
    EXPECT_EQ(answer["said"], SAID_APPLIED);
    EXPECT_EQ(applied_ids, std::vector<std::string>{answer["id"].get<std::string>()});
    EXPECT_TRUE(waiting_ids.empty());
    EXPECT_EQ(service.describe(b, answer["id"])->at("said"), "It is on their days. It went in without asking, as they allow.");
    EXPECT_EQ(activity.recent(1)[0]["summary"].get<std::string>().rfind("Zebra helper changed your plan for tomorrow.", 0), 0u);
    // Allowed without asking but not given planning: refused.
    EXPECT_EQ(service.propose(client("cl_c", false, true), tomorrow_task("Zebra 2"), "")["status"], "refused");
}

TEST_F(Service, LaterAnswersToAWaitingPlan) {
    const PlanningClient a = client("cl_a", true);
    const std::string first = service.propose(a, tomorrow_task("Zebra one"), "")["id"];
    const std::string second = service.propose(a, tomorrow_task("Zebra two"), "")["id"];
    EXPECT_EQ(service.describe(a, first)->at("said"), "A newer plan replaced it before anybody answered. Nothing changed.");
    EXPECT_EQ(service.confirm(first)["said"], "That plan is no longer waiting: it was replaced by a newer plan.");

    t += PlanProposalStore::TTL + 1;
    const json late = service.confirm(second);
    EXPECT_EQ(late["status"], "expired");
    EXPECT_EQ(late["said"], "That plan is no longer waiting: it was left unanswered for a day.");

    // The person added one of the plan's tasks meanwhile: the rest goes in.
    const std::string third = service.propose(a, json::array({
                                                     json{{"kind", "add_task"}, {"date", day(1)}, {"title", "Zebra mine"}},
                                                     json{{"kind", "add_task"}, {"date", day(1)}, {"title", "Zebra theirs"}},
                                                 }), "")["id"];
    add_plan_task(missions, day(1), "Zebra mine", {}, day(0));
    EXPECT_EQ(service.confirm(third)["status"], "applied");
    EXPECT_EQ(missions.mission_for(day(1))->tasks.size(), 2u);

    // A reminder whose time passed while it waited fails, and says why.
    const std::string fourth = service.propose(a, json::array({json{{"kind", "add_reminder"}, {"at", day(0) + "T10:30"}, {"text", "Zebra"}}}), "")["id"];
    now = QDateTime(today, QTime(11, 0));
    const json failed = service.confirm(fourth);
    EXPECT_EQ(failed["status"], "failed");
    EXPECT_EQ(failed["said"], SAID_WRITE_FAILED);
    EXPECT_EQ((*proposals.get(fourth))["problems"], json::array({"Change 1: 10:30 today has already gone."}));
    EXPECT_EQ(logs.infos("plan proposal " + fourth + " could not be written: 1 problem(s)"), 1);

    const std::string fifth = service.propose(a, tomorrow_task("Zebra five"), "")["id"];
    EXPECT_EQ(service.decline(fifth), (json{{"status", "declined"}}));
    EXPECT_EQ(service.decline(fifth), (json{{"status", "declined"}}));
    EXPECT_EQ(service.decline("plan_none"), (json{{"status", "missing"}}));
    EXPECT_EQ(service.describe(a, fifth)->at("said"), "The person said not now. Nothing changed.");
}

TEST_F(Service, UndoFromTheActivityRecordOnceTheProposalIsGone) {
    const json answer = service.propose(client("cl_b", true, true), tomorrow_task("Zebra"), "");
    const json record = activity.recent(1)[0]["undo"][0]["undo"];
    t += PlanProposalStore::KEEP + 1;
    ASSERT_FALSE(proposals.get(answer["id"].get<std::string>()));
    const json undone = service.undo(answer["id"], record);
    EXPECT_EQ(undone["undone"], 1);
    EXPECT_FALSE(missions.mission_for(day(1)));
    EXPECT_EQ(service.undo("plan_x")["status"], "missing");
}

TEST_F(Service, NotesNamesAndCallbacksThatFail) {
    EXPECT_EQ(PlanningService::clean_note(std::string(600, 'n')).size(), 500u);
    struct NameCase {
        PlanningClient c;
        std::string name;
    } names[] = {
        {PlanningClient{"1", "Agent access (Claude Code)", true, false, false}, "Agent access (Claude Code)"},
        {PlanningClient{"2", "Claude Desktop", true, false, true}, "Claude"},
        {PlanningClient{"3", "  My   ChatGPT\thelper ", true, false, false}, "My ChatGPT helper"},
        {PlanningClient{"4", "", true, false, false}, "An app on this PC"},
        {PlanningClient{"5", std::string(50, 'x'), true, false, false}, std::string(40, 'x')},
    };
    for (const auto& n : names) EXPECT_EQ(PlanningService::short_name(n.c), n.name);

    PlanningService loud{[this] { return stores(); }, nullptr, nullptr, nullptr,
                         ServiceCallbacks{[](const json&) { throw std::runtime_error("x"); }, nullptr,
                                          [] { throw std::logic_error("y"); }}};
    EXPECT_EQ(loud.propose(client("cl_a", true), tomorrow_task("Zebra"), "")["status"], "waiting");
    EXPECT_EQ(logs.infos("plan notice failed: std::runtime_error"), 1);
    EXPECT_EQ(logs.infos("plan refresh failed: std::logic_error"), 1);
    EXPECT_EQ(loud.planning_brief()["missing"].size(), 9u) << "the brief over the service's own stores";
    EXPECT_EQ(loud.read_days(day(0), std::nullopt).size(), 1u);
}

}  // namespace
}  // namespace orvane::planning
