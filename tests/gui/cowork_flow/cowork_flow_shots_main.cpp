// Screenshots of co-working, calm down and the planned blocks' capsules on a
// private X display with openbox, written to <build>/screenshots/:
// cowork-session (the main window with the header's timer pill naming the
// session, beside the companion window's banner), calm-down-quiet-until
// (the "Quiet until" notice and the grounding line), blocks-started-notice
// and blocks-ask.  Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QDateTime>
#include <QScreen>

#include "ai/conversation_store.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/cowork.h"
#include "data/day_records.h"
#include "data/mission_store.h"
#include "data/time_blocks.h"
#include "data/timers.h"
#include "fakes/ui_ports.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/scripted_day_lines.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/companion_chat/cowork_flow/calm_down.h"
#include "gui/companion_chat/cowork_flow/cowork_flow.h"
#include "gui/companion_chat/cowork_forms/calm_down_dialog.h"
#include "gui/companion_chat/cowork_forms/cowork_start_dialog.h"
#include "gui/companion_chat/cowork_forms/duration_picker.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/day/today/planned_blocks.h"
#include "gui/day/today/today_tab.h"

namespace {

using namespace orvane;
namespace shots = orvane::test::shots;
namespace cf = orvane::gui::cowork_flow;

// The newest capsule, once it has glided in.
void shoot_capsule(const QString& name) {
    shots::settle(700);
    const auto stack = gui::surfaces::capsule_stack();
    if (stack.empty()) {
        std::printf("no capsule for %s\n", qPrintable(name));
        ++shots::failures();
        return;
    }
    gui::surfaces::DesktopCapsule* c = stack.back();
    shots::save_area(c->frameGeometry().adjusted(-24, -18, 24, 24), name);
    c->dismiss();
    shots::settle(400);
}

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("cowork-flow-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!shots::start_display(session, "1920x1080x24", "co-working")) return 77;

    QApplication app(argc, argv);
    const std::string folder = home.path().toStdString();
    ConfigManager config(folder + "/config.json", default_config());
    shots::product_look(app, config);
    CoworkStore cowork(folder + "/cowork.json");
    TimerStore timers(folder + "/timers.json");
    ai::ConversationStore conversation(folder + "/conversation.json");
    MissionStore missions(folder + "/missions.json");
    DailyMission day;
    day.date = today_str();
    day.main_goal = "Write the quarterly report";
    for (const char* title : {"Pull the numbers", "Draft the summary", "Send it to Dana"}) {
        Task t;
        t.title = title;
        day.tasks.push_back(t);
    }
    missions.set_mission(day);

    gui::dashboard::WindowStores stores;
    stores.cowork_store = &cowork;
    stores.timer_store = &timers;
    stores.conversation = &conversation;
    stores.mission_store = &missions;
    gui::dashboard::PageBuilders pages = orvane::test::placeholder_pages();
    pages.today = [](gui::dashboard::Dashboard& w) { return gui::today::make_today_tab(w); };
    // The program's own ports, with the two forms answered as the person
    // would: a 25-minute report, then half an hour's quiet.
    orvane::test::AnsweredDialogs ports;
    ports.answer = [](QDialog& d) {
        if (auto* start = qobject_cast<gui::cowork_forms::CoworkStartDialog*>(&d)) {
            start->intent_input()->setText(QStringLiteral("Write the report"));
            start->duration()->spin_box()->setValue(25);
            start->suggestions_box()->setChecked(false);
            return int(QDialog::Accepted);
        }
        if (auto* calm = qobject_cast<gui::cowork_forms::CalmDownDialog*>(&d)) {
            calm->duration()->spin_box()->setValue(30);
            calm->text_input()->setPlainText(QStringLiteral("too many emails"));
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    };
    gui::dashboard::Dashboard window(ports, orvane::test::bare_frame(), &config, true, stores, std::move(pages));
    window.setGeometry(24, 40, 1460, 760);
    window.show();
    shots::settle(800);
    orvane::test::FakeUiPorts chat_ui;
    gui::chat::ChatWidget chat(chat_ui, config, &conversation);
    window.set_chat_widget(&chat);

    auto lines = std::make_shared<test::ScriptedDayLines>();
    lines->answer("intro", "Right here with you. Start with the numbers section; I'll keep quiet until you need me.");
    lines->answer("grounding", "Breathe out slowly. The emails will keep. I'll be here when you're back.");

    cf::FlowSeams seams;
    seams.lines = [lines] { return std::static_pointer_cast<ai::DayLines>(lines); };
    cf::CoworkFlow* flow = cf::install_cowork_flow(window, seams);
    flow->open_cowork_dialog();
    shots::settle(2500);
    shots::save_area(window.frameGeometry().united(chat.frameGeometry()).adjusted(-8, -8, 8, 8),
                     QStringLiteral("cowork-session"));
    flow->on_cowork_chat_end_requested(false);
    shots::settle(800);
    conversation.clear();

    cf::CalmSeams calm_seams;
    calm_seams.lines = seams.lines;
    cf::CalmDown* calm = cf::install_calm_down(window, nullptr, calm_seams);
    window.activateWindow();
    window.raise();
    shots::settle(500);
    calm->open_calm_down_dialog();
    shots::settle(1500);
    shots::save_area(window.frameGeometry().united(chat.frameGeometry()).adjusted(-8, -8, 8, 8),
                     QStringLiteral("calm-down-quiet-until"));
    chat.hide();

    // The planned blocks at their set time, on a clock at a fixed morning.
    {
        ManualClock clock;
        clock.set_local(QDateTime(QDate(2026, 3, 27), QTime(8, 50)));
        ScopedClock use(clock);
        const std::string today = "2026-03-27";
        const auto at = [](int h, int m) {
            return static_cast<double>(QDateTime(QDate(2026, 3, 27), QTime(h, m)).toMSecsSinceEpoch()) / 1000.0;
        };
        const json plan = json::array({{{"label", "Write"}, {"minutes", 50}}, {{"label", "Review"}, {"minutes", 25}}});
        gui::today::PlannedBlocks::Parts p;
        p.config = &config;
        p.has_monitor = [] { return true; };
        p.arm = [&config, today](const json& blocks, bool) {
            config.update([&](json& tree) {
                tree["state"][ACTIVE_KEY] = true;
                tree["state"][BLOCKS_KEY] = clean_blocks(blocks);
                tree["state"][DATE_KEY] = today;
            });
            return static_cast<int>(blocks.size());
        };
        p.cancel = [&config](const std::string&) {
            config.update([](json& tree) { tree["state"][ACTIVE_KEY] = false; });
        };
        p.capsule = [](const gui::today::BlocksCapsule& c) {
            gui::surfaces::CapsuleOptions o;
            o.duration_ms = c.duration_ms;
            o.action_label = QString::fromStdString(c.action);
            o.secondary_label = QString::fromStdString(c.secondary);
            return gui::surfaces::show_capsule(QString::fromStdString(c.text), o) != nullptr;
        };
        auto blocks = std::make_shared<gui::today::PlannedBlocks>(p);
        blocks->set_self(blocks);

        set_planned(config, today, plan);
        set_start_at(config, today, 9, 0, at(8, 50));
        blocks->check(at(9, 7));
        shoot_capsule(QStringLiteral("blocks-started-notice"));

        config.update([](json& tree) { tree["state"][ACTIVE_KEY] = false; });
        set_planned(config, today, plan);
        set_start_at(config, today, 9, 0, at(8, 50));
        bool in_session = true;
        p.hold = [&in_session] {
            gui::today::BlocksHold h;
            h.cowork = in_session;
            return h;
        };
        *blocks = gui::today::PlannedBlocks(p);
        blocks->set_self(blocks);
        blocks->check(at(9, 0));
        in_session = false;
        blocks->check(at(9, 30));  // the session ended meanwhile: it asks
        shoot_capsule(QStringLiteral("blocks-ask"));
    }
    return shots::finish("co-working");
}
