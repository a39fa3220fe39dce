// Screenshots of the search palette and the keyboard shortcuts card on a
// private X display with openbox, written to <build>/screenshots/:
// palette-all (the palette just opened over the window, a few captures,
// a reminder, a template and chat lines in the stores), palette-query
// (after typing "go ca") and shortcuts-card.  Exits 77 (skipped) where
// Xvfb or openbox is missing.
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include "ai/conversation_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/brain_dump_store.h"
#include "data/preset_stores.h"
#include "data/reminders.h"
#include "fakes/frame_parts.h"
#include "fakes/page_links.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/palette/palette_index.h"
#include "gui/window/palette/window_keys.h"
#include "gui/theme/palettes.h"
#include "gui/theme/typography.h"

using namespace orvane;
using namespace orvane::gui;
using orvane::test::shots::settle;

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("palette");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!orvane::test::shots::start_display(session, "1600x1000x24", "palette")) return 77;

    QApplication app(argc, argv);
    theme::typography::load_app_fonts();
    app.setFont(theme::typography::app_default_font());
    const std::string dir = home.path().toStdString();
    ConfigManager config(dir + "/config.json", default_config());
    theme::palettes::apply(&config);
    BrainDumpStore captures(dir + "/brain_dump.json");
    ReminderStore reminders(dir + "/reminders.json");
    MissionTemplateStore templates(dir + "/templates.json");
    ai::ConversationStore chat(dir + "/conversation.json");
    captures.add("Look into a standing desk for the home office", "idea");
    captures.add("Email Priya the slides before Thursday's review", "task");
    reminders.add({.content = "Call the dentist about moving the appointment", .fire_at = 2e9});
    templates.add("Deep work morning", "Two long blocks on the thesis");
    chat.add("user", "help me plan the afternoon around the 3pm call");

    dashboard::WindowStores stores;
    stores.brain_dump_store = &captures;
    stores.reminder_store = &reminders;
    stores.template_store = &templates;
    stores.conversation = &chat;
    dashboard::Dashboard window(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, stores, orvane::test::placeholder_pages());
    test::TemplatesSeen templates_seen;
    templates_seen.attach(window);
    window.move(20, 20);
    window.resize(1280, 800);
    window.show_and_raise();
    settle(900);

    palette::open_command_palette(window);
    palette::CommandPalette* p = palette::palette_of(window);
    settle(600);
    const QRect area = window.frameGeometry();
    orvane::test::shots::save_area(area, QStringLiteral("palette-all"));
    p->input()->setText(QStringLiteral("go ca"));
    settle(400);
    orvane::test::shots::save_area(area, QStringLiteral("palette-query"));
    p->input()->setText(QStringLiteral("agent"));
    settle(400);
    orvane::test::shots::save_area(area, QStringLiteral("palette-agent"));
    // What a person types: the best match first, no internal codes.
    p->input()->setText(QStringLiteral("block youtube.com"));
    settle(400);
    orvane::test::shots::save_area(area, QStringLiteral("palette-block-a-site"));
    p->input()->setText(QStringLiteral("dark mode"));
    settle(400);
    orvane::test::shots::save_area(area, QStringLiteral("palette-dark-mode"));
    p->input()->setText(QStringLiteral("zzqx"));
    settle(400);
    orvane::test::shots::save_area(area, QStringLiteral("palette-no-matches"));
    p->hide();
    settle(300);

    QTimer::singleShot(600, [] {
        if (QWidget* card = QApplication::activeModalWidget()) {
            orvane::test::shots::save_window(card, QStringLiteral("shortcuts-card"));
            card->close();
        } else {
            std::printf("the shortcuts card did not open\n");
            ++orvane::test::shots::failures();
        }
    });
    palette::show_shortcuts_help(window);
    settle(300);
    window.hide();
    return orvane::test::shots::finish("palette");
}
