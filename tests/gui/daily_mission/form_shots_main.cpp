// Screenshots of the Start your day form on a private X display with
// openbox, written to <build>/screenshots/form-*.png: the intent step
// embedded and in a gate window, the count line's promise, the review step
// in the morning, the planned, next (gate holding), later and edit states,
// the smaller-version card, the rules list and the fully-local notice.
// Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QDialog>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/private_home.h"
#include "fakes/scripted_engine.h"
#include "fakes/ui_ports.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/day/daily_mission/mission_form.h"
#include "gui/day/daily_mission/mission_workers.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/typography.h"

namespace {

using namespace orvane;
namespace dm = orvane::gui::daily_mission;

using orvane::test::shots::settle;

bool wait_for(const std::function<bool()>& pred, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        settle(20);
    }
    return true;
}

json task(const std::string& title, const std::string& id = {}, const std::string& status = {}) {
    json t{{"title", title}, {"priority", "medium"}, {"estimated_minutes", 30}};
    if (!id.empty()) t["id"] = id;
    if (!status.empty()) t["status"] = status;
    return t;
}

json rule(const std::string& type, const std::string& pattern, const std::string& action, json words = json::array()) {
    return json{{"type", type}, {"pattern", pattern}, {"allowed_if_keywords", std::move(words)}, {"action", action}};
}

json day(json tasks) {
    return json{{"id", "day-1"},
                {"date", "2026-12-15"},
                {"status", "active"},
                {"main_goal", "Ship the quarterly deck to the board"},
                {"why", "I told the team it'd be done by Friday"},
                {"source_text", "Ship the quarterly deck to the board"},
                {"energy_level", 6},
                {"coaching_preferences", "direct"},
                {"strictness", "medium"},
                {"suggested_focus_minutes", 50},
                {"tasks", std::move(tasks)},
                {"distraction_rules", json::array({rule("website", "youtube.com", "nudge", {"tutorial"})})}};
}

// The page around an embedded form: a scroll area as the day page has.
struct Page {
    orvane::test::FakeUiPorts ports;
    QWidget window;
    QScrollArea* scroll = nullptr;
    dm::MissionForm* form = nullptr;
    explicit Page(dm::MissionFormOptions options, int height = 1100) {
        window.setObjectName(QStringLiteral("dayPageStandIn"));
        window.setWindowTitle(QStringLiteral("Orvane"));
        auto* v = new QVBoxLayout(&window);
        v->setContentsMargins(24, 24, 24, 24);
        scroll = new QScrollArea(&window);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        options.embedded = true;
        form = new dm::MissionForm(ports, std::move(options));
        scroll->setWidget(form);
        v->addWidget(scroll);
        window.resize(820, height);
        window.move(20, 20);
        window.show();
    }
};

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("form-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!orvane::test::shots::start_display(session, "1600x2000x24", "form")) return 77;

    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    gui::theme::stylesheets::compose_app_stylesheet(&config);
    auto engine = std::make_shared<orvane::test::ScriptedEngine>();

    const auto save = [&](const QRect& global, const QString& name) {
        settle(400);
        orvane::test::shots::save_area(global, name);
    };
    const auto whole = [&](QWidget* w, const QString& name) { save(w->frameGeometry(), name); };
    const auto part = [&](QWidget* w, const QString& name, int pad = 12) {
        save(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).adjusted(-pad, -pad, pad, pad), name);
    };
    const std::string intent =
        "Finish the homepage copy and send it to Sam. Make 10 sales calls from the new list, and keep off YouTube "
        "unless it's the Figma tutorial.";

    {  // The intent step embedded, as Start your day shows it.
        Page page({.ai_engine = engine, .allow_skip = true});
        page.form->intent_input()->setPlainText(QStringLiteral("Finish the homepage and call Ana"));
        page.form->intent_energy()->setValue(6);
        whole(&page.window, QStringLiteral("form-intent-embedded"));
    }
    {  // The form in its own window, as a gate, untouched.
        orvane::test::FakeUiPorts ports;
        dm::MissionForm form(ports, {.ai_engine = engine, .is_gate = true});
        form.setWindowTitle(form.window_title());
        form.resize(720, 760);
        form.move(20, 20);
        form.show();
        whole(&form, QStringLiteral("form-intent-gate"));
    }
    {  // A long intent: the count line promises to read all of it.
        Page page({.ai_engine = engine, .allow_skip = true}, 900);
        page.form->intent_input()->setPlainText(QString::fromStdString(intent + " " + intent));
        whole(&page.window, QStringLiteral("form-count-promise"));
    }
    {  // The review step after a parse, in the morning, in its window.
        engine->answer("parse", json{{"main_goal", "Finish the homepage copy and make 10 sales calls"},
                                     {"tasks", json::array({task("Finish the homepage copy"),
                                                            task("Send the homepage copy to Sam for a read"),
                                                            task("Make 10 sales calls from the new list")})},
                                     {"distraction_rules",
                                      json::array({rule("website", "youtube.com", "nudge", {"figma", "tutorial"})})},
                                     {"strictness", "medium"},
                                     {"suggested_focus_minutes", 45},
                                     {"coaching_preferences", "gentle"}});
        orvane::test::FakeUiPorts ports;
        dm::MissionForm form(ports, {.ai_engine = engine});
        form.setWindowTitle(form.window_title());
        form.resize(760, 1150);
        form.move(20, 20);
        form.show();
        form.intent_input()->setPlainText(QString::fromStdString(intent));
        form.intent_energy()->setValue(7);
        form.suggest_for_me();
        if (!wait_for([&] { return form.current_step() == 1 && !form.parse_running(); })) {
            std::printf("the parse did not come back\n");
            ++orvane::test::shots::failures();
        }
        whole(&form, QStringLiteral("form-review-morning"));
    }
    {  // A planned morning: the plan summary on top.
        Page page({.ai_engine = engine,
                   .allow_skip = true,
                   .planned_mission = day(json::array({task("Outline the deck", "p1", "done"),
                                                       task("Pull the sales numbers", "p2"),
                                                       task("Draft the summary slide", "p3"),
                                                       task("Review Sam's appendix", "p4"),
                                                       task("Rehearse once", "p5"), task("Send to the board", "p6"),
                                                       task("Book the room", "p7"),
                                                       task("Print handouts", "p8")}))},
                  1900);
        whole(&page.window, QStringLiteral("form-planned"));
    }
    {  // A next mission with an empty list: the gate holds the button.
        Page page({.ai_engine = engine, .next_mission = true}, 1500);
        page.form->intent_input()->setPlainText(QStringLiteral("Clear the inbox before six"));
        page.form->write_tasks_myself();
        whole(&page.window, QStringLiteral("form-next-gate"));
    }
    {  // A mission written on a day already under way.
        Page page({.ai_engine = engine}, 1500);
        page.form->intent_input()->setPlainText(QStringLiteral("Prepare for tomorrow's demo"));
        page.form->write_tasks_myself();
        page.form->new_task_input()->setText(QStringLiteral("Run the demo script once"));
        page.form->add_task_from_field();
        whole(&page.window, QStringLiteral("form-later"));
    }
    {  // Edit mission.
        Page page({.ai_engine = engine,
                   .existing_mission = day(json::array({task("Outline the deck", "t1", "completed"),
                                                        task("Pull the sales numbers", "t2")}))},
                  1500);
        whole(&page.window, QStringLiteral("form-edit"));
    }
    {  // The smaller version on a drained day.
        engine->answer("downscale",
                       json{{"revised_goal", "Get the homepage copy to a first draft"},
                            {"reasoning", "A rough draft is real progress on a day like this."},
                            {"revised_tasks", json::array({task("Write the headline and first section")})}});
        Page page({.ai_engine = engine}, 1500);
        page.form->intent_input()->setPlainText(QString::fromStdString(intent));
        page.form->write_tasks_myself();
        page.form->review_energy()->setValue(2);
        page.form->offer_downscale();
        if (!wait_for([&] { return page.form->downscale_card()->isVisible(); })) {
            std::printf("no smaller version\n");
            ++orvane::test::shots::failures();
        }
        page.scroll->ensureWidgetVisible(page.form->downscale_card(), 0, 200);
        settle(200);
        part(page.form->downscale_card()->parentWidget(), QStringLiteral("form-smaller-version"), 0);
    }
    {  // The rules list with typed rules.
        Page page({.ai_engine = engine}, 1500);
        page.form->intent_input()->setPlainText(QStringLiteral("Write the report"));
        page.form->write_tasks_myself();
        for (const auto& [text, action] : {std::pair{"https://www.YouTube.com/watch?v=1", 0},
                                           std::pair{"Notepad.EXE", 1}, std::pair{"news sites", 0},
                                           std::pair{"reddit", 1}}) {
            page.form->new_distraction_input()->setText(QString::fromUtf8(text));
            page.form->distraction_action()->setCurrentIndex(action);
            page.form->add_distraction_manual();
        }
        page.form->new_distraction_input()->setText(QStringLiteral("twitch.tv"));
        page.form->rules_list()->setCurrentRow(1);
        page.scroll->ensureWidgetVisible(page.form->rules_list(), 0, 200);
        settle(200);
        QWidget* list = page.form->rules_list();
        const QPoint top = list->mapToGlobal(QPoint(0, -40));
        save(QRect(top, QSize(list->width(), list->height() + 140)).adjusted(-12, 0, 12, 0),
             QStringLiteral("form-rules"));
    }
    {  // Fully local mode: Suggest tasks says why it cannot.
        settings::privacy_mode.set(config, "fully_local");
        engine->set_config(&config);
        Page page({.ai_engine = engine}, 1200);
        page.ports.real_boxes = true;  // the alert is the shot
        page.form->intent_input()->setPlainText(QStringLiteral("Write the report"));
        page.form->write_tasks_myself();
        QTimer::singleShot(700, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box) {
                std::printf("no alert\n");
                ++orvane::test::shots::failures();
                return;
            }
            const QRect around = box->frameGeometry().united(page.window.frameGeometry().intersected(
                box->frameGeometry().adjusted(-160, -120, 160, 120)));
            save(around, QStringLiteral("form-fully-local-alert"));
            box->accept();
        });
        page.form->suggest_subtasks();
        engine->set_config(nullptr);
    }

    {  // No model set up: Suggest tasks says so under the tasks and names both ways out.
        engine->set_can_serve(false);
        Page page({.ai_engine = engine}, 1200);
        page.form->intent_input()->setPlainText(QStringLiteral("Write the report"));
        page.form->write_tasks_myself();
        page.form->suggest_subtasks();
        page.scroll->ensureWidgetVisible(page.form->no_new_tasks_note(), 0, 200);
        settle(200);
        whole(&page.window, QStringLiteral("form-suggest-no-model"));
        engine->set_can_serve(true);
    }

    dm::wait_for_live_workers();
    return orvane::test::shots::finish("form");
}
