// The browser parts of the agent access section: the manual code, the
// pairing watch and its consent card, the blocks inside a browser's
// section, how nudges appear, and every browser's time today.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <stdexcept>

#include "agent/agent_access.h"
#include "agent/browser_character.h"
#include "agent/browser_clients.h"
#include "agent/browser_nudges.h"
#include "agent/client_registry.h"
#include "agent/declared_activity.h"
#include "agent/pairing_desk.h"
#include "agent/scopes.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "gui/preferences/agent_settings/agent_access_settings.h"
#include "gui/preferences/agent_settings/blocks.h"
#include "gui/preferences/agent_settings/text_helpers.h"
#include "gui/preferences/consent_dialog/consent_dialog.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/theme/palettes.h"
#include "gui/toolkit/surfaces/system_words.h"

namespace orvane::gui::agent_settings {

namespace {

QString text_at(const json& j, const char* key) {
    if (!j.is_object()) return {};
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? q(it->get<std::string>()) : QString();
}

double number_at(const json& j, const char* key) {
    if (!j.is_object()) return 0;
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : 0;
}

QString forgotten_toast(std::size_t n) {
    return QStringLiteral("Forgotten. %1%2 gone.")
        .arg(n)
        .arg(n == 1 ? QStringLiteral(" row") : QStringLiteral(" rows"));
}

// One row of site time: the name (escaped: it came from a browser) and its minutes.
QLabel* time_row(const json& row, QWidget* parent) {
    const QString label = text_at(row, "label").toHtmlEscaped();
    const QString time = q(agent::humanize_seconds(number_at(row, "seconds")));
    auto* l = new QLabel(label + QStringLiteral("&nbsp;&nbsp;<span style=\"color:#7F8796\">") + time.toHtmlEscaped() +
                             QStringLiteral("</span>"),
                         parent);
    l->setObjectName(QStringLiteral("siteRow"));
    l->setTextFormat(Qt::RichText);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    theme::palettes::set_stylesheet(l, QStringLiteral("font-size: 12px;"));
    return l;
}

QLabel* tail_label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("timeTail"));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    theme::palettes::set_stylesheet(l, QStringLiteral("color: #A7ADB8; font-size: 12px;"));
    return l;
}

const char* kPresentations[][2] = {
    {"In the corner, then the middle if you ignore it", "escalate"},
    {"In the middle of the screen, every time", "centre"},
    {"In the corner only, and louder", "corner"},
};

}  // namespace

// ------------------------------------------------------------ the manual code

void AgentAccessSettings::connect_browser_extension() {
    std::shared_ptr<agent::LocalClientRegistry> registry = local_client_registry();
    agent::LocalClientRegistry::BrowserCode code;
    try {
        if (!registry) throw std::runtime_error("no registry");
        code = registry->connect_browser();
        if (code.token.empty()) throw std::runtime_error("no code could be made");
    } catch (const std::exception& e) {
        log::warningf("could not register the browser extension: %s", what_of(e));
        toast(Toast::Error, QStringLiteral("Couldn't set up the browser extension on this machine."));
        return;
    }
    const bool switched = set_agent_access_on();
    const int port = w_.config ? agent::configured_port(*w_.config) : agent::PAIR_DEFAULT_PORT;
    int connected = 0;
    try {
        for (const agent::LocalClient& c : registry->browser_clients())
            if (c.claimed()) ++connected;
    } catch (const std::exception&) {
        connected = 0;
    }
    QString headline = QString::fromLatin1(kSameCodeHeadline);
    if (code.is_new) headline = QString::fromLatin1(connected > 0 ? kAnotherCodeHeadline : kFirstCodeHeadline);
    const QString steps =
        QStringLiteral(
            "You probably do not need this. Open the Orvane extension in the browser you want and press Connect this "
            "browser, and Orvane asks you here with a card that says what it wants. Nothing to copy.\n\n"
            "If that did not work, here is the manual way:\n"
            "1. In the browser you want to connect, open the Orvane extension's options page (right click its toolbar "
            "icon, then Options).\n"
            "2. Open Rather paste a code, paste the code below into it, leave the port at %1, and press Connect.\n"
            "3. It should say Connected, and a section for that browser appears in this list.")
            .arg(port);
    QString promise = QStringLiteral(
        "This code is for ONE browser. The first browser that uses it keeps it, and any other browser is turned away "
        "rather than quietly taking this one's place. Press this button again to get a code for the next browser. It "
        "only works from the Orvane extension, and only for reading your status and telling Orvane which sites your "
        "time went to. It never sends the address of a page, only the site name and the minutes. It never leaves "
        "this PC, and you can revoke it here whenever you like.");
    promise = in_system_words(promise);
    if (switched) promise = QString::fromLatin1(kSwitchedOnForYou) + promise;
    const std::string origin = code.client.origin.empty() ? std::string(agent::EXTENSION_ORIGIN) : code.client.origin;
    const QString details = QStringLiteral("Code: ") + q(code.token) + QStringLiteral("\nBridge: http://127.0.0.1:") +
                            QString::number(port) + QStringLiteral("/mcp\nPinned to: ") + q(origin) +
                            QStringLiteral("\nCan do: ") + q(code.client.scope_summary()) +
                            QStringLiteral("\nBrowsers already connected: ") + QString::number(connected);

    using Role = controls::MessageDialog::Role;
    controls::MessageDialog box(w_.window, QStringLiteral("Connect a browser"), headline);
    box.setObjectName(QStringLiteral("connectBrowserBox"));
    box.set_informative_text(steps + QStringLiteral("\n\n") + promise);
    box.set_detailed_text(details);
    QPushButton* copy_btn = box.add_button(QStringLiteral("Copy the code"), Role::Accept);
    QPushButton* again_btn = nullptr;
    std::shared_ptr<agent::PairingDesk> desk = pairing_desk_or_none();
    if (desk) {
        try {
            const json summary = desk->summary();
            if (number_at(summary, "denied_installs") > 0)
                again_btn = box.add_button(QStringLiteral("Let them ask me again"), Role::Action);
        } catch (const std::exception&) {
            log_caught("pairing desk summary");
        }
    }
    QPushButton* close_btn = box.add_button(QStringLiteral("Close"), Role::Reject);
    box.set_default_button(copy_btn);
    box.set_escape_button(close_btn);
    QAbstractButton* pressed = run_box(box);
    if (pressed && pressed == copy_btn) {
        copy(q(code.token), true);
        toast(Toast::Success, QStringLiteral("Code copied. Paste it into the extension's options page."));
    } else if (pressed && again_btn && pressed == again_btn) {
        try {
            const int n = desk->clear_denials();
            toast(Toast::Success, QStringLiteral("Forgotten. %1%2 may ask again.")
                                      .arg(n)
                                      .arg(n == 1 ? QStringLiteral(" browser") : QStringLiteral(" browsers")));
        } catch (const std::exception& e) {
            log::warningf("could not clear pairing denials: %s", what_of(e));
        }
    }
    refresh_local_clients();
}

QWidget* AgentAccessSettings::pairing_slot_block(const std::shared_ptr<agent::LocalClientRegistry>&,
                                                 const agent::LocalClient&) {
    QVBoxLayout* col = nullptr;
    QFrame* block = framed_block(&col, 10, 10, 10, 10, 6);
    col->addWidget(muted_label(QStringLiteral(
        "This code has not been used yet. Paste it into the Orvane extension in whichever browser you want to "
        "connect, and this section becomes that browser: its own name, its own browsing time, its own nudges. Until "
        "then, pressing Connect a browser again just shows you this same code, so nothing you have already pasted "
        "anywhere can be stranded.")));
    auto* again = secondary_button(QStringLiteral("Show the code again"), block);
    again->setObjectName(QStringLiteral("showCodeAgain"));
    // Queued: the dialog redraws the list this button lives in.
    connect(again, &QPushButton::clicked, this,
            [this] { QTimer::singleShot(0, this, &AgentAccessSettings::connect_browser_extension); });
    col->addWidget(again, 0, Qt::AlignLeft);
    return block;
}

// ------------------------------------------------------------ the pairing watch

std::shared_ptr<agent::PairingDesk> AgentAccessSettings::pairing_desk_or_none() {
    if (w_.desk) {
        try {
            if (auto hooked = w_.desk()) return *hooked;
        } catch (const std::exception& e) {
            log::warningf("pairing desk unavailable: %s", what_of(e));
            return nullptr;
        }
    }
    return watch_desk_;
}

void AgentAccessSettings::start_pairing_watch(std::shared_ptr<agent::PairingDesk> desk) {
    watch_desk_ = std::move(desk);
    if (!pairing_timer_) {
        pairing_timer_ = new QTimer(this);
        pairing_timer_->setInterval(PAIRING_POLL_MS);
        connect(pairing_timer_, &QTimer::timeout, this, &AgentAccessSettings::check_for_pairing_request);
    }
    if (!pairing_timer_->isActive()) pairing_timer_->start();
}

void AgentAccessSettings::stop_pairing_watch() {
    if (pairing_timer_) pairing_timer_->stop();
    watch_desk_.reset();
}

void AgentAccessSettings::check_for_pairing_request() {
    if (card_open_ || !watch_desk_) return;
    std::shared_ptr<agent::PairingDesk> desk = watch_desk_;
    std::optional<agent::PairingRequest> request;
    try {
        request = desk->pending();
    } catch (const std::exception& e) {
        log::warningf("pairing desk unreadable: %s", what_of(e));
        return;
    }
    if (!request) return;
    show_pairing_card(desk, *request);
}

void AgentAccessSettings::show_pairing_card(const std::shared_ptr<agent::PairingDesk>& desk,
                                            const agent::PairingRequest& request) {
    if (!desk) return;
    // The watch keeps ticking under the modal card's own loop: the mark
    // keeps a second card away.
    card_open_ = true;
    bool yes = false;
    json card = json::object();
    try {
        const int port = w_.config ? agent::configured_port(*w_.config) : 0;
        card = desk->card_for(request, port);
        QStringList detail;
        if (card.contains("detail") && card["detail"].is_array())
            for (const json& d : card["detail"])
                if (d.is_string()) detail << q(d.get<std::string>());
        ConsentSheet sheet{text_at(card, "title"), in_system_words(text_at(card, "headline")),
                           in_system_words(text_at(card, "body")),
                           text_at(card, "allow"), text_at(card, "deny"),     detail.join(QLatin1Char('\n'))};
        yes = ask_consent(sheet);
    } catch (const std::exception& e) {
        log::warningf("pairing card failed to show: %s", what_of(e));
        yes = false;
    }
    card_open_ = false;
    try {
        if (yes) {
            if (!desk->allow(request.id)) {
                toast(Toast::Error,
                      QString::fromLatin1(kTimedOutToast) +
                          (request.app.empty()
                               ? QStringLiteral("The browser will ask again.")
                               : QStringLiteral("Claude will ask again when you next ask it something.")));
            } else {
                toast(Toast::Success, text_at(card, "allowed"));
            }
        } else {
            desk->deny(request.id);
            toast(Toast::Success, text_at(card, "denied"));
        }
    } catch (const std::exception& e) {
        log::warningf("pairing answer failed: %s", what_of(e));
    }
    refresh_local_clients();
    if (w_.refresh_claude_card) {
        try {
            w_.refresh_claude_card();
        } catch (const std::exception&) {
            log_caught("claude card refresh");
        }
    }
    emit pairing_answered(yes);
}

// ------------------------------------------------------------ a browser's section

QString AgentAccessSettings::browser_version_note(const agent::LocalClient& client) {
    if (client.clean_kind() != "extension" || !client.claimed()) return {};
    const QString expected = QString::fromLatin1(agent::EXTENSION_VERSION);
    const std::string state = client.version_state();
    if (state == "behind")
        return QStringLiteral("It is running extension ") + q(client.extension_version()) +
               QStringLiteral(" and Orvane expects ") + expected +
               QStringLiteral(
                   ", so that copy is missing everything added since. Open the extensions page in that "
                   "browser and press Reload on Orvane.");
    if (state.empty())
        return QStringLiteral("It has not said which version it is running, which only a copy older than ") + expected +
               QStringLiteral(" does. Open the extensions page in that browser and press Reload on Orvane.");
    return {};
}

QWidget* AgentAccessSettings::browser_state_block(const agent::LocalClient& client) {
    QString text;
    if (browser_is_in_front(client))
        text = QStringLiteral("This is the browser you are in right now, so this is where the next nudge goes.");
    else if (!client.enabled) text = QStringLiteral("Switched off. It cannot reach Orvane and Orvane cannot reach it.");
    else text = QStringLiteral("Connected. It gets a nudge when it is the browser you are actually in.");
    const QString note = browser_version_note(client);
    if (!note.isEmpty()) text += QLatin1Char(' ') + note;
    auto* l = new QLabel(text);
    l->setObjectName(QStringLiteral("browserState"));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setProperty("versionNote", !note.isEmpty());
    theme::palettes::set_stylesheet(
        l, note.isEmpty() ? QStringLiteral("font-size: 12px;") : QStringLiteral("color: #F2C230; font-size: 12px;"));
    return l;
}

QString AgentAccessSettings::browser_character_toast(const QString& character) {
    if (character == QLatin1String(agent::browser_character::WORK.data()))
        return QStringLiteral("Got it. I will give this browser the benefit of the doubt.");
    if (character == QLatin1String(agent::browser_character::PERSONAL.data()))
        return QStringLiteral("Got it. I will keep more of an eye on this browser.");
    return QStringLiteral("Back to treating this browser like any other.");
}

QWidget* AgentAccessSettings::browser_character_block(const std::shared_ptr<agent::LocalClientRegistry>& registry,
                                                      const agent::LocalClient& client) {
    namespace bc = agent::browser_character;
    auto* host = new QWidget;
    auto* col = new QVBoxLayout(host);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("What I use this browser for"), host);
    theme::palettes::set_stylesheet(label, QStringLiteral("font-size: 12px;"));
    row->addWidget(label);
    auto* combo = new QComboBox(host);
    combo->setObjectName(QStringLiteral("browserCharacter"));
    combo->setToolTip(QStringLiteral(
        "Tells Orvane which way to lean about a site you have never mentioned, in this browser only. Anything on "
        "your own lists still means what your lists say it means, whichever browser it is open in."));
    combo->addItem(q(bc::label(bc::UNSET)), QString());
    for (std::string_view ch : bc::SET_CHARACTERS) combo->addItem(q(bc::label(ch)), q(std::string(ch)));
    const int current = combo->findData(q(client.character()));
    combo->setCurrentIndex(current >= 0 ? current : 0);
    row->addWidget(combo);
    row->addStretch(1);
    col->addLayout(row);
    auto* describe = new QLabel(q(bc::describe(client.character())), host);
    describe->setObjectName(QStringLiteral("browserCharacterDescribe"));
    describe->setTextFormat(Qt::PlainText);
    describe->setWordWrap(true);
    theme::palettes::set_stylesheet(describe, QStringLiteral("color: #A7ADB8; font-size: 12px;"));
    col->addWidget(describe);
    const std::string id = client.id;
    QPointer<QLabel> describe_ptr(describe);
    connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this, registry, id, combo, describe_ptr](int) {
                const QString value = combo->currentData().toString();
                try {
                    if (!registry) throw std::runtime_error("no registry");
                    registry->set_browser_character(id, json(value.toStdString()));
                } catch (const std::exception& e) {
                    log::warningf("could not set a browser's character: %s", what_of(e));
                    return;
                }
                if (describe_ptr) describe_ptr->setText(q(bc::describe(value.toStdString())));
                toast(Toast::Success, browser_character_toast(value));
            });
    return host;
}

QWidget* AgentAccessSettings::browser_time_block(const agent::LocalClient& client) {
    QVBoxLayout* col = nullptr;
    QFrame* block = framed_block(&col, 10, 10, 10, 10, 4);
    block->setProperty("browserTime", true);
    col->addWidget(bold_label(QStringLiteral("Where this browser's time went today"), block));
    agent::DeclaredActivityStore* store = declared_activity();
    const std::string source = client.activity_source();
    json summary;
    if (store && !source.empty()) {
        try {
            summary = store->summary({}, source, 7);
        } catch (const std::exception& e) {
            log::warningf("could not read declared activity: %s", what_of(e));
            return block;
        }
    }
    const json rows = summary.is_object() && summary.contains("rows") ? summary["rows"] : json::array();
    if (!rows.is_array() || rows.empty()) {
        col->addWidget(muted_label(QStringLiteral(
            "Nothing from this one yet. It fills in as you browse, as long as the switch in the extension's own "
            "options page is on.")));
        return block;
    }
    const std::size_t shown = std::min<std::size_t>(rows.size(), 6);
    const bool more = rows.size() >= 7;
    for (std::size_t i = 0; i < shown; ++i) col->addWidget(time_row(rows[i], block));
    QString tail = q(agent::humanize_seconds(number_at(summary, "total_seconds"))) +
                   QStringLiteral(" here today \u00b7 Last report ") +
                   q(agent::last_seen_text(number_at(summary, "last_report_at")));
    if (more) tail += QStringLiteral(" \u00b7 biggest %1, and more below them").arg(shown);
    col->addWidget(tail_label(tail, block));
    auto* forget = danger_button(QStringLiteral("Forget this browser's time"), block);
    forget->setObjectName(QStringLiteral("forgetBrowserTime"));
    connect(forget, &QPushButton::clicked, this,
            [this, client] { QTimer::singleShot(0, this, [this, client] { forget_browser_time(client); }); });
    col->addWidget(forget, 0, Qt::AlignLeft);
    return block;
}

void AgentAccessSettings::forget_browser_time(const agent::LocalClient& client) {
    agent::DeclaredActivityStore* store = declared_activity();
    const std::string source = client.activity_source();
    if (!store || source.empty()) return;
    const QString body = QStringLiteral("<b>Forget everything ") + controls::plain_html(q(client.name)) +
                         QStringLiteral(
                             " has reported?</b><br><br>Every site name and every minute from this one "
                             "browser, for every day Orvane still has. Your other browsers are untouched, "
                             "and this one keeps working: it starts a fresh count from now.");
    if (!ask(QStringLiteral("Forget this browser's time?"), body, QStringLiteral("Forget it"),
             QStringLiteral("Keep it")))
        return;
    try {
        toast(Toast::Success, forgotten_toast(store->forget_source(source)));
    } catch (const std::exception& e) {
        log::warningf("could not clear one source: %s", what_of(e));
    }
    refresh_agent_access();
}

void AgentAccessSettings::rename_browser_client(const std::shared_ptr<agent::LocalClientRegistry>& registry,
                                                const agent::LocalClient& client) {
    const QString title = QStringLiteral("Rename this browser");
    const QString label =
        QStringLiteral("What should it be called? Leave it empty to go back to what the browser calls itself.");
    // The program's one-line card, its field holding the name as it is.
    controls::ModalOptions options;
    options.input_default = q(client.name);
    QPointer<controls::ZuveveModal> card = new controls::ZuveveModal(w_.window, title, label, options);
    const bool accepted = ui_.run_dialog(*card) == QDialog::Accepted;
    std::optional<QString> text;
    if (card && accepted) text = card->input_value().trimmed();
    delete card.data();
    if (!text) return;
    try {
        if (registry) registry->rename_browser(client.id, text->toStdString());
    } catch (const std::exception& e) {
        log::warningf("could not rename a client: %s", what_of(e));
    }
    refresh_local_clients();
}

// ------------------------------------------------------------ below the list

QWidget* AgentAccessSettings::browser_nudge_look_block() {
    QVBoxLayout* col = nullptr;
    QFrame* block = framed_block(&col, 10, 10, 10, 10, 6);
    col->addWidget(bold_label(QStringLiteral("How nudges appear in the browser"), block));
    col->addWidget(muted_label(
        QStringLiteral("When the extension is showing nudges on the page you are reading, this is how they arrive. It "
                       "is sent along with each nudge, so there is nothing to set twice."),
        block));
    const json presentation = agent::presentation_for(w_.config);
    int seconds = static_cast<int>(number_at(presentation, "escalate_after"));
    if (seconds <= 0) seconds = 60;
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Show a nudge:"), block));
    auto* combo = new QComboBox(block);
    combo->setObjectName(QStringLiteral("browserNudgePresentation"));
    for (const auto& item : kPresentations) combo->addItem(QString::fromLatin1(item[0]), QString::fromLatin1(item[1]));
    const int current = combo->findData(text_at(presentation, "present"));
    combo->setCurrentIndex(current >= 0 ? current : 0);
    if (page_) page_->bind(settings::browser_nudge_presentation, combo);
    row->addWidget(combo);
    row->addStretch(1);
    col->addLayout(row);
    col->addWidget(muted_label(
        QStringLiteral(
            "The first one is what happens unless you choose otherwise. It starts as a small card in the corner, and "
            "only comes to the middle if you have not closed it %1 seconds later and you are still on the same page. "
            "The middle one dims the page behind it and waits for you. Escape always closes it, and so does clicking "
            "outside it, so it can never get stuck in your way.")
            .arg(seconds),
        block));
    return block;
}

QWidget* AgentAccessSettings::browsing_report_block() {
    QVBoxLayout* col = nullptr;
    QFrame* block = framed_block(&col, 10, 10, 10, 10, 6);
    block->setProperty("browsingReport", true);
    col->addWidget(bold_label(QStringLiteral("Every browser together, today"), block));
    col->addWidget(muted_label(
        QStringLiteral("Site names and minutes, added up across every browser you have connected. Each browser's own "
                       "totals are inside its section above. Orvane is never told the address of a page, what you "
                       "searched for, or when you went where. None of it is sent anywhere, and none of it is given to "
                       "the AI."),
        block));
    auto* rows_host = new QWidget(block);
    auto* rows = new QVBoxLayout(rows_host);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(3);
    c_.report_rows = rows;
    col->addWidget(rows_host);
    auto* buttons = new QHBoxLayout;
    auto* refresh = secondary_button(QStringLiteral("Refresh"), block);
    connect(refresh, &QPushButton::clicked, this, &AgentAccessSettings::refresh_agent_access);
    buttons->addWidget(refresh);
    auto* forget = danger_button(QStringLiteral("Forget all of it"), block);
    forget->setObjectName(QStringLiteral("forgetBrowsingReport"));
    connect(forget, &QPushButton::clicked, this, &AgentAccessSettings::forget_browsing_report);
    buttons->addWidget(forget);
    buttons->addStretch(1);
    col->addLayout(buttons);
    refresh_browsing_report();
    return block;
}

void AgentAccessSettings::refresh_browsing_report() {
    QVBoxLayout* rows = c_.report_rows;
    if (!rows) return;
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QWidget* host = rows->parentWidget();
    json summary;
    if (agent::DeclaredActivityStore* store = declared_activity()) {
        try {
            summary = store->summary({}, {}, 8);
        } catch (const std::exception& e) {
            log::warningf("could not read declared activity: %s", what_of(e));
        }
    }
    const json list = summary.is_object() && summary.contains("rows") ? summary["rows"] : json::array();
    if (!list.is_array() || list.empty()) {
        rows->addWidget(
            muted_label(QStringLiteral("Nothing yet. Press Connect a browser above, paste the code into the "
                                       "extension, and this fills in as you browse."),
                        host));
        return;
    }
    for (const json& row : list) rows->addWidget(time_row(row, host));
    const long long distinct = static_cast<long long>(number_at(summary, "distinct"));
    rows->addWidget(tail_label(q(agent::humanize_seconds(number_at(summary, "total_seconds"))) +
                                   QStringLiteral(" across %1%2")
                                       .arg(distinct)
                                       .arg(distinct == 1 ? QStringLiteral(" site") : QStringLiteral(" sites")) +
                                   QStringLiteral(" \u00b7 Last report ") +
                                   q(agent::last_seen_text(number_at(summary, "last_report_at"))),
                               host));
}

void AgentAccessSettings::forget_browsing_report() {
    agent::DeclaredActivityStore* store = declared_activity();
    if (!store) return;
    if (!ask(QStringLiteral("Forget the browsing totals?"),
             QStringLiteral("<b>Forget everything the extension has reported?</b><br><br>Every site name and every "
                            "minute of it, for every day Orvane still has. Nothing else is touched, and the extension "
                            "keeps working: it starts a fresh count from now."),
             QStringLiteral("Forget it"), QStringLiteral("Keep it")))
        return;
    try {
        toast(Toast::Success, forgotten_toast(store->forget_all()));
    } catch (const std::exception& e) {
        log::warningf("could not clear declared activity: %s", what_of(e));
    }
    refresh_agent_access();
}

}  // namespace orvane::gui::agent_settings
