// Screenshots of the main window's About me page (empty and filled) and its
// Companion tab (the greeting, a reply whose change was applied, and one
// with a change that did not land) on a private X display with openbox, in
// the product's look, over the OS layer's fake and a scripted engine.
// Written to <build>/screenshots/; exits 77 (skipped) without a display.
#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWindow>

#include "ai/action_log.h"
#include "ai/conversation_store.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/scripted_engine.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/companion_chat/companion_pages/about_me.h"
#include "gui/companion_chat/companion_pages/companion_tab.h"
#include "gui/window/dashboard/dashboard.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui;
namespace shots = orvane::test::shots;

namespace {

void show_page(dashboard::Dashboard& w, const char* page) {
    w.switch_to_tab(QString::fromLatin1(page));
    w.show();
    w.raise();
    w.activateWindow();
    for (int i = 0; i < 50 && !(w.windowHandle() && w.windowHandle()->isExposed()); ++i) shots::settle(100);
    shots::settle(600);
}

// The turn's end, then the dispatcher's toasts gone from over the composer.
void wait_turn(companion_pages::CompanionTab* tab) {
    for (int i = 0; i < 100 && tab->turn_running(); ++i) shots::settle(50);
    shots::settle(6000);
}

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("companion-pages-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!shots::start_display(session, "1280x860x24", "companion pages")) return 77;

    QApplication app(argc, argv);
    // Rule changes reach the fake's hosts file, never the machine's.
    os::fake::ScopedFakePlatform fake;
    const std::string root = home.path().toStdString();
    ConfigManager config(root + "/config.json", default_config());
    shots::product_look(app, config);
    ai::ConversationStore conversation(root + "/conversation.json");
    ai::AIActionLog log(root + "/ai_actions.json");
    auto engine = std::make_shared<test::ScriptedEngine>();

    dashboard::WindowStores stores;
    stores.conversation = &conversation;
    stores.ai_actions_log = &log;
    dashboard::PageBuilders pages = orvane::test::placeholder_pages();
    pages.goals = [](dashboard::Dashboard& w) { return companion_pages::make_goals_tab(w); };
    pages.assistant = [engine](dashboard::Dashboard& w) -> QWidget* {
        auto s = companion_pages::CompanionTab::window_seams(w);
        s.engine = [engine] { return std::static_pointer_cast<ai::ChatEngine>(engine); };
        return new companion_pages::CompanionTab(w, std::move(s));
    };
    dashboard::Dashboard window(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, stores, std::move(pages));
    window.dispatcher().set_asker([](const companion::Question&) { return true; });
    window.resize(1120, 820);
    window.move(40, 10);

    show_page(window, "About me");
    shots::save_window(&window, QStringLiteral("about-me-empty"));
    if (auto* page = companion_pages::about_me_of(window)) {
        page->box()->setPlainText(QStringLiteral(
            "I'm a designer at a small studio, and I'm also writing a book on weekends.\n\n"
            "When a layout gets hard I slide into Instagram and YouTube. During work hours, check in if I've been "
            "on them for more than ten minutes and point me back to the client project.\n\n"
            "Evenings are for the book: nudge me gently if I haven't opened the draft by 8 PM."));
    } else {
        ++shots::failures();
    }
    shots::settle(300);
    shots::save_window(&window, QStringLiteral("about-me-filled"));

    show_page(window, "Companion");
    shots::save_window(&window, QStringLiteral("companion-tab-greeting"));

    auto* tab = companion_pages::companion_tab_of(window);
    if (!tab) return ++shots::failures(), shots::finish("companion pages");
    engine->answer("chat", {{"reply", "Done. YouTube is blocked from now on; if you need a video for work, tell me "
                                      "and I'll open a short window for it."},
                            {"changes", json::array({{{"action", "add_blocked_website"}, {"value", "youtube.com"}},
                                                     {{"action", "set_chat_widget"},
                                                      {"key", "checkin_interval_minutes"},
                                                      {"value", 45}}})}});
    tab->input()->setText(QStringLiteral("Block YouTube and check in every 45 minutes"));
    tab->send_assistant_message();
    wait_turn(tab);
    shots::save_window(&window, QStringLiteral("companion-tab-applied"));

    engine->answer("chat", {{"reply", "I blocked Reddit. I couldn't quiet that kind of pop-up, though."},
                            {"changes", json::array({{{"action", "add_blocked_website"}, {"value", "reddit.com"}},
                                                     {{"action", "quiet_category"}, {"value", "sideways"}}})}});
    tab->input()->setText(QStringLiteral("Block reddit and quiet the sideways pop-ups"));
    tab->send_assistant_message();
    wait_turn(tab);
    shots::save_window(&window, QStringLiteral("companion-tab-missed"));
    return shots::finish("companion pages");
}
