#include "gui/day/today/edit_task_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/day/today/task_ops.h"
#include "gui/toolkit/controls/ui_ports.h"

namespace orvane::gui::today {

namespace {

struct Choice {
    const char* label;
    const char* value;
};
constexpr Choice kPriorities[] = {{"High", "high"}, {"Medium", "medium"}, {"Low", "low"}};
constexpr Choice kRepeats[] = {{"Doesn't repeat", ""},
                               {"Daily", "daily"},
                               {"Weekly", "weekly"},
                               {"Weekdays (Mon to Fri)", "days:mon,tue,wed,thu,fri"},
                               {"Weekends", "days:sat,sun"}};

QLabel* plain_label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

}  // namespace

QString custom_repeat_label(const QString& recurring) {
    const QStringList days = recurring.mid(5).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList trimmed;
    for (const QString& d : days) trimmed.append(d.trimmed());
    return QStringLiteral("Custom (") + trimmed.join(QStringLiteral(", ")) + QStringLiteral(")");
}

EditTaskDialog::EditTaskDialog(const Task& task, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(EDIT_TASK_TITLE));
    setObjectName(QStringLiteral("editTaskDialog"));
    setModal(true);
    setMinimumWidth(420);
    auto* col = new QVBoxLayout(this);
    col->setSpacing(10);

    col->addWidget(plain_label(QStringLiteral("Task"), this));
    title_ = new QLineEdit(QString::fromStdString(task.title), this);
    title_->setObjectName(QStringLiteral("editTaskTitle"));
    title_->setMinimumHeight(34);
    col->addWidget(title_);

    auto* prio_row = new QHBoxLayout;
    prio_row->addWidget(plain_label(QStringLiteral("Priority"), this));
    priority_ = new QComboBox(this);
    priority_->setObjectName(QStringLiteral("editTaskPriority"));
    for (const Choice& c : kPriorities) priority_->addItem(QString::fromLatin1(c.label), QString::fromLatin1(c.value));
    const int prio = priority_->findData(QString::fromStdString(task.priority).trimmed().toLower());
    priority_->setCurrentIndex(prio >= 0 ? prio : 1);
    prio_row->addWidget(priority_, 1);
    col->addLayout(prio_row);

    auto* repeat_row = new QHBoxLayout;
    repeat_row->addWidget(plain_label(QStringLiteral("Repeat"), this));
    repeat_ = new QComboBox(this);
    repeat_->setObjectName(QStringLiteral("editTaskRepeat"));
    for (const Choice& c : kRepeats) repeat_->addItem(QString::fromLatin1(c.label), QString::fromLatin1(c.value));
    const QString recurring = QString::fromStdString(task.recurring).trimmed().toLower();
    int pick = repeat_->findData(recurring);
    if (pick < 0 && recurring.startsWith(QLatin1String("days:"))) {
        repeat_->addItem(custom_repeat_label(recurring), recurring);
        pick = repeat_->count() - 1;
    }
    repeat_->setCurrentIndex(pick >= 0 ? pick : 0);
    repeat_row->addWidget(repeat_, 1);
    col->addLayout(repeat_row);

    col->addWidget(plain_label(QStringLiteral("Notes (optional)"), this));
    notes_ = new QPlainTextEdit(this);
    notes_->setObjectName(QStringLiteral("editTaskNotes"));
    notes_->setPlainText(QString::fromStdString(task.description));
    notes_->setPlaceholderText(QStringLiteral("Any detail, link, or context for this task\u2026"));
    notes_->setFixedHeight(70);
    col->addWidget(notes_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setProperty("secondary", true);
    cancel_->setAutoDefault(false);
    buttons->addWidget(cancel_);
    save_ = new QPushButton(QStringLiteral("Save"), this);
    save_->setObjectName(QStringLiteral("primaryBtn"));
    save_->setDefault(true);
    buttons->addWidget(save_);
    col->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &EditTaskDialog::save);
    title_->setFocus();
    title_->selectAll();
}

TaskEdit EditTaskDialog::edit() const {
    TaskEdit e;
    e.title = cut_code_points(title_->text().trimmed(), kEditTitleCap);
    e.priority = priority_->currentData().toString();
    if (e.priority.isEmpty()) e.priority = QStringLiteral("medium");
    e.recurring = repeat_->currentData().toString();
    e.description = cut_code_points(notes_->toPlainText().trimmed(), kEditNotesCap);
    return e;
}

void EditTaskDialog::save() {
    if (title_->text().trimmed().isEmpty()) return;
    accept();
}

std::optional<TaskEdit> run_edit_task_dialog(controls::UiPorts& ui, QWidget* parent, const Task& task) {
    QPointer<EditTaskDialog> dialog = new EditTaskDialog(task, parent);
    const int code = ui.run_dialog(*dialog);
    if (!dialog) return std::nullopt;
    std::optional<TaskEdit> out;
    if (code == QDialog::Accepted) out = dialog->edit();
    delete dialog.data();
    return out;
}

}  // namespace orvane::gui::today
