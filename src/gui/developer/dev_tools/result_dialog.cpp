#include "gui/developer/dev_tools/result_dialog.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/theme/palettes.h"
#include "gui/toolkit/controls/ui_ports.h"

namespace orvane::gui::dev_tools {

namespace {

// Cascadia Mono, else Consolas, else the system's fixed-width face.
QString mono_family() {
    for (const char* family : {"Cascadia Mono", "Consolas"})
        if (QFontDatabase::hasFamily(QString::fromLatin1(family))) return QString::fromLatin1(family);
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

}  // namespace

DevResultDialog::DevResultDialog(const QString& title, const QString& message, bool error, controls::UiPorts& ui,
                                 QWidget* parent)
    : QDialog(parent), message_(message), error_(error) {
    setObjectName(QStringLiteral("devResultDialog"));
    setWindowTitle(title);
    setModal(true);
    setMinimumSize(kResultMinWidth, kResultMinHeight);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(10);

    header_ = new QLabel(error ? title : QStringLiteral("\u2713 ") + title, this);
    header_->setObjectName(QStringLiteral("devResultHeader"));
    header_->setTextFormat(Qt::PlainText);
    header_->setWordWrap(true);
    theme::palettes::set_stylesheet(header_, QStringLiteral("QLabel { color: %1; font-weight: 700; font-size: 14px; }")
                                                 .arg(QLatin1String(error ? kResultErrorColour : kResultOkColour)));
    col->addWidget(header_);

    box_ = new QPlainTextEdit(this);
    box_->setObjectName(QStringLiteral("devResultBox"));
    box_->setReadOnly(true);
    box_->setPlainText(message);
    theme::palettes::set_stylesheet(
        box_, QStringLiteral("QPlainTextEdit { background: #0d1117; color: #f5f7fa; font-family: \"%1\"; "
                             "font-size: 12px; border: 1px solid #2c3340; border-radius: 6px; padding: 10px; }")
                  .arg(mono_family()));
    col->addWidget(box_, 1);

    auto* row = new QHBoxLayout;
    copy_ = new QPushButton(QStringLiteral("Copy"), this);
    copy_->setProperty("secondary", true);
    close_ = new QPushButton(QStringLiteral("Close"), this);
    row->addWidget(copy_);
    row->addStretch(1);
    row->addWidget(close_);
    col->addLayout(row);

    connect(copy_, &QPushButton::clicked, this, [this, &ui] { ui.copy_text(message_); });
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    close_->setDefault(true);
}

void show_dev_result(controls::UiPorts& ui, QWidget* parent, const QString& title, const QString& message,
                     bool error) {
    DevResultDialog dialog(title, message, error, ui, parent);
    ui.run_dialog(dialog);
}

}  // namespace orvane::gui::dev_tools
