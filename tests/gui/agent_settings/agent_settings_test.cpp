// The AGENT ACCESS (MCP) section offscreen, over a real registry on a
// temporary configuration with the fake credential store, a real pairing
// desk, a real declared activity store and (for the switch) the real
// agent-access server on a free loopback port.  Boxes, prompts, the consent
// card and the diagnostics dialog are answered by the test.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "agent/agent_access.h"
#include "agent/browser_clients.h"
#include "agent/client_registry.h"
#include "gui/agent_settings/agent_ports.h"
#include "gui/calendar_clock/plan_review/plan_review.h"
#include "planning/planning_clients.h"
#include "agent/declared_activity.h"
#include "agent/mcp_server.h"
#include "agent/pairing_desk.h"
#include "agent/status_record.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/settings_services.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "fakes/ui_ports.h"
#include "gui/preferences/agent_settings/agent_access_settings.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
namespace as = orvane::gui::agent_settings;
namespace gs = orvane::gui::settings_page;

namespace {

constexpr double kStart = 1'765'000'000.0;

int free_port() {
    agent::OrvaneMCP probe;
    const int p = probe.start(0);
    probe.stop();
    return p;
}

json site(const std::string& label, double seconds) { return json{{"label", label}, {"seconds", seconds}}; }

struct Rig {
    os::fake::ScopedFakePlatform platform;
    ManualClock clock{kStart};
    ScopedClock scoped{clock};
    test::TempDir dir;
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<gs::SettingsPage> page;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::shared_ptr<agent::LocalClientRegistry> registry;
    std::shared_ptr<agent::PairingDesk> desk;
    std::unique_ptr<agent::DeclaredActivityStore> store;
    std::unique_ptr<agent::AgentAccess> access;
    orvane::test::AgentPorts ui;
    std::unique_ptr<as::AgentAccessSettings> section;
    as::AgentAccessWindow w;

    std::vector<std::pair<as::Toast, QString>>& toasts = ui.toasts;
    QString& copied = ui.copied_text;
    bool& copied_secret = ui.copied_secret;
    std::vector<bool> confirm_answers;  // in turn; none left: the real box
    std::optional<QString> prompt_answer;
    QStringList prompts;  // each one-line card: its title and what its field held
    std::function<QAbstractButton*(gui::controls::MessageDialog&)> box;
    std::function<bool(const as::ConsentSheet&)> consent;
    std::function<void(QDialog&)> dialog;
    std::vector<QString> box_texts, box_informative, box_buttons;
    int consents = 0;
    bool real_consent = false;

    explicit Rig(bool hooks = true, bool real_access = false) {
        config = std::make_unique<ConfigManager>(dir.file("config.json"), default_config());
        gs::SettingsServices s = orvane::test::settings_services(*config);
        s.core.is_dev_mode = [] { return false; };
        page = std::make_unique<gs::SettingsPage>(std::move(s));
        registry = agent::get_registry(*config);
        desk = std::make_shared<agent::PairingDesk>(*config, registry);
        store = std::make_unique<agent::DeclaredActivityStore>(dir.file("declared_activity.json"));
        w.config = config.get();
        w.window = window.get();
        if (real_access) {
            settings::mcp_port.set(*config, free_port());
            agent::AgentAccessParts parts;
            parts.config = config.get();
            parts.providers = [this](agent::RunOnGui hop) {
                agent::PlainProviderInputs in;
                in.config = config.get();
                return agent::plain_providers(in, std::move(hop));
            };
            parts.start_pairing_watch = [this](std::shared_ptr<agent::PairingDesk> d) {
                section->start_pairing_watch(std::move(d));
            };
            parts.stop_pairing_watch = [this] { section->stop_pairing_watch(); };
            access = std::make_unique<agent::AgentAccess>(std::move(parts));
        }
        if (hooks) {
            w.apply_toggle = [this] {
                if (access) access->apply_toggle();
                return true;
            };
            w.connect_info = [this](bool create) -> std::optional<as::ConnectInfo> {
                if (!access) return as::ConnectInfo{8377, registry->agent_token(create), false};
                const agent::ConnectInfo i = access->connect_info(create);
                return as::ConnectInfo{i.port, i.token, i.running, i.token_place};
            };
            w.registry = [this]() -> std::optional<std::shared_ptr<agent::LocalClientRegistry>> { return registry; };
            w.desk = [this]() -> std::optional<std::shared_ptr<agent::PairingDesk>> { return desk; };
        }
        w.declared_activity = [this] { return store.get(); };
        ui.answer = [this](QWidget* parent, const QString& title, const QString& body, const QString& yes,
                           const QString& no) {
            EXPECT_EQ(parent, window.get());
            if (confirm_answers.empty()) return gui::controls::confirm(window.get(), title, body, yes, no, true);
            const bool a = confirm_answers.front();
            confirm_answers.erase(confirm_answers.begin());
            return a;
        };
        // The one-line card: the answer typed into its field and OK, or
        // Cancel without one.
        ui.dialog_with = [this](QDialog& d) {
            // The consent card: answered by `consent` (none: declined), or
            // run for real when `real_consent`.
            if (const auto sheet = orvane::test::consent_sheet_of(d)) {
                ++consents;
                if (real_consent) return d.exec();
                return orvane::test::press_consent(d, consent ? consent(*sheet) : false);
            }
            // A box: what it says and its buttons; the rig's `box` picks the
            // button pressed (none: closed).
            if (auto* b = qobject_cast<gui::controls::MessageDialog*>(&d)) {
                box_texts.push_back(b->text());
                box_informative.push_back(b->informative_text());
                QStringList names;
                for (QAbstractButton* btn : b->buttons())
                    if (!btn->text().contains(QStringLiteral("Details"))) names << btn->text();
                box_buttons.push_back(names.join(QLatin1Char('|')));
                if (QAbstractButton* pressed = box ? box(*b) : nullptr) pressed->click();
                return b->result();
            }
            auto* card = qobject_cast<gui::controls::ZuveveModal*>(&d);
            if (!card || !card->input()) {
                // Another dialog of the section (the diagnostics).
                if (dialog) dialog(d);
                return static_cast<int>(QDialog::Rejected);
            }
            prompts << card->windowTitle() + QStringLiteral(": ") + card->input()->text();
            if (!prompt_answer) return static_cast<int>(QDialog::Rejected);
            card->input()->setText(*prompt_answer);
            return static_cast<int>(QDialog::Accepted);
        };
    }
    ~Rig() {
        section.reset();
        if (access) access->stop();
    }

    gui::surfaces::CollapsibleSection* build() {
        section = std::make_unique<as::AgentAccessSettings>(ui, w);
        auto* s = section->make_agent_access_section(*page, window.get());
        return s;
    }
    QString line() const { return section->controls().connection_line->text(); }
    QString last_toast() const { return toasts.empty() ? QString() : toasts.back().second; }

    // Sections of the list in order: their titles.
    QStringList titles() {
        QStringList out;
        QVBoxLayout* list = section->controls().clients;
        for (int i = 0; i < list->count(); ++i) {
            if (auto* s = qobject_cast<gui::surfaces::CollapsibleSection*>(list->itemAt(i)->widget()))
                out << s->header()->text().trimmed();
            else if (auto* l = qobject_cast<QLabel*>(list->itemAt(i)->widget()))
                out << QStringLiteral("label:") + l->text();
        }
        return out;
    }
    gui::surfaces::CollapsibleSection* section_of(const std::string& id) {
        auto it = section->client_sections().find(id);
        return it == section->client_sections().end() ? nullptr : it->second.data();
    }
    template <class T>
    T* find_in(const std::string& id, const QString& name) {
        auto* s = section_of(id);
        return s ? s->findChild<T*>(name) : nullptr;
    }

    // A browser that has used its code, with what it reported.
    agent::LocalClient claimed_browser(const std::string& browser,
                                       const std::string& version = agent::EXTENSION_VERSION) {
        auto code = registry->connect_browser();
        auto c = registry->claim_browser(code.client.id, "install-" + browser + "-0123456789", browser);
        EXPECT_TRUE(c);
        registry->note_browser(c->id, version, json{{"page_access", true}}, true, true);
        registry->touch(c->id);
        return *registry->get(c->id);
    }
};

QStringList texts_of(QWidget* root, const QString& object_name) {
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>(object_name))
        if (!l->isHidden()) out << l->text();
    return out;
}

}  // namespace

// ------------------------------------------------------------ the switch and the line

TEST(AgentAccessSection, TheLineFollowsTheSwitchAndTheRealServer) {
    Rig r(true, true);
    r.build();
    EXPECT_EQ(r.line(), QString::fromLatin1(as::kLineOff));
    EXPECT_FALSE(r.section->controls().reveal->isVisible() && !r.section->controls().reveal->isHidden());

    r.section->controls().mcp_cb->setChecked(true);
    EXPECT_TRUE(settings::mcp_server_enabled.get(*r.config));
    ASSERT_TRUE(r.access->running());
    const int port = settings::mcp_port.get(*r.config);
    // Switching on and showing the line write nothing to the credential
    // store: the token is made when the connect command is first copied.
    EXPECT_EQ(r.platform.fake.credentials.put_calls(), 0);
    EXPECT_FALSE(r.registry->agent_client());
    EXPECT_EQ(r.line(), QStringLiteral("RUNNING \u00b7 http://127.0.0.1:%1/mcp\n").arg(port) +
                            QString::fromLatin1(as::kLineNoToken));
    r.section->controls().copy_command->click();
    const std::string token = r.registry->agent_token();
    ASSERT_FALSE(token.empty());
    const QString masked = QStringLiteral("RUNNING \u00b7 http://127.0.0.1:%1/mcp\nToken: ").arg(port) +
                           QString::fromUtf8(as::kMaskedToken);
    EXPECT_EQ(r.line(), masked);
    EXPECT_FALSE(r.line().contains(QString::fromStdString(token)));
    // The pairing watch starts with the server.
    ASSERT_TRUE(r.section->pairing_timer());
    EXPECT_TRUE(r.section->pairing_timer()->isActive());
    EXPECT_EQ(r.section->pairing_timer()->interval(), as::PAIRING_POLL_MS);

    r.section->controls().reveal->click();
    EXPECT_TRUE(r.line().endsWith(QString::fromStdString(token)));
    r.section->controls().reveal->click();
    EXPECT_EQ(r.line(), masked);
    r.section->controls().reveal->click();
    r.section->refill_connection_line();  // a refill masks it again
    EXPECT_EQ(r.line(), masked);

    // Claude Code's client revoked: no agent token until the copy makes one.
    ASSERT_TRUE(r.registry->revoke(r.registry->agent_client()->id));
    r.section->refill_connection_line();
    EXPECT_EQ(r.line(), QStringLiteral("RUNNING \u00b7 http://127.0.0.1:%1/mcp\n").arg(port) +
                            QString::fromLatin1(as::kLineNoToken));
    r.section->controls().copy_command->click();
    const std::string fresh = r.registry->agent_token();
    ASSERT_FALSE(fresh.empty());
    EXPECT_NE(fresh, token);
    EXPECT_EQ(r.copied, QStringLiteral("claude mcp add orvane --transport http http://127.0.0.1:%1/mcp --header "
                                       "\"Authorization: Bearer %2\"")
                            .arg(port)
                            .arg(QString::fromStdString(fresh)));
    EXPECT_TRUE(r.copied_secret);
    EXPECT_EQ(r.last_toast(), QStringLiteral("Connect command copied. Paste it in any terminal."));
    EXPECT_TRUE(r.titles().join(QLatin1Char('\n')).contains(QString::fromLatin1(agent::AGENT_CLIENT_NAME)));

    r.section->controls().mcp_cb->setChecked(false);
    EXPECT_FALSE(settings::mcp_server_enabled.get(*r.config));
    EXPECT_FALSE(r.access->running());
    EXPECT_FALSE(r.section->pairing_timer()->isActive());
    EXPECT_EQ(r.line(), QString::fromLatin1(as::kLineOff));
}

TEST(AgentAccessSection, WithoutHooksTheLineWaitsAndCopyDoesNothing) {
    Rig r(false);
    r.build();
    EXPECT_EQ(r.line(), QString::fromLatin1(as::kLineNoHook));
    r.section->controls().copy_command->click();
    EXPECT_TRUE(r.copied.isEmpty());
    EXPECT_TRUE(r.toasts.empty());
    // The built-in registry getter reads only: nothing was minted.
    EXPECT_TRUE(r.registry->list_clients().empty());
    EXPECT_EQ(r.titles(), QStringList{QStringLiteral("label:") + QString::fromLatin1(as::kNothingConnected)});
}

// ------------------------------------------------------------ the list

TEST(AgentAccessSection, BrowsersComeFirstAndEachTitleSaysItsState) {
    Rig r;
    r.registry->register_client("Old agent", "agent", {}, {"read"});
    r.clock.advance(10);
    auto off = r.registry->register_client("Switched-off agent", "agent", {}, {"read"}).first;
    r.registry->set_enabled(off.id, false);
    r.clock.advance(10);
    agent::LocalClient chrome = r.claimed_browser("Chrome");
    r.clock.advance(10);
    agent::LocalClient slot = r.registry->connect_browser().client;  // nobody has used it
    // Chrome says what is in front, 300 s ago: still fresh.
    r.store->record("chrome", json::array({site("docs.org", 30)}), "site", 0, 0, json{{"label", "docs.org"}});
    r.clock.advance(300);
    r.build();
    const QStringList titles = r.titles();
    ASSERT_EQ(titles.size(), 4);
    EXPECT_EQ(titles[0], QString::fromStdString(chrome.name) + QStringLiteral("   (in front right now)"));
    EXPECT_EQ(titles[1], QString::fromStdString(slot.name) + QStringLiteral("   (not used yet)"));
    // Registered but never called in: not connected yet.
    EXPECT_EQ(titles[2], QStringLiteral("Old agent   (not connected yet)"));
    EXPECT_EQ(titles[3], QStringLiteral("Switched-off agent   (switched off)"));

    // At 301 s the claim is stale: the last-seen words (Chrome called in
    // when it was claimed, 311 s ago).
    r.clock.advance(1);
    r.section->refresh_local_clients();
    EXPECT_EQ(r.titles()[0], QString::fromStdString(chrome.name) + QStringLiteral("   (5 min ago)"));
}

// The rows say what is true as it changes: a client calling in for the
// first time, its last use moving on, and "Can do" after the planning
// switch, without the page being built again.
TEST(AgentAccessSection, TitlesAndDetailsFollowWhatHappensWhileTheSectionShows) {
    Rig r;
    r.w.planning_block = [](std::shared_ptr<planning::PlanningClients> reg, const planning::ConnectedApp& app,
                            QWidget* parent) { return gui::plan_review::planning_switches(reg, app, {}, parent); };
    auto helper = r.registry->register_client("Helper", "agent", {}, {"read"}).first;
    r.window->show();
    auto* shown = r.build();
    shown->show();  // as the Settings page shows it
    shown->setExpanded(true);
    const auto detail = [&] {
        auto* l = r.find_in<QLabel>(helper.id, QStringLiteral("clientDetail"));
        return l ? l->text() : QString();
    };
    EXPECT_EQ(r.titles()[0], QStringLiteral("Helper   (not connected yet)"));
    EXPECT_TRUE(detail().contains(QStringLiteral("Last used: never")));
    EXPECT_TRUE(r.section->words_timer()->isActive());

    r.registry->touch(helper.id);
    r.section->refresh_client_words();  // what the timer runs
    EXPECT_EQ(r.titles()[0], QStringLiteral("Helper   (just now)"));
    EXPECT_TRUE(detail().contains(QStringLiteral("Last used: just now")));
    r.clock.advance(10 * 60);
    r.section->refresh_client_words();  // what the timer runs
    EXPECT_TRUE(detail().contains(QStringLiteral("Last used: 10 min ago"))) << detail().toStdString();

    const QString before = detail();
    auto* grant = r.find_in<QCheckBox>(helper.id, QStringLiteral("planGrant"));
    ASSERT_TRUE(grant);
    grant->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(detail() != before, 2000);
    EXPECT_EQ(detail().section(QStringLiteral("Can do: "), 1).section(QStringLiteral(" \u00b7 "), 0, 0),
              QString::fromStdString(r.registry->get(helper.id)->scope_summary()));

    r.section->controls().section->hide();
    EXPECT_FALSE(r.section->words_timer()->isActive());
}

TEST(AgentAccessSection, AnOpenSectionStaysOpenAfterItsClientIsSwitchedOff) {
    Rig r;
    auto agent_client = r.registry->register_client("Helper", "agent", {}, {"read"}).first;
    r.window->show();
    r.build()->setExpanded(true);
    auto* s = r.section_of(agent_client.id);
    ASSERT_TRUE(s);
    s->setExpanded(true);
    auto* on = r.find_in<QCheckBox>(agent_client.id, QStringLiteral("clientEnabled"));
    ASSERT_TRUE(on);
    on->setChecked(false);
    QTRY_VERIFY_WITH_TIMEOUT(r.section_of(agent_client.id) && r.section_of(agent_client.id) != s, 5000);
    EXPECT_FALSE(r.registry->get(agent_client.id)->enabled);
    EXPECT_TRUE(r.section_of(agent_client.id)->is_expanded());
    EXPECT_TRUE(r.section_of(agent_client.id)->header()->text().endsWith(QStringLiteral("(switched off)")));
}

TEST(AgentAccessSection, FullAccessOnAndOffPutsTheScopesBack) {
    Rig r;
    auto narrow = r.registry->register_client("Narrow", "agent", {}, {"read", "capture"}).first;
    auto born_full = r.registry->register_client("Born full", "agent", {}, {"*"}).first;
    r.build();
    const auto toggle = [&](const std::string& id, bool on) {
        auto* box = r.find_in<QCheckBox>(id, QStringLiteral("clientFullAccess"));
        ASSERT_TRUE(box);
        box->setChecked(on);
        QTRY_VERIFY_WITH_TIMEOUT(r.find_in<QCheckBox>(id, QStringLiteral("clientFullAccess")) &&
                                     r.find_in<QCheckBox>(id, QStringLiteral("clientFullAccess")) != box,
                                 5000);
    };
    toggle(narrow.id, true);
    EXPECT_TRUE(r.registry->get(narrow.id)->full_access());
    EXPECT_EQ(r.last_toast(), QStringLiteral("Full access is on for this client."));
    toggle(narrow.id, false);
    EXPECT_FALSE(r.registry->get(narrow.id)->full_access());
    EXPECT_EQ(r.registry->get(narrow.id)->clean_scopes(), narrow.clean_scopes());
    EXPECT_EQ(r.last_toast(), QStringLiteral("That client is back to a narrower set."));
    toggle(born_full.id, false);
    EXPECT_EQ(r.registry->get(born_full.id)->clean_scopes(), std::vector<std::string>{"read"});
}

TEST(AgentAccessSection, RevokeAsksAndClosingTheBoxKeepsTheClient) {
    Rig r;
    auto helper = r.registry->register_client("Helper <b>", "agent", {}, {"read"}).first;
    r.window->show();
    r.build();
    // The real box, closed by its window button.
    QTimer::singleShot(50, [] {
        std::function<void()> close_it;
        close_it = [&close_it] {
            auto* modal = qobject_cast<gui::controls::ZuveveModal*>(QApplication::activeModalWidget());
            if (!modal) return void(QTimer::singleShot(50, close_it));
            EXPECT_EQ(modal->title_label()->text(), QStringLiteral("Revoke this client?"));
            EXPECT_TRUE(modal->body_label()->text().contains(QStringLiteral("Revoke Helper &lt;b&gt;?")));
            modal->corner_close()->click();
        };
        close_it();
    });
    r.find_in<QPushButton>(helper.id, QStringLiteral("clientRevoke"))->click();
    EXPECT_TRUE(r.registry->get(helper.id));
    EXPECT_TRUE(r.toasts.empty());

    r.confirm_answers = {true};
    r.find_in<QPushButton>(helper.id, QStringLiteral("clientRevoke"))->click();
    EXPECT_FALSE(r.registry->get(helper.id));
    EXPECT_EQ(r.last_toast(), QStringLiteral("Helper <b> can't reach Orvane anymore."));
    EXPECT_EQ(r.titles(), QStringList{QStringLiteral("label:") + QString::fromLatin1(as::kNothingConnected)});
}

// ------------------------------------------------------------ connecting a browser

TEST(AgentAccessSection, TheManualCodeIsTheSameUntilABrowserTakesIt) {
    Rig r;
    r.build();
    QPushButton* copy_btn = nullptr;
    r.box = [&](gui::controls::MessageDialog& b) -> QAbstractButton* {
        for (QAbstractButton* btn : b.buttons())
            if (btn->text() == QStringLiteral("Copy the code")) copy_btn = qobject_cast<QPushButton*>(btn);
        return copy_btn;
    };
    r.section->controls().connect_browser->click();
    ASSERT_EQ(r.box_texts.size(), 1u);
    EXPECT_EQ(r.box_texts[0], QString::fromLatin1(as::kFirstCodeHeadline));
    // Agent access was off: the connect switched it on and says so.
    EXPECT_TRUE(settings::mcp_server_enabled.get(*r.config));
    EXPECT_TRUE(
        r.box_informative[0].contains(QStringLiteral("\n\nI switched agent access on for you, since the "
                                                     "extension needs something to talk to. This code is for "
                                                     "ONE browser.")));
    EXPECT_TRUE(r.box_informative[0].contains(QStringLiteral("leave the port at 8377")));
    EXPECT_EQ(r.box_buttons[0], QStringLiteral("Copy the code|Close"));
    const QString first_code = r.copied;
    EXPECT_TRUE(r.copied_secret);
    EXPECT_EQ(r.last_toast(), QStringLiteral("Code copied. Paste it into the extension's options page."));

    r.section->controls().connect_browser->click();
    EXPECT_EQ(r.box_texts[1], QString::fromLatin1(as::kSameCodeHeadline));
    EXPECT_FALSE(r.box_informative[1].contains(QStringLiteral("I switched agent access on")));
    EXPECT_EQ(r.copied, first_code);

    const auto slot = r.registry->pairing_slot();
    ASSERT_TRUE(slot);
    ASSERT_TRUE(r.registry->claim_browser(slot->id, "install-chrome-0123456789", "Chrome"));
    r.section->controls().connect_browser->click();
    EXPECT_EQ(r.box_texts[2], QString::fromLatin1(as::kAnotherCodeHeadline));
    EXPECT_NE(r.copied, first_code);
}

TEST(AgentAccessSection, LetThemAskAgainShowsOnlyWhileARefusalIsRemembered) {
    Rig r;
    r.build();
    r.section->controls().connect_browser->click();
    EXPECT_FALSE(r.box_buttons.back().contains(QStringLiteral("Let them ask me again")));
    const json asked = r.desk->request("install-firefox-0123456789", "Firefox");
    auto pending = r.desk->pending();
    ASSERT_TRUE(pending);
    r.desk->deny(pending->id);
    r.box = [](gui::controls::MessageDialog& b) -> QAbstractButton* {
        for (QAbstractButton* btn : b.buttons())
            if (btn->text() == QStringLiteral("Let them ask me again")) return btn;
        return nullptr;
    };
    r.section->controls().connect_browser->click();
    EXPECT_TRUE(r.box_buttons.back().contains(QStringLiteral("Let them ask me again")));
    EXPECT_EQ(r.last_toast(), QStringLiteral("Forgotten. 1 browser may ask again."));
    r.section->controls().connect_browser->click();
    EXPECT_FALSE(r.box_buttons.back().contains(QStringLiteral("Let them ask me again")));
}

// ------------------------------------------------------------ the pairing watch

TEST(AgentAccessSection, ThePairingCardAllowsDeniesAndTimesOut) {
    Rig r;
    r.build();
    r.section->start_pairing_watch(r.desk);
    EXPECT_EQ(r.section->pairing_timer()->interval(), 1200);

    // Allow: the asker's first poll carries the token, once.
    const json knock = r.desk->request("install-chrome-0123456789", "Chrome");
    const std::string request_id = knock.value("request_id", std::string());
    ASSERT_FALSE(request_id.empty()) << knock.dump();
    as::ConsentSheet seen;
    r.consent = [&](const as::ConsentSheet& sheet) {
        seen = sheet;
        // A tick under the card's own loop shows no second card.
        r.section->check_for_pairing_request();
        EXPECT_TRUE(r.section->card_open());
        return true;
    };
    QTRY_COMPARE_WITH_TIMEOUT(r.consents, 1, 5000);
    EXPECT_EQ(seen.title, QStringLiteral("A browser wants to connect"));
    // Off Windows the card speaks of this computer, not of a PC.
    EXPECT_EQ(seen.headline, QStringLiteral("Chrome on this computer is asking to connect to Orvane."));
    EXPECT_TRUE(seen.body_html.contains(QStringLiteral("running on this computer"))) << seen.body_html.toStdString();
    EXPECT_FALSE(seen.body_html.contains(QStringLiteral("this PC")));
    EXPECT_EQ(seen.accept, QStringLiteral("Allow this browser"));
    EXPECT_EQ(seen.decline, QStringLiteral("Not now"));
    EXPECT_TRUE(seen.detail.contains(QStringLiteral("Reached Orvane on: http://127.0.0.1:8377/pair")));
    EXPECT_TRUE(r.last_toast().startsWith(QStringLiteral("Chrome is connected.")));
    const json first = r.desk->poll(request_id, "install-chrome-0123456789");
    EXPECT_FALSE(first.value("token", std::string()).empty()) << first.dump();
    const json second = r.desk->poll(request_id, "install-chrome-0123456789");
    EXPECT_TRUE(second.value("token", std::string()).empty());
    EXPECT_TRUE(r.titles().join(QLatin1Char('\n')).contains(QStringLiteral("Chrome")));

    // A request that expires under the card: timed out, no token.
    r.clock.advance(agent::GLOBAL_DENY_QUIET + 1);
    const json late = r.desk->request("install-edge-0123456789a", "Edge");
    const std::string late_id = late.value("request_id", std::string());
    ASSERT_FALSE(late_id.empty()) << late.dump();
    r.consent = [&](const as::ConsentSheet&) {
        r.clock.advance(agent::PENDING_TTL + 1);
        return true;
    };
    QTRY_COMPARE_WITH_TIMEOUT(r.consents, 2, 5000);
    EXPECT_EQ(r.toasts.back().first, as::Toast::Error);
    EXPECT_EQ(r.last_toast(),
              QStringLiteral("That request timed out before it could be allowed. The browser will ask again."));
    EXPECT_TRUE(r.desk->poll(late_id, "install-edge-0123456789a").value("token", std::string()).empty());

    // No: denied, with the card's denied toast.
    r.clock.advance(agent::EXPIRE_BACKOFF + agent::GLOBAL_DENY_QUIET + 1);
    const json third = r.desk->request("install-brave-0123456789", "Brave");
    ASSERT_FALSE(third.value("request_id", std::string()).empty()) << third.dump();
    r.consent = [](const as::ConsentSheet&) { return false; };
    QTRY_COMPARE_WITH_TIMEOUT(r.consents, 3, 5000);
    EXPECT_EQ(r.toasts.back().first, as::Toast::Success);
    EXPECT_EQ(r.last_toast(), QStringLiteral("Brave was not connected, and I will not ask you about it again for a "
                                             "while."));
    EXPECT_FALSE(r.desk->pending());

    r.section->stop_pairing_watch();
    EXPECT_FALSE(r.section->pairing_timer()->isActive());
    EXPECT_FALSE(r.section->watched_desk());
}

TEST(AgentAccessSection, ASecondRequestWaitsForTheTickAfterTheFirstAnswer) {
    Rig r;
    r.build();
    r.section->start_pairing_watch(r.desk);
    r.desk->request("install-chrome-0123456789", "Chrome");
    json second;
    int cards_during_first = -1;
    r.consent = [&](const as::ConsentSheet&) {
        if (r.consents == 1) {
            // Another browser knocks while the first card is up, and the
            // watch ticks under the card's loop: no second card.
            second = r.desk->request("install-vivaldi-012345678", "Vivaldi");
            r.section->check_for_pairing_request();
            cards_during_first = r.consents;
        }
        return true;
    };
    QTRY_COMPARE_WITH_TIMEOUT(r.consents, 1, 5000);
    EXPECT_EQ(cards_during_first, 1);
    EXPECT_EQ(second.value("state", std::string()), "busy");
    // Its next knock after the answer is pending, and the next tick shows it.
    EXPECT_EQ(r.desk->request("install-vivaldi-012345678", "Vivaldi").value("state", std::string()), "pending");
    QTRY_COMPARE_WITH_TIMEOUT(r.consents, 2, 5000);
}

// Answers the program's real consent card once it is up.
void answer_real_card(std::function<void(QDialog*)> how) {
    auto* finder = new QTimer;
    finder->setInterval(50);
    QObject::connect(finder, &QTimer::timeout, [finder, how] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QDialog*>(top);
            if (!d || !d->isVisible() || d->objectName() != QStringLiteral("consentDialog")) continue;
            finder->stop();
            finder->deleteLater();
            how(d);
            return;
        }
    });
    finder->start();
}

TEST(AgentAccessSection, EscapeOrClosingTheRealCardDenies) {
    Rig r;
    r.real_consent = true;  // the program's one consent dialog, on screen
    r.window->show();
    r.build();
    r.section->start_pairing_watch(r.desk);
    const struct {
        const char* install;
        const char* browser;
        std::function<void(QDialog*)> how;
    } cases[] = {
        {"install-chrome-0123456789", "Chrome", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"install-opera-01234567890", "Opera", [](QDialog* d) { d->close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.browser);
        r.clock.advance(agent::GLOBAL_DENY_QUIET + 1);
        const json knock = r.desk->request(c.install, c.browser);
        ASSERT_EQ(knock.value("state", std::string()), "pending") << knock.dump();
        const std::size_t before = r.toasts.size();
        answer_real_card(c.how);
        QTRY_VERIFY_WITH_TIMEOUT(r.toasts.size() > before, 10000);
        EXPECT_EQ(r.toasts.back().first, as::Toast::Success);
        EXPECT_EQ(r.last_toast(), QString::fromLatin1(c.browser) +
                                      QStringLiteral(" was not connected, and I will not ask you about it again for "
                                                     "a while."));
        EXPECT_FALSE(r.desk->pending());
        EXPECT_EQ(r.desk->poll(knock.value("request_id", std::string()), c.install).value("state", std::string()),
                  "denied");
    }
    EXPECT_TRUE(r.registry->browser_clients().empty());
}

// ------------------------------------------------------------ diagnostics

TEST(AgentAccessSection, DiagnosticsWithNoBrowserStillCopies) {
    Rig r;
    r.build();
    QStringList shown;
    int cards = 0;
    r.dialog = [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Why is nothing happening in my browser?"));
        EXPECT_GE(d.minimumWidth(), 720);
        EXPECT_GE(d.minimumHeight(), 560);
        if (auto* none = d.findChild<QLabel*>(QStringLiteral("diagnosticsNoChain"))) shown << none->text();
        for (QWidget* w : d.findChildren<QWidget*>())
            if (w->property("diagnosticsCard").toBool()) ++cards;
        d.findChild<QPushButton*>(QStringLiteral("diagnosticsCopy"))->click();
    };
    r.section->controls().diagnostics->click();
    EXPECT_EQ(shown, QStringList{QString::fromLatin1(as::kNoChain)});
    EXPECT_EQ(cards, 0);
    EXPECT_EQ(r.copied.count(QLatin1Char('\n')), 3);
    EXPECT_FALSE(r.copied_secret);
    EXPECT_EQ(r.last_toast(), QStringLiteral("Copied. It carries no website, no page address and no code."));
}

TEST(AgentAccessSection, DiagnosticsCardsAndTheVersionNote) {
    Rig r;
    agent::LocalClient old = r.claimed_browser("Chrome", "0.7.9");
    agent::LocalClient newer = r.claimed_browser("Firefox", "0.9.0");
    r.build();
    QLabel* old_state = r.find_in<QLabel>(old.id, QStringLiteral("browserState"));
    QLabel* new_state = r.find_in<QLabel>(newer.id, QStringLiteral("browserState"));
    ASSERT_TRUE(old_state && new_state);
    EXPECT_TRUE(old_state->property("versionNote").toBool());
    EXPECT_TRUE(old_state->styleSheet().contains(QStringLiteral("#F2C230")));
    EXPECT_TRUE(old_state->text().endsWith(QStringLiteral(
        " It is running extension 0.7.9 and Orvane expects 0.8.0, so that copy is missing everything added since. "
        "Open the extensions page in that browser and press Reload on Orvane.")));
    EXPECT_FALSE(new_state->property("versionNote").toBool());
    EXPECT_EQ(new_state->text(),
              QStringLiteral("Connected. It gets a nudge when it is the browser you are actually in."));

    QStringList headlines;
    r.dialog = [&](QDialog& d) { headlines = texts_of(&d, QStringLiteral("diagnosticsHeadline")); };
    r.section->controls().diagnostics->click();
    ASSERT_EQ(headlines.size(), 2);
    EXPECT_EQ(headlines[0], QString::fromStdString(old.name) +
                                QStringLiteral(": It is running extension 0.7.9, and this Orvane expects 0.8.0."));
}

// ------------------------------------------------------------ browsing time

TEST(AgentAccessSection, BrowserTimeShowsSixOfSevenAndTheReportCountsBuckets) {
    Rig r;
    agent::LocalClient chrome = r.claimed_browser("Chrome");
    agent::LocalClient firefox = r.claimed_browser("Firefox");
    json seven = json::array();
    for (int i = 0; i < 7; ++i) seven.push_back(site("site" + std::to_string(i) + ".org", 700 - i * 10));
    r.store->record(chrome.activity_source(), seven, "site");
    r.store->record(firefox.activity_source(), json::array({site("site0.org", 60)}), "site");
    r.build();

    auto* chrome_section = r.section_of(chrome.id);
    ASSERT_TRUE(chrome_section);
    EXPECT_EQ(texts_of(chrome_section, QStringLiteral("siteRow")).size(), 6);
    const QStringList tail = texts_of(chrome_section, QStringLiteral("timeTail"));
    ASSERT_EQ(tail.size(), 1);
    EXPECT_TRUE(tail[0].endsWith(QStringLiteral(" \u00b7 biggest 6, and more below them"))) << tail[0].toStdString();
    EXPECT_TRUE(tail[0].contains(QStringLiteral(" here today \u00b7 Last report just now")));

    // The report: one site from two browsers is two buckets.
    QWidget* report_host = r.section->controls().report_rows->parentWidget();
    const QStringList report_tail = texts_of(report_host, QStringLiteral("timeTail"));
    ASSERT_EQ(report_tail.size(), 1);
    EXPECT_TRUE(report_tail[0].contains(QStringLiteral(" across 8 sites \u00b7 Last report just now")))
        << report_tail[0].toStdString();

    // Forgetting Chrome's time leaves Firefox's row in the report.
    r.confirm_answers = {true};
    r.find_in<QPushButton>(chrome.id, QStringLiteral("forgetBrowserTime"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(r.last_toast() == QStringLiteral("Forgotten. 7 rows gone."), 5000);
    report_host = r.section->controls().report_rows->parentWidget();
    EXPECT_EQ(texts_of(report_host, QStringLiteral("siteRow")).size(), 1);
    EXPECT_TRUE(texts_of(report_host, QStringLiteral("timeTail"))[0].contains(QStringLiteral(" across 1 site \u00b7")));
    EXPECT_EQ(texts_of(r.section_of(firefox.id), QStringLiteral("siteRow")).size(), 1);

    // Forgetting all of it empties the report and every browser's block.
    r.confirm_answers = {true};
    r.window->findChild<QPushButton*>(QStringLiteral("forgetBrowsingReport"))->click();
    EXPECT_EQ(r.last_toast(), QStringLiteral("Forgotten. 1 row gone."));
    EXPECT_TRUE(texts_of(r.section->controls().report_rows->parentWidget(), QStringLiteral("siteRow")).isEmpty());
    EXPECT_TRUE(texts_of(r.section_of(firefox.id), QStringLiteral("siteRow")).isEmpty());
    EXPECT_TRUE(texts_of(r.section_of(chrome.id), QStringLiteral("siteRow")).isEmpty());
}

TEST(AgentAccessSection, SiteNamesAreEscapedAndRenameAndCharacterReachTheRegistry) {
    Rig r;
    agent::LocalClient chrome = r.claimed_browser("Chrome");
    r.store->record(chrome.activity_source(), json::array({site("a&b.org", 90)}), "site");
    r.build();
    const QStringList rows = texts_of(r.section_of(chrome.id), QStringLiteral("siteRow"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("a&amp;b.org&nbsp;&nbsp;")));

    auto* combo = r.find_in<QComboBox>(chrome.id, QStringLiteral("browserCharacter"));
    ASSERT_TRUE(combo);
    combo->setCurrentIndex(combo->findData(QStringLiteral("work")));
    EXPECT_EQ(r.registry->get(chrome.id)->character(), "work");
    EXPECT_EQ(r.last_toast(), QStringLiteral("Got it. I will give this browser the benefit of the doubt."));

    // Cancel keeps the name; OK stores what the field holds, trimmed.
    r.find_in<QPushButton>(chrome.id, QStringLiteral("clientRename"))->click();
    EXPECT_EQ(r.registry->get(chrome.id)->name, chrome.name);
    r.prompt_answer = QStringLiteral("  Work Chrome ");
    r.find_in<QPushButton>(chrome.id, QStringLiteral("clientRename"))->click();
    // Both times the field held the name the browser had before.
    const QString asked = QStringLiteral("Rename this browser: ") + QString::fromStdString(chrome.name);
    EXPECT_EQ(r.prompts, QStringList({asked, asked}));
    EXPECT_EQ(r.registry->get(chrome.id)->name, "Work Chrome");
    EXPECT_TRUE(r.titles()[0].startsWith(QStringLiteral("Work Chrome   (")));
}

// ------------------------------------------------------------ in the window

TEST(AgentAccessInWindow, TheSectionIsFiledUnderAdvancedAfterAboutAndTheWatchIsTheWindows) {
    os::fake::ScopedFakePlatform platform;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    orvane::test::AnsweredDialogs ports;
    gui::dashboard::Dashboard w(ports, orvane::test::bare_frame(), &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    auto* page = w.settings_page();
    ASSERT_TRUE(page);
    QStringList advanced;
    for (const auto& s : page->settings_cat_sections["advanced"])
        if (s) advanced << s->header()->text().trimmed();
    const int about = advanced.indexOf(QStringLiteral("ABOUT"));
    const int agent_access = advanced.indexOf(QString::fromLatin1(as::kSectionTitle));
    ASSERT_GE(agent_access, 0) << advanced.join(QLatin1Char(',')).toStdString();
    EXPECT_GT(agent_access, about);
    if (const int sync = advanced.indexOf(QStringLiteral("SYNC ACROSS DEVICES")); sync >= 0) {
        EXPECT_GT(agent_access, sync);
    }
    // No hooks yet: the line waits for the program.
    auto* section = w.agent_access_settings();
    EXPECT_EQ(section->controls().connection_line->text(), QString::fromLatin1(as::kLineNoHook));

    // The toggle's pairing-watch slots drive the section's watch.
    auto desk = std::make_shared<agent::PairingDesk>(config, agent::get_registry(config));
    w.start_pairing_watch(desk);
    ASSERT_TRUE(section->pairing_timer());
    EXPECT_TRUE(section->pairing_timer()->isActive());
    EXPECT_EQ(section->watched_desk(), desk);
    w.stop_pairing_watch();
    EXPECT_FALSE(section->pairing_timer()->isActive());

    // "Show me a code" reaches the same connect dialog.
    QStringList headlines;
    ports.answer = [&](QDialog& d) {
        if (auto* b = qobject_cast<gui::controls::MessageDialog*>(&d)) headlines << b->text();
        return static_cast<int>(QDialog::Rejected);
    };
    w.connect_browser_extension();
    EXPECT_EQ(headlines, QStringList{QString::fromLatin1(as::kFirstCodeHeadline)});
}
