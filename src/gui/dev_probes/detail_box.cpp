#include "gui/dev_probes/detail_box.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace orvane::gui::dev_probes {

void copy_text(const QString& text, bool secret) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    auto* data = new QMimeData;
    data->setText(text);
    // Clipboard histories, ours included, skip what is marked secret.
    if (secret) data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    clipboard->setMimeData(data);
    if (!secret) return;
    QTimer::singleShot(SECRET_CLIPBOARD_MS, qApp, [text] {
        QClipboard* c = QGuiApplication::clipboard();
        if (c && c->text() == text) c->clear();
    });
}

bool run_detail_box(QWidget* parent, const DetailBox& box) {
    QMessageBox m(parent);
    m.setWindowTitle(box.title);
    m.setIcon(box.warning ? QMessageBox::Warning : QMessageBox::Information);
    m.setTextFormat(Qt::PlainText);
    m.setText(box.text);
    if (!box.informative.isEmpty()) m.setInformativeText(box.informative);
    if (!box.details.isEmpty()) m.setDetailedText(box.details);
    if (!box.revealed_details.isEmpty()) {
        // A check box leaves the box open, where a button would close it.
        auto* show = new QCheckBox(QObject::tr("Show the token"), &m);
        m.setCheckBox(show);
        QObject::connect(show, &QCheckBox::toggled, &m,
                         [&m, &box](bool on) { m.setDetailedText(on ? box.revealed_details : box.details); });
    }
    QPushButton* action = box.action.isEmpty() ? nullptr : m.addButton(box.action, QMessageBox::DestructiveRole);
    QPushButton* copy =
        box.copy_text.isEmpty() ? nullptr : m.addButton(QObject::tr("Copy the details"), QMessageBox::ActionRole);
    QPushButton* close = m.addButton(QObject::tr("Close"), QMessageBox::RejectRole);
    m.setDefaultButton(close);
    m.setEscapeButton(close);
    // The details hold whole command lines and a dozen checks: room for
    // them rather than the box's narrow default.
    for (auto* edit : m.findChildren<QTextEdit*>()) edit->setMinimumSize(620, 300);
    m.exec();
    if (copy && m.clickedButton() == copy) copy_text(box.copy_text, box.copy_secret);
    return action && m.clickedButton() == action;
}

}  // namespace orvane::gui::dev_probes
