// The screenshots of the anywhere tools' entry flows on a private Xvfb with
// openbox: the Rera's key with the companion chat centred over the dimmed
// Rera (a screen question and its answer in the conversation), and the two
// one-time tips as toasts in a window standing in for the main window.
// Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QMainWindow>
#include <QScreen>

#include <memory>

#include "ai/conversation_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "core/shown_once_settings.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "gui/anywhere/anywhere_flows/anywhere_flows.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/anywhere/helm/helm_overlay.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/theme/motion.h"

using namespace orvane;
namespace flows = orvane::gui::anywhere_flows;

namespace {

// The fake ports, running every wait of the flows at once.
struct AtOnce final : orvane::test::FakeUiPorts {
    void single_shot(int, QObject*, std::function<void()> fn) override { fn(); }
};

void shots(const std::string& dir) {
    using namespace orvane::test::shots;
    gui::theme::motion::set_reduce_motion(true);
    ConfigManager config(dir + "/config.json", default_config());
    ai::ConversationStore conversation(dir + "/conversation.json");
    conversation.add("user", std::string(flows::kScreenshotPrefix) + "What does this error mean?");
    conversation.add("assistant",
                     "The build can't find the file it was told to include. Check the path in the include line, "
                     "or add the folder to the include paths.");
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect full = screen->geometry();

    orvane::test::FakeUiPorts chat_ui;
    gui::chat::ChatWidget chat(chat_ui, config, &conversation);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Orvane"));
    flows::FlowServices s;
    s.config = &config;
    s.conversation = &conversation;
    s.chat.summon_centered = [&chat] { chat.summon_centered(); };
    s.chat.hide_widget = [&chat] { chat.hide_widget(); };
    s.chat.on_dismiss_helm_requested = [&chat](std::function<void()> fn) {
        QObject::connect(&chat, &gui::chat::ChatWidget::dismiss_helm_requested, &chat, std::move(fn));
    };
    s.window.toast = [&window](const QString& text, const QString& kind, const QString& position) {
        gui::surfaces::ToastOptions options;
        options.position = position;
        options.duration_ms = 60000;
        gui::surfaces::show_toast(&window, text, kind, options);
    };
    s.window.onboarded = [] { return true; };
    s.window.day_page_open = [] { return false; };
    s.window.in_front = [] { return true; };
    AtOnce ports;
    flows::AnywhereFlows anywhere(ports, std::move(s));

    anywhere.show_helm();
    settle(800);
    settle_still(&chat);
    save_area(full, QStringLiteral("anywhere-rera-with-companion"));
    anywhere.show_helm();
    settle(300);

    // The toasts fade in as the person sees them.
    gui::theme::motion::set_reduce_motion(false);
    window.resize(900, 660);
    window.show();
    window.activateWindow();
    settle_still(&window);
    settings::seen_features_directory.set(config, true);
    anywhere.schedule_tips();
    settle(900);
    save_window(&window, QStringLiteral("anywhere-powers-tip"));
    for (gui::surfaces::Toast* t : window.findChildren<gui::surfaces::Toast*>()) t->close();
    settings::seen_powers_tip.set(config, true);
    settings::seen_features_directory.set(config, false);
    anywhere.schedule_tips();
    settle(900);
    save_window(&window, QStringLiteral("anywhere-features-tip"));
    window.hide();
    settle(200);
}

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("anywhere-flows-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!test::shots::start_display(session, "1440x900x24", "anywhere flows")) return 77;
    QApplication app(argc, argv);
    ConfigManager look(home.path().toStdString() + "/look.json", default_config());
    test::shots::product_look(app, look);
    shots(home.path().toStdString());
    return test::shots::finish("anywhere flows");
}
