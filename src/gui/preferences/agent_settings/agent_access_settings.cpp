// The section's frame, the switch and connection line, the connect command
// and the list of connected software.
#include "gui/preferences/agent_settings/agent_access_settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "agent/browser_clients.h"
#include "agent/client_registry.h"
#include "agent/client_tokens.h"
#include "agent/declared_activity.h"
#include "agent/planning_clients.h"
#include "agent/scopes.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/credential_service.h"
#include "core/credentials.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/slot_census.h"
#include "gui/toolkit/surfaces/system_words.h"
#include "gui/preferences/agent_settings/blocks.h"
#include "gui/preferences/agent_settings/text_helpers.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/preferences/consent_dialog/consent_dialog.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/theme/palettes.h"
#include "gui/toolkit/surfaces/system_words.h"

namespace orvane::gui::agent_settings {

namespace {

QString kind_word(const agent::LocalClient& client) {
    const std::string kind = client.clean_kind();
    if (kind == "agent") return QStringLiteral("AI agent");
    if (kind == "extension") return QStringLiteral("browser extension");
    if (kind == "native") return in_system_words(QStringLiteral("app on this PC"));
    return QString::fromStdString(kind);
}

bool is_extension(const agent::LocalClient& client) { return client.clean_kind() == "extension"; }

QString loopback_address(int port) { return QStringLiteral("http://127.0.0.1:%1/mcp").arg(port); }

}  // namespace

AgentAccessSettings::AgentAccessSettings(controls::UiPorts& ui, AgentAccessWindow window, QObject* parent)
    : QObject(parent), ui_(ui), w_(std::move(window)) {
    wiring::note("AgentAccessWindow", w_);
    // "Last used" and the titles move on while the section is on screen.
    words_timer_ = new QTimer(this);
    words_timer_->setInterval(kClientWordsMs);
    connect(words_timer_, &QTimer::timeout, this, &AgentAccessSettings::refresh_client_words);
}

AgentAccessSettings::~AgentAccessSettings() = default;

QString toast_kind(Toast kind) {
    switch (kind) {
        case Toast::Success:
            return QStringLiteral("success");
        case Toast::Warning:
            return QStringLiteral("warning");
        case Toast::Error:
            return QStringLiteral("error");
        case Toast::Info:
            break;
    }
    return QStringLiteral("info");
}

// ------------------------------------------------------------ presenters

void AgentAccessSettings::toast(Toast kind, const QString& text) {
    try {
        QWidget* parent = w_.window;
        if (!parent) return;
        ui_.toast(parent, toast_kind(kind), text);
    } catch (const std::exception&) {
        log_caught("agent access toast");
    }
}

void AgentAccessSettings::copy(const QString& text, bool secret) { ui_.copy_text(text, secret); }

bool AgentAccessSettings::ask_consent(const ConsentSheet& sheet) {
    return consent_dialog::show_consent_dialog(
        ui_, w_.window,
        consent_dialog::ConsentAsk{sheet.title, sheet.headline, sheet.body_html, sheet.accept, sheet.decline,
                                   sheet.detail});
}

QAbstractButton* AgentAccessSettings::run_box(controls::MessageDialog& box) {
    ui_.run_dialog(box);
    return box.clicked_button();
}

bool AgentAccessSettings::ask(const QString& title, const QString& body, const QString& yes, const QString& no) {
    return ui_.confirm(w_.window, title, body, yes, no, true);
}

// ------------------------------------------------------------ the frame

surfaces::CollapsibleSection* AgentAccessSettings::make_agent_access_section(settings_page::SettingsPage& page,
                                                                             QWidget* parent, const QString& accent) {
    page_ = &page;
    auto* section = new surfaces::CollapsibleSection(QString::fromLatin1(kSectionTitle), parent,
                                                     surfaces::CollapsibleOptions{.expanded = false, .accent = accent});
    c_.section = section;
    watched_section_ = section;
    section->installEventFilter(this);
    auto* body = new QWidget(section);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);

    col->addWidget(muted_label(QStringLiteral(
        "Let YOUR AI agents drive Orvane. With this on, Claude Code or Claude Desktop on this machine can check your "
        "mission and stats, add tasks, set reminders, start co-work or away mode, and change the same settings the "
        "in-app companion can (same security rules, same confirmations). Local connections only, and every piece of "
        "software gets its own token, so you can switch one off without touching the rest.")));

    auto* cb = new QCheckBox(QStringLiteral("Enable agent access (local MCP server)"), body);
    cb->setObjectName(QStringLiteral("mcpEnabled"));
    c_.mcp_cb = cb;
    // The handler writes (and runs the toggle); a change made elsewhere (the
    // local wipe, another flow) re-ticks the box and refills the line.
    page.bind(settings::mcp_server_enabled, cb, {},
              settings_page::BindOptions{.write_on_change = false, .on_shown = [this] { refill_connection_line(); }});
    connect(cb, &QCheckBox::toggled, this, &AgentAccessSettings::on_switch_toggled);
    col->addWidget(cb);

    auto* line_row = new QHBoxLayout;
    line_row->setSpacing(8);
    auto* line = new QLabel(body);
    line->setObjectName(QStringLiteral("mcpConnectionLine"));
    line->setWordWrap(true);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->setTextFormat(Qt::PlainText);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    line->setFont(mono);
    theme::palettes::set_stylesheet(
        line,
        QStringLiteral("color: #A7ADB8; font-size: 12px; font-family: \"DejaVu Sans Mono\", Consolas, monospace;"));
    c_.connection_line = line;
    line_row->addWidget(line, 1);
    auto* reveal = secondary_button(QStringLiteral("Show token"), body);
    reveal->setObjectName(QStringLiteral("mcpRevealToken"));
    reveal->setVisible(false);
    c_.reveal = reveal;
    connect(reveal, &QPushButton::clicked, this, &AgentAccessSettings::toggle_token_reveal);
    line_row->addWidget(reveal, 0, Qt::AlignTop);
    col->addLayout(line_row);

    auto* copy_btn = secondary_button(QStringLiteral("Copy Claude Code connect command"), body);
    c_.copy_command = copy_btn;
    connect(copy_btn, &QPushButton::clicked, this, &AgentAccessSettings::copy_connect_command);
    col->addWidget(copy_btn, 0, Qt::AlignLeft);

    auto* plan_note = muted_label(QString::fromUtf8(CLAUDE_CODE_PLAN_NOTE));
    plan_note->setObjectName(QStringLiteral("claudeCodePlanNote"));
    col->addWidget(plan_note);

    if (w_.claude_desktop_card)
        if (QWidget* card = w_.claude_desktop_card(body)) col->addWidget(card);
    if (w_.extension_block)
        if (QWidget* block = w_.extension_block(body)) col->addWidget(block);

    col->addWidget(muted_label(QStringLiteral(
        "Setting up a browser normally needs nothing from you here. Install the Orvane extension, press Connect this "
        "browser in it, and Orvane asks you with a card that names the browser and everything it will be able to "
        "see. Press Allow and it is connected. Nothing is copied and no code appears on screen. The button below is "
        "the manual way, for when that cannot reach Orvane.")));
    auto* connect_btn = secondary_button(QStringLiteral("Connect a browser"), body);
    connect_btn->setToolTip(QStringLiteral(
        "The manual way in, for when the extension cannot find Orvane on its own. Shows a code to paste into the "
        "Orvane extension in one browser. Each browser gets its own, so press this once per browser. Pressing it "
        "again before you have used the last one shows you that same code, so nothing you have already pasted stops "
        "working."));
    c_.connect_browser = connect_btn;
    connect(connect_btn, &QPushButton::clicked, this, &AgentAccessSettings::connect_browser_extension);
    col->addWidget(connect_btn, 0, Qt::AlignLeft);

    auto* header = new QLabel(QStringLiteral("Connected software"), body);
    theme::palettes::set_stylesheet(header, QStringLiteral("font-weight: 700;"));
    col->addWidget(header);
    col->addWidget(muted_label(QStringLiteral(
        "One section each. Every browser is its own connection with its own code, its own browsing time and its own "
        "nudges, so a nudge goes to the browser you are actually in rather than to all of them at once. Open one to "
        "see what it has been doing, or to switch it off on its own.")));

    auto* list_host = new QWidget(body);
    list_host->setObjectName(QStringLiteral("connectedSoftware"));
    auto* list = new QVBoxLayout(list_host);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(8);
    c_.clients = list;
    col->addWidget(list_host);
    rebuild_local_client_rows(list);

    auto* diag_btn = secondary_button(QStringLiteral("Why is nothing happening in my browser?"), body);
    diag_btn->setToolTip(QStringLiteral(
        "Walks the whole chain for every connected browser: which version of the extension it is running, whether "
        "it is allowed to draw on pages, whether nudges are switched on there, what is holding one right now, when "
        "it last reported, and what the last card actually did. Each line says what it means, so you can read down "
        "it and see which link is broken."));
    c_.diagnostics = diag_btn;
    connect(diag_btn, &QPushButton::clicked, this, &AgentAccessSettings::open_browser_diagnostics);
    col->addWidget(diag_btn, 0, Qt::AlignLeft);

    col->addWidget(browser_nudge_look_block());
    col->addWidget(browsing_report_block());

    section->addWidget(body);
    refill_connection_line();
    // A token's read or write answers on the keyring's own time.
    if (CredentialService* keyring = CredentialService::current()) {
        connect(keyring, &CredentialService::entry_changed, this, [this](const QString&, const QString& user) {
            if (user.startsWith(QLatin1String(agent::LOCAL_CLIENT_USER_PREFIX.data(),
                                              static_cast<qsizetype>(agent::LOCAL_CLIENT_USER_PREFIX.size()))))
                refill_connection_line();
        });
    }
    // The program attaches its hooks after the window (and with it this
    // tab) was built: fill in again once they are there.
    QTimer::singleShot(LATE_REFRESH_MS, this, [this] {
        try {
            refill_connection_line();
            refresh_agent_access();
            if (w_.refresh_extension_block) w_.refresh_extension_block();
        } catch (const std::exception&) {
            log_caught("agent access late refresh");
        }
    });
    return section;
}

// ------------------------------------------------------------ the switch

void AgentAccessSettings::autosave_enabled(bool on) {
    if (page_ && c_.mcp_cb) {
        page_->commit(c_.mcp_cb);
        return;
    }
    if (page_) {
        page_->autosave(settings::mcp_server_enabled, on);
        return;
    }
    if (w_.config) settings::mcp_server_enabled.set(*w_.config, on);
}

void AgentAccessSettings::on_switch_toggled(bool on) {
    autosave_enabled(on);
    try {
        if (w_.apply_toggle) w_.apply_toggle();
    } catch (const std::exception&) {
        log_caught("agent access toggle");
    }
    refill_connection_line();
}

bool AgentAccessSettings::set_agent_access_on() {
    try {
        if (w_.config && settings::mcp_server_enabled.get(*w_.config)) return false;
        if (c_.mcp_cb) {
            c_.mcp_cb->setChecked(true);  // its handler saves, toggles and refills
            return true;
        }
        autosave_enabled(true);
        if (w_.apply_toggle) w_.apply_toggle();
        return true;
    } catch (const std::exception& e) {
        log::warningf("could not switch agent access on: %s", what_of(e));
        return false;
    }
}

// ------------------------------------------------------------ the connection line

void AgentAccessSettings::refill_connection_line() {
    QLabel* line = c_.connection_line;
    if (!line) return;
    revealed_ = false;
    shown_token_.clear();
    if (c_.reveal) {
        c_.reveal->setVisible(false);
        c_.reveal->setText(QStringLiteral("Show token"));
    }
    try {
        std::optional<ConnectInfo> info;
        if (w_.connect_info) info = w_.connect_info(false);
        if (!info) {
            line->setText(QString::fromLatin1(kLineNoHook));
            return;
        }
        if (!c_.mcp_cb || !c_.mcp_cb->isChecked()) {
            line->setText(QString::fromLatin1(kLineOff));
            return;
        }
        const QString first = (info->running ? QStringLiteral("RUNNING") : QStringLiteral("starting\u2026")) +
                              QStringLiteral(" \u00b7 ") + loopback_address(info->port);
        if (info->token.empty()) {
            // No token to show: none made yet, or the keyring not answered.
            const QString why = info->token_place == SecretPlace::Nowhere
                                    ? QString::fromLatin1(kLineNoToken)
                                    : secret_place_text(info->token_place, keyring_answer(), QStringLiteral("token"),
                                                        false);
            line->setText(first + QLatin1Char('\n') + why);
            return;
        }
        shown_token_ = info->token;
        // Where the token is, said when it is anywhere but the keyring.
        QString where;
        if (info->token_place != SecretPlace::Nowhere && info->token_place != SecretPlace::Keyring)
            where = QLatin1Char('\n') +
                    secret_place_text(info->token_place, keyring_answer(), QStringLiteral("token"), false);
        line->setText(first + QStringLiteral("\nToken: ") + QString::fromUtf8(kMaskedToken) + where);
        if (c_.reveal) c_.reveal->setVisible(true);
    } catch (const std::exception&) {
        line->clear();
        log_caught("agent access connection line");
    }
}

void AgentAccessSettings::toggle_token_reveal() {
    QLabel* line = c_.connection_line;
    if (!line || shown_token_.empty()) return;
    QString text = line->text();
    const int at = text.indexOf(QStringLiteral("\nToken: "));
    if (at < 0) return;
    revealed_ = !revealed_;
    const int end = text.indexOf(QLatin1Char('\n'), at + 1);
    text = text.left(at) + QStringLiteral("\nToken: ") +
           (revealed_ ? QString::fromStdString(shown_token_) : QString::fromUtf8(kMaskedToken)) +
           (end < 0 ? QString() : text.mid(end));
    line->setText(text);
    if (c_.reveal) c_.reveal->setText(revealed_ ? QStringLiteral("Hide token") : QStringLiteral("Show token"));
}

void AgentAccessSettings::copy_connect_command() {
    if (!w_.connect_info) return;
    try {
        std::optional<ConnectInfo> info = w_.connect_info(true);
        if (!info) return;
        if (info->token.empty()) {
            toast(Toast::Error, QStringLiteral("Couldn't get a token for agent access on this machine."));
            return;
        }
        const QString command = QStringLiteral("claude mcp add orvane --transport http ") +
                                loopback_address(info->port) + QStringLiteral(" --header \"Authorization: Bearer ") +
                                QString::fromStdString(info->token) + QLatin1Char('"');
        copy(command, true);
        toast(Toast::Success, QStringLiteral("Connect command copied. Paste it in any terminal."));
        refresh_local_clients();
        refill_connection_line();
    } catch (const std::exception&) {
        log_caught("agent access connect command");
    }
}

// ------------------------------------------------------------ the registry

std::shared_ptr<agent::LocalClientRegistry> AgentAccessSettings::local_client_registry() {
    try {
        if (w_.registry) {
            if (auto hooked = w_.registry()) return *hooked;
        }
        // The built-in getter reads only: it never migrates or mints.
        if (!w_.config) return nullptr;
        return agent::get_registry(*w_.config, false);
    } catch (const std::exception& e) {
        log::warningf("local client registry unavailable: %s", what_of(e));
        return nullptr;
    }
}

agent::DeclaredActivityStore* AgentAccessSettings::declared_activity() {
    try {
        return w_.declared_activity ? w_.declared_activity() : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::vector<agent::LocalClient> AgentAccessSettings::browser_clients() {
    try {
        if (auto reg = local_client_registry()) return reg->browser_clients();
    } catch (const std::exception&) {
        log_caught("browser clients");
    }
    return {};
}

// ------------------------------------------------------------ the list

void AgentAccessSettings::refresh_local_clients() {
    if (c_.clients) rebuild_local_client_rows(c_.clients);
}

void AgentAccessSettings::refresh_agent_access() {
    refresh_browsing_report();
    refresh_local_clients();
}

bool AgentAccessSettings::browser_is_in_front(const agent::LocalClient& client) {
    const std::string source = client.activity_source();
    if (source.empty()) return false;
    agent::DeclaredActivityStore* store = declared_activity();
    if (!store) return false;
    try {
        for (const agent::CurrentClaim& claim : store->current())
            if (claim.kind == "site" && claim.source == source) return true;
    } catch (const std::exception&) {
        log_caught("declared activity claims");
    }
    return false;
}

QString AgentAccessSettings::client_title(const agent::LocalClient& client) {
    return QString::fromStdString(client.name) + QStringLiteral("   (") + client_state_word(client) + QLatin1Char(')');
}

QString AgentAccessSettings::client_detail(const agent::LocalClient& client) {
    QStringList parts;
    parts << kind_word(client);
    if (is_extension(client) && client.claimed()) {
        const std::string v = client.extension_version();
        parts << (v.empty() ? QStringLiteral("Extension version not reported")
                            : QStringLiteral("Extension ") + QString::fromStdString(v));
    }
    parts << QStringLiteral("Can do: ") + QString::fromStdString(client.scope_summary());
    parts << QStringLiteral("Last used: ") + QString::fromStdString(agent::last_seen_text(client.last_seen));
    if (!client.origin.empty()) parts << QStringLiteral("Only from ") + QString::fromStdString(client.origin);
    if (!client.enabled) parts << QStringLiteral("Switched off right now");
    return parts.join(QStringLiteral(" \u00b7 "));
}

void AgentAccessSettings::refresh_client_words() {
    std::shared_ptr<agent::LocalClientRegistry> registry;
    std::vector<agent::LocalClient> clients;
    try {
        registry = local_client_registry();
        if (registry) clients = registry->list_clients();
    } catch (const std::exception&) {
        log_caught("client words");
        return;
    }
    for (const agent::LocalClient& client : clients) {
        const auto it = client_sections_.find(client.id);
        if (it == client_sections_.end() || !it->second) continue;
        surfaces::CollapsibleSection* section = it->second;
        const QString title = QStringLiteral("  ") + client_title(client).replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (section->header() && section->header()->text() != title) section->header()->setText(title);
        if (auto* detail = section->findChild<QLabel*>(QStringLiteral("clientDetail"))) {
            const QString text = client_detail(client);
            if (detail->text() != text) detail->setText(text);
        }
    }
}

bool AgentAccessSettings::eventFilter(QObject* watched, QEvent* event) {
    if (watched_section_ && watched == watched_section_.data()) {
        if (event->type() == QEvent::Show) {
            refresh_client_words();
            words_timer_->start();
        } else if (event->type() == QEvent::Hide) {
            words_timer_->stop();
        }
    }
    return QObject::eventFilter(watched, event);
}

QString AgentAccessSettings::client_state_word(const agent::LocalClient& client) {
    if (!client.enabled) return QStringLiteral("switched off");
    if (is_extension(client) && !client.claimed()) return QStringLiteral("not used yet");
    if (browser_is_in_front(client)) return QStringLiteral("in front right now");
    // Connected is what a client is once it called in, not before.
    if (!(client.last_seen > 0)) return QStringLiteral("not connected yet");
    return QString::fromStdString(agent::last_seen_text(client.last_seen));
}

void AgentAccessSettings::rebuild_local_client_rows(QVBoxLayout* layout) {
    if (!layout) return;
    std::vector<std::string> open;
    for (const auto& [id, section] : client_sections_)
        if (section && section->is_expanded()) open.push_back(id);  // a deleted one counts as gone
    client_sections_.clear();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    std::shared_ptr<agent::LocalClientRegistry> registry = local_client_registry();
    std::vector<agent::LocalClient> clients;
    try {
        if (registry) clients = registry->list_clients();
    } catch (const std::exception& e) {
        log::warningf("could not list local clients: %s", what_of(e));
    }
    if (clients.empty()) {
        layout->addWidget(muted_label(QString::fromLatin1(kNothingConnected)));
        if (c_.section) c_.section->refit();
        return;
    }
    // Browsers first, then the rest; each group stays in creation order.
    std::stable_sort(clients.begin(), clients.end(), [](const agent::LocalClient& a, const agent::LocalClient& b) {
        const bool ea = is_extension(a), eb = is_extension(b);
        if (ea != eb) return ea;
        return a.created < b.created;
    });
    for (const agent::LocalClient& client : clients) {
        surfaces::CollapsibleSection* section = nullptr;
        try {
            section = local_client_section(registry, client);
        } catch (const std::exception&) {
            log_caught("local client section");
        }
        if (!section) continue;
        client_sections_[client.id] = section;
        layout->addWidget(section);
        if (std::find(open.begin(), open.end(), client.id) != open.end()) {
            // Open again at once, sized by its content rather than measured
            // before it has a width.
            section->set_duration_ms(0);
            section->setExpanded(true);
            section->refit();
            section->set_duration_ms(surfaces::CollapsibleSection::kDefaultDurationMs);
        }
    }
    if (c_.section) c_.section->refit();
}

surfaces::CollapsibleSection* AgentAccessSettings::local_client_section(
    const std::shared_ptr<agent::LocalClientRegistry>& registry, const agent::LocalClient& client) {
    auto* section = new surfaces::CollapsibleSection(
        client_title(client), nullptr,
        surfaces::CollapsibleOptions{.expanded = false, .accent = QString::fromLatin1(kMuted)});
    section->setObjectName(QStringLiteral("clientSection"));
    section->setProperty("clientId", QString::fromStdString(client.id));
    auto* body = new QWidget(section);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);

    const bool extension = is_extension(client);
    const bool taken = extension && client.claimed();
    if (extension && !taken) col->addWidget(pairing_slot_block(registry, client));
    if (taken) col->addWidget(browser_state_block(client));

    auto* detail = new QLabel(client_detail(client), body);
    detail->setObjectName(QStringLiteral("clientDetail"));
    detail->setTextFormat(Qt::PlainText);
    detail->setWordWrap(true);
    theme::palettes::set_stylesheet(detail, QStringLiteral("color: #A7ADB8; font-size: 12px;"));
    col->addWidget(detail);

    if (taken) {
        col->addWidget(browser_character_block(registry, client));
        col->addWidget(browser_time_block(client));
    } else if (!extension && w_.planning_block && w_.config) {
        try {
            if (QWidget* block =
                    w_.planning_block(agent::planning_clients(*w_.config), agent::connected_app(client), body)) {
                col->addWidget(block);
                // "Can do" names planning: it follows the switch at once.
                if (auto* grant = block->findChild<QCheckBox*>(QStringLiteral("planGrant")))
                    connect(grant, &QCheckBox::toggled, this,
                            [this] { QTimer::singleShot(0, this, &AgentAccessSettings::refresh_client_words); });
            }
        } catch (const std::exception&) {
            log_caught("client planning block");
        }
    }

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    const std::string id = client.id;
    auto* on = new QCheckBox(QStringLiteral("Switched on"), body);
    on->setObjectName(QStringLiteral("clientEnabled"));
    on->setChecked(client.enabled);
    on->setToolTip(QStringLiteral(
        "Turn one connection off without giving up its code. It stops working immediately and starts working again "
        "the moment you tick this back on."));
    connect(on, &QCheckBox::toggled, this, [this, registry, id](bool checked) {
        try {
            if (registry) registry->set_enabled(id, checked);
        } catch (const std::exception& e) {
            log::warningf("could not switch a client: %s", what_of(e));
        }
        QTimer::singleShot(0, this, &AgentAccessSettings::refresh_local_clients);
    });
    row->addWidget(on);
    auto* full = new QCheckBox(QStringLiteral("Full access"), body);
    full->setObjectName(QStringLiteral("clientFullAccess"));
    full->setChecked(client.full_access());
    full->setToolTip(QStringLiteral(
        "Give this one everything Orvane can do, including changing settings and blocking apps. Turn it back off to "
        "put it where it was."));
    connect(full, &QCheckBox::toggled, this, [this, registry, id](bool checked) {
        try {
            if (registry) registry->set_full_access(id, checked);
            toast(Toast::Success, checked ? QStringLiteral("Full access is on for this client.")
                                          : QStringLiteral("That client is back to a narrower set."));
        } catch (const std::exception& e) {
            log::warningf("could not change client scopes: %s", what_of(e));
        }
        QTimer::singleShot(0, this, &AgentAccessSettings::refresh_local_clients);
    });
    row->addWidget(full);
    if (taken) {
        auto* rename = secondary_button(QStringLiteral("Rename"), body);
        rename->setObjectName(QStringLiteral("clientRename"));
        rename->setToolTip(QStringLiteral(
            "Call it what you actually call it. Some browsers do not say which one they are, and two of them can "
            "honestly give the same name, so this is here rather than Orvane guessing harder."));
        connect(rename, &QPushButton::clicked, this,
                [this, registry, client] { rename_browser_client(registry, client); });
        row->addWidget(rename);
    }
    auto* revoke = danger_button(QStringLiteral("Revoke"), body);
    revoke->setObjectName(QStringLiteral("clientRevoke"));
    connect(revoke, &QPushButton::clicked, this, [this, registry, client] { revoke_local_client(registry, client); });
    row->addWidget(revoke);
    row->addStretch(1);
    col->addLayout(row);

    section->addWidget(body);
    return section;
}

void AgentAccessSettings::revoke_local_client(const std::shared_ptr<agent::LocalClientRegistry>& registry,
                                              const agent::LocalClient& client) {
    const QString name = QString::fromStdString(client.name);
    const QString body =
        QStringLiteral("<b>Revoke ") + controls::plain_html(name) +
        QStringLiteral(
            "?</b><br><br>Its token stops working the moment you confirm, so it will be turned away the "
            "next time it tries to reach Orvane. Nothing of yours is deleted: your notes, captures, tasks "
            "and settings all stay exactly as they are. If you want it back later you set it up again and "
            "it gets a new token.");
    if (!ask(QStringLiteral("Revoke this client?"), body, QStringLiteral("Revoke it"), QStringLiteral("Keep it")))
        return;
    try {
        if (registry) registry->revoke(client.id);
        toast(Toast::Success, name + QString::fromLatin1(kRevokedToastTail));
    } catch (const std::exception& e) {
        log::warningf("could not revoke local client: %s", what_of(e));
    }
    refresh_local_clients();
    refill_connection_line();
}

}  // namespace orvane::gui::agent_settings
