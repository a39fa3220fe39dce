#include "gui/companion_chat/cowork_forms/cowork_start_dialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QShowEvent>

namespace orvane::gui::cowork_forms {

namespace {

// Rich text of the form's own words only.
constexpr char kSuggestTip[] =
    "<p><b>Off (default):</b> Orvane stays silent during the session.  Just presence, like sitting next to a quiet "
    "co-worker.</p><p><b>On:</b> every few minutes Orvane looks at what you're actually doing and, when it has "
    "something concrete to add, posts ONE short next-step suggestion in the chat - like a friend on a call saying "
    "\"oh, you could try X next.\"  It stays quiet when there's nothing useful to say (most of the time).</p>";

}  // namespace

CoworkStartDialog::CoworkStartDialog(QWidget* parent, const QString& default_intent, int default_duration,
                                     bool default_suggestions)
    : QDialog(parent) {
    QVBoxLayout* col = form_frame(this, QString::fromLatin1(kCoworkTitle), 420);
    col->addWidget(form_heading(QString::fromLatin1(kCoworkHeading), 18, this));
    col->addWidget(form_line(QString::fromLatin1(kCoworkLine), QStringLiteral("#9aa3b2"), this));

    intent_ = new QLineEdit(default_intent, this);
    intent_->setObjectName(QStringLiteral("intentInput"));
    intent_->setPlaceholderText(QString::fromUtf8(kCoworkPlaceholder));
    col->addWidget(intent_);

    col->addWidget(form_duration_label(QString::fromLatin1(kCoworkHowLong), this));
    picker_ = new DurationPicker(kCoworkChoices, default_duration == 0 ? kCoworkDefaultMinutes : default_duration, this);
    col->addWidget(picker_);

    suggest_ = new QCheckBox(QString::fromLatin1(kCoworkSuggest), this);
    suggest_->setObjectName(QStringLiteral("suggestionsBox"));
    suggest_->setChecked(default_suggestions);
    suggest_->setToolTip(QString::fromLatin1(kSuggestTip));
    col->addWidget(suggest_);

    col->addLayout(form_footer(this, QString::fromLatin1(kCoworkCancel), QString::fromLatin1(kCoworkAccept)));
}

void CoworkStartDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    intent_->setFocus(Qt::OtherFocusReason);
    intent_->selectAll();
}

QString CoworkStartDialog::selected_intent() const { return intent_->text().trimmed(); }

int CoworkStartDialog::selected_duration() const { return picker_->selected(); }

bool CoworkStartDialog::selected_suggestions_enabled() const { return suggest_->isChecked(); }

}  // namespace orvane::gui::cowork_forms
