#include "gui/day/goals_view/goals_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "ai/goal_engine.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/slot_census.h"
#include "core/text.h"
#include "gui/toolkit/controls/empty_state.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/controls/sizing.h"
#include "gui/day/daily_mission/mission_workers.h"
#include "gui/day/goal_shape_chat/goal_shape_chat.h"
#include "gui/day/goal_shape_chat/goal_workers.h"
#include "gui/day/goal_shape_chat/shape_rules.h"
#include "gui/day/goals_view/goal_card.h"
#include "gui/day/goals_view/roadmap_view_rules.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "gui/theme/typography.h"
#include "monitor/privacy.h"

namespace orvane::gui::goals_view {

namespace tk = theme;

namespace {

const char* const kHorizonChoices[] = {"year", "half_year", "quarter", "month", "week", "day"};

QString q(const char* s) { return QString::fromUtf8(s); }

QLabel* plain_label(const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QString dialog_qss(const char* name) {
    return QStringLiteral(
               "QDialog#%1 { background: %2; }"
               "QLabel#goalDlgHeading { color: %3; font-size: 19px; font-weight: 700; }"
               "QLabel#goalDlgLabel { color: %4; font-size: 12px; font-weight: 600; }"
               "QLabel#goalDlgLead { color: %4; font-size: 13px; }"
               "QLineEdit, QPlainTextEdit, QComboBox, QDateEdit { min-height: 34px; padding: 0 10px; "
               "border-radius: 8px; background: %5; border: 1px solid rgba(255,255,255,0.12); color: %3; }"
               "QPlainTextEdit { padding: 8px 10px; }"
               "QLineEdit:focus, QPlainTextEdit:focus { border: 1px solid %6; }"
               "QCheckBox { color: %3; spacing: 8px; }"
               "QPushButton#goalDlgPrimary { background: %6; color: %7; border: none; border-radius: 8px; "
               "padding: 0 18px; min-height: 36px; font-weight: 700; }"
               "QPushButton#goalDlgSecondary { background: transparent; color: %6; border: 1px solid %8; "
               "border-radius: 8px; padding: 0 16px; min-height: 36px; font-weight: 600; }"
               "QPushButton#goalDlgCancel { background: transparent; color: %4; border: 1px solid "
               "rgba(255,255,255,0.12); border-radius: 8px; padding: 0 16px; min-height: 36px; }"
               "QScrollArea#pickerList { background: %5; border: 1px solid rgba(255,255,255,0.10); "
               "border-radius: 10px; }"
               "QWidget#pickerInner { background: transparent; }")
        .arg(QString::fromLatin1(name), QString::fromLatin1(tk::BG_ELEVATED), QString::fromLatin1(tk::TEXT_PRIMARY),
             QString::fromLatin1(tk::TEXT_MUTED), QString::fromLatin1(tk::BG_INPUT), tk::BRAND_TEAL(),
             QString::fromLatin1(tk::TEXT_ON_BRAND), QString::fromLatin1(tk::DEFAULT_BORDER_BRAND));
}

QString page_qss() {
    return QStringLiteral(
               "QWidget#roadmapPage { background: transparent; }"
               "QLabel#roadmapTitle { color: %1; font-size: 24px; font-weight: 700; }"
               "QLabel#roadmapLead { color: %2; font-size: 13px; }"
               "QLabel#roadmapMake { color: %2; font-size: 12px; font-weight: 600; }"
               "QPushButton#roadmapPlus { background: %3; color: %4; border: none; border-radius: 29px; padding: 0px; "
               "font-size: 26px; font-weight: 700; min-width: 58px; max-width: 58px; min-height: 58px; "
               "max-height: 58px; }"
               "QPushButton#roadmapPlus:hover { background: %5; }"
               "QScrollArea#roadmapScroll, QWidget#roadmapTree { background: transparent; border: none; }")
        .arg(QString::fromLatin1(tk::TEXT_PRIMARY), QString::fromLatin1(tk::TEXT_MUTED), tk::BRAND_TEAL(),
             QString::fromLatin1(tk::TEXT_ON_BRAND), tk::BRAND_TEAL_HOVER());
}

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QDate today_local() { return local_now().date(); }

}  // namespace

// ---------------------------------------------------------------- add goal

AddGoalDialog::AddGoalDialog(controls::UiPorts& ui, const RoadmapParts& parts, const Goal* goal, QWidget* parent)
    : QDialog(parent), ui_(ui), parts_(parts) {
    ai_ = parts_.ai ? parts_.ai() : nullptr;
    const bool editing = goal != nullptr;
    setObjectName(QStringLiteral("addGoalDialog"));
    setWindowTitle(editing ? QStringLiteral("Edit goal") : QStringLiteral("Add a goal"));
    setModal(true);
    setMinimumWidth(460);
    theme::palettes::set_stylesheet(this, dialog_qss("addGoalDialog"));

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 20, 24, 18);
    col->setSpacing(8);
    col->addWidget(plain_label(editing ? QStringLiteral("Edit your goal") : QStringLiteral("What are you aiming at?"),
                               "goalDlgHeading", this));
    col->addSpacing(4);
    col->addWidget(plain_label(QStringLiteral("Goal"), "goalDlgLabel", this));
    title_ = new QLineEdit(this);
    title_->setPlaceholderText(QStringLiteral("e.g. \u201cWrite and publish a novel\u201d"));
    col->addWidget(title_);

    timeframe_label_ = plain_label(QStringLiteral("Timeframe"), "goalDlgLabel", this);
    col->addWidget(timeframe_label_);
    timeframe_ = new QComboBox(this);
    for (const char* h : kHorizonChoices) timeframe_->addItem(goal_shape::timeframe_label(h), QString::fromLatin1(h));
    timeframe_->addItem(QStringLiteral("Custom\u2026"), QStringLiteral("custom"));
    timeframe_->setCurrentIndex(0);
    col->addWidget(timeframe_);
    custom_ = new QLineEdit(this);
    custom_->setPlaceholderText(QStringLiteral("Name it, e.g. \u201cSummer 2026\u201d"));
    col->addWidget(custom_);

    date_box_ = new QCheckBox(QStringLiteral("Pick a target date"), this);
    col->addWidget(date_box_);
    date_ = new QDateEdit(this);
    date_->setCalendarPopup(true);
    date_->setDisplayFormat(QStringLiteral("MMM d, yyyy"));
    date_->setDate(today_local().addMonths(1));
    col->addWidget(date_);

    auto* footer = new QHBoxLayout();
    footer->setSpacing(8);
    auto* cancel = button(QStringLiteral("Cancel"), "goalDlgCancel", this);
    footer->addWidget(cancel);
    footer->addStretch(1);
    if (!editing && ai_ && parts_.store) {
        shape_btn_ = button(QStringLiteral("Help me shape this"), "goalDlgSecondary", this);
        footer->addWidget(shape_btn_);
        connect(shape_btn_, &QPushButton::clicked, this, &AddGoalDialog::help_me_shape);
    }
    ok_btn_ = button(editing ? QStringLiteral("Save") : QStringLiteral("Add goal"), "goalDlgPrimary", this);
    footer->addWidget(ok_btn_);
    col->addSpacing(6);
    col->addLayout(footer);

    if (goal) {
        title_->setText(QString::fromStdString(goal->title));
        int index = timeframe_->findData(QString::fromStdString(goal->horizon));
        timeframe_->setCurrentIndex(index < 0 ? 0 : index);
        custom_->setText(QString::fromStdString(goal->custom_label));
        if (const auto d = target_day(goal->target_date)) {
            date_box_->setChecked(true);
            date_->setDate(*d);
        }
    }

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_btn_, &QPushButton::clicked, this, &AddGoalDialog::try_accept);
    connect(title_, &QLineEdit::returnPressed, this, &AddGoalDialog::try_accept);
    connect(timeframe_, &QComboBox::currentIndexChanged, this, &AddGoalDialog::sync_visibility);
    connect(date_box_, &QCheckBox::toggled, this, &AddGoalDialog::sync_visibility);
    sync_visibility();
}

void AddGoalDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        try_accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

std::string AddGoalDialog::chosen_horizon() const { return timeframe_->currentData().toString().toStdString(); }

void AddGoalDialog::sync_visibility() {
    const bool dated = date_box_->isChecked();
    timeframe_label_->setVisible(!dated);
    timeframe_->setVisible(!dated);
    custom_->setVisible(!dated && chosen_horizon() == "custom");
    date_->setVisible(dated);
}

void AddGoalDialog::try_accept() {
    const QString title = title_->text().trimmed();
    if (title.isEmpty()) {
        title_->setPlaceholderText(q(kNameItFirst));
        title_->setFocus();
        return;
    }
    Result r;
    r.title = title;
    r.horizon = chosen_horizon();
    if (r.horizon == "custom") {
        r.custom_label = custom_->text().trimmed();
        if (r.custom_label.isEmpty()) r.custom_label = QStringLiteral("Custom");
    }
    if (date_box_->isChecked()) r.target_date = date_->date().toString(Qt::ISODate).toStdString();
    result_ = r;
    accept();
}

void AddGoalDialog::help_me_shape() {
    const QString title = title_->text().trimmed();
    if (title.isEmpty()) {
        title_->setPlaceholderText(q(kRoughGoalFirst));
        title_->setFocus();
        return;
    }
    goal_shape::ShapeSeed seed;
    seed.seed = title;
    seed.horizon = chosen_horizon();
    if (seed.horizon == "custom") seed.custom_label = custom_->text().trimmed();
    if (date_box_->isChecked()) seed.target_date = date_->date().toString(Qt::ISODate).toStdString();
    goal_shape::ShapeContext context;
    try {
        if (parts_.profile) context.profile = parts_.profile();
        if (parts_.today_mission) context.today_mission = parts_.today_mission();
        if (parts_.memories) context.memories = parts_.memories();
    } catch (...) {
        log_caught("add goal: the chat's context");
    }
    context.situation = parts_.situation;
    goal_shape::GoalShapeChat chat(ui_, parts_.store, ai_, seed, context, this);
    ui_.run_dialog(chat);
    if (chat.created()) {
        shaped_ = true;
        accept();
    }
}

// ---------------------------------------------------------------- breakdown

BreakdownDialog::BreakdownDialog(const Goal& goal, const std::string& finer, bool has_ai, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("breakdownDialog"));
    setWindowTitle(QStringLiteral("Break it down"));
    setModal(true);
    setMinimumWidth(460);
    theme::palettes::set_stylesheet(this, dialog_qss("breakdownDialog"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 20, 24, 18);
    col->setSpacing(10);
    QLabel* heading = plain_label(break_down_heading(goal, finer), "goalDlgHeading", this);
    heading->setWordWrap(true);
    col->addWidget(heading);
    box_ = new QPlainTextEdit(this);
    box_->setMinimumHeight(120);
    box_->setPlaceholderText(
        QStringLiteral("Steer the AI (e.g. \u201cfocus on writing, skip marketing\u201d),\nor list your own steps, one "
                       "per line, and pick \u201cUse my steps\u201d."));
    col->addWidget(box_);
    auto* footer = new QHBoxLayout();
    footer->setSpacing(8);
    auto* cancel = button(QStringLiteral("Cancel"), "goalDlgCancel", this);
    footer->addWidget(cancel);
    footer->addStretch(1);
    auto* mine = button(QStringLiteral("Use my steps"), has_ai ? "goalDlgSecondary" : "goalDlgPrimary", this);
    footer->addWidget(mine);
    if (has_ai) {
        auto_btn_ = button(QStringLiteral("Auto-generate"), "goalDlgPrimary", this);
        footer->addWidget(auto_btn_);
        connect(auto_btn_, &QPushButton::clicked, this, &BreakdownDialog::auto_generate);
    }
    col->addLayout(footer);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(mine, &QPushButton::clicked, this, &BreakdownDialog::use_my_steps);
}

void BreakdownDialog::use_my_steps() {
    QStringList lines;
    for (const QString& line : box_->toPlainText().split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!t.isEmpty()) lines << t;
    }
    if (lines.isEmpty()) {
        box_->setPlaceholderText(q(kOneStepAtLeast));
        box_->setFocus();
        return;
    }
    mode_ = QStringLiteral("manual");
    steps_ = lines;
    accept();
}

void BreakdownDialog::auto_generate() {
    mode_ = QStringLiteral("auto");
    steer_ = box_->toPlainText().trimmed();
    accept();
}

// ---------------------------------------------------------------- picker

RoadmapTaskPicker::RoadmapTaskPicker(const GoalStore& store, const std::optional<DailyMission>& today,
                                     QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("roadmapPicker"));
    setWindowTitle(QStringLiteral("Today from your roadmap"));
    setModal(true);
    setMinimumWidth(460);
    theme::palettes::set_stylesheet(this, dialog_qss("roadmapPicker"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 20, 24, 18);
    col->setSpacing(10);
    col->addWidget(plain_label(QStringLiteral("Pull today's tasks from your roadmap"), "goalDlgHeading", this));
    QLabel* lead = plain_label(
        QStringLiteral("Check the steps you want to tackle today and they'll be added to today's mission."),
        "goalDlgLead", this);
    lead->setWordWrap(true);
    col->addWidget(lead);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("pickerList"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroll);
    inner->setObjectName(QStringLiteral("pickerInner"));
    auto* list = new QVBoxLayout(inner);
    list->setContentsMargins(12, 10, 12, 10);
    list->setSpacing(6);
    for (const Goal& g : picker_steps(store, today ? &*today : nullptr)) {
        auto* box = new QCheckBox(surfaces::plain_button(picker_label(g)), inner);
        box->setToolTip(surfaces::plain_tip(QString::fromStdString(g.title)));
        list->addWidget(box);
        boxes_.emplace_back(box, g);
    }
    list->addStretch(1);
    scroll->setWidget(inner);
    col->addWidget(scroll, 1);
    auto* footer = new QHBoxLayout();
    footer->addStretch(1);
    auto* later = button(QStringLiteral("Not now"), "goalDlgCancel", this);
    auto* add = button(QStringLiteral("Add to today"), "goalDlgPrimary", this);
    footer->addWidget(later);
    footer->addWidget(add);
    col->addLayout(footer);
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &RoadmapTaskPicker::accept);
    controls::floor_at_its_own_text(this);
}

void RoadmapTaskPicker::accept() {
    selected_.clear();
    for (const auto& [box, goal] : boxes_) {
        if (!box->isChecked()) continue;
        const QString title = QString::fromStdString(trim(goal.title));
        if (!title.isEmpty()) selected_.emplace_back(title, QString::fromStdString(goal.id));
    }
    QDialog::accept();
}

// ---------------------------------------------------------------- the page

GoalsView::GoalsView(controls::UiPorts& ui, RoadmapParts parts, QWidget* parent)
    : QWidget(parent), ui_(ui), parts_(std::move(parts)), measures_(make_card_measures()) {
    wiring::note("RoadmapParts", parts_);
    setObjectName(QStringLiteral("roadmapPage"));
    theme::palettes::set_stylesheet(this, page_qss());
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 20, 24, 12);
    col->setSpacing(8);
    col->addWidget(plain_label(q(kPageTitle), "roadmapTitle", this));
    QLabel* lead = plain_label(q(kPageLead), "roadmapLead", this);
    lead->setWordWrap(true);
    col->addWidget(lead);
    QLabel* make = plain_label(q(kMakeRoadmap), "roadmapMake", this);
    make->setAlignment(Qt::AlignCenter);
    col->addWidget(make);
    auto* plus = button(theme::typography::drawable_signs(QStringLiteral("\uff0b")), "roadmapPlus", this);
    plus->setFixedSize(58, 58);
    plus->setToolTip(q(kPlusTip));
    col->addWidget(plus, 0, Qt::AlignHCenter);
    connect(plus, &QPushButton::clicked, this, &GoalsView::add_goal);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("roadmapScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    col->addWidget(scroll_, 1);
    rebuild();
}

GoalsView::~GoalsView() = default;

std::shared_ptr<ai::GoalEngine> GoalsView::engine() const {
    try {
        return parts_.ai ? parts_.ai() : nullptr;
    } catch (...) {
        log_caught("roadmap: the engine");
        return nullptr;
    }
}

int GoalsView::run(QDialog& dialog) { return ui_.run_dialog(dialog); }

void GoalsView::rebuild() {
    auto* tree = new QWidget;
    tree->setObjectName(QStringLiteral("roadmapTree"));
    auto* col = new QVBoxLayout(tree);
    col->setContentsMargins(0, 8, 0, 8);
    col->setSpacing(8);
    GoalStore* store = parts_.store;
    const std::vector<Goal> all = store ? store->goals() : std::vector<Goal>{};
    // One read of the store; children by (order, created_at) like the store's own.
    std::map<std::string, std::vector<const Goal*>> kids;
    std::set<std::string> ids;
    for (const Goal& g : all) ids.insert(g.id);
    std::vector<const Goal*> roots;
    for (const Goal& g : all) {
        if (g.parent_id && ids.count(*g.parent_id) && *g.parent_id != g.id) kids[*g.parent_id].push_back(&g);
        else if (!g.parent_id || g.parent_id->empty() || !ids.count(*g.parent_id)) roots.push_back(&g);
    }
    const auto by_order = [](const Goal* a, const Goal* b) {
        return a->order != b->order ? a->order < b->order : a->created_at < b->created_at;
    };
    std::stable_sort(roots.begin(), roots.end(), by_order);
    for (auto& [id, list] : kids) std::stable_sort(list.begin(), list.end(), by_order);
    // Completion and progress from the leaves up, once per goal.
    std::map<std::string, std::pair<bool, double>> memo;
    std::set<std::string> visiting;
    std::function<std::pair<bool, double>(const Goal&)> score = [&](const Goal& g) -> std::pair<bool, double> {
        if (auto it = memo.find(g.id); it != memo.end()) return it->second;
        if (!visiting.insert(g.id).second) return {false, 0.0};
        std::pair<bool, double> r;
        const auto k = kids.find(g.id);
        if (k == kids.end() || k->second.empty()) {
            const bool done = to_lower_ascii(trim(g.status)) == GOAL_COMPLETED;
            r = {done, done ? 1.0 : 0.0};
        } else {
            bool all_done = true;
            double sum = 0;
            for (const Goal* c : k->second) {
                const auto s = score(*c);
                all_done = all_done && s.first;
                sum += s.second;
            }
            r = {all_done, sum / static_cast<double>(k->second.size())};
        }
        visiting.erase(g.id);
        memo[g.id] = r;
        return r;
    };
    if (roots.empty()) {
        controls::EmptyStateOptions o;
        o.title = q(kEmptyTitle);
        o.body = q(kEmptyBody);
        o.icon = theme::icons::icon_goals(QString::fromLatin1(tk::TEXT_MUTED));
        o.cta_label = QStringLiteral("Add a goal");
        QPointer<GoalsView> self(this);
        o.on_cta = [self] {
            if (self) self->add_goal();
        };
        col->addWidget(new controls::EmptyState(o, tree));
    } else {
        std::set<std::string> drawn;
        std::function<void(const Goal&, int)> draw = [&](const Goal& g, int depth) {
            if (!drawn.insert(g.id).second) return;
            const auto k = kids.find(g.id);
            const bool has_children = k != kids.end() && !k->second.empty();
            const auto s = score(g);
            col->addWidget(make_card(g, depth, has_children, s.first, s.second));
            if (has_children)
                for (const Goal* c : k->second) draw(*c, depth + 1);
        };
        for (const Goal* r : roots) draw(*r, 0);
    }
    col->addStretch(1);
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    scroll_->setWidget(tree);
    tree_ = tree;
}

QWidget* GoalsView::make_card(const Goal& goal, int depth, bool has_children, bool complete, double progress) {
    const CardActions a = card_actions(goal, has_children, complete, static_cast<bool>(parts_.send_to_today));
    GoalCard::Look look;
    look.chip = chip_text(goal);
    look.title = goal.title.empty() ? QStringLiteral("(untitled)") : QString::fromStdString(goal.title);
    look.due = due_text(goal.target_date);
    look.depth = std::min(depth, 8);
    look.complete = complete;
    look.has_progress = has_children;
    look.percent = static_cast<int>(std::lround(std::clamp(progress, 0.0, 1.0) * 100.0));

    const std::string id = goal.id;
    QPointer<GoalsView> self(this);
    std::vector<GoalCard::Action> actions;
    const auto add = [&](const QString& text, const char* name, const QString& tip,
                         void (GoalsView::*fn)(const std::string&)) {
        actions.push_back({QString::fromLatin1(name), text, tip, [self, id, fn] {
                               if (self) (self.data()->*fn)(id);
                           }});
    };
    if (a.break_down) add(QStringLiteral("Break down"), "goalBreak", break_down_tip(*a.finer), &GoalsView::break_down);
    add(theme::typography::drawable_signs(QStringLiteral("\uff0b")), "goalAddSub", QStringLiteral("Add a sub-goal"),
        &GoalsView::add_sub_goal);
    add(QStringLiteral("\u270e"), "goalEdit", QStringLiteral("Edit this goal (name, timeframe, date)"),
        &GoalsView::edit_goal);
    if (a.to_today)
        add(QStringLiteral("\u2192 Today"), "goalToday", QStringLiteral("Add this task to today"),
            &GoalsView::send_to_today);
    if (a.reopen) add(QStringLiteral("\u21ba"), "goalReopen", QStringLiteral("Reopen"), &GoalsView::reopen);
    else
        add(QStringLiteral("\u2713"), "goalDone", QStringLiteral("Mark done (and everything under it)"),
            &GoalsView::mark_done);
    add(QStringLiteral("\u2715"), "goalDelete", QStringLiteral("Delete"), &GoalsView::delete_goal);

    auto* card = new GoalCard(std::move(look), std::move(actions), measures_);
    card->setProperty("goal_id", QString::fromStdString(goal.id));
    card->setProperty("done", complete);
    card->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(card, &QWidget::customContextMenuRequested, this, [self, id, card](const QPoint& at) {
        if (!self) return;
        // Parented to the page: an action rebuilds the tree under the card.
        QMenu menu(self);
        for (const QString& entry : self->menu_of(id)) {
            if (entry.isEmpty()) {
                menu.addSeparator();
                continue;
            }
            menu.addAction(entry);
        }
        QAction* chosen = menu.exec(card->mapToGlobal(at));
        if (!chosen || !self) return;
        const QString t = chosen->text();
        if (t.startsWith(QStringLiteral("Break into "))) self->break_down(id);
        else if (t == QStringLiteral("Add a sub-goal")) self->add_sub_goal(id);
        else if (t == QStringLiteral("Edit goal")) self->edit_goal(id);
        else if (t == QStringLiteral("\u2192  Add to today")) self->send_to_today(id);
        else if (t == QStringLiteral("Reopen")) self->reopen(id);
        else if (t == QStringLiteral("Mark done")) self->mark_done(id);
        else if (t == QStringLiteral("Delete goal")) self->delete_goal(id);
    });
    return card;
}

QWidget* GoalsView::card_for(const std::string& id) const {
    if (!tree_) return nullptr;
    const QString want = QString::fromStdString(id);
    for (GoalCard* c : tree_->findChildren<GoalCard*>(QString(), Qt::FindDirectChildrenOnly))
        if (c->property("goal_id").toString() == want) return c;
    return nullptr;
}

QStringList GoalsView::buttons_of(const std::string& id) const {
    QStringList out;
    if (auto* card = qobject_cast<GoalCard*>(card_for(id))) out = card->action_texts();
    return out;
}

QStringList GoalsView::menu_of(const std::string& id) const {
    QStringList out;
    if (!parts_.store) return out;
    const auto goal = parts_.store->get(id);
    if (!goal) return out;
    const bool has_children = !parts_.store->children_of(goal->id).empty();
    const bool complete = parts_.store->is_complete(goal->id);
    const CardActions a = card_actions(*goal, has_children, complete, static_cast<bool>(parts_.send_to_today));
    if (a.break_down)
        out << QStringLiteral("Break into ") + goal_shape::timeframe_or_word(*a.finer).toLower() +
                   QStringLiteral(" steps");
    out << QStringLiteral("Add a sub-goal") << QStringLiteral("Edit goal");
    if (a.to_today) out << QStringLiteral("\u2192  Add to today");
    out << (a.reopen ? QStringLiteral("Reopen") : QStringLiteral("Mark done"));
    out << QString() << QStringLiteral("Delete goal");
    return out;
}

// ---------------------------------------------------------------- actions

void GoalsView::add_goal() {
    if (!parts_.store) return;
    AddGoalDialog dialog(ui_, parts_, nullptr, this);
    if (run(dialog) != QDialog::Accepted) {
        if (dialog.shaped()) rebuild();
        return;
    }
    if (dialog.shaped()) {
        rebuild();
        return;
    }
    const auto r = dialog.result_data();
    if (!r || r->title.trimmed().isEmpty()) return;
    try {
        NewGoal more;
        more.horizon = r->horizon;
        more.custom_label = r->custom_label.toStdString();
        more.target_date = r->target_date;
        parts_.store->add(r->title.toStdString(), more);
    } catch (...) {
        log_caught("roadmap: add a goal");
    }
    rebuild();
}

void GoalsView::edit_goal(const std::string& id) {
    if (!parts_.store) return;
    const auto goal = parts_.store->get(id);
    if (!goal) return;
    AddGoalDialog dialog(ui_, parts_, &*goal, this);
    if (run(dialog) != QDialog::Accepted) return;
    const auto r = dialog.result_data();
    if (!r || r->title.trimmed().isEmpty()) return;
    try {
        parts_.store->update(id, json{{"title", r->title.toStdString()},
                                      {"horizon", r->horizon},
                                      {"custom_label", r->custom_label.toStdString()},
                                      {"target_date", r->target_date}});
    } catch (...) {
        log_caught("roadmap: edit a goal");
    }
    rebuild();
}

void GoalsView::add_children(const std::string& parent, const std::vector<std::string>& titles,
                             const std::string& horizon) {
    try {
        for (const std::string& t : titles) {
            if (trim(t).empty()) continue;
            NewGoal more;
            more.horizon = horizon;
            more.parent_id = parent;
            parts_.store->add(t, more);
        }
    } catch (...) {
        log_caught("roadmap: add sub-goals");
    }
}

void GoalsView::add_sub_goal(const std::string& id) {
    if (!parts_.store) return;
    const auto goal = parts_.store->get(id);
    if (!goal) return;
    const auto answer =
        ui_.prompt(this, QStringLiteral("Add a sub-goal"), controls::plain_html(sub_goal_question(*goal)));
    if (!answer || answer->trimmed().isEmpty()) return;
    add_children(id, {answer->trimmed().toStdString()}, sub_goal_horizon(*goal));
    rebuild();
}

void GoalsView::break_down(const std::string& id) {
    if (!parts_.store) return;
    const auto goal = parts_.store->get(id);
    if (!goal) return;
    const auto finer = next_horizon(goal->horizon);
    if (!finer) return;
    auto engine_now = engine();
    BreakdownDialog dialog(*goal, *finer, static_cast<bool>(engine_now), this);
    if (run(dialog) != QDialog::Accepted) return;
    if (dialog.mode() == QLatin1String("manual")) {
        std::vector<std::string> titles;
        for (const QString& s : dialog.steps()) titles.push_back(s.toStdString());
        add_children(id, titles, *finer);
        rebuild();
        return;
    }
    if (dialog.mode() != QLatin1String("auto") || !engine_now) return;
    if (pending_.count(id)) {
        surfaces::ToastOptions top;
        top.position = QStringLiteral("top");
        ui_.toast_with(window(), QStringLiteral("info"), q(kAlreadyBreaking), top);
        return;
    }
    pending_.insert(id);
    auto* worker = new goal_shape::CallWorker(
        [engine_now, title = goal->title, horizon = goal->horizon, child = *finer, steer = dialog.steer().toStdString()] {
            json out = json::array();
            for (const std::string& s : engine_now->break_down_goal(title, horizon, child, kBreakdownCount, steer))
                out.push_back(s);
            return out;
        });
    connect(worker, &goal_shape::CallWorker::done, this, [this, id](const json& steps) { on_breakdown(id, steps); },
            Qt::QueuedConnection);
    daily_mission::keep_worker_alive(worker);
    worker->start();
}

void GoalsView::on_breakdown(const std::string& id, const json& steps) {
    pending_.erase(id);
    if (!parts_.store) return;
    const auto goal = parts_.store->get(id);
    if (!goal) return;
    std::vector<std::string> titles;
    if (steps.is_array())
        for (const json& s : steps)
            if (s.is_string() && !trim(s.get<std::string>()).empty()) titles.push_back(trim(s.get<std::string>()));
    if (titles.empty()) {
        std::string notice;
        try {
            if (auto e = engine()) notice = privacy::fully_local_notice(e->config());
        } catch (...) {
            notice.clear();
        }
        const QString text = notice.empty() ? q(kNoStepsOnline)
                                            : QString::fromStdString(notice) + QStringLiteral("  ") + q(kNoStepsLocalTail);
        ui_.alert(this, QStringLiteral("Break down"), controls::plain_html(theme::typography::drawable_signs(text)));
        return;
    }
    add_children(id, titles, sub_goal_horizon(*goal));
    rebuild();
}

void GoalsView::send_to_today(const std::string& id) {
    if (!parts_.store || !parts_.send_to_today) return;
    try {
        const auto goal = parts_.store->get(id);
        if (goal) parts_.send_to_today(QString::fromStdString(goal->title), QString::fromStdString(goal->id));
    } catch (...) {
        log_caught("roadmap: to today");
    }
}

void GoalsView::mark_done(const std::string& id) {
    if (!parts_.store) return;
    try {
        parts_.store->set_status(id, GOAL_COMPLETED, true);
    } catch (...) {
        log_caught("roadmap: mark done");
    }
    rebuild();
    if (parts_.goal_changed) parts_.goal_changed();
}

void GoalsView::reopen(const std::string& id) {
    if (!parts_.store) return;
    try {
        parts_.store->set_status(id, GOAL_ACTIVE, false);
    } catch (...) {
        log_caught("roadmap: reopen");
    }
    rebuild();
    if (parts_.goal_changed) parts_.goal_changed();
}

void GoalsView::delete_goal(const std::string& id) {
    if (!parts_.store) return;
    const auto goal = parts_.store->get(id);
    if (!goal) return;
    const int children = static_cast<int>(parts_.store->children_of(goal->id).size());
    if (!ui_.confirm(this, QStringLiteral("Delete goal"), controls::plain_html(delete_question(*goal, children)),
                     QStringLiteral("Yes"), QStringLiteral("No"), true))
        return;
    try {
        parts_.store->remove(id);
    } catch (...) {
        log_caught("roadmap: delete");
    }
    rebuild();
    if (parts_.goal_changed) parts_.goal_changed();
}

}  // namespace orvane::gui::goals_view
