// Screenshots of the AGENT ACCESS (MCP) section on a private X display with
// openbox, in <build>/screenshots: switched off with nothing connected
// (agent-access-off.png); on, over the real server, with Claude Code, a
// browser and a waiting slot (agent-access-on.png); a connected browser's
// own section open with its time today (browser-section.png); the manual
// code's box (connect-browser.png); the diagnostics dialog
// (browser-diagnostics.png); and the consent card with the words of a
// browser's and of the Claude app's pairing request (pairing-card-browser.png,
// pairing-card-claude.png).  The Claude Desktop card after Connect Claude
// found no Claude app (claude-card.png), its manual part with the lines
// (claude-card-manual.png), the confirmation before Add it for me writes
// (claude-write-confirm.png) and the developer's pretend Claude pairing card
// (claude-pair-card.png).  The fake credential store holds the tokens, and
// the fake Claude app shell stands in for the Claude app.
// Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "agent/agent_access.h"
#include "agent/browser_clients.h"
#include "agent/claude_extension.h"
#include "agent/client_registry.h"
#include "agent/declared_activity.h"
#include "agent/mcp_server.h"
#include "agent/pairing_desk.h"
#include "agent/status_record.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/event_wait.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/settings_services.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "gui/preferences/agent_settings/agent_access_settings.h"
#include "gui/preferences/agent_settings/claude_card.h"
#include "gui/preferences/consent_dialog/consent_dialog.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "oslayer/fake/fake_claude_app.h"
#include "oslayer/fake/fake_os.h"

namespace {

using namespace orvane;
namespace as = orvane::gui::agent_settings;
namespace gs = orvane::gui::settings_page;
namespace shots = orvane::test::shots;
namespace surf = orvane::gui::surfaces;

json site(const std::string& label, double seconds) { return json{{"label", label}, {"seconds", seconds}}; }

struct Page {
    std::unique_ptr<QWidget> holder;
    QScrollArea* scroll = nullptr;
    std::unique_ptr<as::AgentAccessSettings> section;
};

// The UI ports every section of the pictures asks (the diagnostics dialog
// is photographed through them).
orvane::test::FakeUiPorts& shot_ports() {
    static orvane::test::FakeUiPorts ui;
    return ui;
}

Page page_with_section(gs::SettingsPage& page, as::AgentAccessWindow w) {
    Page p;
    p.holder = std::make_unique<QWidget>();
    p.holder->setObjectName(QStringLiteral("shotPage"));
    gui::theme::palettes::set_stylesheet(
        p.holder.get(),
        QStringLiteral("QWidget#shotPage { background: %1; }").arg(QString::fromLatin1(gui::theme::BG_SURFACE)));
    p.holder->setAttribute(Qt::WA_StyledBackground, true);
    auto* outer = new QVBoxLayout(p.holder.get());
    outer->setContentsMargins(0, 0, 0, 0);
    p.scroll = new QScrollArea(p.holder.get());
    p.scroll->setWidgetResizable(true);
    p.scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("shotPage"));
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(24, 24, 24, 24);
    w.window = p.holder.get();
    p.section = std::make_unique<as::AgentAccessSettings>(shot_ports(), std::move(w));
    auto* card = p.section->make_agent_access_section(page, inner);
    col->addWidget(card);
    card->set_duration_ms(0);
    card->setExpanded(true);
    col->addStretch(1);
    p.scroll->setWidget(inner);
    outer->addWidget(p.scroll);
    return p;
}

int free_port() {
    agent::OrvaneMCP probe;
    const int port = probe.start(0);
    probe.stop();
    return port;
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("agent-settings-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!shots::start_display(session, "1400x1400x24", "agent access settings")) return 77;
    os::fake::ScopedFakePlatform platform;            // tokens never reach a real keyring
    os::fake::ScopedFakeClaudeAppShell claude_shell;  // nothing is ever started

    QApplication app(argc, argv);
    const std::string dir = home.path().toStdString();
    ConfigManager config(dir + "/config.json", default_config());
    shots::product_look(app, config);
    settings::mcp_port.set(config, free_port());

    gs::SettingsServices s = orvane::test::settings_services(config);
    s.core.is_dev_mode = [] { return false; };
    gs::SettingsPage page(std::move(s));
    auto registry = agent::get_registry(config);
    agent::DeclaredActivityStore store(dir + "/declared_activity.json");
    Page* current = nullptr;

    agent::AgentAccessParts parts;
    parts.config = &config;
    parts.providers = [&config](agent::RunOnGui hop) {
        agent::PlainProviderInputs in;
        in.config = &config;
        return agent::plain_providers(in, std::move(hop));
    };
    parts.start_pairing_watch = [&current](std::shared_ptr<agent::PairingDesk> d) {
        if (current) current->section->start_pairing_watch(std::move(d));
    };
    parts.stop_pairing_watch = [&current] {
        if (current) current->section->stop_pairing_watch();
    };
    agent::AgentAccess access(std::move(parts));

    as::AgentAccessWindow w;
    w.config = &config;
    w.apply_toggle = [&access] {
        access.apply_toggle();
        return true;
    };
    w.connect_info = [&access](bool create) -> std::optional<as::ConnectInfo> {
        const agent::ConnectInfo i = access.connect_info(create);
        return as::ConnectInfo{i.port, i.token, i.running, i.token_place};
    };
    w.registry = [&access]() -> std::optional<std::shared_ptr<agent::LocalClientRegistry>> {
        return access.registry();
    };
    w.desk = [&access]() -> std::optional<std::shared_ptr<agent::PairingDesk>> { return access.desk(); };
    w.declared_activity = [&store] { return &store; };
    as::ClaudeCard::Hooks claude_hooks;
    claude_hooks.section = [&current]() -> as::AgentAccessSettings* {
        return current ? current->section.get() : nullptr;
    };
    claude_hooks.steps = agent::claude_extension::machine_steps();
    orvane::test::FakeUiPorts claude_ui;
    as::ClaudeCard claude(claude_ui, claude_hooks);
    w.claude_desktop_card = [&claude](QWidget* parent) { return claude.build(parent); };
    w.refresh_claude_card = [&claude] { claude.refresh(); };

    // Off, nothing connected.
    {
        Page p = page_with_section(page, w);
        current = &p;
        p.holder->move(30, 30);
        p.holder->resize(820, 1100);
        p.holder->show();
        shots::settle(300);
        p.section->controls().section->refit();
        shots::settle(800);
        if (p.section->controls().connection_line->text() != QString::fromLatin1(as::kLineOff)) {
            std::printf("the off line is wrong\n");
            ++shots::failures();
        }
        shots::save_window(p.holder.get(), QStringLiteral("agent-access-off"));
        current = nullptr;
    }

    // On: Claude Code, a browser with its day, and a slot waiting.
    settings::mcp_server_enabled.set(config, true);
    access.apply_toggle();
    access.token(true);
    auto code = registry->connect_browser();
    auto chrome = registry->claim_browser(code.client.id, "install-chrome-0123456789", "Chrome");
    if (chrome) {
        registry->note_browser(chrome->id, agent::EXTENSION_VERSION,
                               json{{"page_access", true},
                                    {"nudges_off", false},
                                    {"overlay_off", false},
                                    {"overlay_state", "shown"},
                                    {"overlay_mode", "corner"}},
                               true, true);
        store.record(chrome->activity_source(),
                     json::array({site("docs.example.org", 3120), site("mail.example.com", 1260),
                                  site("news.example.net", 540), site("video.example.tv", 300)}),
                     "site", 0, 0, json{{"label", "docs.example.org"}});
    }
    registry->connect_browser();  // a second browser's slot, not used yet
    {
        Page p = page_with_section(page, w);
        current = &p;
        p.holder->move(30, 30);
        p.holder->resize(820, 1360);
        p.holder->show();
        shots::settle(300);
        p.section->controls().section->refit();
        shots::settle(800);
        if (!p.section->controls().connection_line->text().startsWith(QStringLiteral("RUNNING"))) {
            std::printf("the server is not running\n");
            ++shots::failures();
        }
        shots::save_window(p.holder.get(), QStringLiteral("agent-access-on"));

        // The browser's own section, open.
        if (chrome) {
            auto it = p.section->client_sections().find(chrome->id);
            if (it != p.section->client_sections().end() && it->second) {
                it->second->set_duration_ms(0);
                it->second->setExpanded(true);
                it->second->refit();
                shots::settle(400);
                p.scroll->ensureWidgetVisible(it->second, 0, 0);
                shots::settle(400);
                shots::save_window(p.holder.get(), QStringLiteral("browser-section"));
            } else {
                std::printf("the browser has no section\n");
                ++shots::failures();
            }
        }

        // The manual code's box.
        shot_ports().dialog_with = [](QDialog& box) {
            box.show();
            box.raise();
            shots::settle(800);
            shots::save_window(&box, QStringLiteral("connect-browser"));
            return 0;
        };
        p.section->connect_browser_extension();

        // The diagnostics dialog, with one browser behind on its version.
        if (chrome) registry->note_browser(chrome->id, "0.7.9", json{{"page_access", false}}, true, false);
        shot_ports().dialog_with = [](QDialog& d) {
            d.resize(760, 760);
            d.show();
            d.raise();
            shots::settle(800);
            shots::save_window(&d, QStringLiteral("browser-diagnostics"));
            return 0;
        };
        p.section->open_browser_diagnostics();
        current = nullptr;
    }
    // The Claude Desktop card: Connect Claude with no Claude app on this
    // computer, then the manual part with its lines, then the confirmation
    // of Add it for me over a settings file that already has a server.
    {
        const QString data = home.path() + QStringLiteral("/program-data");
        QDir().mkpath(data + QStringLiteral("/claude-extension"));
        QFile bundle(data + QStringLiteral("/claude-extension/Orvane.mcpb"));
        if (bundle.open(QIODevice::WriteOnly)) bundle.write("bundle");
        bundle.close();
        claude_shell.fake.set_data_folder(data.toStdString());
        Page p = page_with_section(page, w);
        current = &p;
        p.holder->move(30, 30);
        p.holder->resize(820, 1100);
        p.holder->show();
        shots::settle(300);
        p.section->controls().section->refit();
        shots::settle(500);
        bool answered = false;
        claude.connect_claude([&answered](const orvane::agent::claude_extension::Outcome&) { answered = true; });
        orvane::test::run_events_until([&answered] { return answered; }, 10000);
        shots::settle(500);
        QWidget* card = claude.controls().card;
        if (!card || claude.controls().download->isHidden()) {
            std::printf("the Claude card shows no download offer\n");
            ++shots::failures();
        }
        if (card) p.scroll->ensureWidgetVisible(card, 0, 0);
        shots::save_window(p.holder.get(), QStringLiteral("claude-card"));

        claude.toggle_manual();
        if (claude.setup().isEmpty()) {
            std::printf("no Claude Desktop lines\n");
            ++shots::failures();
        }
        shots::settle(500);
        if (claude.controls().manual) p.scroll->ensureWidgetVisible(claude.controls().manual, 0, 0);
        shots::save_window(p.holder.get(), QStringLiteral("claude-card-manual"));

        const QString settings_file = QString::fromStdString(agent::config_path());
        QDir().mkpath(QFileInfo(settings_file).path());
        QFile existing(settings_file);
        if (existing.open(QIODevice::WriteOnly))
            existing.write(R"({"mcpServers": {"notes": {"command": "/opt/notes/notes-server", "args": ["--stdio"]}}})");
        existing.close();
        claude_ui.dialog_with = [](QDialog& d) {
            d.show();
            d.raise();
            shots::settle(800);
            shots::save_window(&d, QStringLiteral("claude-write-confirm"));
            d.reject();
            return d.result();
        };
        claude.write();

        // The developer's pretend pairing card, on the shared consent dialog.
        shot_ports().dialog_with = [](QDialog& dialog) {
            dialog.move(60, 40);
            dialog.show();
            dialog.raise();
            shots::settle(900);
            shots::save_window(&dialog, QStringLiteral("claude-pair-card"));
            dialog.reject();
            return dialog.result();
        };
        const as::DevResult pretend = claude.dev_pair_card();
        if (pretend.error) {
            std::printf("the pretend Claude card failed: %s\n", qPrintable(pretend.message));
            ++shots::failures();
        }
        current = nullptr;
    }
    // The consent card with a browser's words, then the Claude app's.
    {
        auto desk = access.desk();
        const auto card_shot = [&](const QString& name) {
            const auto pending = desk->pending();
            if (!pending) {
                std::printf("no pairing request for %s\n", qPrintable(name));
                ++shots::failures();
                return;
            }
            const json words = desk->card_for(*pending, settings::mcp_port.get(config));
            QStringList detail;
            for (const json& d : words["detail"]) detail << QString::fromStdString(d.get<std::string>());
            const auto text = [&](const char* key) { return QString::fromStdString(words[key].get<std::string>()); };
            auto* card = gui::consent_dialog::build_consent_dialog(
                nullptr, {text("title"), text("headline"), text("body"), text("allow"), text("deny"),
                          detail.join(QLatin1Char('\n'))});
            card->move(60, 40);
            card->show();
            card->raise();
            shots::settle(900);
            shots::save_window(card, name);
            card->reject();
            delete card;
            desk->deny(pending->id);
        };
        desk->request("install-chrome-shot-01234", "Chrome");
        card_shot(QStringLiteral("pairing-card-browser"));
        desk->clear_denials();
        desk->open_app_door();
        desk->request("install-claude-shot-01234", "Claude", agent::APP_CLAUDE);
        card_shot(QStringLiteral("pairing-card-claude"));
    }
    access.stop();
    return shots::finish("agent access settings");
}
