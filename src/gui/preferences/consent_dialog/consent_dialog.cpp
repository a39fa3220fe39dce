#include "gui/preferences/consent_dialog/consent_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/theme/palettes.h"
#include "gui/toolkit/controls/ui_ports.h"

namespace orvane::gui::consent_dialog {
namespace {

// Set on the dialog by the accept button alone, so an accept() from
// anywhere else (a stray key, a test, a shortcut) never counts as a yes.
constexpr char kAcceptedProperty[] = "consentAcceptedByButton";

QLabel* wrapped(const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    return l;
}

}  // namespace

QDialog* build_consent_dialog(QWidget* window, const ConsentAsk& ask) {
    auto* dialog = new QDialog(window);
    dialog->setObjectName(QString::fromLatin1(kDialogName));
    dialog->setModal(true);
    dialog->setWindowTitle(ask.title);
    dialog->setMinimumWidth(kMinWidth);
    dialog->setProperty(kAcceptedProperty, false);

    auto* lay = new QVBoxLayout(dialog);
    lay->setContentsMargins(24, 20, 24, 16);
    lay->setSpacing(12);

    auto* headline = wrapped(ask.headline, kHeadlineName, dialog);
    headline->setTextFormat(Qt::PlainText);
    theme::palettes::set_stylesheet(headline, QStringLiteral("font-size: 17px; font-weight: 700;"));
    lay->addWidget(headline);

    auto* body = wrapped(ask.body_html, kBodyName, dialog);
    body->setTextFormat(Qt::RichText);
    // Links in a consent text are read, never followed from inside the sheet.
    body->setOpenExternalLinks(false);
    body->setTextInteractionFlags(Qt::NoTextInteraction);
    theme::palettes::set_stylesheet(body, QStringLiteral("font-size: 13px; color: #c2c9d4;"));
    lay->addWidget(body);

    if (!ask.detail.isEmpty()) {
        auto* detail = wrapped(ask.detail, kDetailName, dialog);
        detail->setTextFormat(Qt::PlainText);
        theme::palettes::set_stylesheet(
            detail, QStringLiteral("font-size: 11px; color: #8b93a1; "
                                   "font-family: \"Consolas\", \"Cascadia Code\", \"Courier New\", monospace;"));
        lay->addWidget(detail);
    }

    auto* row = new QHBoxLayout();
    row->addStretch(1);
    auto* decline = new QPushButton(ask.decline_label, dialog);
    decline->setObjectName(QString::fromLatin1(kDeclineName));
    decline->setProperty("secondary", true);
    decline->setAutoDefault(true);
    decline->setDefault(true);
    auto* accept = new QPushButton(ask.accept_label, dialog);
    accept->setObjectName(QString::fromLatin1(kAcceptName));
    accept->setCursor(Qt::PointingHandCursor);
    // Enter on a focused accept button would otherwise press it.
    accept->setAutoDefault(false);
    accept->setDefault(false);
    row->addWidget(decline);
    row->addWidget(accept);
    lay->addLayout(row);

    QObject::connect(decline, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(accept, &QPushButton::clicked, dialog, [dialog] {
        dialog->setProperty(kAcceptedProperty, true);
        dialog->accept();
    });
    decline->setFocus(Qt::OtherFocusReason);
    return dialog;
}

bool accepted_by_button(const QDialog* dialog) {
    return dialog && dialog->property(kAcceptedProperty).toBool();
}

bool show_consent_dialog(controls::UiPorts& ui, QWidget* window, const ConsentAsk& ask) {
    QPointer<QDialog> dialog = build_consent_dialog(window, ask);
    ui.single_shot(0, dialog, [dialog] {
        if (!dialog) return;
        dialog->raise();
        dialog->activateWindow();
    });
    const int code = ui.run_dialog(*dialog);
    // The window may have been destroyed while the sheet waited.
    const bool yes = dialog && code == QDialog::Accepted && accepted_by_button(dialog);
    if (dialog) dialog->deleteLater();
    return yes;
}

}  // namespace orvane::gui::consent_dialog
