#include "gui/day/today/today_page.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/text.h"
#include "data/mission_store.h"
#include "data/task_in_hand.h"
#include "gui/toolkit/controls/card_shadow.h"
#include "gui/toolkit/controls/elided_label.h"
#include "gui/toolkit/controls/empty_state.h"
#include "gui/toolkit/controls/fit_height.h"
#include "gui/toolkit/controls/flow_layout.h"
#include "gui/toolkit/controls/page_growth.h"
#include "gui/day/stat_breakdown/stat_breakdown.h"
#include "gui/day/streak_chip/streak_chip.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/day/task_list/task_list_widget.h"
#include "gui/theme/icons.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "gui/day/today/activity_feed.h"
#include "gui/day/today/delays.h"
#include "gui/day/today/live_overview.h"
#include "gui/day/today/mission_hero.h"
#include "gui/day/today/task_ops.h"

namespace orvane::gui::today {

namespace ps = theme::palettes;
namespace tk = theme;

namespace {

constexpr char kMutedGrey[] = "#A7ADB8";

QString qs(const std::string& s) { return QString::fromStdString(s); }

bool row_equal(const TaskRowSpec& a, const TaskRowSpec& b) {
    return a.index == b.index && a.id == b.id && a.title == b.title && a.estimated_minutes == b.estimated_minutes &&
           a.status == b.status && a.total == b.total && a.priority == b.priority && a.note == b.note &&
           a.recurring == b.recurring && a.role == b.role;
}

bool is_finished_status(const std::string& lowered) { return lowered == "completed" || lowered == "done"; }

// A step whose failure the repaint swallows: it logs the kind and goes on.
template <class F>
void guarded(const char* what, F&& fn) {
    try {
        fn();
    } catch (const std::exception&) {
        log_caught(what);
    }
}

QLabel* muted_line(const QString& text, int px, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    ps::set_stylesheet(l, QStringLiteral("color: %1; font-size: %2px; background: transparent;")
                              .arg(QString::fromLatin1(tk::TEXT_MUTED))
                              .arg(px));
    return l;
}

// A quiet outlined button beside the filled Done.
QString ghost_style(const QString& selector, int px) {
    return QStringLiteral("%1 { background: transparent; color: %2; border: 1px solid %3; border-radius: 10px; "
                          "padding: 4px 10px; min-height: 22px; font-size: %4px; }"
                          "%1:hover { background: rgba(255, 255, 255, 0.06); color: %5; }")
        .arg(selector, QString::fromLatin1(tk::TEXT_SECONDARY), QString::fromLatin1(tk::BORDER_STRONG))
        .arg(px)
        .arg(QString::fromLatin1(tk::TEXT_PRIMARY));
}

}  // namespace

bool RowsSignature::operator==(const RowsSignature& other) const {
    if (rows.size() != other.rows.size()) return false;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!row_equal(rows[i], other.rows[i])) return false;
    return true;
}

TodayPage::TodayPage(controls::UiPorts& ui, TodayWindow window, QWidget* parent)
    : QStackedWidget(parent), ui_(ui), window_(std::move(window)) {
    window_.delays = delays_or_real(std::move(window_.delays));
    setObjectName(QStringLiteral("todayStack"));
    // The task operations serve the add field and Done unless another
    // handler was given.
    ops_ = new TaskOps(*this);
    if (!window_.actions.quick_add_task) window_.actions.quick_add_task = [](TodayPage& p) { p.ops().quick_add_task(); };
    if (!window_.actions.complete_now_task)
        window_.actions.complete_now_task = [](TodayPage& p) { p.ops().complete_now_task(); };
    build();
    if (MissionStore* store = window_.missions) {
        connect(store, &MissionStore::mission_changed, this, [this] {
            refresh_today();
            run(window_.actions.sync_roadmap_from_tasks);
        });
        connect(store, &MissionStore::stats_changed, this, &TodayPage::refresh_today);
        connect(store, &MissionStore::event_logged, this, [this](const json&) { refresh_today_activity(); });
    }
    refresh_today();
    refresh_today_activity();
}

TodayPage::~TodayPage() = default;

void TodayPage::run(const PageAction& action) {
    if (!action) return;
    try {
        action(*this);
    } catch (const std::exception&) {
        log_caught("today page action");
    }
}

std::pair<QFrame*, QLabel*> TodayPage::make_stat_card(const QString& label, const QString& value,
                                                      const QString& accent, const QString& tooltip) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("statCard"));
    if (!tooltip.isEmpty()) card->setToolTip(surfaces::plain_tip(tooltip));
    ps::set_stylesheet(card, QStringLiteral("QFrame#statCard { background: %1; border: 1px solid %2; border-radius: %3px; }"
                                            "QFrame#statCard:hover { background: %4; border: 1px solid %5; }")
                                 .arg(QString::fromLatin1(tk::BG_CARD), QString::fromLatin1(tk::BORDER_SUBTLE))
                                 .arg(tk::RADIUS_MD)
                                 .arg(QString::fromLatin1(tk::BG_CARD_HOVER), tk::BORDER_BRAND()));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(tk::SPACE_4, tk::SPACE_3, tk::SPACE_4, tk::SPACE_3);
    col->setSpacing(tk::SPACE_1);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(tk::SPACE_2);
    auto* dot = new QLabel(card);
    dot->setFixedSize(6, 6);
    ps::set_stylesheet(dot, QStringLiteral("background: %1; border-radius: 3px;").arg(accent));
    head->addWidget(dot, 0, Qt::AlignVCenter);
    auto* caption = new QLabel(label, card);
    caption->setTextFormat(Qt::PlainText);
    ps::set_stylesheet(caption, QStringLiteral("color: %1; font-size: %2px; font-weight: %3; letter-spacing: %4px; "
                                               "background: transparent; border: none;")
                                    .arg(QString::fromLatin1(tk::TEXT_MUTED))
                                    .arg(tk::TYPE_LABEL.size)
                                    .arg(tk::TYPE_LABEL.weight)
                                    .arg(tk::TYPE_LABEL.letter_spacing));
    head->addWidget(caption, 1);
    col->addLayout(head);
    auto* v = new QLabel(value, card);
    v->setTextFormat(Qt::PlainText);
    ps::set_stylesheet(v, QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent; border: none;")
                              .arg(QString::fromLatin1(tk::TEXT_PRIMARY))
                              .arg(tk::TYPE_H2.size)
                              .arg(tk::TYPE_H2.weight));
    col->addWidget(v);
    // The card glows faintly while the pointer is over it.
    try {
        (new theme::motion::HoverGlow(card, theme::GLOW_TEAL_FAINT))->install();
    } catch (...) {
        log_caught("stat card glow");
    }
    return {card, v};
}

void TodayPage::build() {
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("todayScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll_);
    content->setObjectName(QStringLiteral("todayContent"));
    // The column hangs from the top and paints nothing of its own that
    // follows its size: grown at the bottom (the Activity feed's new row),
    // only what is newly uncovered is drawn, not every card on screen.
    content->setAttribute(Qt::WA_StaticContents);
    // A new row at the foot (the Activity feed) lays the cards above it out
    // once, where they stay, not squeezed and put back.
    column_ = new controls::PageColumn(content);
    column_->setContentsMargins(24, 24, 24, 24);
    column_->setSpacing(16);

    // 1. The hero card and its actions.
    hero_ = new MissionHeroCard(content, window_.delays);
    hero_->set_breakdown_source(
        [this](const QString& key, stat_breakdown::StatDetails& details) { fill_stat_details(key, details); });
    hero_->set_live_source([this] { return today_ring_minutes(); });
    build_hero_actions();
    column_->addWidget(hero_);

    // 2. The time-blocks card, filled by the window's overview tick.
    tb_card_ = new TimeBlocksCard(content);
    column_->addWidget(tb_card_);

    // 3. The tools shelf.
    tools_shelf_ = build_tools_shelf();
    column_->addWidget(tools_shelf_);

    // 4. The body row: counters on the left, the Tasks card on the right.
    auto* body = new QHBoxLayout;
    body->setSpacing(14);
    auto* left = new QVBoxLayout;
    left->setSpacing(10);
    auto [nudges_card, nudges_value] =
        make_stat_card(QStringLiteral("NUDGES SENT"), QStringLiteral("0"), QString::fromLatin1(kMutedGrey),
                       QStringLiteral("How many times Orvane checked in on you today: gentle warns + hard blocks "
                                      "combined. Click to see what each one said."));
    nudges_value_ = nudges_value;
    nudges_card_ = nudges_card;
    stat_opener_ = new stat_breakdown::StatCardOpener(
        {{QStringLiteral("nudges"), nudges_card}},
        [this](const QString& key, stat_breakdown::StatDetails& details) { fill_stat_details(key, details); }, this);
    auto [tasks_card, tasks_value] = make_stat_card(QStringLiteral("TASKS DONE"), QStringLiteral("0 / 0"),
                                                    QString::fromLatin1(kMutedGrey),
                                                    QStringLiteral("Tasks completed vs. total on today's list."));
    tasks_value_ = tasks_value;
    screen_card_ = new OnYourScreenCard(content);
    left->addWidget(screen_card_);
    left->addWidget(nudges_card);
    left->addWidget(tasks_card);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->setSpacing(tk::SPACE_2);
    streak_chip_ = new streak_chip::StreakChip(content);
    right->addWidget(streak_chip_, 0, Qt::AlignLeft);
    right->addWidget(build_tasks_card());
    right->addStretch(1);
    body->addLayout(left, 1);
    body->addLayout(right, 2);
    column_->addLayout(body);

    // 5, 6. The open apps (the overview tick fills them) and today's activity.
    apps_card_ = new OpenAppsCard(content);
    column_->addWidget(apps_card_);
    activity_ = new ActivityFeed(window_.missions, content);
    column_->addWidget(activity_);

    // 7. The privacy note.
    auto* privacy = new QFrame(content);
    privacy->setObjectName(QStringLiteral("privacyCard"));
    ps::set_stylesheet(privacy, QStringLiteral("QFrame#privacyCard { background: %1; border-radius: 12px; "
                                               "border-left: 3px solid %2; }")
                                    .arg(QString::fromLatin1(tk::BG_CARD), tk::BRAND_TEAL()));
    auto* privacy_col = new QVBoxLayout(privacy);
    privacy_col->setContentsMargins(16, 12, 16, 12);
    privacy_col->addWidget(muted_line(QString::fromLatin1(PRIVACY_NOTE), 12, privacy));
    column_->addWidget(privacy);

    // 8. The feedback note.
    feedback_note_ = new FeedbackNote(
        window_.config, [this] { run(window_.actions.open_feedback_dialog); }, content);
    connect(feedback_note_->hide_button(), &QPushButton::clicked, this, &TodayPage::hide_feedback_note);
    column_->addWidget(feedback_note_);
    column_->addStretch(1);

    scroll_->setWidget(content);
    // The cards still waiting past the first ones come as the page nears them.
    const auto near = [this] {
        if (rows_to_build() > 0) build_rows_soon();
    };
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, near);
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, near);
    addWidget(scroll_);
    setCurrentWidget(scroll_);
    controls_follow_actions();
}

void TodayPage::build_hero_actions() {
    done_btn_ = new QPushButton(QStringLiteral("\u2713  Done"), hero_);
    done_btn_->setObjectName(QStringLiteral("nowDoneBtn"));
    done_btn_->setCursor(Qt::PointingHandCursor);
    done_btn_->setToolTip(
        QStringLiteral("Mark the task in hand as done. The next one on your list becomes the one in hand."));
    done_btn_->setAccessibleName(QStringLiteral("Mark the task in hand as done"));
    ps::set_stylesheet(done_btn_, QStringLiteral("QPushButton#nowDoneBtn { background: %1; color: %2; border: none; "
                                                 "border-radius: 10px; padding: 7px 16px; font-weight: 700; }"
                                                 "QPushButton#nowDoneBtn:hover { background: %3; }")
                                      .arg(tk::BRAND_TEAL(), QString::fromLatin1(tk::TEXT_ON_BRAND),
                                           tk::BRAND_TEAL_HOVER()));
    done_btn_->hide();
    connect(done_btn_, &QPushButton::clicked, this, [this] { run(window_.actions.complete_now_task); });
    hero_->add_action(done_btn_);

    const bool calm_down = !window_.config || settings::calm_down_enabled.get(*window_.config);
    if (calm_down) {
        break_btn_ = new QToolButton(hero_);
        break_btn_->setObjectName(QStringLiteral("breakBtn"));
        break_btn_->setText(QStringLiteral("Break"));
        break_btn_->setCursor(Qt::PointingHandCursor);
        break_btn_->setToolTip(QStringLiteral(
            "Take a real break: pause nudges for a chosen stretch, no shame, no streak tracking on rests."));
        break_btn_->setAccessibleName(QStringLiteral("Take a break"));
        ps::set_stylesheet(break_btn_, ghost_style(QStringLiteral("QToolButton#breakBtn"), 13));
        connect(break_btn_, &QToolButton::clicked, this, [this] { run(window_.actions.open_calm_down_dialog); });
        hero_->add_action(break_btn_);
    }

    kebab_ = new QToolButton(hero_);
    kebab_->setObjectName(QStringLiteral("missionKebab"));
    kebab_->setText(QStringLiteral("\u22ee"));
    kebab_->setPopupMode(QToolButton::InstantPopup);
    kebab_->setToolTip(QStringLiteral("Mission options"));
    kebab_->setAccessibleName(QStringLiteral("Mission options"));
    kebab_->setCursor(Qt::PointingHandCursor);
    ps::set_stylesheet(kebab_, ghost_style(QStringLiteral("QToolButton#missionKebab"), 16) +
                                   QStringLiteral("QToolButton#missionKebab::menu-indicator { image: none; width: 0px; }"));
    kebab_menu_ = new QMenu(kebab_);
    act_mission_ = kebab_menu_->addAction(QString::fromLatin1(ADD_A_MISSION));
    act_mission_->setToolTip(QStringLiteral("Optional. One line about what today is for. Orvane uses it alongside the "
                                            "task in hand when it checks in."));
    connect(act_mission_, &QAction::triggered, this, [this] { run(window_.actions.start_today_mission); });
    act_new_mission_ = kebab_menu_->addAction(QStringLiteral("New mission"));
    act_new_mission_->setToolTip(QStringLiteral("Start another mission today. The tasks already on your list stay, "
                                                "with the new ones under them."));
    act_new_mission_->setVisible(false);
    connect(act_new_mission_, &QAction::triggered, this, [this] { run(window_.actions.open_new_mission_page); });
    kebab_menu_->addSeparator();
    act_reset_ = kebab_menu_->addAction(QStringLiteral("\u21ba  Reset today"));
    act_reset_->setToolTip(
        QStringLiteral("Clears today's list and mission. The task log keeps a record of what was on it."));
    connect(act_reset_, &QAction::triggered, this, [this] { run(window_.actions.reset_today_mission); });
    act_wrapup_ = kebab_menu_->addAction(QStringLiteral("\u2713  Wrap up the day"));
    act_wrapup_->setToolTip(QStringLiteral(
        "Close out the day: how it went, tomorrow if you want to plan it, and the daily reflection now instead of "
        "this evening.  Anything you don't move to tomorrow waits in Review tasks from earlier days."));
    act_wrapup_->setEnabled(false);
    connect(act_wrapup_, &QAction::triggered, this, [this] { run(window_.actions.wrap_up_the_day); });
    act_resume_ = kebab_menu_->addAction(QStringLiteral("\u27f2  Resume yesterday's mission"));
    act_resume_->setToolTip(QStringLiteral("Pre-fill today with yesterday's goal + why + tasks.  Only enabled when "
                                           "yesterday had an unfinished mission."));
    act_resume_->setEnabled(false);
    connect(act_resume_, &QAction::triggered, this, [this] { run(window_.actions.resume_yesterday_mission); });
    kebab_menu_->setToolTipsVisible(true);
    kebab_->setMenu(kebab_menu_);
    hero_->add_action(kebab_);

    refresh_btn_ = new QPushButton(hero_);
    refresh_btn_->setObjectName(QStringLiteral("todayRefreshBtn"));
    refresh_btn_->setIcon(theme::icons::icon_refresh(QString::fromLatin1(kMutedGrey)));
    refresh_btn_->setIconSize(QSize(14, 14));
    refresh_btn_->setFixedSize(32, 32);
    refresh_btn_->setCursor(Qt::PointingHandCursor);
    refresh_btn_->setToolTip(QStringLiteral("Refresh tasks + stats"));
    refresh_btn_->setAccessibleName(QStringLiteral("Refresh tasks + stats"));
    ps::set_stylesheet(refresh_btn_, ghost_style(QStringLiteral("QPushButton#todayRefreshBtn"), 14) +
                                         QStringLiteral("QPushButton#todayRefreshBtn { padding: 0px; min-height: 0px; }"));
    connect(refresh_btn_, &QPushButton::clicked, this, &TodayPage::refresh_today_full);
    hero_->add_action(refresh_btn_);

    // The session button the welcome tour points at.
    const bool cowork = !window_.config || settings::cowork_enabled.get(*window_.config);
    if (cowork && window_.cowork_button)
        session_btn_ = window_.cowork_button;
    else if (!cowork && break_btn_)
        session_btn_ = break_btn_;
}

QWidget* TodayPage::build_tools_shelf() {
    auto* shelf = new QWidget;
    shelf->setObjectName(QStringLiteral("missionToolsShelf"));
    auto* col = new QVBoxLayout(shelf);
    col->setContentsMargins(2, 2, 2, 0);
    col->setSpacing(7);
    auto* caption = new QLabel(QStringLiteral("TOOLS"), shelf);
    ps::set_stylesheet(caption, QStringLiteral("color: %1; font-size: 10px; font-weight: 700; letter-spacing: 1.5px; "
                                               "background: transparent;")
                                    .arg(QString::fromLatin1(tk::TEXT_MUTED)));
    col->addWidget(caption);
    auto* flow_holder = new QWidget(shelf);
    auto* flow = new controls::FlowLayout(flow_holder, 0, 8, 8);
    col->addWidget(flow_holder);
    using Entry = std::pair<const char*, PageAction TodayActions::*>;
    const auto pill = [&](const QString& text, const QString& tip, std::initializer_list<Entry> entries) {
        auto* button = new QToolButton(flow_holder);
        button->setObjectName(QStringLiteral("missionToolPill"));
        button->setText(text);
        button->setToolTip(surfaces::plain_tip(tip));
        button->setPopupMode(QToolButton::InstantPopup);
        button->setCursor(Qt::PointingHandCursor);
        // A ghost pill; its label carries the one arrow, so the toolkit's
        // menu arrow is left out.
        ps::set_stylesheet(button, ghost_style(QStringLiteral("QToolButton#missionToolPill"), 13) +
                                       QStringLiteral("QToolButton#missionToolPill::menu-indicator { image: none; "
                                                      "width: 0px; }"
                                                      "QToolButton#missionToolPill:open { background: rgba(24, 200, "
                                                      "200, 0.10); color: %1; border-color: rgba(24, 200, 200, 0.40); }")
                                           .arg(QString::fromLatin1(tk::TEXT_PRIMARY)));
        auto* menu = new QMenu(button);
        std::vector<std::pair<QAction*, PageAction TodayActions::*>> acts;
        for (const auto& [label, member] : entries) {
            QAction* a = menu->addAction(QString::fromUtf8(label));
            connect(a, &QAction::triggered, this, [this, member = member] { run(window_.actions.*member); });
            acts.emplace_back(a, member);
        }
        button->setMenu(menu);
        flow->addWidget(button);
        tool_pills_.emplace_back(button, std::move(acts));
    };
    pill(QStringLiteral("Presets  \u25be"),
         QStringLiteral("Saved mission setups: reusable mission templates and full focus profiles (mission + blocking "
                        "environment)."),
         {{"Mission templates\u2026", &TodayActions::open_mission_templates_dialog},
          {"Focus profiles\u2026", &TodayActions::open_focus_profiles_dialog}});
    pill(QStringLiteral("Looking back  \u25be"),
         QStringLiteral("Review your week, log + revisit wins, or share a 7-day summary."),
         {{"Weekly review", &TodayActions::open_weekly_review},
          {"Wins", &TodayActions::open_wins},
          {"Share my week", &TodayActions::open_share_week_dialog}});
    return shelf;
}

QWidget* TodayPage::build_tasks_card() {
    tasks_box_ = new QGroupBox(QString::fromUtf8(TASKS_TITLE).arg(0).arg(0));
    tasks_box_->setObjectName(QStringLiteral("tasksBox"));
    ps::set_stylesheet(tasks_box_,
                       QStringLiteral("QGroupBox#tasksBox { background: %1; border: 1px solid %2; border-radius: %3px; "
                                      "margin-top: 30px; color: %4; font-size: 14px; font-weight: 700; }"
                                      "QGroupBox#tasksBox::title { subcontrol-origin: margin; subcontrol-position: top left; "
                                      "left: 4px; top: 4px; }")
                           .arg(QString::fromLatin1(tk::BG_CARD), QString::fromLatin1(tk::BORDER_SUBTLE))
                           .arg(tk::RADIUS_MD)
                           .arg(QString::fromLatin1(tk::TEXT_PRIMARY)));
    controls::add_card_shadow(tasks_box_);
    auto* col = new QVBoxLayout(tasks_box_);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(10);

    // 1. Quick add.
    auto* add_row = new QWidget(tasks_box_);
    add_row->setObjectName(QStringLiteral("addTaskRowHolder"));
    auto* add_layout = new QHBoxLayout(add_row);
    add_layout->setContentsMargins(0, 0, 0, 0);
    add_layout->setSpacing(6);
    add_input_ = new QLineEdit(add_row);
    add_input_->setObjectName(QStringLiteral("addTaskInput"));
    add_input_->setPlaceholderText(QStringLiteral("Add a task and hit Enter\u2026"));
    add_layout->addWidget(add_input_, 1);
    add_btn_ = new QPushButton(QStringLiteral("+ Add"), add_row);
    add_btn_->setObjectName(QStringLiteral("addTaskBtn"));
    add_btn_->setCursor(Qt::PointingHandCursor);
    add_layout->addWidget(add_btn_);
    suggest_btn_ = new QPushButton(QString::fromLatin1(SUGGEST_TASKS_LABEL), add_row);
    suggest_btn_->setObjectName(QStringLiteral("suggestTasks"));
    suggest_btn_->setToolTip(QString::fromLatin1(SUGGEST_TASKS_TIP));
    suggest_btn_->setAccessibleName(QStringLiteral("Suggest tasks for today's mission"));
    suggest_btn_->hide();
    add_layout->addWidget(suggest_btn_);
    connect(add_input_, &QLineEdit::returnPressed, this, [this] { run(window_.actions.quick_add_task); });
    connect(add_btn_, &QPushButton::clicked, this, [this] { run(window_.actions.quick_add_task); });
    connect(suggest_btn_, &QPushButton::clicked, this, [this] { run(window_.actions.suggest_tasks); });
    col->addWidget(add_row);

    // 2. The order hint.
    order_hint_ = muted_line(QString::fromLatin1(ORDER_HINT), 11, tasks_box_);
    order_hint_->setObjectName(QStringLiteral("orderHint"));
    order_hint_->hide();
    col->addWidget(order_hint_);

    // 4. The task list (3, the earlier days' panel, is put in by its owner).
    list_ = new task_list::TaskListWidget(tasks_box_);
    list_->setObjectName(QStringLiteral("tasksList"));
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSpacing(2);  // 4 px between rows
    list_->setProperty(controls::kItemPaddingProperty, 14);
    // Every row's look comes from this one stylesheet by object name and
    // state, so a rebuild parses no stylesheet per row.
    ps::set_stylesheet(list_, task_rows_stylesheet());
    connect(list_, &task_list::TaskListWidget::drag_finished, this, &TodayPage::release_rows, Qt::QueuedConnection);
    col->addWidget(list_);

    // 5. Task log and Delete all.
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    task_log_btn_ = new QPushButton(QStringLiteral("Task log"), tasks_box_);
    task_log_btn_->setObjectName(QStringLiteral("taskLogBtn"));
    task_log_btn_->setToolTip(QStringLiteral("Every task you have added, day by day, and whether it got done."));
    task_log_btn_->setAccessibleName(QStringLiteral("Open the task log"));
    connect(task_log_btn_, &QPushButton::clicked, this, [this] { run(window_.actions.open_task_log); });
    bottom->addWidget(task_log_btn_);
    bottom->addStretch(1);
    delete_all_btn_ = new QPushButton(QStringLiteral("Delete all"), tasks_box_);
    delete_all_btn_->setObjectName(QStringLiteral("deleteAllTasksBtn"));
    // It takes the whole list away: drawn as a destructive action, never as
    // the page's main one.
    delete_all_btn_->setProperty("danger", true);
    delete_all_btn_->setToolTip(
        QStringLiteral("Delete every task on today's list.  Asks first, and offers a few seconds to undo."));
    delete_all_btn_->setAccessibleName(QStringLiteral("Delete all tasks"));
    delete_all_btn_->setEnabled(false);
    connect(delete_all_btn_, &QPushButton::clicked, this,
            [this] { run(window_.actions.open_delete_all_tasks_dialog); });
    bottom->addWidget(delete_all_btn_);
    col->addLayout(bottom);
    col->addStretch(1);

    // The earlier-days button sits in the heading row, outside the layout.
    unfinished_btn_ = new QPushButton(QStringLiteral("Review tasks from earlier days"), tasks_box_);
    unfinished_btn_->setObjectName(QStringLiteral("unfinishedReview"));
    unfinished_btn_->setFlat(true);
    ps::set_stylesheet(unfinished_btn_, QStringLiteral("QPushButton#unfinishedReview { color: #F2C230; background: "
                                                       "transparent; border: none; text-align: left; }"));
    unfinished_btn_->hide();
    tasks_box_->installEventFilter(this);
    return tasks_box_;
}

void TodayPage::controls_follow_actions() {
    const TodayActions& a = window_.actions;
    if (break_btn_) break_btn_->setVisible(static_cast<bool>(a.open_calm_down_dialog));
    task_log_btn_->setVisible(static_cast<bool>(a.open_task_log));
    delete_all_btn_->setVisible(static_cast<bool>(a.open_delete_all_tasks_dialog));
    act_reset_->setVisible(static_cast<bool>(a.reset_today_mission));
    act_wrapup_->setVisible(static_cast<bool>(a.wrap_up_the_day));
    suggest_btn_->setVisible(suggest_wanted_ && static_cast<bool>(a.suggest_tasks));
    bool any_pill = false;
    for (auto& [button, entries] : tool_pills_) {
        bool any = false;
        for (auto& [action, member] : entries) {
            const bool on = static_cast<bool>(a.*member);
            action->setVisible(on);
            any = any || on;
        }
        button->setVisible(any);
        any_pill = any_pill || any;
    }
    tools_shelf_->setVisible(any_pill);
}

std::optional<std::pair<double, double>> TodayPage::today_ring_minutes() const {
    if (!window_.missions) return std::nullopt;
    const DailyStats s = window_.missions->today_stats();
    return std::make_pair(s.focused_minutes, s.distracted_minutes);
}

long long TodayPage::self_care_breaks_today() const {
    if (!window_.config) return 0;
    try {
        return settings::self_care_breaks_on(*window_.config, today_str());
    } catch (const std::exception&) {
        log_caught("self-care breaks today");
        return 0;
    }
}

int TodayPage::seed_recurring(MissionStore& store) { return store.seed_recurring_into_today(true, true); }

bool TodayPage::has_unfinished_earlier() const {
    MissionStore* store = window_.missions;
    if (!store) return false;
    try {
        TaskLogObserver* log = store->task_log();
        if (!log) return false;
        const json earlier = log->unfinished_earlier();
        return earlier.is_array() && !earlier.empty();
    } catch (const std::exception&) {
        log_caught("today unfinished earlier");
        return false;
    }
}

void TodayPage::refresh_today() {
    MissionStore* store = window_.missions;
    // 1. Today's record.
    std::optional<DailyMission> record = store ? store->today_mission() : std::nullopt;

    // 2. A day whose every task is finished is marked complete, silently.
    if (record && store && mission_is_complete(*record) && !is_finished_status(to_lower_ascii(record->status))) {
        guarded("today mark complete", [&] {
            if (store->mark_today_complete(true)) record = store->today_mission();
        });
    }
    // 3. A finished day with an open task again is reopened, silently.
    if (record && store && is_finished_status(to_lower_ascii(record->status)) && !record->tasks.empty()) {
        const bool open_again = std::any_of(record->tasks.begin(), record->tasks.end(), [](const Task& t) {
            const std::string s = to_lower_ascii(t.status);
            return s != "completed" && s != "done" && s != "skipped";
        });
        if (open_again)
            guarded("today reopen", [&] {
                if (store->reopen_today(true)) record = store->today_mission();
            });
    }
    // 4. The day's recurring tasks, once a day per run.
    const std::string today = today_str();
    if (store && recurring_seeded_for_ != today) {
        try {
            const int added = seed_recurring(*store);
            recurring_seeded_for_ = today;
            if (added > 0) record = store->today_mission();
        } catch (const std::exception&) {
            // Left unseeded: the next repaint tries again.
            log_caught("today seed recurring");
        }
    }

    // 5. What the page shows.
    const QString goal = record ? qs(mission_goal_of(*record)) : QString();
    const QString why = record ? qs(trim(record->why)) : QString();
    const std::vector<Task> tasks = record ? record->tasks : std::vector<Task>{};
    const std::string status = record ? to_lower_ascii(record->status) : std::string();
    const bool wrapped = is_finished_status(status);
    const int now = wrapped ? -1 : now_index(tasks);
    const std::vector<Task> next = now >= 0 ? up_next(tasks) : std::vector<Task>{};
    const bool any_open = std::any_of(tasks.begin(), tasks.end(), [](const Task& t) { return is_open(t); });

    // 6, 7. The quick-add row always shows; the hero's texts are plain.
    add_input_->parentWidget()->show();
    hero_->goal_label()->setTextFormat(Qt::PlainText);
    hero_->meta_label()->setTextFormat(Qt::PlainText);
    hero_->why_pill()->setTextFormat(Qt::PlainText);

    // 8. Kicker, headline and meta line.
    TodayView v;
    if (now >= 0) {
        v.kicker = QString::fromLatin1(KICKER_CURRENT);
        const QString title = qs(tasks[static_cast<std::size_t>(now)].title);
        v.headline = title.isEmpty() ? QStringLiteral(" ") : title;
        if (next.empty()) {
            v.meta = QString::fromLatin1(META_LAST_ONE);
        } else {
            v.meta = QString::fromLatin1(META_UP_NEXT) + qs(next.front().title);
            if (next.size() > 1) v.meta += QString::fromUtf8(META_THEN_MORE).arg(next.size() - 1);
        }
    } else if (!tasks.empty() && !any_open) {
        v.kicker = QString::fromUtf8(KICKER_ALL_DONE);
        v.kicker_color = QString::fromLatin1(ALL_DONE_GREEN);
        v.headline = QString::fromLatin1(HEADLINE_ALL_DONE);
        v.meta = QString::fromLatin1(META_ALL_DONE);
    } else if (!tasks.empty() && wrapped) {
        v.kicker = QString::fromLatin1(KICKER_WRAPPED);
        v.kicker_color = QString::fromLatin1(WRAPPED_GREY);
        v.headline = QString::fromLatin1(HEADLINE_WRAPPED);
        v.meta = QString::fromLatin1(META_WRAPPED);
    } else {
        v.kicker = QString::fromLatin1(KICKER_TODAY);
        v.headline = QString::fromLatin1(HEADLINE_EMPTY);
        v.meta = QString::fromLatin1(has_unfinished_earlier() ? META_EMPTY_EARLIER : META_EMPTY);
    }
    hero_->set_kicker(v.kicker, v.kicker_color);
    v.kicker_color = hero_->kicker_color();
    hero_->goal_label()->setText(v.headline);

    // 9. Meta line, the why pill kept hidden, the mission block.
    hero_->set_meta(v.meta);
    hero_->set_why(QString());
    hero_->set_mission(goal, why);

    // 10. Controls that follow the day.
    done_btn_->setVisible(now >= 0);
    act_mission_->setText(QString::fromLatin1(goal.isEmpty() ? ADD_A_MISSION : EDIT_MISSION));
    suggest_wanted_ = !goal.isEmpty();
    suggest_btn_->setVisible(suggest_wanted_ && static_cast<bool>(window_.actions.suggest_tasks));
    {
        bool new_mission = false;
        guarded("today new mission entry", [&] { new_mission = !goal.isEmpty() && record && mission_is_complete(*record); });
        act_new_mission_->setVisible(new_mission);
    }
    act_reset_->setEnabled(record.has_value());

    // 11. The rows, rebuilt only when what they show changed.
    RowsSignature sig;
    const std::string next_id = next.empty() ? std::string() : trim(next.front().id);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const Task& t = tasks[i];
        TaskRowSpec row;
        row.index = static_cast<int>(i);
        row.id = t.id;
        row.title = qs(t.title);
        row.estimated_minutes = t.estimated_minutes;
        row.status = t.status.empty() ? QStringLiteral("pending") : qs(t.status);
        row.total = static_cast<int>(tasks.size());
        row.priority = t.priority.empty() ? QStringLiteral("medium") : qs(t.priority);
        row.note = qs(t.description);
        row.recurring = qs(t.recurring);
        if (static_cast<int>(i) == now)
            row.role = QStringLiteral("now");
        else if (!next_id.empty() && trim(t.id) == next_id)
            row.role = QStringLiteral("next");
        sig.rows.push_back(std::move(row));
    }
    if (!shown_rows_ || !(*shown_rows_ == sig)) {
        if (rows_held()) {
            // A menu, a drag or the Edit dialog is open over these rows.
            rows_pending_ = true;
        } else {
            rows_pending_ = false;
            rebuild_rows(sig.rows);
            shown_rows_ = std::move(sig);
        }
    }

    // 12. The order hint.
    guarded("today order hint", [&] {
        const auto open = std::count_if(tasks.begin(), tasks.end(), [](const Task& t) { return is_open(t); });
        order_hint_->setVisible(open >= 2);
    });
    // 13. The earlier days' panel.
    guarded("today unfinished panel", [&] { refresh_unfinished_panel(tasks); });
    // 16-18. Delete all, resume, wrap up.
    guarded("today delete all", [&] { delete_all_btn_->setEnabled(record && !record->tasks.empty()); });
    guarded("today resume entry", [&] {
        bool resumable = false;
        if (!record && window_.actions.yesterdays_resumable_mission)
            resumable = window_.actions.yesterdays_resumable_mission().has_value();
        act_resume_->setEnabled(resumable);
    });
    guarded("today wrap-up entry", [&] {
        const std::string s = record ? (record->status.empty() ? std::string("active") : status) : std::string();
        act_wrapup_->setEnabled(record && !is_finished_status(s));
    });

    // 19. The counts.
    long long done = 0;
    for (const Task& t : tasks)
        if (t.status == "completed") ++done;
    const long long total = static_cast<long long>(tasks.size());
    v.done = done;
    v.total = total;
    if (store) {
        DailyStats stats;
        guarded("today stats", [&] {
            stats = store->today_stats();
            nudges_value_->setText(QString::number(stats.nudges_sent));
        });
        guarded("today stat breakdown", [&] { stat_opener_->refresh(); });
        guarded("today ring", [&] {
            hero_->set_ring_minutes(stats.focused_minutes, stats.distracted_minutes);
            hero_->refresh_breakdown();
        });
        guarded("today tasks done", [&] { hero_->set_tasks_done(done, total); });
        guarded("today learned", [&] {
            const json allow = record ? record->user_today_allowlist : json::array();
            std::function<void()> click;
            if (allow.is_array() && !allow.empty() && window_.actions.show_learned_today_popup)
                click = [this] { run(window_.actions.show_learned_today_popup); };
            hero_->set_learned_today(allow, std::move(click));
        });
        guarded("today breaks", [&] { hero_->set_breaks_today(json(self_care_breaks_today())); });
        guarded("today streak", [&] { streak_chip_->update_from_store(*store); });
        tasks_value_->setText(QStringLiteral("%1 / %2").arg(done).arg(total));
        tasks_box_->setTitle(QString::fromUtf8(TASKS_TITLE).arg(done).arg(total));
    }
    view_ = std::move(v);
}

void TodayPage::rebuild_rows(const std::vector<TaskRowSpec>& rows) {
    ++row_rebuilds_;
    // A row card of the same shape takes the new row's words and place
    // where it stands; only rows whose shape changed are built again, so a
    // renamed, added or finished task builds one or two cards, not all.
    // Past the first screenful the cards still to be built wait for the
    // next turns of the event loop, a bounded batch a turn.
    const bool showing_empty = list_->count() == 1 && list_->item(0)->flags() == Qt::NoItemFlags;
    if (rows.empty() || showing_empty) list_->clear();
    while (list_->count() > static_cast<int>(rows.size())) delete list_->takeItem(list_->count() - 1);
    int built = 0;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const TaskRowSpec& row = rows[static_cast<std::size_t>(i)];
        QListWidgetItem* item = i < list_->count() ? list_->item(i) : nullptr;
        if (!item) {
            item = new QListWidgetItem(list_);
            item->setFlags(Qt::ItemIsEnabled);
        } else if (reuse_task_row(item, row)) {
            continue;
        }
        if (built < kRowsAtOnce) {
            place_task_row(item, row);
            ++built;
        } else {
            wait_task_row(item);
        }
    }
    // 14. The empty state.
    if (list_->count() == 0) add_empty_state();
    // 15. The list is as tall as its rows: the page owns the only scroll bar.
    fit_task_list();
    const auto open = std::count_if(rows.begin(), rows.end(), [](const TaskRowSpec& r) {
        const QString st = r.status.trimmed().toLower();
        return st != QLatin1String("completed") && st != QLatin1String("done") && st != QLatin1String("skipped");
    });
    log::infof("Today: %d task rows, %d open", static_cast<int>(rows.size()), static_cast<int>(open));
}

void TodayPage::wait_task_row(QListWidgetItem* item) {
    if (list_->itemWidget(item)) list_->removeItemWidget(item);
    const int vw = list_->viewport()->width();
    item->setSizeHint(QSize(std::max(120, vw > 0 ? vw - 2 * list_->spacing() - 14 : 120), waiting_row_height_));
    build_rows_soon();
}

void TodayPage::build_rows_soon() {
    if (rows_waiting_) return;
    rows_waiting_ = true;
    QTimer::singleShot(0, this, &TodayPage::build_waiting_rows);
}

bool TodayPage::row_near_view(QListWidgetItem* item) const {
    if (!isVisible() || !scroll_->isVisible()) return false;
    QWidget* view = scroll_->viewport();
    const QRect r = list_->visualItemRect(item);
    if (!r.isValid()) return false;
    const int top = list_->viewport()->mapTo(view, r.topLeft()).y();
    return top < 3 * view->height();
}

void TodayPage::build_waiting_rows() {
    rows_waiting_ = false;
    // While a menu or a drag holds the rows, the release builds them.
    if (!shown_rows_ || rows_held()) return;
    const std::vector<TaskRowSpec>& rows = shown_rows_->rows;
    int built = 0;
    for (int i = 0; i < list_->count() && i < static_cast<int>(rows.size()); ++i) {
        QListWidgetItem* item = list_->item(i);
        if (list_->itemWidget(item)) continue;
        // A long day's later cards wait for the page to scroll near them
        // (its scroll asks again), so thousands of tasks are not thousands
        // of cards.
        if (i >= kRowsBeforeScroll && !row_near_view(item)) break;
        if (built == kRowsAtOnce) {
            build_rows_soon();
            break;
        }
        place_task_row(item, rows[static_cast<std::size_t>(i)]);
        ++built;
    }
    if (built > 0) fit_task_list();
}

int TodayPage::rows_to_build() const {
    int n = 0;
    if (list_->count() == 1 && list_->item(0)->flags() == Qt::NoItemFlags) return 0;
    for (int i = 0; i < list_->count(); ++i)
        if (!list_->itemWidget(list_->item(i))) ++n;
    return n;
}

void TodayPage::drop_rows_for_benchmark() {
    list_->clear();
    shown_rows_.reset();
}

void TodayPage::add_empty_state() {
    auto* item = new QListWidgetItem(list_);
    item->setFlags(Qt::NoItemFlags);
    auto* empty = new controls::EmptyState({.title = QString::fromLatin1(EMPTY_TITLE),
                                            .body = QString::fromLatin1(EMPTY_BODY),
                                            .icon_text = QStringLiteral("\u2713"),
                                            .compact = true},
                                           list_);
    QMargins m = empty->column()->contentsMargins();
    m.setBottom(0);
    empty->column()->setContentsMargins(m);
    list_->setItemWidget(item, empty);
    item->setSizeHint(QSize(controls::item_hint_width(list_, empty), controls::item_hint_height(list_, empty)));
}

void TodayPage::fit_task_list() { controls::fit_to_rows(list_, {.floor = kListFloor, .min_rows = 0, .pad = kListPad}); }

void TodayPage::refresh_unfinished_panel(const std::vector<Task>& tasks) {
    if (window_.actions.refresh_unfinished_panel) window_.actions.refresh_unfinished_panel(*this, tasks);
}

void TodayPage::set_unfinished_panel(QWidget* panel) {
    if (!panel || !tasks_box_ || !list_) return;
    auto* col = qobject_cast<QVBoxLayout*>(tasks_box_->layout());
    if (!col) return;
    panel->setParent(tasks_box_);
    col->insertWidget(col->indexOf(list_), panel);
}

void TodayPage::refresh_today_full() {
    if (MissionStore* store = window_.missions) guarded("today reload", [&] { store->reload(); });
    refresh_today();
    refresh_today_activity();
}

void TodayPage::refresh_today_activity() {
    if (activity_) activity_->refresh();
}

void TodayPage::fill_stat_details(const QString& key, stat_breakdown::StatDetails& details) const {
    MissionStore* store = window_.missions;
    if (!store) return;
    const DailyStats stats = store->today_stats();
    json breakdown;
    try {
        breakdown = store->today_breakdown();
    } catch (const std::exception&) {
        log_caught("today breakdown");
    }
    if (!breakdown.is_object())
        breakdown = json{{"focused", json::object()}, {"distracted", json::object()}, {"nudges", json::array()}};
    const auto part = [&](const char* name) { return breakdown.contains(name) ? breakdown[name] : json(); };
    if (key == QLatin1String("focused"))
        details.show_minutes(stats.focused_minutes, part("focused"), key);
    else if (key == QLatin1String("distracted"))
        details.show_minutes(stats.distracted_minutes, part("distracted"), key);
    else
        details.show_nudges(stats.nudges_sent, part("nudges"));
}

bool TodayPage::feedback_note_hidden() const { return today::feedback_note_hidden(window_.config); }

void TodayPage::set_feedback_note_hidden(bool hidden) {
    store_feedback_note_hidden(window_.config, hidden);
    if (feedback_note_) feedback_note_->setVisible(!hidden);
}

void TodayPage::place_unfinished_btn() {
    if (!tasks_box_ || !unfinished_btn_) return;
    unfinished_btn_->adjustSize();
    const int x = std::max(0, tasks_box_->width() - unfinished_btn_->width() - kUnfinishedRightGap);
    unfinished_btn_->move(x, 0);
    unfinished_btn_->raise();
}

bool TodayPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tasks_box_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        place_unfinished_btn();
        // Shown again: cards that waited for the page come now.
        if (event->type() == QEvent::Show && rows_to_build() > 0) build_rows_soon();
    }
    return QStackedWidget::eventFilter(watched, event);
}

}  // namespace orvane::gui::today
