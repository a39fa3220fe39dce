// Screenshots of the interventions on a private X display with openbox:
// the nudge card's chat, the block warning and closed cards, the self-care
// break (normal and compact), today's learned entries, the custom rules
// list and the block behaviour card in each mode, written to
// <build>/screenshots/.  Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

#include "ai/ai_engine.h"
#include "ai/profile_store.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "data/mission_store.h"
#include "fakes/scripted_engine.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/private_home.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "gui/nudges/block_behavior_card/block_behavior_card.h"
#include "gui/nudges/block_countdown/block_countdown.h"
#include "gui/nudges/learned_rules/learned_rules.h"
#include "gui/nudges/overlay/nudge_chat.h"
#include "gui/nudges/overlay/overlay_window.h"
#include "gui/nudges/self_care_overlay/self_care_overlay.h"
#include "gui/theme/motion.h"
#include "gui/theme/typography.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui;
namespace fit = orvane::gui::overlay_fit;

using namespace orvane::test::shots;

int main(int argc, char** argv) {
    test::PrivateHome home("iv-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    const std::string why = session.start({.window_manager = true, .screen = "1920x1080x24", .white_root = true});
    if (!why.empty()) {
        std::printf("intervention screenshots skipped: %s\n", why.c_str());
        return 77;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    open_folder();

    QApplication app(argc, argv);
    theme::motion::set_reduce_motion(true);
    const std::string root = home.path().toStdString();
    ConfigManager config(root + "/config.json");
    product_look(app, config);
    MissionStore missions(root + "/data/missions.json");
    ai::ProfileStore profiles(root + "/data/profile.json");

    // The chat on a nudge card.
    {
        auto engine = std::make_shared<test::ScriptedEngine>();
        engine->answer("chat", json{{"reply", "Fair enough. Want me to hold nudges on Figma for the next hour while "
                                              "you finish the mockups?"},
                                    {"changes", json::array({json{{"action", "add_task"},
                                                                  {"title", "Finish the mockups"}}})}});
        overlay::CardInputs in;
        in.message = QStringLiteral("Figma has been up for 25 minutes and today's mission is the quarterly report.");
        in.severity = QStringLiteral("warn");
        in.read_reply = [](const json&) { return std::optional<json>(); };
        in.config = &config;
        in.apply_changes = [](const json&) {};
        in.reason = json{{"v", 2}, {"kind", "mission_drift"}, {"app", "figma"}};
        orvane::test::FakeUiPorts card_ui;
        QPointer<overlay::OverlayWindow> card = new overlay::OverlayWindow(card_ui, in);
        card->show();
        settle(600);
        auto* chat = overlay::NudgeChat::enter(card, engine);
        settle(200);
        chat->field()->setText(QStringLiteral("The report needs the new mockups, so Figma is part of it"));
        chat->send();
        settle(800);
        save_window(card, "nudge-chat");
        delete card.data();
        settle(100);
    }

    // The block warning and the closed card, through the driver.
    {
        ManualClock clock;
        ScopedClock on_clock(clock);
        // The desktop as it is, but with the game running in the process list.
        os::fake::FakeProcesses processes;
        processes.add(100, "steam.exe");
        os::Platform platform = os::native_platform();
        platform.processes = &processes;
        os::Platform* before = os::set_platform(&platform);
        // The reminder capsules are not part of these pictures.
        orvane::test::FakeUiPorts ui;
        std::vector<QPointer<overlay::OverlayWindow>> cards;
        block_countdown::DriverParts parts;
        parts.kill = [](const std::string&) { return KillResult{1, 0, 0}; };
        parts.show_card = [&](const QString& m, const QString& s, const json& r) {
            overlay::CardInputs in;
            in.message = m;
            in.severity = s;
            in.reason = r;
            in.read_reply = [](const json&) { return std::optional<json>(); };
            auto* c = new overlay::OverlayWindow(ui, in);
            c->show();
            cards.emplace_back(c);
        };
        auto ctl = std::make_shared<block_modes::BlockController>([&clock] { return clock.now(); });
        config.update([](json& t) { t["apps"]["blocked"] = json::array({"steam"}); });
        block_countdown::MonitorView view;
        view.active_rules = [&config] { return rules::Scheduler(config).get_active_rules(); };
        block_countdown::BlockCountdownDriver driver(ctl, config, ui, view, parts);
        block_modes::BlockRequest r;
        r.key = "steam";
        r.app = "steam.exe";
        r.target = "steam";
        r.kind = "blocked_app";
        r.label = "Steam";
        r.settings = block_modes::settings_from_config(config);
        r.now = clock.now();
        ctl->request(r);
        driver.tick();
        settle(700);
        if (!cards.empty() && cards.back()) save_window(cards.back(), "block-warning");
        for (auto& c : cards)
            if (c) delete c.data();
        cards.clear();
        clock.advance(301);
        driver.tick();
        settle(700);
        if (!cards.empty() && cards.back()) save_window(cards.back(), "block-closed");
        for (auto& c : cards)
            if (c) delete c.data();
        settle(100);
        os::set_platform(before);
    }

    // The self-care break, then the compact one.
    orvane::test::FakeUiPorts self_care_ui;
    for (const auto& [name, height] : {std::pair{"self-care", 0}, std::pair{"self-care-compact", 700}}) {
        if (height) fit::force_rect(QRect(0, 0, 1920, height));
        QPointer<self_care::SelfCareOverlay> card = new self_care::SelfCareOverlay(self_care_ui, QStringLiteral("posture"));
        fit::force_rect(std::nullopt);
        card->show_overlay();
        settle(700);
        save_window(card, name);
        if (card) card->later();
        settle(200);
    }

    // Today's learned entries and the custom rules list.
    {
        DailyMission m;
        m.main_goal = "Quarterly report";
        missions.set_mission(m);
        missions.add_today_allowlist("youtube.com", "the tutorial for the charts", "Chart tutorial for the report");
        missions.add_today_allowlist("figma", "mockups are part of it", "Mockups for the report");
        profiles.add_permanent_allowlist("stripe", "I always work on Stripe", "Client work, always fine");
        profiles.add_permanent_allowlist("notion", "notes", "");
        orvane::test::FakeUiPorts ui;
        learned_rules::LearnedRules lr(ui, learned_rules::Services{.missions = &missions, .profiles = &profiles});
        QPointer<QDialog> dlg = lr.show_learned_today_popup(false);
        settle(400);
        if (dlg) save_window(dlg, "learned-today");
        if (dlg) dlg->close();
        QWidget host;
        host.setObjectName(QStringLiteral("customRulesHost"));
        host.resize(560, 220);
        auto* v = new QVBoxLayout(&host);
        auto* list = new QVBoxLayout();
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(6);
        v->addLayout(list);
        v->addStretch(1);
        lr.set_custom_rules_container(list);
        lr.refresh_custom_rules_list();
        host.show();
        settle(300);
        save_widget(&host, "custom-rules");
    }

    // The block behaviour card in each mode.
    for (const char* mode : {"warn_first", "close_now", "never_close"}) {
        config.update([mode](json& t) { t["settings"]["block_behavior"] = mode; });
        std::unique_ptr<block_behavior::BlockBehaviorCard> card(block_behavior::build_block_behavior_card(config, {}));
        card->resize(620, card->sizeHint().height());
        card->show();
        settle(200);
        save_widget(card.get(), (std::string("block-behaviour-") + mode).c_str());
    }

    std::printf("intervention screenshots in %s (%d failures)\n", qPrintable(out_dir()), failures());
    return failures() == 0 ? 0 : 1;
}
