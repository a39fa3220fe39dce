#include "gui/preferences/settings/export_options.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <exception>

#include "core/caught.h"
#include "gui/theme/palettes.h"
#include "gui/toolkit/controls/ui_ports.h"

namespace orvane::gui::settings_page {

namespace {

// The check box and its hint, handed to the modal as its extra widget.
QWidget* dictation_block() {
    auto* host = new QWidget;
    host->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(6);
    auto* box = new QCheckBox(QString::fromUtf8(kIncludeDictationText), host);
    box->setObjectName(QStringLiteral("exportIncludeDictation"));
    box->setChecked(true);
    box->setCursor(Qt::PointingHandCursor);
    column->addWidget(box);
    auto* hint = new QLabel(QString::fromUtf8(kIncludeDictationHint), host);
    hint->setObjectName(QStringLiteral("exportDictationHint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    // Under the box's label, past its indicator.
    theme::palettes::set_stylesheet(hint, QStringLiteral("QLabel { color: #98a0b0; font-size: 12px; background: "
                                                         "transparent; border: none; margin-left: 26px; }"));
    column->addWidget(hint);
    return host;
}

controls::ModalOptions export_options() {
    controls::ModalOptions o;
    o.ok_text = QStringLiteral("Export");
    o.cancel_text = QStringLiteral("Cancel");
    o.extra_widget = dictation_block();
    return o;
}

}  // namespace

ExportOptionsDialog::ExportOptionsDialog(QWidget* parent)
    : controls::ZuveveModal(parent, QString::fromUtf8(kExportOptionsTitle), QString::fromUtf8(kExportOptionsBody),
                            export_options()) {
    box_ = findChild<QCheckBox*>(QStringLiteral("exportIncludeDictation"));
    hint_ = findChild<QLabel*>(QStringLiteral("exportDictationHint"));
}

bool ExportOptionsDialog::include_dictation() const { return box_ && box_->isChecked(); }

void ExportOptionsDialog::set_include_dictation(bool value) {
    if (box_) box_->setChecked(value);
}

std::optional<bool> ask_include_dictation(controls::UiPorts& ui, QWidget* parent) {
    try {
        QPointer<ExportOptionsDialog> dialog = new ExportOptionsDialog(parent);
        const bool accepted = ui.run_dialog(*dialog) == QDialog::Accepted;
        std::optional<bool> answer;
        if (dialog && accepted) answer = dialog->include_dictation();
        delete dialog.data();
        return answer;
    } catch (const std::exception&) {
        log_caught("the export question");
        return std::nullopt;
    }
}

}  // namespace orvane::gui::settings_page
