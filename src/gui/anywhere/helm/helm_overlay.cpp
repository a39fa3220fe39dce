#include "gui/anywhere/helm/helm_overlay.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QGlyphRun>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QStyle>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

#include "ai/situation.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/quick_compute.h"
#include "core/helm_settings.h"
#include "data/day_records.h"
#include "data/goal_reads.h"
#include "data/mission_store.h"
#include "data/reminders.h"
#include "data/task_in_hand.h"
#include "gui/toolkit/controls/bubble_popup.h"
#include "gui/anywhere/dictation/dictation_button.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/icons.h"
#include "gui/theme/look_settings.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::helm {

namespace motion = theme::motion;
using theme::palettes::set_stylesheet;

const HelmChip kHelmChips[9] = {
    {"screenshot", "icon_eye", "Ask screen"},  {"transform", "icon_pencil", "Transform"},
    {"clipboard", "icon_copy", "Clipboard"},   {"dictations", "icon_mic", "Dictations"},
    {"pause30", "icon_pause", "Pause 30m"},    {"braindump", "icon_chat", "Brain dump"},
    {"wins", "icon_trophy", "Wins"},           {"keys", "icon_keyboard", "Shortcuts"},
    {"dashboard", "icon_overview", "Dashboard"},
};

namespace {

constexpr char kRowDone[] = "#6a727f";
constexpr char kRowOpen[] = "#e6eaf0";
constexpr char kGoalRow[] = "#9ad7d7";
constexpr char kHeadingQss[] =
    "QLabel { color: #6a727f; font-size: 10px; font-weight: 700; letter-spacing: 2px; background: transparent; }";
constexpr int kEnterRise = 14;
constexpr int kLeaveDrop = 8;

QString panel_qss(const char* name, const char* bg, int radius, const char* border) {
    return QStringLiteral("QFrame#%1 { background: %2; border-radius: %3px; border: 1px solid %4; }")
        .arg(QLatin1String(name), QLatin1String(bg))
        .arg(radius)
        .arg(QLatin1String(border));
}

QLabel* label(const QString& text, const QString& qss, QWidget* parent) {
    auto* l = surfaces::plain_label(text, parent);
    set_stylesheet(l, QStringLiteral("QLabel { background: transparent; %1 }").arg(qss));
    return l;
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    set_stylesheet(l, QString::fromLatin1(kHeadingQss));
    return l;
}

void clear_layout(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// The rows' look, set once on their list: a row only changes a property,
// so building twelve rows parses no stylesheet.
QString rows_qss(const char* name, const char* color, const char* flag, const QString& flagged) {
    return QStringLiteral(
               "QPushButton#%1 { text-align: left; color: %2; background: transparent; border: none;"
               " border-radius: 8px; padding: 4px 6px; font-size: 13px; }"
               "QPushButton#%1:hover { background: rgba(255, 255, 255, 0.06); }"
               "QPushButton#%1[%3=\"true\"] { %4 }")
        .arg(QLatin1String(name), QLatin1String(color), QLatin1String(flag), flagged);
}

void set_flag(QWidget* w, const char* flag, bool on) {
    if (w->property(flag).toBool() == on && w->property(flag).isValid()) return;
    w->setProperty(flag, on);
    if (w->style()) {
        w->style()->unpolish(w);
        w->style()->polish(w);
    }
    w->update();
}

// Whether the font (with its fallbacks) draws the character; a machine
// whose fonts lack the full-width plus shows a plain one.
bool draws(const QFont& font, char32_t c) {
    QTextLayout layout(QString::fromUcs4(&c, 1), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns())
        for (const quint32 glyph : run.glyphIndexes())
            if (glyph == 0) return false;
    return true;
}

QString shown_goal_row(const GoalStep& step, const QFont& font) {
    QString text = goal_row_text(step);
    static const bool wide_plus = draws(font, U'\uff0b');
    if (!wide_plus) text.replace(QChar(0xff0b), QLatin1Char('+'));
    return text;
}

}  // namespace

// --- DragFrame ---------------------------------------------------------

DragFrame::DragFrame(QString name, Moved moved, QWidget* parent)
    : QFrame(parent), name_(std::move(name)), moved_(std::move(moved)) {
    setObjectName(QStringLiteral("helm_") + name_);
}

void DragFrame::place() { move(base_ + offset_); }

void DragFrame::mousePressEvent(QMouseEvent* event) {
    // A press on a panel never reaches the dim behind it.
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    press_global_ = event->globalPosition();
    press_pos_ = pos();
    setCursor(Qt::ClosedHandCursor);
}

void DragFrame::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    const QPointF travel = event->globalPosition() - press_global_;
    move(press_pos_ + travel.toPoint());
}

void DragFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) return;
    dragging_ = false;
    setCursor(Qt::ArrowCursor);
    offset_ = pos() - base_;
    if (moved_) moved_(name_, offset_.x(), offset_.y());
}

// --- HelmOverlay ---------------------------------------------------------

HelmOverlay::HelmOverlay(controls::UiPorts& ui, ConfigManager* config, dictation::MicServices mic, Stores stores,
                         QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::NoDropShadowWindowHint),
      ui_(ui), config_(config), mic_(std::move(mic)), stores_(stores) {
    if (!mic_.make_worker) throw std::invalid_argument("the Rera's microphone needs its worker factory");
    setObjectName(QStringLiteral("helm_overlay"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    try {
        if (config_) offsets_ = offsets_from_json(settings::helm_offsets.get(*config_));
    } catch (...) {
        offsets_.clear();
    }
    build();
    refresh();
}

HelmOverlay::~HelmOverlay() { stop_motion(); }

bool HelmOverlay::still() const {
    return motion::reduce_motion_enabled() || (config_ && theme::look::reduce_motion(config_));
}

void HelmOverlay::build() {
    auto moved = [this](const QString& name, int dx, int dy) { on_moved(name, dx, dy); };
    top_ = new DragFrame(QStringLiteral("top"), moved, this);
    rail_ = new DragFrame(QStringLiteral("rail"), moved, this);
    input_card_ = new DragFrame(QStringLiteral("input"), moved, this);
    tasks_ = new DragFrame(QStringLiteral("tasks"), moved, this);
    set_stylesheet(top_, panel_qss("helm_top", "rgba(20,23,30,0.96)", 18, "rgba(24,200,200,0.30)"));
    set_stylesheet(rail_, panel_qss("helm_rail", "rgba(20,23,30,0.96)", 18, "rgba(255,255,255,0.10)"));
    set_stylesheet(tasks_, panel_qss("helm_tasks", "rgba(20,23,30,0.96)", 18, "rgba(255,255,255,0.10)"));
    set_stylesheet(input_card_, panel_qss("helm_input", "rgba(20,23,30,0.98)", 20, "rgba(24,200,200,0.40)"));
    build_glance();
    build_rail();
    build_input();
    build_tasks();
    for (DragFrame* p : {top_, rail_, input_card_, tasks_}) {
        const auto it = offsets_.find(p->name().toStdString());
        if (it != offsets_.end()) p->set_offset(it->second);
        controls::bubble_shadow(p);
    }
}

QWidget* HelmOverlay::build_glance() {
    auto* row = new QHBoxLayout(top_);
    row->setContentsMargins(20, 8, 14, 8);
    row->setSpacing(18);
    headline_ = label(QStringLiteral("\u2014"), QStringLiteral("color: %1; font-size: 15px; font-weight: 700;")
                                                    .arg(QLatin1String(theme::TEXT_PRIMARY)),
                      top_);
    headline_->setObjectName(QStringLiteral("helm_headline"));
    headline_->setMinimumWidth(80);
    headline_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    mission_ = label({}, QStringLiteral("color: %1; font-size: 12px;").arg(QLatin1String(theme::TEXT_MUTED)), top_);
    mission_->hide();
    const QString figure = QStringLiteral("color: %1; font-size: 12px;").arg(QLatin1String(theme::TEXT_SECONDARY));
    focus_ = label(QStringLiteral("0m focused"), figure, top_);
    count_ = label(QStringLiteral("0/0 tasks"), figure, top_);
    reminder_ = label(QString::fromLatin1(kNoReminders), figure, top_);
    extras_ = label({}, figure, top_);
    extras_->hide();
    auto* esc = label(QStringLiteral("Esc to close"),
                      QStringLiteral("color: %1; font-size: 11px;").arg(QLatin1String(theme::TEXT_FAINT)), top_);
    reset_ = new QPushButton(QStringLiteral("\u2924 reset layout"), top_);
    reset_->setObjectName(QStringLiteral("helm_reset"));
    reset_->setFlat(true);
    reset_->setCursor(Qt::PointingHandCursor);
    reset_->setToolTip(QStringLiteral("Drag any panel to move it; this snaps them back"));
    set_stylesheet(reset_, QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                          " font-size: 11px; padding: 4px 6px; }"
                                          "QPushButton:hover { color: %2; }")
                               .arg(QLatin1String(theme::TEXT_MUTED), QLatin1String(theme::DEFAULT_BRAND_TEAL)));
    connect(reset_, &QPushButton::clicked, this, &HelmOverlay::reset_layout);
    row->addWidget(headline_, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{mission_, focus_, count_, reminder_, extras_, esc, reset_})
        row->addWidget(w);
    return top_;
}

QWidget* HelmOverlay::build_rail() {
    auto* col = new QVBoxLayout(rail_);
    col->setContentsMargins(14, 16, 14, 14);
    col->setSpacing(4);
    col->addWidget(heading(QStringLiteral("QUICK"), rail_));
    col->addSpacing(4);
    const QString muted = QString::fromLatin1(theme::TEXT_MUTED);
    for (const HelmChip& c : kHelmChips) {
        auto* chip = new QPushButton(QStringLiteral("  ") + QString::fromUtf8(c.label), rail_);
        chip->setObjectName(QStringLiteral("helm_chip_") + QLatin1String(c.key));
        chip->setProperty("chip_key", QString::fromLatin1(c.key));
        if (auto icon = theme::icons::icon_by_name(QString::fromLatin1(c.icon), muted, 16)) chip->setIcon(*icon);
        chip->setIconSize(QSize(16, 16));
        chip->setMinimumSize(168, 38);
        chip->setCursor(Qt::PointingHandCursor);
        set_stylesheet(chip, QStringLiteral("QPushButton { text-align: left; color: %1; background: transparent;"
                                            " border: 1px solid transparent; border-radius: 10px;"
                                            " padding: 6px 10px; font-size: 13px; }"
                                            "QPushButton:hover { background: rgba(24,200,200,0.10);"
                                            " border-color: rgba(24,200,200,0.25); padding-left: 16px; }")
                                 .arg(QLatin1String(theme::TEXT_SECONDARY)));
        (new motion::HoverGlow(chip))->install();
        const QString key = QString::fromLatin1(c.key);
        connect(chip, &QPushButton::clicked, this, [this, key] { emit action(key); });
        col->addWidget(chip);
    }
    col->addStretch(1);
    return rail_;
}

QWidget* HelmOverlay::build_input() {
    auto* col = new QVBoxLayout(input_card_);
    col->setContentsMargins(22, 18, 22, 16);
    col->setSpacing(10);
    col->addWidget(label(QStringLiteral("What do you need?"),
                         QStringLiteral("color: %1; font-size: 16px; font-weight: 700;")
                             .arg(QLatin1String(theme::TEXT_PRIMARY)),
                         input_card_));
    auto* line = new QHBoxLayout();
    line->setSpacing(8);
    input_ = new QLineEdit(input_card_);
    input_->setObjectName(QStringLiteral("helm_input_line"));
    input_->setMinimumHeight(44);
    input_->setPlaceholderText(QStringLiteral(
        "Talk to Orvane, or type what you want: \u201cpause 30\u201d, \u201cblock discord\u201d, "
        "\u201cremind me to stretch at 3\u201d\u2026"));
    set_stylesheet(input_, QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                                          " border-radius: 12px; padding: 0 14px; font-size: 14px; }"
                                          "QLineEdit:focus { border-color: rgba(24,200,200,0.60); }")
                               .arg(QLatin1String(theme::BG_INPUT), QLatin1String(theme::TEXT_PRIMARY),
                                    QLatin1String(theme::BORDER_STRONG)));
    line->addWidget(input_, 1);
    try {
        auto* mic = new dictation::DictationButton(ui_, input_, config_, mic_, input_card_);
        mic->setObjectName(QStringLiteral("helm_mic"));
        line->addWidget(mic);
    } catch (const std::exception& e) {
        log::infof("Rera: no dictation button (%s)", e.what());
    }
    col->addLayout(line);
    compute_ = label({}, QStringLiteral("color: #18C8C8; font-size: 14px; font-weight: 700;"), input_card_);
    compute_->setObjectName(QStringLiteral("helm_compute"));
    compute_->setTextInteractionFlags(Qt::NoTextInteraction);
    compute_->hide();
    col->addWidget(compute_);
    col->addWidget(label(QStringLiteral("Enter to send \u00b7 Esc to close"),
                         QStringLiteral("color: %1; font-size: 11px;").arg(QLatin1String(theme::TEXT_FAINT)),
                         input_card_));
    connect(input_, &QLineEdit::textChanged, this, &HelmOverlay::on_text_changed);
    connect(input_, &QLineEdit::returnPressed, this, &HelmOverlay::on_enter);
    return input_card_;
}

QWidget* HelmOverlay::build_tasks() {
    auto* col = new QVBoxLayout(tasks_);
    col->setContentsMargins(16, 16, 16, 14);
    col->setSpacing(4);
    tasks_heading_ = heading(QStringLiteral("TASKS \u00b7 0/0"), tasks_);
    col->addWidget(tasks_heading_);
    task_box_ = new QWidget(tasks_);
    task_box_->setAttribute(Qt::WA_TranslucentBackground);
    set_stylesheet(task_box_, rows_qss("helm_task_row", kRowOpen, "done",
                                       QStringLiteral("color: %1;").arg(QLatin1String(kRowDone))));
    task_rows_ = new QVBoxLayout(task_box_);
    task_rows_->setContentsMargins(0, 0, 0, 0);
    task_rows_->setSpacing(2);
    col->addWidget(task_box_);
    col->addSpacing(10);
    goals_heading_ = heading(QStringLiteral("FROM YOUR GOALS"), tasks_);
    col->addWidget(goals_heading_);
    goal_box_ = new QWidget(tasks_);
    goal_box_->setAttribute(Qt::WA_TranslucentBackground);
    set_stylesheet(goal_box_, rows_qss("helm_goal_row", kGoalRow, "flash",
                                       QStringLiteral("background: rgba(24,200,200,0.28);")));
    goal_rows_ = new QVBoxLayout(goal_box_);
    goal_rows_->setContentsMargins(0, 0, 0, 0);
    goal_rows_->setSpacing(2);
    col->addWidget(goal_box_);
    col->addStretch(1);
    return tasks_;
}

DragFrame* HelmOverlay::panel(const QString& name) const {
    for (DragFrame* p : {top_, rail_, input_card_, tasks_})
        if (p->name() == name) return p;
    return nullptr;
}

QPushButton* HelmOverlay::chip(const QString& key) const {
    return rail_->findChild<QPushButton*>(QStringLiteral("helm_chip_") + key);
}

std::vector<QPushButton*> HelmOverlay::task_rows() const {
    std::vector<QPushButton*> out;
    for (int i = 0; i < task_rows_->count(); ++i)
        if (auto* b = qobject_cast<QPushButton*>(task_rows_->itemAt(i)->widget())) out.push_back(b);
    return out;
}

std::vector<QPushButton*> HelmOverlay::goal_rows() const {
    std::vector<QPushButton*> out;
    for (int i = 0; i < goal_rows_->count(); ++i)
        if (auto* b = qobject_cast<QPushButton*>(goal_rows_->itemAt(i)->widget())) out.push_back(b);
    return out;
}

// --- Figures --------------------------------------------------------------

void HelmOverlay::refresh() {
    std::optional<DailyMission> day;
    bool read = true;
    try {
        if (stores_.missions) day = stores_.missions->today_mission();
    } catch (...) {
        read = false;
    }
    if (read) {
        try {
            show_glance(glance_of(day));
        } catch (...) {
            read = false;
        }
    }
    if (!read) show_glance(Glance{QStringLiteral("Today"), QStringLiteral("Today"), {}, {}});
    if (stores_.missions) {
        try {
            focus_->setText(focus_text(stores_.missions->get_stats(today_str()).focused_minutes));
        } catch (...) {
        }
    }
    QString next = QString::fromLatin1(kNoReminders);
    try {
        if (stores_.reminders) next = reminder_line(stores_.reminders->all(), orvane::now());
    } catch (...) {
        next = QString::fromLatin1(kNoReminders);
    }
    reminder_->setText(next);
    QString extra;
    try {
        if (stores_.situation) extra = extra_counts(stores_.situation->snapshot());
    } catch (...) {
        extra.clear();
    }
    extras_->setText(extra);
    extras_->setVisible(!extra.isEmpty());
    const std::vector<Task> tasks = day ? day->tasks : std::vector<Task>{};
    show_figures(tasks);
    fill_tasks(tasks);
    fill_goals(day ? &*day : nullptr);
}

void HelmOverlay::show_glance(const Glance& g) {
    headline_->setText(g.headline);
    headline_->setToolTip(surfaces::plain_tip(g.headline_tip));
    mission_->setText(g.mission_line);
    mission_->setToolTip(surfaces::plain_tip(g.mission_tip));
    mission_->setVisible(!g.mission_line.isEmpty());
}

void HelmOverlay::show_figures(const std::vector<Task>& tasks) {
    const QString figure = task_figure(tasks);
    count_->setText(figure + QStringLiteral(" tasks"));
    tasks_heading_->setText(QStringLiteral("TASKS \u00b7 ") + figure);
}

void HelmOverlay::style_task_row(QPushButton* row, const Task& task) {
    row->setText(surfaces::plain_button(task_row_text(task)));
    QString title = collapse_space(QString::fromStdString(task.title));
    row->setToolTip(title.isEmpty() ? QString::fromLatin1(kUntitled) : surfaces::plain_tip(title));
    set_flag(row, "done", task_done(task));
}

void HelmOverlay::fill_tasks(const std::vector<Task>& tasks) {
    clear_layout(task_rows_);
    if (tasks.empty()) {
        auto* empty = label(QString::fromLatin1(kNoTasks),
                            QStringLiteral("color: %1; font-size: 12px; font-style: italic;")
                                .arg(QLatin1String(theme::TEXT_MUTED)),
                            task_box_);
        task_rows_->addWidget(empty);
        return;
    }
    const std::size_t n = std::min(tasks.size(), static_cast<std::size_t>(kMaxTaskRows));
    for (std::size_t i = 0; i < n; ++i) {
        auto* row = new QPushButton(task_box_);
        row->setObjectName(QStringLiteral("helm_task_row"));
        row->setFlat(true);
        row->setMinimumHeight(30);
        row->setCursor(Qt::PointingHandCursor);
        const QString id = QString::fromStdString(tasks[i].id);
        row->setProperty("task_id", id);
        style_task_row(row, tasks[i]);
        connect(row, &QPushButton::clicked, this, [this, id] { toggle_task(id); });
        task_rows_->addWidget(row);
    }
}

void HelmOverlay::fill_goals(const DailyMission* today) {
    clear_layout(goal_rows_);
    if (!stores_.goals) {
        goals_heading_->hide();
        goal_box_->hide();
        return;
    }
    goals_heading_->show();
    goal_box_->show();
    std::vector<GoalStep> steps;
    try {
        steps = goal_steps(stores_.goals->all(), today);
    } catch (...) {
        steps.clear();
    }
    if (steps.empty()) {
        goal_rows_->addWidget(label(QString::fromLatin1(kNoGoalSteps),
                                    QStringLiteral("color: %1; font-size: 12px; font-style: italic;")
                                        .arg(QLatin1String(theme::TEXT_MUTED)),
                                    goal_box_));
        return;
    }
    for (const GoalStep& step : steps) {
        auto* row = new QPushButton(goal_box_);
        row->setText(surfaces::plain_button(shown_goal_row(step, row->font())));
        row->setObjectName(QStringLiteral("helm_goal_row"));
        row->setFlat(true);
        row->setMinimumHeight(30);
        row->setCursor(Qt::PointingHandCursor);
        const QString title = QString::fromStdString(step.title);
        const QString id = QString::fromStdString(step.id);
        row->setProperty("goal_id", id);
        row->setToolTip(surfaces::plain_tip((title.isEmpty() ? QString::fromLatin1(kUntitled) : title) +
                                            QStringLiteral("\n(click to add to today)")));
        QPointer<QPushButton> guard(row);
        connect(row, &QPushButton::clicked, this, [this, guard, title, id] { goal_clicked(guard, title, id); });
        goal_rows_->addWidget(row);
    }
}

void HelmOverlay::toggle_task(const QString& id) {
    try {
        if (!stores_.missions) throw std::runtime_error("no mission store");
        std::optional<DailyMission> day = stores_.missions->today_mission();
        if (!day) throw std::runtime_error("no day");
        const std::string key = id.toStdString();
        auto it = std::find_if(day->tasks.begin(), day->tasks.end(), [&](const Task& t) { return t.id == key; });
        if (it == day->tasks.end()) throw std::runtime_error("task gone");
        it->status = status_of(*it) == "completed" ? "pending" : "completed";
        const DailyMission stored = stores_.missions->set_mission(std::move(*day));
        auto now_it =
            std::find_if(stored.tasks.begin(), stored.tasks.end(), [&](const Task& t) { return t.id == key; });
        if (now_it == stored.tasks.end()) throw std::runtime_error("task gone after save");
        QPushButton* row = nullptr;
        for (QPushButton* r : task_rows())
            if (r->property("task_id").toString() == id) row = r;
        if (!row) throw std::runtime_error("no row");
        style_task_row(row, *now_it);
        if (!still()) {
            auto* effect = new QGraphicsOpacityEffect(row);
            effect->setOpacity(1.0);
            row->setGraphicsEffect(effect);
            QPointer<QPushButton> guard(row);
            motion::animate(effect, "opacity", 0.55, theme::MOTION_FAST, theme::EASE_ACCELERATE, std::nullopt,
                            [effect, guard] {
                                if (!guard) return;
                                motion::animate(effect, "opacity", 1.0, theme::MOTION_FAST, theme::EASE_DECELERATE,
                                                std::nullopt, [guard] {
                                                    if (guard) guard->setGraphicsEffect(nullptr);
                                                });
                            });
        }
        show_figures(stored.tasks);
        show_glance(glance_of(stored));
    } catch (const std::exception& e) {
        log::infof("Rera: task toggle rebuilt the list (%s)", e.what());
        refresh();
    }
}

void HelmOverlay::goal_clicked(QPushButton* row, const QString& title, const QString& id) {
    emit roadmap_task_to_today(title, id);
    if (row && !still())
        set_flag(row, "flash", true);
    QTimer::singleShot(220, this, [this] { refresh(); });
}

// --- The input card ---------------------------------------------------------

void HelmOverlay::fit_input_card() {
    // The card grows and shrinks with the compute line, from where it sits.
    if (QLayout* l = input_card_->layout()) l->activate();
    input_card_->resize(input_card_->width(), input_card_->sizeHint().height());
}

void HelmOverlay::on_text_changed(const QString& text) {
    const auto answer = try_compute(text.toStdString());
    if (!answer) {
        if (!compute_->isHidden()) {
            compute_->hide();
            fit_input_card();
        }
        return;
    }
    compute_->setText(QStringLiteral("=  ") + QString::fromStdString(*answer));
    if (compute_->isHidden()) {
        if (still() || !isVisible())
            compute_->show();
        else
            motion::fade_in(compute_, theme::MOTION_FAST, theme::EASE_DECELERATE,
                            [c = QPointer<QLabel>(compute_)] {
                                if (c) c->setGraphicsEffect(nullptr);
                            });
        fit_input_card();
    }
}

void HelmOverlay::on_enter() {
    const QString text = input_->text().trimmed();
    if (text.isEmpty()) return;
    const auto answer = try_compute(text.toStdString());
    if (answer) {
        const QString whole = QString::fromStdString(*answer);
        try {
            if (QClipboard* clip = QGuiApplication::clipboard()) clip->setText(compute_copy_value(whole));
        } catch (...) {
        }
        {
            const QSignalBlocker quiet(input_);
            input_->clear();
        }
        compute_->setText(QStringLiteral("=  ") + whole + QStringLiteral("   \u2713 copied"));
        compute_->show();
        fit_input_card();
        return;
    }
    {
        const QSignalBlocker quiet(input_);
        input_->clear();
    }
    compute_->hide();
    fit_input_card();
    emit submitted(text);
}

void HelmOverlay::set_chat_mode(bool on) {
    chat_mode_ = on;
    input_card_->setVisible(!on);
}

// --- Layout and drags --------------------------------------------------------

void HelmOverlay::relayout() {
    const HelmLayout l = helm_layout(size(), rail_->sizeHint(), input_card_->sizeHint().height());
    const QRect area = rect();
    const std::pair<DragFrame*, QRect> places[] = {
        {top_, l.top}, {rail_, l.rail}, {input_card_, l.input}, {tasks_, l.tasks}};
    for (const auto& [p, r] : places) {
        p->resize(r.size());
        p->set_base(r.topLeft());
        const auto it = offsets_.find(p->name().toStdString());
        const QPoint stored = it == offsets_.end() ? QPoint() : it->second;
        p->set_offset(clamp_offset(r, stored, area));
        p->place();
    }
}

void HelmOverlay::on_moved(const QString& name, int dx, int dy) {
    offsets_[name.toStdString()] = QPoint(dx, dy);
    save_offsets();
}

void HelmOverlay::save_offsets() {
    try {
        if (config_) settings::helm_offsets.set(*config_, offsets_to_json(offsets_));
    } catch (...) {
    }
}

void HelmOverlay::reset_layout() {
    offsets_.clear();
    save_offsets();
    for (DragFrame* p : {top_, rail_, input_card_, tasks_}) p->set_offset({});
    relayout();
}

// --- Summons and dismissal ------------------------------------------------

void HelmOverlay::stop_motion() {
    ++generation_;
    for (auto& a : motion_)
        if (a) a->stop();
    motion_.clear();
}

void HelmOverlay::summon() {
    stop_motion();
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) setGeometry(screen->availableGeometry());
    refresh();
    relayout();
    dismissing_ = false;
    input_card_->setVisible(!chat_mode_);
    for (DragFrame* p : {top_, rail_, input_card_, tasks_})
        if (!qobject_cast<QGraphicsDropShadowEffect*>(p->graphicsEffect())) controls::bubble_shadow(p);
    const bool animate_in = !still();
    setWindowOpacity(animate_in ? 0.0 : 1.0);
    show();
    raise();
    activateWindow();
    if (!chat_mode_) {
        input_->setFocus(Qt::ActiveWindowFocusReason);
        input_->selectAll();
    } else {
        setFocus(Qt::ActiveWindowFocusReason);
    }
    if (!animate_in) return;
    motion_.emplace_back(motion::animate(this, "windowOpacity", 1.0, 140, theme::EASE_STANDARD, 0.0));
    bring_in(top_, 0);
    bring_in(input_card_, 40);
    bring_in(rail_, 80);
    bring_in(tasks_, 120);
}

void HelmOverlay::bring_in(DragFrame* p, int delay_ms) {
    if (p->isHidden()) return;
    const QPoint end = p->pos();
    p->move(end + QPoint(0, kEnterRise));
    auto* effect = new QGraphicsOpacityEffect(p);
    effect->setOpacity(0.0);
    p->setGraphicsEffect(effect);
    const int gen = generation_;
    QTimer::singleShot(delay_ms, p, [this, p, end, effect, gen] {
        if (gen != generation_) return;
        motion_.emplace_back(motion::animate(p, "pos", end, theme::MOTION_NORMAL, theme::EASE_DECELERATE));
        motion_.emplace_back(motion::animate(effect, "opacity", 1.0, theme::MOTION_NORMAL, theme::EASE_DECELERATE,
                                             std::nullopt, [p] { controls::bubble_shadow(p); }));
    });
}

void HelmOverlay::dismiss() {
    if (dismissing_) return;
    dismissing_ = true;
    stop_motion();
    if (still() || !isVisible()) {
        close();
        return;
    }
    try {
        for (DragFrame* p : {top_, rail_, input_card_, tasks_}) {
            if (p->isHidden()) continue;
            motion_.emplace_back(
                motion::animate(p, "pos", p->pos() + QPoint(0, kLeaveDrop), theme::MOTION_FAST, theme::EASE_ACCELERATE));
        }
        const int gen = generation_;
        motion_.emplace_back(motion::animate(this, "windowOpacity", 0.0, theme::MOTION_FAST, theme::EASE_ACCELERATE,
                                             windowOpacity(), [this, gen] {
                                                 if (gen == generation_) close();
                                             }));
    } catch (...) {
        close();
    }
}

void HelmOverlay::closeEvent(QCloseEvent* event) {
    stop_motion();
    dismissing_ = true;
    setWindowOpacity(1.0);
    event->accept();
    QWidget::closeEvent(event);
    emit dismissed();
}

// --- Events --------------------------------------------------------------

void HelmOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(8, 10, 14, 205));
}

void HelmOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HelmOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
    dismiss();
}

void HelmOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

}  // namespace orvane::gui::helm
