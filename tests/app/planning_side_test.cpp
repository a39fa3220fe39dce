// The window's planning side over the real planning service, real stores in
// a temporary folder and a recording registry: notices, the review at the
// top of the Calendar, Confirm, Not now and Undo from the card, the
// notice, Ctrl+Z and the activity window, the planning switches and the
// pretend planner.  Notices, toasts, the change dispatcher and the
// developer dialogs are recorded instead of shown.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLayout>
#include <QDateTime>
#include <QPushButton>
#include <map>
#include <stdexcept>

#include "ai/action_log.h"
#include "calendar_wiring.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log_capture.h"
#include "data/clock_engine.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "data/plan_proposals.h"
#include "data/planning_time.h"
#include "data/reminders.h"
#include "fakes/frame_parts.h"
#include "fakes/page_links.h"
#include "fakes/program_ports.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "fakes/placeholder_pages.h"
#include "gui/calendar_clock/calendar_view/calendar_view.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window_api/undo.h"
#include "gui/calendar_clock/plan_review/plan_review.h"
#include "planning/planning_service.h"
#include "planning_wiring.h"

namespace orvane::app {
namespace {

namespace review = gui::plan_review;

class PlanSideClients : public planning::PlanningClients {
public:
    std::map<std::string, planning::ConnectedApp> apps;
    std::vector<std::string> order;
    std::vector<std::string> forgotten;
    std::vector<std::string> calls;
    int registered = 0;
    bool fail = false;

    void add(const std::string& id, const std::string& name, bool can_plan, bool no_ask) {
        apps[id] = planning::ConnectedApp{planning::PlanningClient{id, name, can_plan, no_ask}, "agent"};
        order.push_back(id);
    }
    std::optional<planning::ConnectedApp> get(std::string_view id) const override {
        const auto it = apps.find(std::string(id));
        return it == apps.end() ? std::nullopt : std::optional<planning::ConnectedApp>(it->second);
    }
    std::vector<planning::ConnectedApp> list_clients() const override {
        std::vector<planning::ConnectedApp> out;
        for (const std::string& id : order) out.push_back(apps.at(id));
        return out;
    }
    std::pair<planning::ConnectedApp, std::string> register_client(const std::string& name, const std::string& kind,
                                                                   const std::string&,
                                                                   const std::vector<std::string>& scopes) override {
        const std::string id = "cl_pretend" + std::to_string(++registered);
        add(id, name, std::find(scopes.begin(), scopes.end(), "planning") != scopes.end(), false);
        apps[id].kind = kind;
        return {apps[id], "secret-token"};
    }
    std::optional<planning::ConnectedApp> set_planning(std::string_view id, bool on) override {
        calls.push_back("planning " + std::string(id) + (on ? " on" : " off"));
        if (fail) throw std::runtime_error("registry");
        auto it = apps.find(std::string(id));
        if (it == apps.end()) return std::nullopt;
        it->second.client.can_plan = on;
        if (!on) it->second.client.plans_without_asking = false;
        return it->second;
    }
    std::optional<planning::ConnectedApp> set_plans_without_asking(std::string_view id, bool on) override {
        calls.push_back("without asking " + std::string(id) + (on ? " on" : " off"));
        if (fail) throw std::runtime_error("registry");
        auto it = apps.find(std::string(id));
        if (it == apps.end()) return std::nullopt;
        it->second.client.plans_without_asking = on && it->second.client.can_plan;
        return it->second;
    }
    void forget_token(std::string_view id) override { forgotten.emplace_back(id); }
};

struct Notice {
    QString text, first, second;
    std::function<void()> on_first, on_second;
};

class PlanSide : public ::testing::Test {
protected:
    PlanSide() : use_(clock_) {
        clock_.set_local(QDateTime(QDate(2026, 9, 29), QTime(10, 0)));
        stores_.mission_store = &missions;
        stores_.goal_store = &goals;
        stores_.reminder_store = &reminders;
        stores_.ai_actions_log = &activity;
        gui::dashboard::PageBuilders pages = orvane::test::placeholder_pages();
        pages.calendar = make_calendar_tab(CalendarStores{.config = &config, .missions = &missions, .goals = &goals,
                                                      .reminders = &reminders});
        window = std::make_unique<gui::dashboard::Dashboard>(orvane::test::program_ports(), frame_, &config, false, stores_,
                                                             std::move(pages));
        window->set_clock_engine(&engine);
        today.attach(*window);
        side = new PlanningController(*window, config, ports_, parts_);
        registry->add("cl_a", "Planner A", true, false);
        registry->add("cl_b", "Planner B", true, false);
        registry->add("cl_c", "Planner C", true, true);
    }
    ~PlanSide() override { EXPECT_FALSE(logs.mentions("Zebra")) << "a planner's words reached the log"; }

    planning::PlanningClient client(const std::string& id) { return registry->apps.at(id).client; }
    std::string day(int ahead) const {
        return QDate(2026, 9, 29).addDays(ahead).toString(Qt::ISODate).toStdString();
    }
    json plan_for(const std::string& title, int ahead = 1) {
        return json::array({json{{"kind", "add_task"}, {"date", day(ahead)}, {"title", title}}});
    }
    std::string propose(const std::string& who, const std::string& title) {
        clock_.advance(5);
        return side->service().propose(client(who), plan_for(title), "")["id"];
    }
    std::vector<std::string> tomorrow_titles() {
        std::vector<std::string> out;
        if (const auto m = missions.mission_for(day(1)))
            for (const Task& t : m->tasks) out.push_back(t.title);
        return out;
    }
    gui::calendar_view::CalendarPage& page() { return *calendar_of(*window); }
    // What the review shows, top to bottom: "card:{id}:{state}" or "line:{id}".
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        QWidget* area = page().review_area();
        if (!area || area->isHidden()) return out;
        QLayout* col = area->layout();
        std::function<void(QLayout*)> walk = [&](QLayout* l) {
            for (int i = 0; l && i < l->count(); ++i) {
                QLayoutItem* item = l->itemAt(i);
                if (auto* card = qobject_cast<review::PlanReviewCard*>(item->widget()))
                    out.push_back("card:" + card->pid() + ":" + card->state());
                else if (auto* line = qobject_cast<review::WaitingLine*>(item->widget()))
                    out.push_back("line:" + line->pid());
                else if (item->layout())
                    walk(item->layout());
            }
        };
        walk(col);
        return out;
    }
    review::PlanReviewCard* card() {
        for (auto* c : page().findChildren<review::PlanReviewCard*>())
            if (c->parent()) return c;
        return nullptr;
    }

    ManualClock clock_;
    ScopedClock use_;
    test::BerlinTime berlin_;
    test::LogCapture logs;
    test::TempDir dir_;
    ConfigManager config{dir_.file("config.json"), json::object()};
    MissionStore missions{dir_.file("data/missions.json")};
    GoalStore goals{dir_.file("data/goals.json")};
    ReminderStore reminders{dir_.file("data/reminders.json")};
    ClockEngine engine{&config};
    ai::AIActionLog activity{dir_.file("data/ai_actions.json")};
    gui::dashboard::WindowStores stores_;
    // A developer section for the controller's developer operations.
    orvane::test::BareDeveloperFrame frame_;
    std::unique_ptr<gui::dashboard::Dashboard> window;
    PlanningController* side = nullptr;
    std::shared_ptr<PlanSideClients> registry = std::make_shared<PlanSideClients>();
    std::vector<Notice> notices;
    std::vector<std::string> toasts;
    std::vector<json> dispatched;
    struct Result {
        std::string title, message;
        bool error;
    };
    std::vector<Result> results;
    int asked = 0;
    bool answer_yes = true;
    test::CountingToday today;
    int& today_repaints = today.repaints;

    // The notices, toasts and the samples' question, kept above.
    struct Ports final : orvane::test::FakeUiPorts {
        explicit Ports(PlanSide& side) : t(side) {}
        PlanSide& t;
        gui::surfaces::DesktopCapsule* capsule(const QString& text, const gui::surfaces::CapsuleOptions& o) override {
            t.notices.push_back(Notice{text, o.action_label, o.secondary_label, o.on_action, o.on_secondary});
            return FakeUiPorts::capsule(text, o);
        }
        void toast(QWidget*, const QString&, const QString& text) override { t.toasts.push_back(text.toStdString()); }
        bool confirm(QWidget*, const QString&, const QString& body, const QString&, const QString&, bool,
                     bool) override {
            ++t.asked;
            EXPECT_EQ(body.count(QChar(0x2022)), 1) << "one write named";
            return t.answer_yes;
        }
    } ports_{*this};
    // The window's parts: its Calendar page, the rest recorded.
    struct Parts final : PlanningWindow {
        explicit Parts(PlanSide& side) : t(side) {}
        PlanSide& t;
        gui::calendar_view::CalendarPage* calendar() override { return calendar_of(*t.window); }
        void apply_changes(const json& c) override { t.dispatched.push_back(c); }
        std::shared_ptr<planning::PlanningClients> registry() override { return t.registry; }
        void dev_result(const QString& title, const QString& message, bool error) override {
            t.results.push_back({title.toStdString(), message.toStdString(), error});
        }
        void refresh_connected_apps() override {}
    } parts_{*this};
};

TEST_F(PlanSide, TwoWaitingPlansGiveTwoLinesAndReviewShowsOneCardAboveTheOther) {
    const std::string a = propose("cl_a", "Zebra from A");
    const std::string b = propose("cl_b", "Zebra from B");
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].text, QStringLiteral("Planner A has a plan for tomorrow. Nothing changes until you say yes."));
    EXPECT_EQ(notices[0].first, QStringLiteral("Review"));
    EXPECT_EQ(notices[0].second, QStringLiteral("Later"));
    EXPECT_EQ(shown(), (std::vector<std::string>{"line:" + a, "line:" + b})) << "oldest first";
    EXPECT_GE(today_repaints, 2) << "every change repaints Today";
    EXPECT_TRUE(page().dirty() || page().redraws() > 0);

    // Later only closes the notice: both still wait.
    if (notices[0].on_second) notices[0].on_second();
    EXPECT_EQ(side->service().waiting().size(), 2u);
    EXPECT_EQ(shown(), (std::vector<std::string>{"line:" + a, "line:" + b}));

    notices[1].on_first();  // Review on B's notice
    EXPECT_EQ(side->open_id(), b);
    EXPECT_EQ(shown(), (std::vector<std::string>{"card:" + b + ":waiting", "line:" + a}));
    EXPECT_EQ(page().selected(), QDate(2026, 9, 30)) << "the plan's first day is selected";
    EXPECT_TRUE(tomorrow_titles().empty()) << "nothing is written before Confirm";
}

TEST_F(PlanSide, ConfirmWritesAndPushesAPlanThenUndoTwiceSaysItWasAlreadyUndone) {
    const std::string a = propose("cl_a", "Zebra task");
    side->open_review(a);
    card()->confirm_btn()->click();
    EXPECT_EQ(tomorrow_titles(), std::vector<std::string>{"Zebra task"});
    ASSERT_NE(window->undo_manager(), nullptr);
    EXPECT_EQ(window->undo_manager()->peek_undo(), QStringLiteral("a plan"));
    EXPECT_EQ(shown(), std::vector<std::string>{"card:" + a + ":applied"});

    card()->undo_btn()->click();
    EXPECT_TRUE(tomorrow_titles().empty());
    EXPECT_EQ(shown(), std::vector<std::string>{"card:" + a + ":undone"});
    EXPECT_EQ(toasts.back(), "I took that plan back off your days.");

    window->dashboard_undo();  // Ctrl+Z
    EXPECT_EQ(toasts.back(), "That plan was already undone.");
    EXPECT_EQ(side->undo_notes(), std::vector<std::string>{"That plan was already undone."});
    EXPECT_TRUE(tomorrow_titles().empty());
}

TEST_F(PlanSide, ConfirmOrNotNowOnAPlanNoLongerWaitingSaysWhatBecameOfIt) {
    const std::string a = propose("cl_a", "Zebra late");
    side->open_review(a);
    clock_.advance(PlanProposalStore::TTL + 60);
    const json answer = side->confirm(a);
    EXPECT_EQ(answer["status"], "expired");
    EXPECT_TRUE(tomorrow_titles().empty());
    EXPECT_FALSE(side->open_id()) << "the card goes";
    EXPECT_EQ(toasts.back(), "That plan is no longer waiting: it was left unanswered for a day.");
    EXPECT_FALSE(window->undo_manager()->can_undo());

    const std::string b = propose("cl_b", "Zebra twice");
    side->decline(b);
    EXPECT_EQ(toasts.back(), "I set that plan aside. Your days are as they were.");
    EXPECT_TRUE(shown().empty());
    side->decline(b);
    EXPECT_EQ(toasts.back(), "That plan is no longer waiting: it was set aside.");
}

TEST_F(PlanSide, APlanThatWentStraightInOffersUndoAndShowMe) {
    const std::string c = propose("cl_c", "Zebra at once");
    EXPECT_EQ(tomorrow_titles(), std::vector<std::string>{"Zebra at once"});
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, QStringLiteral("Planner C changed your plan for tomorrow."));
    EXPECT_EQ(notices[0].first, QStringLiteral("Undo"));
    EXPECT_EQ(notices[0].second, QStringLiteral("Show me"));
    EXPECT_EQ(shown(), std::vector<std::string>{"card:" + c + ":applied"});
    EXPECT_EQ(window->undo_manager()->peek_undo(), QStringLiteral("a plan"));
    notices[0].on_first();
    EXPECT_TRUE(tomorrow_titles().empty());
    EXPECT_EQ(shown(), std::vector<std::string>{"card:" + c + ":undone"});
}

TEST_F(PlanSide, TheActivityUndoTakesPlansBackHereAndSendsTheRestInOrder) {
    const std::string a = propose("cl_a", "Zebra kept");
    side->confirm(a);
    side->close_review();
    // The activity entry the write logged carries the plan's undo record.
    json entry_undo;
    for (const json& e : activity.recent())
        if (e.value("action", "") == "plan") entry_undo = e["undo"];
    ASSERT_TRUE(entry_undo.is_array() && entry_undo.size() == 1u) << activity.recent().size();
    json plan_undo = entry_undo[0];
    EXPECT_EQ(plan_undo["action"], planning::UNDO_ACTION);
    // Its proposal has since been pruned: only the record is left.
    plan_undo["id"] = "plan_pruned";
    const json other1{{"action", "add_task"}, {"title", "one"}};
    const json other2{{"action", "remove_task"}, {"title", "two"}};
    side->undo_activity_changes(json::array({other1, plan_undo, other2}));
    EXPECT_TRUE(tomorrow_titles().empty()) << "undone from the entry's record";
    EXPECT_EQ(toasts.back(), "I took that plan back off your days.");
    EXPECT_FALSE(side->open_id()) << "no card for a plan that is gone";
    ASSERT_EQ(dispatched.size(), 1u);
    EXPECT_EQ(dispatched[0], json::array({other1, other2}));

    // Through the window, with nothing but plans: the dispatcher hears
    // nothing.
    ASSERT_EQ(window->planning(), static_cast<gui::dashboard::PlanningLink*>(side));
    window->planning()->undo_activity_changes(json::array({plan_undo}));
    EXPECT_EQ(dispatched.size(), 1u);
}

TEST_F(PlanSide, UntickingPlanningUnticksAndDisablesWithoutAsking) {
    registry->apps["cl_c"].client.name = "  My   helper ";
    // Through the window's seam, as the agent-access settings reach it.
    std::unique_ptr<QWidget> block(
        window->planning()->client_planning_block(registry, registry->apps["cl_c"], nullptr));
    ASSERT_TRUE(block);
    auto* grant = block->findChild<QCheckBox*>(QStringLiteral("planGrant"));
    auto* no_ask = block->findChild<QCheckBox*>(QStringLiteral("planWithoutAsking"));
    ASSERT_TRUE(grant && no_ask);
    EXPECT_EQ(grant->text(), QStringLiteral("Let My helper plan my days"));
    EXPECT_TRUE(grant->isChecked() && no_ask->isChecked() && no_ask->isEnabled());
    grant->click();
    EXPECT_FALSE(no_ask->isChecked());
    EXPECT_FALSE(no_ask->isEnabled());
    EXPECT_EQ(registry->calls, std::vector<std::string>{"planning cl_c off"}) << "the second box ran no action";
    EXPECT_EQ(toasts.back(), "My helper can no longer plan your days.");
    grant->click();
    EXPECT_TRUE(no_ask->isEnabled());
    no_ask->click();
    EXPECT_EQ(toasts.back(), "My helper's plans now go straight onto your days, with an Undo.");
    EXPECT_TRUE(registry->apps["cl_c"].client.plans_without_asking);

    registry->fail = true;
    const std::size_t said = toasts.size();
    no_ask->click();
    EXPECT_EQ(toasts.size(), said) << "a failing registry says nothing";
    EXPECT_EQ(logs.warnings("could not change a client's planning setting: std::runtime_error"), 1);
}

TEST_F(PlanSide, ThePretendPlannerRegistersOnceWaitsAndAsksBeforeWritingWithoutAsking) {
    side->dev_plan_simulate();
    EXPECT_EQ(registry->registered, 1);
    ASSERT_EQ(registry->forgotten.size(), 1u) << "its token is dropped at once";
    EXPECT_EQ(registry->forgotten[0], "cl_pretend1");
    EXPECT_EQ(registry->apps["cl_pretend1"].kind, "native");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].title, "A plan from the pretend app");
    EXPECT_EQ(results[0].message.rfind("Status: waiting\n\n", 0), 0u) << results[0].message;
    EXPECT_TRUE(tomorrow_titles().empty()) << "nothing is written until Confirm";
    EXPECT_EQ(asked, 0);

    side->dev_plan_simulate();
    EXPECT_EQ(registry->registered, 1) << "found, not registered again";
    EXPECT_EQ(window->planning()->pretend_planner().second.client.id, "cl_pretend1");
    EXPECT_EQ(registry->registered, 1) << "the window's seam finds the same app";
    EXPECT_EQ(side->service().waiting().size(), 1u) << "the newer plan replaces the waiting one";
    EXPECT_EQ(shown().size(), 1u);
    side->confirm(side->service().waiting()[0]["id"]);
    EXPECT_EQ(tomorrow_titles(),
              (std::vector<std::string>{"Outline the post", "Write the first draft", "Pick three screenshots"}));

    side->dev_plan_toggle_no_ask();
    EXPECT_EQ(results.back().title, "Pretend app: without asking");
    EXPECT_EQ(results.back().message,
              "On. The pretend app's plans now go straight onto your days, with an Undo. Its card is in Settings, "
              "About and advanced, Agent access.");
    const std::size_t kept = side->service().proposals().all().size();
    answer_yes = false;
    side->dev_plan_simulate();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(side->service().proposals().all().size(), kept) << "a refused confirmation proposes nothing";

    registry->fail = true;
    side->dev_plan_toggle_no_ask();
    EXPECT_TRUE(results.back().error);
    EXPECT_EQ(results.back().message, "It failed: registry");

    side->dev_plan_brief();
    EXPECT_EQ(results.back().title, "Planning brief");
    EXPECT_EQ(results.back().message.rfind("Today is Tuesday, 2026-09-29, 10:00.", 0), 0u);
}

TEST_F(PlanSide, TheDeveloperSectionRunsTheThreeOperationsByName) {
    for (const char* name : {"_dev_plan_simulate", "_dev_plan_brief", "_dev_plan_toggle_no_ask"})
        EXPECT_TRUE(frame_.bare_developer.action(name)) << name;
    window->run_dev_action("_dev_plan_brief");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results.back().title, "Planning brief");
}

TEST(PlanSample, ThirteenChangesOverThreeDays) {
    const auto [plan, note] = PlanningController::dev_plan_sample(QDate(2026, 9, 29));
    ASSERT_EQ(plan.size(), 13u);
    EXPECT_EQ(plan[4]["at"], "2026-09-30T09:00");
    EXPECT_EQ(plan[9]["at"], "2026-10-01T08:00");
    EXPECT_EQ(plan[12]["date"], "2026-10-02");
    EXPECT_FALSE(note.empty());
}

}  // namespace
}  // namespace orvane::app
