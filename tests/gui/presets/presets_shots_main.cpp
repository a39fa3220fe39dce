// Screenshots of the saved mission setups and the small day surfaces on a
// private X display with openbox, written to <build>/screenshots/:
// autocomplete-pill (over a window the person types in), templates,
// templates-empty, profiles, form-window-gate, welcome-back-banner and
// start-mission-choice.  Exits 77 (skipped) where Xvfb or openbox is
// missing.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/day_records.h"
#include "data/preset_stores.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "gui/day/autocomplete_confirm/autocomplete_confirm.h"
#include "gui/day/daily_mission/mission_prompt.h"
#include "gui/day/presets/focus_profiles_dialog.h"
#include "gui/day/presets/mission_templates_dialog.h"
#include "gui/day/start_mission_choice/start_mission_choice.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace {

using namespace orvane;
namespace shots = orvane::test::shots;
namespace pr = orvane::gui::presets;

void shoot_dialog(QWidget& d, const QString& name) {
    d.move(60, 40);
    d.show();
    shots::settle(300);
    shots::save_window(&d, name);
    d.hide();
}

DailyMission sample_today() {
    DailyMission d;
    d.main_goal = "Ship the release notes and close the two open review threads";
    d.why = "The release goes out on Thursday";
    for (const char* title : {"Draft the notes", "Review PR 412", "Answer the design thread"}) {
        Task t;
        t.title = title;
        d.tasks.push_back(t);
    }
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("presets-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!shots::start_display(session, "1280x800x24", "presets")) return 77;

    QApplication app(argc, argv);
    const std::string folder = home.path().toStdString();
    ConfigManager config(folder + "/config.json", default_config());
    shots::product_look(app, config);

    // The pill over a window the person is typing in.
    {
        QWidget backdrop;
        backdrop.setObjectName(QStringLiteral("shotBackdrop"));
        gui::theme::palettes::set_stylesheet(
            &backdrop, QStringLiteral("QWidget#shotBackdrop { background: %1; }").arg(QString::fromLatin1(gui::theme::BG_CARD)));
        auto* col = new QVBoxLayout(&backdrop);
        auto* editor = new QLineEdit(&backdrop);
        editor->setText(QStringLiteral("Notes for the release: the sync fix, the new"));
        col->addStretch(1);
        col->addWidget(editor);
        col->addStretch(3);
        backdrop.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        backdrop.show();
        editor->setFocus();
        shots::settle(400);
        gui::autocomplete_confirm::ask(QStringLiteral("t1"), QStringLiteral("Draft the release notes for 2.4"));
        gui::autocomplete_confirm::AutoCompleteConfirm* pill = gui::autocomplete_confirm::current_prompt();
        shots::settle(600);
        if (pill) {
            shots::settle_still(pill);
            shots::save_area(pill->frameGeometry().adjusted(-24, -18, 24, 24), QStringLiteral("autocomplete-pill"));
            pill->not_yet_button()->click();
        }
        shots::settle(400);
    }

    MissionTemplateStore templates(folder + "/data/mission_templates.json");
    FocusProfileStore profiles(folder + "/data/focus_profiles.json");
    {
        pr::MissionTemplatesDialog empty(&templates);
        empty.resize(600, 460);
        shoot_dialog(empty, QStringLiteral("templates-empty"));
    }
    {
        const auto triage = templates.add("Email triage", "Get the inbox to zero and answer what needs me", "",
                                          {{{"title", "Sort"}, {"estimated_minutes", 15}}});
        templates.add("Friday wrap-up", std::string("Close the week: review what shipped, write the Friday update for "
                                                    "the team, plan Monday's first hour and tidy the project board so "
                                                    "nothing waits over the weekend and the next week starts calm"));
        templates.add("Deep writing morning", "Two hours on the book chapter, phone in the other room");
        templates.mark_used(triage.id);
        templates.mark_used(triage.id);
        pr::MissionTemplatesDialog d(&templates, sample_today());
        d.resize(620, 560);
        shoot_dialog(d, QStringLiteral("templates"));
    }
    {
        const auto deep = profiles.add("Deep work", json{{"mission_goal", "Ship the release notes"},
                                                         {"blocked_apps", json::array({"steam", "discord", "slack"})},
                                                         {"blocked_sites", json::array({"news.example"})},
                                                         {"blocked_categories", json::array({"social", "video"})}});
        profiles.add("Admin morning", json{{"moderated_apps", json::array({"slack"})},
                                           {"moderated_sites", json::array({"mail.example", "chat.example"})}});
        profiles.add("Open evening");
        profiles.mark_used(deep.id);
        pr::FocusProfilesDialog d(&profiles, [] { return json::object(); });
        d.resize(640, 560);
        shoot_dialog(d, QStringLiteral("profiles"));
    }
    {
        orvane::test::FakeUiPorts ports;
        gui::daily_mission::DailyMissionPrompt gate(ports, nullptr, nullptr, QStringLiteral("Finish the grant proposal draft"),
                                                    nullptr, true);
        shoot_dialog(gate, QStringLiteral("form-window-gate"));
    }
    {
        QWidget holder;
        holder.setObjectName(QStringLiteral("shotHolder"));
        gui::theme::palettes::set_stylesheet(
            &holder, QStringLiteral("QWidget#shotHolder { background: %1; }").arg(QString::fromLatin1(gui::theme::BG_CARD)));
        auto* col = new QVBoxLayout(&holder);
        col->setContentsMargins(20, 20, 20, 20);
        col->addWidget(new gui::daily_mission::WelcomeBackBanner(
            json{{"main_goal", "Ship the release notes and close the two open review threads"}}, &holder));
        holder.resize(760, 130);
        shoot_dialog(holder, QStringLiteral("welcome-back-banner"));
    }
    {
        gui::start_mission_choice::StartMissionChoice choice(
            QStringLiteral("Finish the grant proposal draft and clear my inbox"));
        shoot_dialog(choice, QStringLiteral("start-mission-choice"));
    }
    return shots::finish("presets");
}
