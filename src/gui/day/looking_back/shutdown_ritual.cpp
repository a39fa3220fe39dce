#include "gui/day/looking_back/shutdown_ritual.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/clock.h"
#include "core/text.h"
#include "data/mission_store.h"
#include "data/roadmap_rules.h"
#include "data/task_in_hand.h"
#include "gui/toolkit/controls/sizing.h"
#include "gui/day/looking_back/looking_back_text.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::looking_back {

namespace tk = theme;

namespace {

constexpr int kLabelChars = 70;
const QString kDot = QStringLiteral("  \u00b7  ");

bool is_recurring(const Task& t) { return !trim(t.recurring).empty(); }

QString ritual_qss() {
    return QStringLiteral(
               "QDialog#shutdownRitual { background: %1; }"
               "QLabel#ritualHeading { color: %2; font-size: 20px; font-weight: 700; }"
               "QLabel#ritualSummary { color: %3; font-size: 13px; }"
               "QLabel#ritualLead { color: %3; font-size: 13px; }"
               "QLabel#ritualSection { color: %4; font-size: 12px; font-weight: 700; }"
               "QLabel#ritualAllDone { color: %5; font-size: 13px; font-weight: 600; }"
               "QCheckBox { color: %2; spacing: 8px; }"
               "QCheckBox:disabled { color: %4; }"
               "QLineEdit#ritualGoal { min-height: 36px; padding: 0 10px; border-radius: 8px; background: %6; "
               "border: 1px solid rgba(255,255,255,0.12); color: %2; }"
               "QPushButton#ritualPrimary { background: %7; color: #0F1115; border: none; border-radius: 8px; "
               "padding: 7px 18px; font-weight: 700; }"
               "QPushButton#ritualSecondary { background: transparent; color: %2; border: 1px solid "
               "rgba(255,255,255,0.18); border-radius: 8px; padding: 7px 16px; }")
        .arg(QString::fromLatin1(tk::BG_ELEVATED), QString::fromLatin1(tk::TEXT_PRIMARY),
             QString::fromLatin1(tk::TEXT_MUTED), QString::fromLatin1(tk::TEXT_FAINT),
             QString::fromLatin1(tk::SEMANTIC_SUCCESS), QString::fromLatin1(tk::BG_INPUT), tk::BRAND_TEAL());
}

QPushButton* button(const QString& text, bool primary, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(primary ? QStringLiteral("ritualPrimary") : QStringLiteral("ritualSecondary"));
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

std::string tomorrow_str() { return local_now().date().addDays(1).toString(Qt::ISODate).toStdString(); }

RitualSummary apply_ritual(MissionStore* store, const std::vector<std::string>& roll_task_ids,
                           const std::string& tomorrow_goal, bool plan_tomorrow) {
    RitualSummary summary;
    summary.tomorrow = tomorrow_str();
    if (!store) return summary;
    std::optional<DailyMission> today = store->today_mission();
    if (!today) return summary;
    std::vector<Task> copies;
    for (Task& t : today->tasks) {
        const bool ticked = std::find(roll_task_ids.begin(), roll_task_ids.end(), t.id) != roll_task_ids.end();
        // Finished tasks (completed, done, skipped) keep their status.
        if (!is_open(t)) continue;
        if (ticked && !is_recurring(t)) {
            Task copy;
            copy.title = t.title;
            copy.description = t.description;
            copy.priority = t.priority.empty() ? std::string("medium") : t.priority;
            copy.estimated_minutes = t.estimated_minutes > 0 ? t.estimated_minutes : 30;
            copy.goal_id = t.goal_id;
            copy.status = "pending";
            copy.mission_date = summary.tomorrow;
            copies.push_back(std::move(copy));
        }
        t.status = "skipped";
    }
    today->status = "completed";
    store->set_mission(*today);

    const std::string goal = trim(tomorrow_goal);
    if (plan_tomorrow && (!copies.empty() || !goal.empty())) {
        if (std::optional<DailyMission> next = store->mission_for(summary.tomorrow)) {
            for (const Task& c : copies) {
                if (task_already_present(&*next, trim(c.title), c.goal_id)) continue;
                next->tasks.push_back(c);
            }
            if (!goal.empty()) next->main_goal = goal;
            store->set_mission(*next);
        } else {
            DailyMission day;
            day.date = summary.tomorrow;
            day.main_goal = !goal.empty() ? goal : trim(today->main_goal);
            day.no_goal_day = day.main_goal.empty();
            day.why = today->why;
            day.strictness = today->strictness.empty() ? std::string("medium") : today->strictness;
            day.coaching_preferences =
                today->coaching_preferences.empty() ? std::string("gentle") : today->coaching_preferences;
            day.tasks = copies;
            store->set_mission(day);
        }
        summary.planned = true;
    }
    summary.rolled = static_cast<int>(copies.size());
    return summary;
}

QString ritual_summary_line(const DailyMission& day, long long focused_minutes, long long wins) {
    long long done = 0, open = 0;
    for (const Task& t : day.tasks) {
        if (to_lower_ascii(t.status) == "completed") ++done;
        else if (is_open(t)) ++open;
    }
    QStringList parts;
    parts << QStringLiteral("%1/%2 tasks").arg(done).arg(done + open);
    if (focused_minutes >= 60)
        parts << QStringLiteral("%1h %2m focused").arg(focused_minutes / 60).arg(focused_minutes % 60, 2, 10,
                                                                                 QLatin1Char('0'));
    else if (focused_minutes >= 1)
        parts << QStringLiteral("%1m focused").arg(focused_minutes);
    if (wins > 0) parts << QStringLiteral("%1 win%2").arg(wins).arg(wins == 1 ? QString() : QStringLiteral("s"));
    QString head;
    const std::string goal = trim(day.main_goal);
    if (!goal.empty()) head = QStringLiteral("\u201c") + QString::fromStdString(goal) + QStringLiteral("\u201d") + kDot;
    else if (is_no_goal_day(day)) head = QStringLiteral("No mission today") + kDot;
    return head + parts.join(kDot);
}

ShutdownRitualDialog::ShutdownRitualDialog(const DailyMission& today, long long focused_minutes, long long wins,
                                           const QString& display_name, QWidget* parent)
    : QDialog(parent), name_(display_name.trimmed()) {
    setObjectName(QStringLiteral("shutdownRitual"));
    setWindowTitle(QStringLiteral("Wrap up the day"));
    setModal(true);
    setMinimumWidth(560);
    theme::palettes::set_stylesheet(this, ritual_qss());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 18);
    stack_ = new QStackedWidget(this);
    outer->addWidget(stack_);

    // Page 1: how today went.
    auto* p1 = new QWidget(stack_);
    auto* c1 = new QVBoxLayout(p1);
    c1->setContentsMargins(0, 0, 0, 0);
    c1->setSpacing(10);
    c1->addWidget(plain(QStringLiteral("How today went"), "ritualHeading", p1));
    summary_ = plain(ritual_summary_line(today, focused_minutes, wins), "ritualSummary", p1);
    summary_->setWordWrap(true);
    c1->addWidget(summary_);
    std::vector<const Task*> open;
    for (const Task& t : today.tasks)
        if (is_open(t)) open.push_back(&t);
    if (!open.empty()) {
        c1->addWidget(plain(QStringLiteral("Unfinished. Tick any you want on tomorrow's list"), "ritualSection", p1));
        for (const Task* t : open) {
            QString label = QString::fromStdString(t->title);
            if (const QList<uint> pts = label.toUcs4(); pts.size() > kLabelChars)
                label = QString::fromUcs4(reinterpret_cast<const char32_t*>(pts.constData()), kLabelChars);
            const bool rec = is_recurring(*t);
            if (rec) label += QStringLiteral("   (recurring, comes back on its own)");
            auto* box = new QCheckBox(surfaces::plain_button(label), p1);
            box->setEnabled(!rec);
            c1->addWidget(box);
            boxes_.push_back(box);
            box_tasks_.push_back({t->id, rec});
        }
    } else {
        c1->addWidget(plain(QStringLiteral("Everything on the list got done.  Strong day."), "ritualAllDone", p1));
    }
    c1->addStretch(1);
    auto* r1 = new QHBoxLayout();
    r1->addStretch(1);
    QPushButton* cont = button(QStringLiteral("Continue  \u2192"), true, p1);
    connect(cont, &QPushButton::clicked, this, &ShutdownRitualDialog::go_continue);
    r1->addWidget(cont);
    c1->addLayout(r1);
    stack_->addWidget(p1);

    // Page 2: set up tomorrow.
    auto* p2 = new QWidget(stack_);
    auto* c2 = new QVBoxLayout(p2);
    c2->setContentsMargins(0, 0, 0, 0);
    c2->setSpacing(10);
    c2->addWidget(plain(QStringLiteral("Set up tomorrow"), "ritualHeading", p2));
    QLabel* lead = plain(QStringLiteral("Write it tonight and tomorrow starts itself: no morning prompt, just a ready "
                                        "day.  Rolled tasks come along automatically."),
                         "ritualLead", p2);
    lead->setWordWrap(true);
    c2->addWidget(lead);
    goal_ = new QLineEdit(p2);
    goal_->setObjectName(QStringLiteral("ritualGoal"));
    goal_->setPlaceholderText(QStringLiteral("Tomorrow's mission, one sentence is plenty"));
    goal_->setText(QString::fromStdString(trim(today.main_goal)));
    c2->addWidget(goal_);
    c2->addStretch(1);
    auto* r2 = new QHBoxLayout();
    QPushButton* back = button(QStringLiteral("\u2190  Back"), false, p2);
    connect(back, &QPushButton::clicked, this, &ShutdownRitualDialog::go_back);
    r2->addWidget(back);
    r2->addStretch(1);
    QPushButton* skip = button(QStringLiteral("Skip planning"), false, p2);
    connect(skip, &QPushButton::clicked, this, [this] { finish(false); });
    QPushButton* plan = button(QStringLiteral("Plan tomorrow & finish"), true, p2);
    connect(plan, &QPushButton::clicked, this, [this] { finish(true); });
    r2->addWidget(skip);
    r2->addWidget(plan);
    c2->addLayout(r2);
    stack_->addWidget(p2);

    // Page 3: the wrap.
    auto* p3 = new QWidget(stack_);
    auto* c3 = new QVBoxLayout(p3);
    c3->setContentsMargins(0, 0, 0, 0);
    c3->setSpacing(12);
    c3->addStretch(1);
    wrap_heading_ = plain(QString(), "ritualHeading", p3);
    wrap_heading_->setAlignment(Qt::AlignCenter);
    wrap_body_ = plain(QString(), "ritualLead", p3);
    wrap_body_->setWordWrap(true);
    wrap_body_->setAlignment(Qt::AlignCenter);
    c3->addWidget(wrap_heading_);
    c3->addWidget(wrap_body_);
    auto* r3 = new QHBoxLayout();
    r3->addStretch(1);
    QPushButton* night = button(QStringLiteral("Good night"), true, p3);
    connect(night, &QPushButton::clicked, this, &ShutdownRitualDialog::good_night);
    QPushButton* quit = button(QStringLiteral("Close Orvane"), false, p3);
    connect(quit, &QPushButton::clicked, this, &ShutdownRitualDialog::close_orvane);
    r3->addWidget(night);
    r3->addWidget(quit);
    r3->addStretch(1);
    c3->addLayout(r3);
    c3->addStretch(1);
    stack_->addWidget(p3);

    controls::floor_at_its_own_text(this);
}

int ShutdownRitualDialog::page() const { return stack_->currentIndex() + 1; }

void ShutdownRitualDialog::go_continue() { stack_->setCurrentIndex(1); }
void ShutdownRitualDialog::go_back() { stack_->setCurrentIndex(0); }

void ShutdownRitualDialog::finish(bool plan) {
    RitualResult r;
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        if (boxes_[i]->isChecked() && !box_tasks_[i].recurring && !box_tasks_[i].id.empty())
            r.roll_task_ids.push_back(box_tasks_[i].id);
    r.tomorrow_goal = goal_->text().trimmed().toStdString();
    r.plan_tomorrow = plan;
    result_ = r;
    QString heading = QStringLiteral("That's a wrap");
    if (!name_.isEmpty()) heading += QStringLiteral(", ") + name_;
    wrap_heading_->setText(heading);
    wrap_body_->setText(plan ? QStringLiteral("Tomorrow is ready.  Orvane's got the watch until morning.  Rest is "
                                              "part of the work.")
                             : QStringLiteral("Tomorrow can sort itself out in the morning.  Rest is part of the work."));
    stack_->setCurrentIndex(2);
}

void ShutdownRitualDialog::good_night() { accept(); }

void ShutdownRitualDialog::close_orvane() {
    exit_after_ = true;
    accept();
}

void ShutdownRitualDialog::reject() {
    // Closing on the last page keeps the choices, as Good night does.
    if (stack_->currentIndex() == 2 && result_) {
        accept();
        return;
    }
    result_.reset();
    QDialog::reject();
}

}  // namespace orvane::gui::looking_back
