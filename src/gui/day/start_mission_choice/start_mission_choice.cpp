#include "gui/day/start_mission_choice/start_mission_choice.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/toolkit/controls/sizing.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::start_mission_choice {

namespace ps = theme::palettes;
namespace tk = theme;

StartMissionChoice::StartMissionChoice(const QString& yesterday_goal, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Today's mission"));
    setModal(true);
    setMinimumWidth(470);
    setObjectName(QStringLiteral("startMissionChoice"));
    ps::set_stylesheet(this, QStringLiteral("QDialog#startMissionChoice { background: %1; }"
                                            "QLabel#smcHeading { color: %2; font-size: 20px; font-weight: 700; }"
                                            "QLabel#smcText { color: %3; }"
                                            "QFrame#smcBox { background: %4; border: 1px solid %5; border-radius: 12px; }"
                                            "QFrame#smcBox QLabel { background: transparent; border: none; }"
                                            "QLabel#smcCaption { color: %6; font-size: 10px; font-weight: 700; "
                                            "letter-spacing: 1.5px; }"
                                            "QLabel#smcGoal { color: %2; font-size: 14px; }")
                                 .arg(QString::fromLatin1(tk::BG_ELEVATED), QString::fromLatin1(tk::TEXT_PRIMARY),
                                      QString::fromLatin1(tk::TEXT_SECONDARY), QString::fromLatin1(tk::BG_CARD),
                                      QString::fromLatin1(tk::BORDER_SUBTLE), QString::fromLatin1(tk::TEXT_FAINT)));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 22, 24, 20);
    col->setSpacing(12);
    auto* heading = new QLabel(QStringLiteral("Welcome back"), this);
    heading->setObjectName(QStringLiteral("smcHeading"));
    col->addWidget(heading);
    auto* text = new QLabel(
        QStringLiteral("You didn't finish yesterday's mission. Want to pick it back up, or start something new today?"),
        this);
    text->setObjectName(QStringLiteral("smcText"));
    text->setWordWrap(true);
    col->addWidget(text);

    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("smcBox"));
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(14, 12, 14, 12);
    inner->setSpacing(4);
    auto* caption = new QLabel(QStringLiteral("YESTERDAY"), box);
    caption->setObjectName(QStringLiteral("smcCaption"));
    inner->addWidget(caption);
    const QString goal = yesterday_goal.trimmed();
    goal_ = new QLabel(box);
    goal_->setObjectName(QStringLiteral("smcGoal"));
    goal_->setTextFormat(Qt::PlainText);
    goal_->setWordWrap(true);
    goal_->setText(goal.isEmpty() ? QStringLiteral("(no goal set)") : yesterday_goal);
    inner->addWidget(goal_);
    col->addWidget(box);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    resume_ = new QPushButton(QStringLiteral("Same as yesterday"), this);
    resume_->setObjectName(QStringLiteral("smcResume"));
    resume_->setDefault(true);
    new_ = new QPushButton(QStringLiteral("New mission"), this);
    new_->setObjectName(QStringLiteral("smcNew"));
    new_->setProperty("secondary", true);
    new_->setAutoDefault(false);
    row->addWidget(resume_);
    row->addWidget(new_);
    row->addStretch(1);
    col->addLayout(row);
    connect(resume_, &QPushButton::clicked, this, [this] {
        choice_ = QString::fromLatin1(RESUME);
        accept();
    });
    connect(new_, &QPushButton::clicked, this, [this] {
        choice_ = QString::fromLatin1(NEW_MISSION);
        accept();
    });
    resume_->setFocus();
    controls::floor_at_its_own_text(this);
}

}  // namespace orvane::gui::start_mission_choice
