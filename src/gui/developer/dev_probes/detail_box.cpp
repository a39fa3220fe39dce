#include "gui/developer/dev_probes/detail_box.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QPlainTextEdit>

#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"

namespace orvane::gui::dev_probes {

namespace {

// A secret copied is taken off the clipboard again after a minute, unless
// something else was copied since.
void copy_details(controls::UiPorts& ui, const QString& text, bool secret) {
    ui.copy_text(text, secret);
    if (!secret) return;
    ui.single_shot(SECRET_CLIPBOARD_MS, qApp, [text] {
        QClipboard* c = QGuiApplication::clipboard();
        if (c && c->text() == text) c->clear();
    });
}

}  // namespace

bool run_detail_box(controls::UiPorts& ui, QWidget* parent, const DetailBox& box) {
    using Role = controls::MessageDialog::Role;
    controls::MessageDialog m(parent, box.title, box.text);
    if (!box.informative.isEmpty()) m.set_informative_text(box.informative);
    if (!box.details.isEmpty()) m.set_detailed_text(box.details);
    if (!box.revealed_details.isEmpty()) {
        // A check box leaves the box open, where a button would close it.
        auto* show = new QCheckBox(QObject::tr("Show the token"));
        m.set_check_box(show);
        QObject::connect(show, &QCheckBox::toggled, &m,
                         [&m, &box](bool on) { m.set_detailed_text(on ? box.revealed_details : box.details); });
    }
    QPushButton* action = box.action.isEmpty() ? nullptr : m.add_button(box.action, Role::Destructive);
    QPushButton* copy = box.copy_text.isEmpty() ? nullptr : m.add_button(QObject::tr("Copy the details"), Role::Action);
    QPushButton* close = m.add_button(QObject::tr("Close"), Role::Reject);
    m.set_default_button(close);
    m.set_escape_button(close);
    // The details hold whole command lines and a dozen checks: room for
    // them rather than a narrow box.
    if (m.details()) m.details()->setMinimumSize(620, 300);
    ui.run_dialog(m);
    if (copy && m.clicked_button() == copy) copy_details(ui, box.copy_text, box.copy_secret);
    return action && m.clicked_button() == action;
}

}  // namespace orvane::gui::dev_probes
