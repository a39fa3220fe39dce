// Screenshots of a connected app's plan as the person meets it: the capsule
// of a plan that waits, the waiting line, the card while it waits, the card
// of a plan that went in (folded) and of one undone, and a connected app's
// two planning switches.  On a private X display with openbox, in the
// application's own stylesheet, on the Calendar's dark surface.
#include <QApplication>
#include <QVBoxLayout>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/calendar_clock/calendar_view/calendar_look.h"
#include "gui/calendar_clock/plan_review/plan_review.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/typography.h"
#include "planning/planning_clients.h"

using namespace orvane;
using namespace orvane::test::shots;
namespace review = orvane::gui::plan_review;

namespace {

json shot_plan() {
    return json{
        {"id", "plan_shot"},
        {"client_name", "Claude"},
        {"span", "Thursday to Saturday"},
        {"note", "The last few days were heavy, so the third day is a light one. The draft sits in the morning, in "
                 "your best focus hours."},
        {"auto", false},
        {"days",
         json::array(
             {json{{"heading", "Thursday, December 17"},
                   {"items",
                    {"Mission: Get the launch post drafted", "Task: Outline the post", "Task: Write the first draft",
                     "Reminder at 9:00: Start with the outline, before email",
                     "Time blocks: Write the first draft 90 min, Break 15 min, Pick screenshots 30 min"}},
                   {"notes", {"This replaces the mission you had: Write the outline of the talk."}}},
              json{{"heading", "Friday, December 18"},
                   {"items", {"Mission: Get feedback on the draft", "Task: Send the draft to two people",
                              "Alarm at 8:00: Feedback day"}},
                   {"notes", json::array()}},
              json{{"heading", "Saturday, December 19"},
                   {"items", {"Mission: A lighter day: tidy up", "Task: Reply to email"}},
                   {"notes", json::array()}}})}};
}

// The Calendar's surface around one review widget, at the page's reading width.
QWidget* shot_surface(QWidget* inner, int width) {
    auto* frame = new QWidget();
    frame->setObjectName(QStringLiteral("shotSurface"));
    gui::theme::palettes::set_stylesheet(frame, gui::calendar_view::calendar_qss() +
                                                    QStringLiteral("QWidget#shotSurface { background: #151922; }"));
    auto* col = new QVBoxLayout(frame);
    col->setContentsMargins(18, 18, 18, 18);
    col->addWidget(inner);
    frame->resize(width, 10);
    frame->adjustSize();
    frame->resize(width, frame->sizeHint().height());
    return frame;
}

class ShotClients : public planning::PlanningClients {
public:
    std::optional<planning::ConnectedApp> get(std::string_view) const override { return std::nullopt; }
    std::vector<planning::ConnectedApp> list_clients() const override { return {}; }
    std::pair<planning::ConnectedApp, std::string> register_client(const std::string&, const std::string&,
                                                                   const std::string&,
                                                                   const std::vector<std::string>&) override {
        return {};
    }
    std::optional<planning::ConnectedApp> set_planning(std::string_view, bool) override { return std::nullopt; }
    std::optional<planning::ConnectedApp> set_plans_without_asking(std::string_view, bool) override {
        return std::nullopt;
    }
};

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("plan-review-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!start_display(session, "1280x900x24", "plan review")) return 77;

    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    gui::theme::stylesheets::compose_app_stylesheet(&config);

    const json plan = shot_plan();
    {
        gui::surfaces::CapsuleOptions o;
        o.action_label = QStringLiteral("Review");
        o.secondary_label = QStringLiteral("Later");
        o.duration_ms = 0;
        auto* capsule = gui::surfaces::show_capsule(
            review::headline(plan) + QStringLiteral(". Nothing changes until you say yes."), o);
        if (capsule) {
            settle(900);
            save_window(capsule, QStringLiteral("plan-notice"));
            capsule->dismiss();
            settle(400);
        } else {
            ++failures();
        }
    }
    auto shoot = [](QWidget* inner, int width, const QString& name) {
        QWidget* surface = shot_surface(inner, width);
        surface->show();
        settle(300);
        surface->resize(width, surface->heightForWidth(width) > 0 ? surface->heightForWidth(width)
                                                                    : surface->sizeHint().height());
        settle(200);
        save_window(surface, name);
        delete surface;
    };
    shoot(new review::WaitingLine(plan, {}), 760, QStringLiteral("plan-waiting-line"));
    shoot(new review::PlanReviewCard(plan), 760, QStringLiteral("plan-review-waiting"));
    review::CardOptions applied;
    applied.state = review::APPLIED;
    json went_in = plan;
    went_in["auto"] = true;
    shoot(new review::PlanReviewCard(went_in, applied), 760, QStringLiteral("plan-review-applied-folded"));
    review::CardOptions undone;
    undone.state = review::UNDONE;
    undone.notes = {"You had finished \"Outline the post\" since, so it stays on Thursday."};
    shoot(new review::PlanReviewCard(plan, undone), 760, QStringLiteral("plan-review-undone"));

    planning::ConnectedApp app_record{planning::PlanningClient{"cl_1", "Agent access (Claude Code)", true, false},
                                      "agent"};
    shoot(review::planning_switches(std::make_shared<ShotClients>(), app_record, {}), 560,
          QStringLiteral("plan-switches"));
    return finish("plan review");
}
