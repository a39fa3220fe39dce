#include "gui/preferences/agent_settings/claude_card.h"

#include <QAbstractTextDocumentLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QThread>
#include <QVBoxLayout>
#include <exception>
#include <memory>
#include <stdexcept>

#include "agent/agent_access.h"
#include "agent/client_registry.h"
#include "agent/mcp_server.h"
#include "agent/pairing_desk.h"
#include "agent/scopes.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/handover.h"
#include "core/log.h"
#include "core/slot_census.h"
#include "core/worker_threads.h"
#include "gui/preferences/agent_settings/agent_access_settings.h"
#include "gui/preferences/agent_settings/blocks.h"
#include "gui/preferences/agent_settings/text_helpers.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/palettes.h"
#include "gui/toolkit/surfaces/system_words.h"

namespace orvane::gui::agent_settings {

namespace ce = agent::claude_extension;

namespace {

// The failure's class name without its namespaces: what the log may carry.
std::string failure_class() {
    std::string name = caught_kind();
    const auto cut = name.rfind("::");
    return cut == std::string::npos ? name : name.substr(cut + 2);
}

QFont mono_font() {
    QFont f(QStringLiteral("Consolas"));
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(12);
    return f;
}

constexpr char kMonoFamily[] = "font-family: Consolas, \"DejaVu Sans Mono\", monospace; font-size: 12px;";

}  // namespace

ClaudeCard::ClaudeCard(controls::UiPorts& ui, Hooks hooks, QObject* parent)
    : QObject(parent), ui_(ui), h_(std::move(hooks)) {
    wiring::note("ClaudeCard::Hooks", h_);
    const agent::claude_extension::HandOverSteps& s = h_.steps;
    if (!s.find_claude || !s.open_by_association || !s.start || !s.start_as_user || !s.is_elevated)
        throw std::invalid_argument("the Claude card needs every step of the hand-over");
}

AgentAccessSettings* ClaudeCard::section() {
    try {
        return h_.section ? h_.section() : nullptr;
    } catch (const std::exception&) {
        log_caught("Claude card section");
        return nullptr;
    }
}

int ClaudeCard::port() {
    AgentAccessSettings* s = section();
    if (!s || !s->window().config) return agent::MCP_DEFAULT_PORT;
    try {
        return agent::configured_port(*s->window().config);
    } catch (const std::exception&) {
        return agent::MCP_DEFAULT_PORT;
    }
}

void ClaudeCard::refit_section() {
    AgentAccessSettings* s = section();
    if (s && s->controls().section) s->controls().section->refit();
}

// ------------------------------------------------------------ the card

QWidget* ClaudeCard::build(QWidget* parent) {
    c_ = Controls{};
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("claudeDesktopCard"));
    c_.card = card;
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(0, 6, 0, 6);
    col->setSpacing(8);

    col->addWidget(bold_label(QStringLiteral("Connect Claude"), card));
    auto* grant = muted_label(in_system_words(QString::fromUtf8(CLAUDE_GRANT_WORDS)), card);
    grant->setObjectName(QStringLiteral("claudeConnectGrant"));
    col->addWidget(grant);

    auto* status = new QLabel(card);
    status->setObjectName(QStringLiteral("claudeConnectStatus"));
    status->setTextFormat(Qt::PlainText);
    status->setWordWrap(true);
    c_.status = status;
    col->addWidget(status);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* connect_btn = new QPushButton(QStringLiteral("Connect Claude"), card);
    connect_btn->setObjectName(QStringLiteral("claudeConnect"));
    connect_btn->setCursor(Qt::PointingHandCursor);
    c_.connect = connect_btn;
    connect(connect_btn, &QPushButton::clicked, this, [this] { connect_claude(); });
    row->addWidget(connect_btn);
    auto* reveal_btn = secondary_button(QStringLiteral("Show the file"), card);
    reveal_btn->setObjectName(QStringLiteral("claudeConnectReveal"));
    reveal_btn->setToolTip(surfaces::plain_tip(in_system_words(QStringLiteral(
        "Shows Orvane's Claude extension in File Explorer. Drag it onto the Claude app's window and Claude offers to "
        "install it."))));
    reveal_btn->setVisible(false);
    c_.reveal = reveal_btn;
    connect(reveal_btn, &QPushButton::clicked, this, [this] { reveal(); });
    row->addWidget(reveal_btn);
    auto* download_btn = secondary_button(QStringLiteral("Get the Claude app"), card);
    download_btn->setObjectName(QStringLiteral("claudeConnectDownload"));
    download_btn->setVisible(false);
    c_.download = download_btn;
    connect(download_btn, &QPushButton::clicked, this, &ClaudeCard::download);
    row->addWidget(download_btn);
    row->addStretch(1);
    col->addLayout(row);

    col->addWidget(muted_label(
        QStringLiteral("Press it, press Install in the Claude app, then press Allow when Orvane asks you here. Nothing "
                       "to copy or type. If agent access is off, this switches it on, since Claude needs it."),
        card));

    auto* result = new QLabel(card);
    result->setObjectName(QStringLiteral("claudeConnectResult"));
    result->setTextFormat(Qt::PlainText);
    result->setWordWrap(true);
    result->setVisible(false);
    c_.result = result;
    col->addWidget(result);

    auto* toggle = secondary_button(QStringLiteral("Set up by hand instead"), card);
    toggle->setObjectName(QStringLiteral("claudeDesktopManualToggle"));
    c_.manual_toggle = toggle;
    connect(toggle, &QPushButton::clicked, this, &ClaudeCard::toggle_manual);
    col->addWidget(toggle, 0, Qt::AlignLeft);

    auto* manual = new QWidget(card);
    manual->setObjectName(QStringLiteral("claudeDesktopManual"));
    manual->setVisible(false);
    c_.manual = manual;
    auto* mcol = new QVBoxLayout(manual);
    mcol->setContentsMargins(0, 0, 0, 0);
    mcol->setSpacing(8);
    auto* manual_grant = muted_label(QString::fromUtf8(CLAUDE_MANUAL_WORDS), manual);
    manual_grant->setObjectName(QStringLiteral("claudeDesktopManualGrant"));
    mcol->addWidget(manual_grant);
    auto* setup_btn = secondary_button(QStringLiteral("Set up Claude Desktop"), manual);
    setup_btn->setObjectName(QStringLiteral("claudeDesktopSetup"));
    c_.setup = setup_btn;
    connect(setup_btn, &QPushButton::clicked, this, [this] { setup(); });
    mcol->addWidget(setup_btn, 0, Qt::AlignLeft);

    auto* setup_result = new QWidget(manual);
    setup_result->setObjectName(QStringLiteral("claudeDesktopResult"));
    setup_result->setVisible(false);
    c_.setup_result = setup_result;
    auto* rcol = new QVBoxLayout(setup_result);
    rcol->setContentsMargins(0, 0, 0, 0);
    rcol->setSpacing(8);
    rcol->addWidget(muted_label(
        QStringLiteral("1. In Claude Desktop, open Settings, then Developer, and press Edit Config.\n"
                       "2. Put these lines in that file. If it already has an mcpServers part, add the orvane part "
                       "inside it.\n"
                       "3. Quit Claude Desktop completely and open it again. Orvane shows up among its connectors.\n"
                       "Or press Add it for me, and Orvane shows you exactly what it would write first."),
        setup_result));
    auto* box = new QPlainTextEdit(setup_result);
    box->setObjectName(QStringLiteral("claudeDesktopConfig"));
    box->setReadOnly(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setFont(mono_font());
    theme::palettes::set_stylesheet(
        box, QStringLiteral("QPlainTextEdit#claudeDesktopConfig { color: #CFD6E0; background: #161B23; border: 1px "
                            "solid #2c3340; border-radius: 7px; padding: 6px; %1 }")
                 .arg(QString::fromLatin1(kMonoFamily)));
    c_.config = box;
    // The box shows every line without scrolling: its height follows the
    // wrapped text whenever the text or the width changes.
    connect(box->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fit_config_box(); });
    rcol->addWidget(box);
    auto* buttons = new QHBoxLayout;
    auto* copy_btn = secondary_button(QStringLiteral("Copy"), setup_result);
    copy_btn->setObjectName(QStringLiteral("claudeDesktopCopy"));
    c_.copy = copy_btn;
    connect(copy_btn, &QPushButton::clicked, this, &ClaudeCard::copy);
    buttons->addWidget(copy_btn);
    auto* write_btn = secondary_button(QStringLiteral("Add it for me"), setup_result);
    write_btn->setObjectName(QStringLiteral("claudeDesktopWrite"));
    c_.write = write_btn;
    connect(write_btn, &QPushButton::clicked, this, [this] { write(); });
    buttons->addWidget(write_btn);
    buttons->addStretch(1);
    rcol->addLayout(buttons);
    rcol->addWidget(muted_label(
        QStringLiteral("These lines hold Claude Desktop's own key, so keep them to yourself. Its card below "
                       "has its planning switches, and Revoke there turns the key off."),
        setup_result));
    mcol->addWidget(setup_result);
    col->addWidget(manual);

    refresh();
    return card;
}

void ClaudeCard::fit_config_box() {
    QPlainTextEdit* box = c_.config;
    if (!box) return;
    const double lines = box->document()->size().height();
    const int height = static_cast<int>(lines * QFontMetrics(box->font()).lineSpacing()) + 2 * box->frameWidth() +
                       static_cast<int>(2 * box->document()->documentMargin()) + 14;
    if (box->height() == height && box->minimumHeight() == height) return;
    box->setFixedHeight(height);
    refit_section();
}

// ------------------------------------------------------------ status and refresh

QString ClaudeCard::state_sentence() {
    std::optional<agent::LocalClient> client;
    if (AgentAccessSettings* s = section()) {
        try {
            if (auto registry = s->local_client_registry()) client = agent::desktop_client(*registry);
        } catch (const std::exception&) {
            log_caught("Claude Desktop's client");
            client.reset();
        }
    }
    if (!client) return QString::fromLatin1(kClaudeNotConnected);
    if (!client->enabled) return QString::fromLatin1(kClaudeSwitchedOff);
    if (!(client->last_seen > 0)) return QString::fromLatin1(kClaudeNeverUsed);
    return QString::fromLatin1(kClaudeLastUsedHead) + q(agent::last_seen_text(client->last_seen)) +
           QString::fromLatin1(kClaudeLastUsedTail);
}

void ClaudeCard::refresh(bool hide_steps) {
    if (h_.refresh_calendar_button) {
        try {
            h_.refresh_calendar_button();
        } catch (...) {
            // The Calendar's own button; the card goes on without it.
        }
    }
    if (c_.status) c_.status->setText(state_sentence());
    if (!hide_steps) return;
    bool connected = false;
    if (AgentAccessSettings* s = section()) {
        try {
            if (auto registry = s->local_client_registry()) connected = agent::desktop_client(*registry).has_value();
        } catch (const std::exception&) {
            connected = false;
        }
    }
    if (!connected) return;
    // Once Claude is connected, the one-time result and its offers go away.
    for (QWidget* w : {static_cast<QWidget*>(c_.result.data()), static_cast<QWidget*>(c_.reveal.data()),
                       static_cast<QWidget*>(c_.download.data())})
        if (w) w->setVisible(false);
    refit_section();
}

// ------------------------------------------------------------ Connect Claude

void ClaudeCard::connect_claude(Connected done) {
    if (connecting_) return;
    AgentAccessSettings* s = section();
    // The press is the person asking: it may switch agent access on.
    bool switched = false;
    if (s) {
        try {
            switched = s->set_agent_access_on();
        } catch (const std::exception&) {
            switched = false;
        }
    }
    // The press is also the request to be asked again: an earlier "Don't
    // allow" of the Claude app is forgotten, and the door its knock needs
    // opens for a while, but only once Claude was really handed the
    // extension: it is opened quietly around the hand-over (Claude may knock
    // while it starts) and shut again when the hand-over failed.
    std::shared_ptr<agent::PairingDesk> desk = s ? s->pairing_desk_or_none() : nullptr;
    if (desk) {
        try {
            desk->clear_denials(agent::APP_CLAUDE);
        } catch (...) {
            log::warning("could not forget Claude's earlier answer: " + failure_class());
        }
        try {
            desk->open_app_door_for_hand_over();
        } catch (...) {
            log::warning("could not open the door for Claude: " + failure_class());
        }
    }
    connecting_ = true;
    if (c_.connect) c_.connect->setEnabled(false);
    auto* thread = QThread::create([steps = h_.steps, alive = QPointer<ClaudeCard>(this), switched, desk, done] {
        ce::Outcome outcome;
        try {
            outcome = ce::open_bundle({}, steps);
        } catch (...) {
            log::warning("Connect Claude failed: " + failure_class());
            outcome = {ce::FAILED, ce::bundle_path()};
        }
        on_gui_while(alive, [alive, outcome, switched, desk, done] {
            alive->connected(outcome, switched, desk);
            if (done) done(outcome);
        });
    });
    workers::hold(thread, "connect-claude");
    thread->start();
}

void ClaudeCard::connected(const ce::Outcome& outcome, bool switched, const std::shared_ptr<agent::PairingDesk>& desk) {
    connecting_ = false;
    if (c_.connect) c_.connect->setEnabled(true);
    AgentAccessSettings* s = section();
    last_outcome_ = outcome;
    if (desk) {
        try {
            desk->settle_app_door(ce::handed_over(outcome.how));
        } catch (...) {
            log::warning("could not settle the door for Claude: " + failure_class());
        }
    }

    QString sentence = in_system_words(q(ce::outcome_text(outcome.how)));
    if (switched) sentence.prepend(QString::fromLatin1(kSwitchedOnForClaude));
    if (c_.result) {
        c_.result->setText(sentence);
        c_.result->setVisible(true);
    }
    if (c_.reveal) c_.reveal->setVisible(!outcome.path.empty());
    if (c_.download) c_.download->setVisible(outcome.how == ce::NO_CLAUDE);
    if (s) {
        if (ce::handed_over(outcome.how)) s->toast(Toast::Success, QString::fromLatin1(kOpeningClaudeToast));
        else s->toast(Toast::Error, sentence);
    }
    refresh(false);
    refit_section();
}

void ClaudeCard::reveal(std::function<void(bool shown)> done) {
    std::string path = last_outcome_.path;
    if (path.empty()) {
        try {
            path = ce::bundle_path();
        } catch (...) {
            path.clear();
        }
    }
    ce::reveal(path, [alive = QPointer<ClaudeCard>(this), done = std::move(done)](bool shown) {
        on_gui_while(alive, [done, shown] {
            if (done) done(shown);
        });
    });
}

void ClaudeCard::download() {
    try {
        std::string why;
        if (!ui_.open_link(ce::DOWNLOAD_URL, &why)) log::warning("could not open the Claude download page");
    } catch (...) {
        log::warning("could not open the Claude download page: " + failure_class());
    }
}

// ------------------------------------------------------------ the manual way

void ClaudeCard::toggle_manual() {
    if (!c_.manual) return;
    c_.manual->setVisible(c_.manual->isHidden());
    refit_section();
}

QString ClaudeCard::setup() {
    AgentAccessSettings* s = section();
    agent::DesktopConnection made;
    try {
        std::shared_ptr<agent::LocalClientRegistry> registry = s ? s->local_client_registry() : nullptr;
        if (!registry) throw std::runtime_error("no registry");
        made = agent::connect(*registry);
        if (made.key.empty()) throw std::runtime_error("no key");
    } catch (...) {
        log::warning("Claude Desktop setup failed: " + failure_class());
        if (s) s->toast(Toast::Error, in_system_words(QStringLiteral("Couldn't make a key for Claude Desktop on this PC.")));
        return {};
    }
    bool switched = false;
    try {
        switched = s->set_agent_access_on();
    } catch (const std::exception&) {
        switched = false;
    }
    QString lines;
    try {
        lines = q(agent::config_snippet(made.key, port(), h_.bridge));
    } catch (...) {
        log::warning("Claude Desktop setup failed: " + failure_class());
        s->toast(Toast::Error, in_system_words(QStringLiteral("Couldn't make a key for Claude Desktop on this PC.")));
        return {};
    }
    key_ = made.key;
    if (c_.config) c_.config->setPlainText(lines);
    if (c_.setup_result) c_.setup_result->setVisible(true);
    fit_config_box();
    s->refresh_local_clients();
    refresh(true);
    refit_section();
    s->toast(Toast::Success, QStringLiteral("Claude Desktop has its own key now.") +
                                 (switched ? QStringLiteral(" I switched agent access on for it.") : QString()));
    return lines;
}

void ClaudeCard::copy() {
    QString lines = c_.config ? c_.config->toPlainText() : QString();
    if (lines.trimmed().isEmpty()) lines = setup();
    if (lines.trimmed().isEmpty()) return;
    AgentAccessSettings* s = section();
    if (!s) return;
    // The lines carry Claude Desktop's key: clipboard histories skip them.
    s->copy(lines, true);
    s->toast(
        Toast::Success,
        QStringLiteral("Copied. Put it in Claude Desktop's settings, then quit Claude Desktop and open it again."));
}

bool ClaudeCard::write() {
    if (key_.empty()) setup();
    if (key_.empty()) return false;
    AgentAccessSettings* s = section();
    const auto error = [s](const QString& text) {
        if (s) s->toast(Toast::Error, text);
        return false;
    };
    const QString path = q(agent::config_path(h_.env));
    QString existing;
    if (QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return error(
                QStringLiteral("Couldn't read Claude Desktop's settings. Use Copy and paste the lines in yourself."));
        existing = QString::fromUtf8(file.readAll());
    }
    const agent::MergeResult merged = agent::merged_config(existing.toStdString(), key_, port(), h_.bridge);
    if (!merged.reason.empty()) return error(q(merged.reason));
    if (!confirm_write(path, q(merged.text), !existing.trimmed().isEmpty())) return false;
    try {
        agent::write_config(path.toStdString(), merged.text);
    } catch (...) {
        log::warning("Claude Desktop settings not written: " + failure_class());
        return error(
            QStringLiteral("Couldn't write Claude Desktop's settings. Use Copy and paste the lines in yourself."));
    }
    if (s)
        s->toast(Toast::Success, QStringLiteral("Added. Quit Claude Desktop completely and open it again, and Orvane "
                                                "shows up among its connectors."));
    return true;
}

bool ClaudeCard::confirm_write(const QString& path, const QString& text, bool had_file) {
    AgentAccessSettings* s = section();
    QWidget* window = s ? s->window().window : nullptr;
    QDialog dialog(window);
    dialog.setObjectName(QStringLiteral("claudeDesktopWriteDialog"));
    dialog.setWindowTitle(QString::fromLatin1(kWriteTitle));
    dialog.setModal(true);
    dialog.setMinimumSize(640, 460);
    auto* col = new QVBoxLayout(&dialog);
    QString intro = QStringLiteral("This gets written into ") + path + QStringLiteral(". ");
    if (had_file)
        intro += QStringLiteral("The file as it is now is kept beside it, as ") + QFileInfo(path).fileName() +
                 QString::fromLatin1(agent::CLAUDE_BACKUP_SUFFIX) + QStringLiteral(", so nothing is lost. ");
    else intro += QString::fromLatin1(kNoFileYet);
    intro += QStringLiteral("Everything already in it stays as it is; only the orvane part is new.");
    auto* intro_label = new QLabel(intro, &dialog);
    intro_label->setObjectName(QStringLiteral("claudeDesktopWriteIntro"));
    intro_label->setTextFormat(Qt::PlainText);
    intro_label->setWordWrap(true);
    col->addWidget(intro_label);
    auto* preview = new QPlainTextEdit(&dialog);
    preview->setObjectName(QStringLiteral("claudeDesktopPreview"));
    preview->setReadOnly(true);
    preview->setFont(mono_font());
    theme::palettes::set_stylesheet(
        preview, QStringLiteral("QPlainTextEdit#claudeDesktopPreview { %1 }").arg(QString::fromLatin1(kMonoFamily)));
    preview->setPlainText(text);
    col->addWidget(preview, 1);
    auto* buttons = new QDialogButtonBox(&dialog);
    auto* write_it = buttons->addButton(QStringLiteral("Write it"), QDialogButtonBox::AcceptRole);
    write_it->setObjectName(QStringLiteral("claudeDesktopWriteIt"));
    auto* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("claudeDesktopWriteCancel"));
    cancel->setProperty("secondary", true);
    cancel->setAutoDefault(true);
    cancel->setDefault(true);
    write_it->setAutoDefault(false);
    // Only the press of Write it counts: Enter, Escape and closing do not.
    bool pressed = false;
    connect(write_it, &QPushButton::clicked, &dialog, [&] {
        pressed = true;
        dialog.accept();
    });
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    col->addWidget(buttons);
    ui_.run_dialog(dialog);
    return pressed && dialog.result() == QDialog::Accepted;
}

// ------------------------------------------------------------ developer checks

DevResult ClaudeCard::dev_lines() {
    return dev_claude_desktop_lines([this] { return setup(); }, q(agent::config_path(h_.env)));
}

DevResult ClaudeCard::dev_pair_card() {
    AgentAccessSettings* s = section();
    std::shared_ptr<agent::PairingDesk> desk = s ? s->pairing_desk_or_none() : nullptr;
    try {
        // The pretend card needs only the desk's words: a desk of its own
        // serves when agent access has none yet.
        if (!desk && s && s->window().config)
            desk = std::make_shared<agent::PairingDesk>(*s->window().config, s->local_client_registry());
    } catch (...) {
        desk = nullptr;
    }
    if (!desk)
        return {QStringLiteral("Claude asks to pair"), QStringLiteral("The card failed: agent access is not set up"),
                true};
    const ConsentPresenter show = [s](const consent_dialog::ConsentAsk& ask) {
        return s->ask_consent(
            ConsentSheet{ask.title, ask.headline, ask.body_html, ask.accept_label, ask.decline_label, ask.detail});
    };
    return dev_claude_pair_card(*desk, port(), show);
}

void ClaudeCard::dev_open_bundle(DevResultDone done) {
    auto* thread = QThread::create([steps = h_.steps, alive = QPointer<ClaudeCard>(this), done] {
        ce::Outcome outcome;
        const DevResult result = dev_claude_open_bundle(&outcome, steps);
        on_gui_while(alive, [alive, outcome, result, done] {
            alive->last_outcome_ = outcome;
            if (done) done(result);
        });
    });
    workers::hold(thread, "dev-open-bundle");
    thread->start();
}

void ClaudeCard::dev_check_bridge(std::function<std::string()> pretend_key, DevResultDone done) {
    BridgeCheck check;
    check.pretend_key = std::move(pretend_key);
    check.port = port();
    try {
        check.command = agent::bridge_command(h_.bridge);
    } catch (...) {
        done({QStringLiteral("Bridge"), QStringLiteral("The bridge did not start: ") + q(failure_class()), true});
        return;
    }
    agent_settings::dev_check_bridge(check, this, std::move(done));
}

}  // namespace orvane::gui::agent_settings
