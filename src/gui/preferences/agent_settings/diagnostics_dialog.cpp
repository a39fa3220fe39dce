// "Why is nothing happening in my browser?": one card per connected browser
// with its chain of checks, and the plain-text copy for support.
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>

#include "agent/browser_diagnostics.h"
#include "agent/local_client.h"
#include "core/log.h"
#include "gui/preferences/agent_settings/agent_access_settings.h"
#include "gui/preferences/agent_settings/blocks.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::agent_settings {

namespace {

namespace diag = agent::browser_diagnostics;

struct LevelLook {
    const char* colour;
    const char* mark;  // empty: none
};

LevelLook look_of(const std::string& level) {
    if (level == diag::LEVEL_OK) return {"#3DDC97", "OK"};
    if (level == diag::LEVEL_WATCH) return {"#F2C230", "note"};
    if (level == diag::LEVEL_BREAK) return {"#FF6B6B", "this one"};
    return {"#A7ADB8", ""};
}

QString esc(const std::string& s) { return QString::fromStdString(s).toHtmlEscaped(); }

}  // namespace

QWidget* AgentAccessSettings::diagnostics_block(const agent::LocalClient& client) {
    QVBoxLayout* col = nullptr;
    QFrame* block = framed_block(&col, 14, 12, 14, 12, 8);
    block->setProperty("diagnosticsCard", true);
    std::vector<diag::Line> lines;
    try {
        lines = diag::chain(w_.config, client);
    } catch (const std::exception& e) {
        log::warningf("could not walk a browser's chain: %s", e.what());
        lines.clear();
    }
    const QString title = lines.empty()
                              ? QString::fromStdString(client.name) + QStringLiteral(": its state could not be read.")
                              : QString::fromStdString(diag::headline(client, lines));
    auto* head = new QLabel(title, block);
    head->setObjectName(QStringLiteral("diagnosticsHeadline"));
    head->setTextFormat(Qt::PlainText);
    head->setWordWrap(true);
    theme::palettes::set_stylesheet(head, QStringLiteral("font-size: 13px; font-weight: 600;"));
    col->addWidget(head);
    for (const diag::Line& l : lines) {
        const LevelLook look = look_of(l.level);
        QString html;
        if (*look.mark)
            html += QStringLiteral("<b><span style=\"color:%1\">%2</span></b>&nbsp; ")
                        .arg(QString::fromLatin1(look.colour), QString::fromLatin1(look.mark));
        html += QStringLiteral("<b>") + esc(l.label) + QStringLiteral(".</b> ") + esc(l.fact) +
                QStringLiteral("<br><span style=\"color:#A7ADB8\">") + esc(l.consequence) + QStringLiteral("</span>");
        auto* row = new QLabel(html, block);
        row->setObjectName(QStringLiteral("diagnosticsLine"));
        row->setProperty("level", QString::fromStdString(l.level));
        row->setTextFormat(Qt::RichText);
        row->setWordWrap(true);
        theme::palettes::set_stylesheet(row, QStringLiteral("font-size: 12px;"));
        col->addWidget(row);
    }
    return block;
}

void AgentAccessSettings::copy_browser_diagnostics(const std::vector<agent::LocalClient>& clients) {
    try {
        copy(QString::fromStdString(diag::report_text(w_.config, clients)), false);
        toast(Toast::Success, QStringLiteral("Copied. It carries no website, no page address and no code."));
    } catch (const std::exception& e) {
        log::warningf("could not copy the browser diagnostics: %s", e.what());
    }
}

void AgentAccessSettings::open_browser_diagnostics() {
    const std::vector<agent::LocalClient> clients = browser_clients();
    QDialog dialog(w_.window);
    dialog.setObjectName(QStringLiteral("browserDiagnostics"));
    dialog.setWindowTitle(QStringLiteral("Why is nothing happening in my browser?"));
    dialog.setMinimumSize(720, 560);
    auto* col = new QVBoxLayout(&dialog);
    col->setContentsMargins(18, 18, 18, 18);
    col->setSpacing(10);
    col->addWidget(muted_label(
        QStringLiteral("Everything between Orvane deciding to say something and a card appearing in front of you, in "
                       "the order it has to be true. Read down each browser and stop at the first line that says this "
                       "one: that is the link that is broken. Nothing here names a website or a page."),
        &dialog));
    auto* scroll = new QScrollArea(&dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroll);
    auto* cards = new QVBoxLayout(inner);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(14);
    if (clients.empty()) {
        auto* none = new QLabel(QString::fromLatin1(kNoChain), inner);
        none->setObjectName(QStringLiteral("diagnosticsNoChain"));
        none->setWordWrap(true);
        cards->addWidget(none);
    }
    for (const agent::LocalClient& c : clients) cards->addWidget(diagnostics_block(c));
    cards->addStretch(1);
    scroll->setWidget(inner);
    col->addWidget(scroll, 1);
    auto* row = new QHBoxLayout;
    auto* copy_btn = secondary_button(QStringLiteral("Copy this"), &dialog);
    copy_btn->setObjectName(QStringLiteral("diagnosticsCopy"));
    copy_btn->setToolTip(
        QStringLiteral("Puts the whole thing on the clipboard as plain text, safe to paste into an "
                       "email to support. It carries no website, no page address and no code."));
    connect(copy_btn, &QPushButton::clicked, this, [this, clients] { copy_browser_diagnostics(clients); });
    row->addWidget(copy_btn);
    row->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), &dialog);
    close->setObjectName(QStringLiteral("diagnosticsClose"));
    connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    row->addWidget(close);
    col->addLayout(row);
    ui_.run_dialog(dialog);
}

}  // namespace orvane::gui::agent_settings
