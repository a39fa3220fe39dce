#include "gui/day/daily_mission/mission_prompt.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/day/daily_mission/mission_form.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::daily_mission {

namespace ps = theme::palettes;
namespace tk = theme;

// ------------------------------------------------------------ the window

DailyMissionPrompt::DailyMissionPrompt(controls::UiPorts& ui, std::shared_ptr<ai::MissionEngine> ai_engine, const ProfileStore* profile_store,
                                       const QString& prefilled_text, QWidget* parent, bool is_gate,
                                       std::optional<json> existing_mission)
    : QDialog(parent), is_gate_(is_gate) {
    setModal(true);
    setMinimumSize(kPromptMinWidth, kPromptMinHeight);
    resize(kPromptWidth, kPromptHeight);
    if (is_gate_)
        // A title and a frame, but no close button.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    MissionFormOptions o;
    o.ai_engine = std::move(ai_engine);
    o.profile_store = profile_store;
    o.prefilled_text = prefilled_text;
    o.is_gate = is_gate;
    o.existing_mission = std::move(existing_mission);
    form_ = new MissionForm(ui, std::move(o), this);
    col->addWidget(form_);
    setWindowTitle(form_->window_title());
    connect(form_, &MissionForm::created, this, [this](const json& mission) {
        emit created(mission);
        accept();
    });
}

bool DailyMissionPrompt::gate_open() const { return !is_gate_ || (form_ && form_->working_mission().has_value()); }

void DailyMissionPrompt::reject() {
    if (!gate_open()) return;
    QDialog::reject();
}

void DailyMissionPrompt::keyPressEvent(QKeyEvent* event) {
    if (is_gate_ && event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DailyMissionPrompt::closeEvent(QCloseEvent* event) {
    if (!gate_open()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// ------------------------------------------------------------ the banner

WelcomeBackBanner::WelcomeBackBanner(const json& mission, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("welcomeBackBanner"));
    ps::set_stylesheet(this, QStringLiteral("QFrame#welcomeBackBanner { background: %1; border: 1px solid %2; "
                                            "border-radius: %3px; }"
                                            "QFrame#welcomeBackBanner QLabel { background: transparent; border: none; }")
                                 .arg(QString::fromLatin1(tk::PANEL_BG), tk::BORDER_BRAND())
                                 .arg(tk::PANEL_RADIUS));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 14, 20, 14);
    row->setSpacing(14);

    const QPixmap pic = theme::icons::pixmap_zuveve_mark_small(20);
    if (!pic.isNull()) {
        auto* mark = new QLabel(this);
        mark->setObjectName(QStringLiteral("welcomeBackMark"));
        mark->setPixmap(pic);
        row->addWidget(mark, 0, Qt::AlignTop);
    }

    auto* col = new QVBoxLayout;
    col->setSpacing(4);
    auto* kicker = new QLabel(QStringLiteral("TODAY'S MISSION"), this);
    kicker->setObjectName(QStringLiteral("welcomeBackKicker"));
    ps::set_stylesheet(kicker, QStringLiteral("color: %1; font-size: 10px; font-weight: 700; letter-spacing: 1.5px;")
                                   .arg(tk::BRAND_TEAL()));
    col->addWidget(kicker);
    QString goal = QStringLiteral(" - ");
    if (mission.is_object()) {
        const auto it = mission.find("main_goal");
        if (it != mission.end() && !it->is_null())
            goal = it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
    }
    goal_ = new QLabel(this);
    goal_->setObjectName(QStringLiteral("welcomeBackGoal"));
    goal_->setTextFormat(Qt::PlainText);
    goal_->setWordWrap(true);
    goal_->setText(goal);
    ps::set_stylesheet(goal_, QStringLiteral("color: %1; font-size: 16px; font-weight: 600;")
                                  .arg(QString::fromLatin1(tk::TEXT_PRIMARY)));
    col->addWidget(goal_);
    row->addLayout(col, 1);

    edit_ = new QPushButton(QStringLiteral("Edit"), this);
    edit_->setObjectName(QStringLiteral("welcomeBackEdit"));
    edit_->setFixedHeight(34);
    ps::set_stylesheet(edit_, QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; "
                                             "border-radius: 10px; padding: 0 16px; }"
                                             "QPushButton:hover { border-color: %3; }")
                                  .arg(QString::fromLatin1(tk::TEXT_SECONDARY), QString::fromLatin1(tk::BORDER_SUBTLE),
                                       tk::BORDER_BRAND()));
    start_ = new QPushButton(QStringLiteral("Start Focus"), this);
    start_->setObjectName(QStringLiteral("welcomeBackStart"));
    start_->setFixedHeight(34);
    ps::set_stylesheet(start_, QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                              "border-radius: 10px; padding: 0 16px; font-weight: 600; }"
                                              "QPushButton:hover { background: %3; }")
                                   .arg(tk::BRAND_TEAL(), QString::fromLatin1(tk::TEXT_ON_BRAND),
                                        tk::BRAND_TEAL_HOVER()));
    for (QPushButton* b : {edit_, start_}) b->setCursor(Qt::PointingHandCursor);
    row->addWidget(edit_, 0, Qt::AlignVCenter);
    row->addWidget(start_, 0, Qt::AlignVCenter);
    connect(edit_, &QPushButton::clicked, this, &WelcomeBackBanner::edit_requested);
    connect(start_, &QPushButton::clicked, this, &WelcomeBackBanner::start_focus_requested);
}

}  // namespace orvane::gui::daily_mission
