// Screenshots of what the sections that show a secret say about where it
// is, on a private X display with openbox, in <build>/screenshots: the
// ANTHROPIC API KEY section with its key saved in the keyring
// (api-key-saved.png), waiting for a keyring that shows a prompt
// (api-key-waiting.png), kept in memory only on a computer without a
// keyring (api-key-memory-only.png), and at the start after the key from
// last time could not be kept (api-key-lost.png); and the agent access
// line with its token waiting for the keyring (agent-token-waiting.png)
// and kept in memory only (agent-token-memory-only.png).  The fake
// credential store stands in for the keyring (held, as a prompt holds it).
// Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

#include "core/config_manager.h"
#include "core/credential_service.h"
#include "core/credentials.h"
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
#include "gui/preferences/settings/account_about.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/toolkit/surfaces/system_words.h"
#include "oslayer/fake/fake_os.h"

namespace {

using namespace orvane;
namespace as = orvane::gui::agent_settings;
namespace gs = orvane::gui::settings_page;
namespace shots = orvane::test::shots;
using Mode = os::fake::FakeCredentialStore::Mode;

// A page of the product's surface, `width` x `height`, scrolling a column
// the section goes into.
struct Surface {
    std::unique_ptr<QWidget> holder = std::make_unique<QWidget>();
    QWidget* inner = new QWidget;
    QVBoxLayout* column = new QVBoxLayout(inner);

    Surface(int width, int height) {
        for (QWidget* w : {holder.get(), inner}) {
            w->setObjectName(QStringLiteral("shotPage"));
            gui::theme::palettes::set_stylesheet(
                w, QStringLiteral("QWidget#shotPage { background: %1; }").arg(QString::fromLatin1(gui::theme::BG_SURFACE)));
            w->setAttribute(Qt::WA_StyledBackground, true);
        }
        auto* outer = new QVBoxLayout(holder.get());
        outer->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(holder.get());
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        column->setContentsMargins(24, 24, 24, 24);
        scroll->setWidget(inner);
        outer->addWidget(scroll);
        holder->move(30, 30);
        holder->resize(width, height);
    }
    void show(gui::surfaces::CollapsibleSection* section) {
        section->set_duration_ms(0);
        section->setExpanded(true);
        column->addWidget(section);
        column->addStretch(1);
        holder->show();
        shots::settle(300);
        section->refit();
        shots::settle(500);
    }
};

// The key section as Settings builds it, opened; its note must say `says`.
void key_shot(ConfigManager& config, const QString& name, const QString& says) {
    gs::AccountAboutWindow w;
    w.config = &config;
    w.autosave_api_key = [](gs::SettingsPage&, QLineEdit* field) { (void)field; };
    w.open_external_url = [](const QString&) {};
    gs::AccountAboutSettings about(std::move(w));
    gs::SettingsServices s = orvane::test::settings_services(config);
    gs::SettingsPage page(std::move(s));
    Surface shot(760, 330);
    shot.show(about.make_api_key_section(page, shot.inner));
    // A read answered late fills the note in.
    test::run_events_until([&] { return about.controls().key_note->text().contains(says); }, 5000);
    shots::settle(300);
    if (!about.controls().key_note->text().contains(says)) {
        std::printf("%s: the note does not say \"%s\"\n", name.toUtf8().constData(), says.toUtf8().constData());
        ++shots::failures();
    }
    shots::save_window(shot.holder.get(), name);
}

// The agent access section, switched on, its line over a token kept as `place`.
void token_shot(ConfigManager& config, SecretPlace place, const QString& name, const QString& says) {
    as::AgentAccessWindow w;
    w.config = &config;
    w.apply_toggle = [] { return true; };
    w.connect_info = [place](bool) -> std::optional<as::ConnectInfo> {
        return as::ConnectInfo{8377, place == SecretPlace::Waiting ? "" : "tok-shot-0123456789abcdefghij", true, place};
    };
    static orvane::test::FakeUiPorts ui;
    as::AgentAccessSettings section(ui, std::move(w));
    gs::SettingsServices s = orvane::test::settings_services(config);
    gs::SettingsPage page(std::move(s));
    Surface shot(820, 640);
    shot.show(section.make_agent_access_section(page, shot.inner));
    section.refill_connection_line();
    shots::settle(200);
    if (!section.controls().connection_line->text().contains(says)) {
        std::printf("%s: the line does not say \"%s\"\n", name.toUtf8().constData(), says.toUtf8().constData());
        ++shots::failures();
    }
    shots::save_window(shot.holder.get(), name);
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("keyring-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!shots::start_display(session, "1200x1000x24", "keyring words")) return 77;
    os::fake::ScopedFakePlatform platform;  // no real keyring is touched
    auto& store = platform.fake.credentials;

    QApplication app(argc, argv);
    const std::string path = home.path().toStdString() + "/config.json";
    ConfigManager config(path, default_config());
    shots::product_look(app, config);
    settings::mcp_server_enabled.set(config, true);
    const QString store_name = gui::credential_store_name();

    store.seed("Vardenne", std::string(kApiKeyUser), "sk-ant-shot-saved-0001");
    key_shot(config, QStringLiteral("api-key-saved"), QStringLiteral("It is saved in %1.").arg(store_name));

    store.set_mode(Mode::Absent);
    config.set_api_key("sk-ant-shot-memory-0002");
    key_shot(config, QStringLiteral("api-key-memory-only"),
             QStringLiteral("It is kept in memory only until Orvane closes."));
    token_shot(config, SecretPlace::MemoryOnly, QStringLiteral("agent-token-memory-only"),
               QStringLiteral("It is kept in memory only until Orvane closes."));

    // The next start: the key of the run before was never kept.
    reset_credential_warnings();
    {
        ConfigManager next(path, default_config());
        key_shot(next, QStringLiteral("api-key-lost"), QStringLiteral("could not be kept when Orvane closed"));
    }

    // A keyring showing its prompt: every call waits on it.
    store.set_mode(Mode::Working);
    reset_credential_warnings();
    {
        CredentialService keyring;
        test::run_events_until([&] { return !keyring.worker().busy(); }, 5000);
        ConfigManager waiting(home.path().toStdString() + "/config-waiting.json", default_config());
        settings::mcp_server_enabled.set(waiting, true);
        store.hold();
        waiting.set_api_key("sk-ant-shot-waiting-0003");
        key_shot(waiting, QStringLiteral("api-key-waiting"), QString::fromUtf8(gui::kWaitingForKeyring));
        token_shot(waiting, SecretPlace::Waiting, QStringLiteral("agent-token-waiting"),
                   QString::fromUtf8(gui::kWaitingForKeyring));
        store.release();
        keyring.stop(std::chrono::milliseconds(5000));
    }
    return shots::finish("keyring words");
}
