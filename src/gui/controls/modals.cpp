#include "gui/controls/modals.h"

#include <QMessageBox>
#include <QPushButton>
#include <QPointer>

namespace orvane::gui::controls {

namespace {

AlertPresenter& presenter() {
    static AlertPresenter p;
    return p;
}

void show_box(QWidget* parent, const QString& title, const QString& body, const QString& ok) {
    QPointer<QMessageBox> box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("alertBox"));
    box->setWindowTitle(title);
    box->setTextFormat(Qt::PlainText);
    box->setText(body);
    box->setIcon(QMessageBox::NoIcon);
    QPushButton* button = box->addButton(ok, QMessageBox::AcceptRole);
    box->setDefaultButton(button);
    box->setEscapeButton(button);
    box->exec();
    delete box.data();
}

}  // namespace

void alert(QWidget* parent, const QString& title, const QString& body, const QString& ok) {
    if (presenter()) {
        presenter()(parent, title, body, ok);
        return;
    }
    show_box(parent, title, body, ok);
}

ScopedAlertPresenter::ScopedAlertPresenter(AlertPresenter p) : previous_(std::move(presenter())) {
    presenter() = std::move(p);
}

ScopedAlertPresenter::~ScopedAlertPresenter() { presenter() = std::move(previous_); }

}  // namespace orvane::gui::controls
