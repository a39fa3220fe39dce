#include "gui/companion_chat/cowork_forms/calm_down_dialog.h"

#include <QPlainTextEdit>
#include <QShowEvent>

namespace orvane::gui::cowork_forms {

CalmDownDialog::CalmDownDialog(QWidget* parent, int default_duration) : QDialog(parent) {
    QVBoxLayout* col = form_frame(this, QString::fromLatin1(kCalmTitle), 440);
    col->addWidget(form_heading(QString::fromLatin1(kCalmHeading), 20, this));
    col->addWidget(form_line(QString::fromLatin1(kCalmLine), QStringLiteral("#cfd6e0"), this));

    col->addWidget(form_duration_label(QString::fromLatin1(kCalmTextLabel), this));
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("overwhelmInput"));
    text_->setPlaceholderText(QString::fromLatin1(kCalmPlaceholder));
    text_->setFixedHeight(90);
    text_->setTabChangesFocus(true);
    col->addWidget(text_);

    col->addSpacing(4);
    col->addWidget(form_duration_label(QString::fromLatin1(kCalmHowLong), this));
    picker_ = new DurationPicker(kCalmChoices, default_duration == 0 ? kCalmDefaultMinutes : default_duration, this);
    col->addWidget(picker_);

    col->addLayout(form_footer(this, QString::fromLatin1(kCalmCancel), QString::fromLatin1(kCalmAccept)));
}

void CalmDownDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    text_->setFocus(Qt::OtherFocusReason);
}

int CalmDownDialog::selected_duration() const { return picker_->selected(); }

QString CalmDownDialog::selected_overwhelm_text() const { return text_->toPlainText().trimmed(); }

}  // namespace orvane::gui::cowork_forms
