// Screenshots of the agent-access probes on a private X display with
// openbox, written to <build>/screenshots/: dev-prove-bridge.png (the box of
// the five bridge checks against the program's own server, details open)
// and dev-pairing-card.png (the real consent card the Settings pairing
// watch raises after the developer knock).  Exits 77 (skipped) where Xvfb
// or openbox is missing.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <memory>

#include "agent/agent_access.h"
#include "agent/client_registry.h"
#include "agent/client_tokens.h"
#include "agent/mcp_server.h"
#include "agent/pairing_desk.h"
#include "agent/status_record.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/handover.h"
#include "core/settings.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "gui/preferences/agent_settings/agent_access_settings.h"
#include "gui/developer/dev_probes/agent_probes.h"
#include "gui/developer/dev_probes/pairing_probes.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/typography.h"
#include "oslayer/fake/fake_os.h"

namespace {

using namespace orvane;
using orvane::test::shots::settle;

bool wait_for(const std::function<bool()>& pred, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        settle(20);
    }
    return true;
}

// Saves the modal window that comes up next under `name`, then closes it
// (its reject: nothing is answered yes).  True once it was taken.
std::shared_ptr<bool> take_next_modal(const QString& name, const std::function<void(QWidget*)>& before = {}) {
    auto taken = std::make_shared<bool>(false);
    auto* timer = new QTimer(qApp);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [timer, taken, name, before] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        timer->stop();
        if (before) before(modal);
        settle(400);
        orvane::test::shots::save_window(modal, name);
        *taken = true;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        else modal->close();
        timer->deleteLater();
    });
    timer->start();
    return taken;
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("agent-probes-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!orvane::test::shots::start_display(session, "1400x1000x24", "agent probes")) return 77;
    os::fake::ScopedFakePlatform fake_os;

    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    gui::theme::stylesheets::compose_app_stylesheet(&config);

    // The program's server on a free port, its GUI hops landing on this loop.
    int port = 0;
    {
        agent::OrvaneMCP probe;
        port = probe.start(0);
        probe.stop();
    }
    settings::mcp_port.set(config, port);
    settings::mcp_server_enabled.set(config, true);
    agent::AgentAccessParts parts;
    parts.config = &config;
    parts.hop = agent::hop_through(
        [](std::function<void()> fn) { orvane::queue_on(QCoreApplication::instance(), std::move(fn)); });
    parts.providers = [&config](agent::RunOnGui hop) {
        agent::PlainProviderInputs in;
        in.config = &config;
        return agent::plain_providers(in, std::move(hop));
    };
    agent::AgentAccess access(std::move(parts));
    access.apply_toggle();
    if (!access.running()) {
        std::printf("agent access did not start\n");
        return 1;
    }
    auto registry = agent::get_registry(config);
    registry->connect_extension();

    QWidget window;
    window.resize(1100, 760);
    window.setWindowTitle(QStringLiteral("Orvane"));
    window.show();
    wait_for([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });

    // The bridge: the real box, its details opened.
    orvane::test::FakeUiPorts on_screen;
    on_screen.dialog_with = [](QDialog& d) { return d.exec(); };
    gui::dev_probes::AgentSources sources;
    sources.registry = [&] { return registry; };
    sources.port = [&] { return port; };
    sources.bridge = gui::dev_probes::program_bridge_call;
    bool bridge_done = false;
    gui::dev_probes::AgentProbes probes(sources, {}, [&](const gui::dev_probes::DetailBox& b) {
        auto taken = take_next_modal(QStringLiteral("dev-prove-bridge"), [](QWidget* modal) {
            for (auto* button : modal->findChildren<QPushButton*>())
                if (button->text().contains(QStringLiteral("Details"))) {
                    button->click();
                    break;
                }
        });
        gui::dev_probes::run_detail_box(on_screen, &window, b);
        if (!*taken) ++orvane::test::shots::failures();
        bridge_done = true;
        return false;
    });
    probes.prove_extension_bridge();
    if (!wait_for([&] { return bridge_done; }, 20000)) {
        std::printf("the bridge box did not come up\n");
        ++orvane::test::shots::failures();
    }

    // The pairing card: the Settings watch raises it after the knock.
    gui::agent_settings::AgentAccessWindow aw;
    aw.config = &config;
    aw.window = &window;
    orvane::test::FakeUiPorts ui;
    // The card runs for real, so that it is on screen for the picture.
    ui.dialog_with = [](QDialog& d) { return d.exec(); };
    gui::agent_settings::AgentAccessSettings settings_section(ui, std::move(aw));
    settings_section.start_pairing_watch(access.desk());
    gui::dev_probes::PairingSources ps;
    ps.desk = [&] { return access.desk(); };
    ps.registry = [&] { return registry; };
    ps.port = [&] { return port; };
    ps.bridge = gui::dev_probes::program_bridge_call;
    ps.knock = gui::dev_probes::pair_knock;
    gui::dev_probes::PairingProbes pairing(ui, ps, {}, {});
    auto card = take_next_modal(QStringLiteral("dev-pairing-card"));
    pairing.knock(QStringLiteral("Chrome"), true);
    if (!wait_for([&] { return *card; }, 15000)) {
        std::printf("the pairing card did not come up\n");
        ++orvane::test::shots::failures();
    }
    settings_section.stop_pairing_watch();
    access.stop();
    agent::forget_token_memory();
    return orvane::test::shots::finish("agent probes");
}
