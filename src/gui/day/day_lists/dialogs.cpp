#include "gui/day/day_lists/dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/toolkit/controls/sizing.h"
#include "gui/day/day_lists/day_lists.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::day_lists {

namespace ps = theme::palettes;
namespace tk = theme;

namespace {

constexpr DeleteAllWords kWithMission{
    "Every task on today's list is about to go. Today's mission can stay as it is, or go with them so you can start "
    "the day over.",
    "Clear the mission too, start the day over",
    "Clears today's mission along with its tasks, then opens Start your day, where a mission is optional.",
    "Keep the mission, make new tasks",
    "Keeps today's goal and why exactly as they are. Only the task list is cleared."};
constexpr DeleteAllWords kWithoutMission{
    "Every task on today's list is about to go. You are working without a mission today, so choose what happens "
    "next.",
    "Set a mission instead",
    "Clears today's tasks and the goal-free day with them, then opens Start your day.",
    "Keep working without one, make new tasks",
    "Today stays open without a mission. Only the task list is cleared."};

QLabel* heading_label(const QString& text, int px, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    ps::set_stylesheet(l, QStringLiteral("color: %1; font-size: %2px; font-weight: 700;")
                              .arg(QString::fromLatin1(tk::TEXT_PRIMARY))
                              .arg(px));
    return l;
}

QLabel* body_label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    ps::set_stylesheet(l, QStringLiteral("color: %1;").arg(QString::fromLatin1(tk::TEXT_SECONDARY)));
    return l;
}

QPushButton* primary(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("primaryBtn"));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QPushButton* secondary(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setProperty("secondary", true);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

const DeleteAllWords& delete_all_words(bool no_goal_day) { return no_goal_day ? kWithoutMission : kWithMission; }

DeleteAllDialog::DeleteAllDialog(bool no_goal_day, QWidget* parent) : QDialog(parent) {
    const DeleteAllWords& w = delete_all_words(no_goal_day);
    setObjectName(QStringLiteral("deleteAllDialog"));
    setWindowTitle(QString::fromLatin1(DELETE_ALL_TITLE));
    setModal(true);
    setMinimumWidth(440);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(22, 20, 22, 18);
    col->setSpacing(12);
    heading_ = heading_label(QStringLiteral("Delete all tasks?"), 18, this);
    col->addWidget(heading_);
    explanation_ = body_label(QString::fromLatin1(w.explanation), this);
    col->addWidget(explanation_);
    primary_ = primary(QString::fromLatin1(w.primary), this);
    primary_->setToolTip(QString::fromLatin1(w.primary_tip));
    primary_->setAutoDefault(false);
    col->addWidget(primary_);
    secondary_ = secondary(QString::fromLatin1(w.secondary), this);
    secondary_->setToolTip(QString::fromLatin1(w.secondary_tip));
    col->addWidget(secondary_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    cancel_ = secondary(QStringLiteral("Cancel"), this);
    row->addWidget(cancel_);
    col->addLayout(row);
    connect(primary_, &QPushButton::clicked, this, [this] { done(static_cast<int>(DeleteAllChoice::NewMission)); });
    connect(secondary_, &QPushButton::clicked, this, [this] { done(static_cast<int>(DeleteAllChoice::KeepMission)); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    controls::floor_at_its_own_text(this);
}

NewTasksDialog::NewTasksDialog(bool no_goal_day, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("newTasksDialog"));
    setWindowTitle(QString::fromLatin1(NEW_TASKS_TITLE));
    setModal(true);
    setMinimumWidth(400);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(22, 20, 22, 18);
    col->setSpacing(12);
    col->addWidget(heading_label(QStringLiteral("How do you want to fill it back in?"), 16, this));
    explanation_ = body_label(no_goal_day ? QStringLiteral("Today stays open without a mission. Write what you are "
                                                           "taking on next.")
                                          : QStringLiteral("Today's goal and why are still exactly as you left them."),
                              this);
    col->addWidget(explanation_);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    if (!no_goal_day) {
        suggest_ = secondary(QString::fromLatin1(SUGGEST_FOR_ME), this);
        connect(suggest_, &QPushButton::clicked, this, [this] { done(static_cast<int>(NewTasksChoice::SuggestForMe)); });
        row->addWidget(suggest_);
    }
    write_ = primary(QString::fromLatin1(WRITE_MYSELF), this);
    write_->setDefault(true);
    connect(write_, &QPushButton::clicked, this, [this] { done(static_cast<int>(NewTasksChoice::WriteMyself)); });
    row->addWidget(write_);
    col->addLayout(row);
    controls::floor_at_its_own_text(this);
}

SplitDialog::SplitDialog(const QString& task_title, const QStringList& steps, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("splitDialog"));
    setWindowTitle(QString::fromLatin1(SPLIT_TITLE));
    setModal(true);
    setMinimumWidth(440);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(22, 20, 22, 18);
    col->setSpacing(10);
    heading_ = heading_label(QStringLiteral("Replace this task with %1 smaller steps?").arg(steps.size()), 15, this);
    col->addWidget(heading_);
    auto* from_row = new QHBoxLayout;
    from_row->setSpacing(0);
    auto* caption = new QLabel(QStringLiteral("FROM"), this);
    caption->setTextFormat(Qt::PlainText);
    ps::set_stylesheet(caption, QStringLiteral("color: %1; font-size: 10px; font-weight: 700; letter-spacing: 1px;")
                                    .arg(QString::fromLatin1(tk::TEXT_MUTED)));
    from_row->addWidget(caption, 0, Qt::AlignTop);
    auto* from = body_label(QStringLiteral("  ") + task_title, this);
    from_row->addWidget(from, 1);
    col->addLayout(from_row);
    for (const QString& s : steps) {
        auto* l = body_label(QStringLiteral("\u2022  ") + s, this);
        ps::set_stylesheet(l, QStringLiteral("color: %1;").arg(QString::fromLatin1(tk::TEXT_PRIMARY)));
        col->addWidget(l);
        steps_.push_back(l);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    cancel_ = secondary(QStringLiteral("Cancel"), this);
    row->addWidget(cancel_);
    use_ = primary(QString::fromLatin1(SPLIT_USE), this);
    use_->setDefault(true);
    row->addWidget(use_);
    col->addLayout(row);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(use_, &QPushButton::clicked, this, &QDialog::accept);
    controls::floor_at_its_own_text(this);
}

}  // namespace orvane::gui::day_lists
