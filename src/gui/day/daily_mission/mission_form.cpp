#include "gui/day/daily_mission/mission_form.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <stdexcept>

#include "ai/model_setup.h"
#include "core/caught.h"
#include "core/log.h"
#include "gui/toolkit/controls/opaque_text_box.h"
#include "gui/toolkit/controls/fit_height.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/controls/responsive_row.h"
#include "gui/day/daily_mission/layout_helpers.h"
#include "gui/day/daily_mission/mission_workers.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "monitor/ai_seam.h"
#include "monitor/privacy.h"

namespace orvane::gui::daily_mission {

namespace {

namespace tk = orvane::gui::theme;
namespace ps = orvane::gui::theme::palettes;

constexpr int kWindowMargin = 28;
constexpr int kButtonHeight = 40;
constexpr char kExample[] = "You can also say what to stay off, like YouTube unless it's a coding tutorial.";
constexpr char kEnergyTip[] =
    "Optional. 1 is drained and 10 is on fire. On a low energy day the suggested tasks are smaller.";
constexpr char kGateHint[] =
    "Right-click the Orvane icon in your system tray and pick Quit if you need to close the app without setting a "
    "mission today.";
constexpr char kIntro[] =
    "Type naturally. Orvane can break it into tasks for you, or you can write them yourself and skip the wait.";
constexpr char kIntroSkip[] = " A mission is optional: skip it and go straight to your list.";
constexpr char kRuleTip[] =
    "Nudge: you get a reminder when you drift to it. Block: it is closed or covered, the way your block mode says.";
constexpr int kIndexRole = Qt::UserRole + 1;

QLabel* plain(const QString& text, QWidget* parent, const char* name = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLabel* section_label(const QString& text, QWidget* parent) {
    QLabel* l = plain(text, parent, "formSectionLabel");
    l->setWordWrap(false);
    return l;
}

// A section label with its quiet note ("optional") beside it.
QWidget* labelled(QLabel* label, const QString& note, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    h->addWidget(label);
    if (!note.isEmpty()) h->addWidget(plain(note, row, "formNote"));
    h->addStretch(1);
    return row;
}

QPushButton* button(const QString& label, QWidget* parent, const char* name, bool secondary) {
    auto* b = new QPushButton(button_text(label), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    if (secondary) b->setProperty("secondary", true);
    return b;
}

QSlider* energy_slider(QWidget* parent) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(0, 10);
    s->setValue(0);
    s->setTickPosition(QSlider::TicksBelow);
    s->setTickInterval(1);
    s->setPageStep(1);
    s->setToolTip(QString::fromUtf8(kEnergyTip));
    return s;
}

QString form_css() {
    const QString teal = tk::BRAND_TEAL();
    return QStringLiteral(
               "QFrame#missionCard { background-color: %1; border: 1px solid %2; border-radius: %3px; }"
               "QLabel { background: transparent; }"
               "QScrollArea#formReviewScroll, QWidget#formReviewPage, QWidget#formIntentPage { background: "
               "transparent; }"
               "QLabel#formKicker { color: %4; font-size: 11px; font-weight: 700; letter-spacing: 1.5px; }"
               "QLabel#formQuestion, QLabel#formHeading { color: %5; font-size: 20px; font-weight: 700; }"
               "QLabel#formSectionLabel { color: %6; font-size: 11px; font-weight: 700; letter-spacing: 1.2px; }"
               "QLabel#formNote, QLabel#formHint, QLabel#formCount, QLabel#formExample { color: %7; font-size: 12px; }"
               "QLabel#formGateHint { color: %7; font-size: 12px; font-style: italic; }"
               "QLabel#formNeedsTask, QLabel#formNoNewTasks { color: %8; font-size: 12px; }"
               "QLabel#formMeta { color: %7; font-size: 12px; }"
               "QLabel#formEnergyWords { color: %6; font-size: 13px; }"
               "QPlainTextEdit, QLineEdit, QComboBox { background-color: %9; color: %5; border: 1px solid %2; "
               "border-radius: 10px; padding: 6px 8px; }"
               "QPlainTextEdit:focus, QLineEdit:focus, QComboBox:focus { border: 1px solid %10; }"
               "QPlainTextEdit#formMissionInput { font-size: 17px; font-weight: 600; }"
               "QPlainTextEdit#formWhyInput { font-style: italic; }"
               "QSlider::groove:horizontal { height: 6px; border-radius: 3px; background: %2; }"
               "QSlider::sub-page:horizontal { border-radius: 3px; background: qlineargradient(x1:0, y1:0, x2:1, "
               "y2:0, stop:0 %11, stop:1 %10); }"
               "QSlider::handle:horizontal { width: 16px; margin: -6px 0; border-radius: 8px; background: %5; }"
               "QListWidget { background: transparent; border: none; outline: none; }"
               "QListWidget#formTaskList::item { background-color: rgba(255, 255, 255, 0.04); color: %5; "
               "border: 1px solid rgba(255, 255, 255, 0.07); border-radius: 8px; padding: 8px 10px; margin-bottom: 6px; }"
               "QListWidget#formTaskList::item:selected { background-color: rgba(24, 200, 200, 0.18); "
               "border: 1px solid %10; }"
               "QListWidget#formTaskList::item:disabled { background: transparent; color: %7; "
               "border: 1px dashed rgba(255, 255, 255, 0.18); }"
               "QListWidget#formRulesList::item { color: %6; padding: 4px 8px; }"
               "QListWidget#formRulesList::item:selected { background-color: rgba(24, 200, 200, 0.18); color: %5; }"
               "QListWidget#formRulesList::item:disabled { color: %7; }"
               "QPushButton#formSuggestTasks { color: %10; border: 1px solid %10; border-radius: 8px; "
               "padding: 2px 10px; background: transparent; }"
               "QPushButton#formSkip { color: %7; border: none; background: transparent; text-decoration: underline; }"
               "QPushButton#formDownscale { color: %11; border: 1px solid %11; border-radius: 8px; padding: 4px 12px; "
               "background: rgba(242, 194, 48, 0.10); }"
               "QFrame#formDownscaleCard { background-color: rgba(242, 194, 48, 0.08); "
               "border: 1px solid rgba(242, 194, 48, 0.35); border-radius: 10px; }"
               "QFrame#formPlanSummary { background-color: rgba(24, 200, 200, 0.06); border: 1px solid %12; "
               "border-radius: 12px; }"
               "QLabel#formPlanGoal { color: %5; font-size: 18px; font-weight: 700; }"
               "QLabel#formPlanGoalEmpty { color: %7; font-size: 15px; font-style: italic; }"
               "QLabel#formPlanWhy { color: %6; font-style: italic; }"
               "QLabel#formPlanTasks { color: %6; }"
               "QLabel#formDownscaleGoal { color: %5; font-weight: 700; }"
               "QLabel#formDownscaleReason { color: %6; }")
        .arg(QLatin1String(tk::BG_CARD), QLatin1String(tk::BORDER_SUBTLE), QString::number(tk::RADIUS_XL),
             tk::TEXT_BRAND(), QLatin1String(tk::TEXT_PRIMARY), QLatin1String(tk::TEXT_SECONDARY),
             QLatin1String(tk::TEXT_MUTED), QLatin1String(tk::BRAND_AMBER), QLatin1String(tk::BG_INPUT))
        .arg(teal, QLatin1String(tk::BRAND_AMBER), tk::BORDER_BRAND());
}

// An empty word-wrapped label added to `layout`, filled in later.
QLabel* wrapped_label(QBoxLayout* layout, QWidget* parent, const char* name) {
    QLabel* label = plain(QString(), parent, name);
    label->setWordWrap(true);
    layout->addWidget(label);
    return label;
}

// A right-click menu of one entry on a list's rows: the clicked row becomes
// the current one, and `remove` runs when the entry is chosen.
void add_remove_menu(QListWidget* list, const QString& label, std::function<void()> remove) {
    QObject::connect(list, &QListWidget::customContextMenuRequested, list,
                     [list, label, remove = std::move(remove)](const QPoint& at) {
                         QListWidgetItem* item = list->itemAt(at);
                         if (!item || !item->data(kIndexRole).isValid()) return;
                         list->setCurrentItem(item);
                         QMenu menu(list);
                         QAction* entry = menu.addAction(label);
                         if (menu.exec(list->viewport()->mapToGlobal(at)) == entry) remove();
                     });
}

}  // namespace

MissionForm::MissionForm(controls::UiPorts& ui, MissionFormOptions options, QWidget* parent)
    : QWidget(parent), ui_(ui), options_(std::move(options)) {
    // Every flag first, so each state-dependent word is right from the start.
    const bool edit =
        options_.existing_mission && options_.existing_mission->is_object() && !options_.existing_mission->empty();
    flags_.edit = edit;
    flags_.next_mission = options_.next_mission;
    flags_.embedded = options_.embedded;
    flags_.allow_skip = options_.allow_skip;
    flags_.planned = !edit && options_.planned_mission.has_value();
    state_ = form_state_of(flags_);
    setObjectName(QStringLiteral("missionForm"));
    setWindowTitle(window_title());

    auto* outer = new QVBoxLayout(this);
    const int margin = flags_.embedded ? 0 : kWindowMargin;
    outer->setContentsMargins(margin, margin, margin, margin);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("missionCard"));
    card_ = card;
    outer->addWidget(card);
    // Embedded, the page around scrolls: the card keeps the height of its step.
    if (flags_.embedded) outer->addStretch(1);
    ps::set_stylesheet(this, form_css());

    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(28, 24, 28, 20);
    col->setSpacing(12);

    intent_page_ = build_intent_page();
    review_page_ = build_review_page();
    if (flags_.embedded) {
        fit_stack_ = new FitStack(card);
        fit_stack_->addWidget(intent_page_);
        fit_stack_->addWidget(review_page_);
        fit_stack_->currentChanged.connect([this](int i) { emit step_changed(i); });
        col->addWidget(fit_stack_);
    } else {
        stacked_ = new QStackedWidget(card);
        stacked_->addWidget(intent_page_);
        review_scroll_ = new QScrollArea(stacked_);
        review_scroll_->setObjectName(QStringLiteral("formReviewScroll"));
        review_scroll_->setFrameShape(QFrame::NoFrame);
        review_scroll_->setWidgetResizable(true);
        review_scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        review_scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        review_scroll_->setWidget(review_page_);
        review_scroll_->viewport()->setAutoFillBackground(false);
        stacked_->addWidget(review_scroll_);
        connect(stacked_, &QStackedWidget::currentChanged, this, &MissionForm::step_changed);
        col->addWidget(stacked_, 1);
    }

    auto* note_row = new QHBoxLayout;
    note_row->addStretch(1);
    needs_task_note_ = plain(QString::fromUtf8(kNeedsTask), card, "formNeedsTask");
    needs_task_note_->setWordWrap(true);
    needs_task_note_->setFixedWidth(kNeedsTaskMaxW);
    needs_task_note_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    needs_task_note_->hide();
    note_row->addWidget(needs_task_note_);
    col->addLayout(note_row);
    col->addWidget(build_footer());

    // Opening, in order of precedence: edit, planned, the intent step.
    if (flags_.edit) {
        parsed_ = *options_.existing_mission;
        source_text_ = QString::fromStdString(get_str(*parsed_, "source_text"));
        populate_review(*parsed_);
        show_step(1);
    } else if (flags_.planned) {
        parsed_ = options_.planned_mission->is_object() ? *options_.planned_mission : json::object();
        source_text_ = QString::fromStdString(get_str(*parsed_, "source_text"));
        sync_review_heading();
        plan_frame_->show();
        connect(mission_input_, &QPlainTextEdit::textChanged, this, &MissionForm::refresh_plan_summary);
        connect(why_input_, &QPlainTextEdit::textChanged, this, &MissionForm::refresh_plan_summary);
        populate_review(*parsed_);
        show_step(1);
    } else {
        if (!options_.prefilled_text.isEmpty()) intent_input_->setPlainText(options_.prefilled_text);
        show_step(0);
    }
    update_count_line();
}

MissionForm::~MissionForm() = default;

QString MissionForm::form_state() const { return state_name(state_); }

QString MissionForm::window_title() const { return window_title_of(state_); }

int MissionForm::current_step() const {
    if (fit_stack_) return fit_stack_->currentIndex();
    return stacked_ ? stacked_->currentIndex() : 0;
}

// ----------------------------------------------------------------- building

QWidget* MissionForm::build_intent_page() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("formIntentPage"));
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);

    QLabel* kicker = plain(QStringLiteral("TODAY"), page, "formKicker");
    kicker->setVisible(!flags_.embedded);
    v->addWidget(kicker);
    QLabel* question = plain(flags_.next_mission ? QStringLiteral("What is your next mission?")
                                                 : QStringLiteral("What do you want to accomplish on your computer today?"),
                             page, "formQuestion");
    question->setWordWrap(true);
    v->addWidget(question);
    QString intro = QString::fromUtf8(kIntro);
    if (flags_.allow_skip) intro += QString::fromUtf8(kIntroSkip);
    QLabel* intro_label = plain(intro, page, "formHint");
    intro_label->setWordWrap(true);
    v->addWidget(intro_label);

    intent_input_ = new QPlainTextEdit(page);
    intent_input_->setObjectName(QStringLiteral("formIntentInput"));
    intent_input_->setPlaceholderText(QStringLiteral("e.g. Finish the homepage and make 10 sales calls"));
    intent_input_->setTabChangesFocus(true);
    v->addWidget(intent_input_);
    autogrow(intent_input_, {.min_lines = 9, .max_lines = 18, .min_px = 220, .max_px = 420});
    // A blink of its caret repaints the caret, not the card under the box.
    controls::paint_viewport_background(intent_input_);
    connect(intent_input_, &QPlainTextEdit::textChanged, this, &MissionForm::update_count_line);

    example_label_ = plain(QString::fromUtf8(kExample), page, "formExample");
    example_label_->setWordWrap(true);
    v->addWidget(example_label_);
    count_label_ = wrapped_label(v, page, "formCount");

    auto* energy_row = new controls::ResponsiveRow(12, page);
    energy_row->setObjectName(QStringLiteral("formEnergyRow"));
    QLabel* energy_label_w = section_label(energy_label(state_), page);
    energy_label_w->setToolTip(QString::fromUtf8(kEnergyTip));
    energy_row->addWidget(labelled(energy_label_w, QStringLiteral("optional"), page), 0);
    auto* slider_box = new QWidget(page);
    auto* sh = new QHBoxLayout(slider_box);
    sh->setContentsMargins(0, 0, 0, 0);
    sh->setSpacing(12);
    energy_first_ = energy_slider(slider_box);
    energy_first_->setObjectName(QStringLiteral("formIntentEnergy"));
    energy_first_->setMinimumWidth(kEnergyFirstMinW);
    energy_first_->setMaximumWidth(kEnergyFirstMaxW);
    sh->addWidget(energy_first_, 1);
    energy_first_words_ = plain(energy_text(0), slider_box, "formEnergyWords");
    energy_first_words_->setMinimumWidth(kEnergyWordsMinW);
    sh->addWidget(energy_first_words_);
    energy_row->addWidget(slider_box, 1);
    v->addWidget(energy_row);
    connect(energy_first_, &QSlider::valueChanged, this, [this](int value) {
        energy_first_words_->setText(energy_text(value));
        set_energy(value);
    });

    gate_hint_ = plain(QString::fromUtf8(kGateHint), page, "formGateHint");
    gate_hint_->setWordWrap(true);
    gate_hint_->setVisible(options_.is_gate);
    v->addWidget(gate_hint_);
    v->addStretch(1);
    return page;
}

QWidget* MissionForm::build_plan_summary() {
    plan_frame_ = new QFrame;
    plan_frame_->setObjectName(QStringLiteral("formPlanSummary"));
    auto* v = new QVBoxLayout(plan_frame_);
    v->setContentsMargins(18, 16, 18, 16);
    v->setSpacing(8);
    plan_goal_ = wrapped_label(v, plan_frame_, "formPlanGoal");
    plan_why_ = wrapped_label(v, plan_frame_, "formPlanWhy");
    plan_tasks_ = wrapped_label(v, plan_frame_, "formPlanTasks");
    plan_more_ = plain(QString(), plan_frame_, "formHint");
    v->addWidget(plan_more_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    plan_confirm_btn_ = button(QString::fromUtf8(kConfirmAndStart), plan_frame_, "primaryBtn", false);
    plan_confirm_btn_->setMinimumHeight(kButtonHeight);
    plan_confirm_btn_->setToolTip(QStringLiteral("Start the day with this plan, as it is written here."));
    plan_aside_btn_ = button(QStringLiteral("Set this plan aside"), plan_frame_, "formPlanAside", true);
    plan_aside_btn_->setMinimumHeight(kButtonHeight);
    plan_aside_btn_->setToolTip(
        QStringLiteral("Start today from a blank page instead. The planned tasks leave today's list, and they are "
                       "kept in the task log. You can undo it."));
    buttons->addWidget(plan_confirm_btn_);
    buttons->addWidget(plan_aside_btn_);
    buttons->addStretch(1);
    v->addLayout(buttons);
    v->addSpacing(6);
    v->addWidget(section_label(QStringLiteral("CHANGE ANYTHING"), plan_frame_));
    QLabel* change = plain(QStringLiteral("Everything below is this plan. Change what you like, then Confirm & Start, "
                                          "here or at the bottom."),
                           plan_frame_, "formHint");
    change->setWordWrap(true);
    v->addWidget(change);
    connect(plan_confirm_btn_, &QPushButton::clicked, this, &MissionForm::confirm);
    connect(plan_aside_btn_, &QPushButton::clicked, this, &MissionForm::skip);
    plan_frame_->hide();
    return plan_frame_;
}

QWidget* MissionForm::build_review_page() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("formReviewPage"));
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, flags_.embedded ? 0 : 6, 0);
    v->setSpacing(8);

    review_kicker_ = plain(QStringLiteral("CONFIRM"), page, "formKicker");
    review_heading_ = plain(QString::fromUtf8(kHeadingList), page, "formHeading");
    review_heading_->setWordWrap(true);
    review_kicker_->setVisible(!flags_.embedded);
    review_heading_->setVisible(!flags_.embedded);
    v->addWidget(review_kicker_);
    v->addWidget(review_heading_);
    v->addWidget(build_plan_summary());

    if (!(flags_.embedded && !flags_.planned)) v->addSpacing(kSectionGap);
    v->addWidget(section_label(QStringLiteral("MISSION"), page));
    mission_input_ = new QPlainTextEdit(page);
    mission_input_->setObjectName(QStringLiteral("formMissionInput"));
    mission_input_->setTabChangesFocus(true);
    if (flags_.allow_skip) mission_input_->setPlaceholderText(QStringLiteral("Optional. One line about what today is for."));
    v->addWidget(mission_input_);
    autogrow(mission_input_, {.min_lines = 3, .max_lines = 8, .min_px = 84, .max_px = 200});
    controls::paint_viewport_background(mission_input_);
    connect(mission_input_, &QPlainTextEdit::textChanged, this, &MissionForm::sync_review_heading);

    v->addSpacing(kSectionGap);
    v->addWidget(labelled(section_label(why_label(state_), page), QStringLiteral("optional"), page));
    why_input_ = new QPlainTextEdit(page);
    why_input_->setObjectName(QStringLiteral("formWhyInput"));
    why_input_->setTabChangesFocus(true);
    why_input_->setPlaceholderText(QStringLiteral("e.g. I told the team it'd be done by Friday"));
    v->addWidget(why_input_);
    autogrow(why_input_, {.min_lines = kWhyMinLines, .max_lines = kWhyMaxLines, .min_px = 0, .max_px = 0});
    controls::paint_viewport_background(why_input_);

    v->addSpacing(kSectionGap);
    v->addWidget(section_label(QStringLiteral("HOW SHOULD I COACH YOU ON THIS?"), page));
    tone_list_ = new QComboBox(page);
    tone_list_->setObjectName(QStringLiteral("formToneList"));
    for (const Tone& t : kTones) tone_list_->addItem(QString::fromUtf8(t.label), QString::fromUtf8(t.value));
    v->addWidget(tone_list_);

    v->addSpacing(kSectionGap);
    v->addWidget(labelled(section_label(energy_label(state_), page),
                          QStringLiteral("optional, 1 is drained and 10 is on fire"), page));
    auto* energy_box = new QHBoxLayout;
    energy_box->setSpacing(12);
    energy_review_ = energy_slider(page);
    energy_review_->setObjectName(QStringLiteral("formReviewEnergy"));
    energy_box->addWidget(energy_review_, 1);
    energy_review_words_ = plain(energy_text(0), page, "formEnergyWords");
    energy_review_words_->setMinimumWidth(kEnergyWordsMinW);
    energy_box->addWidget(energy_review_words_);
    v->addLayout(energy_box);
    connect(energy_review_, &QSlider::valueChanged, this, [this](int value) {
        energy_review_words_->setText(energy_text(value));
        set_energy(value);
        follow_energy(value);
    });

    auto* down_row = new QHBoxLayout;
    downscale_btn_ = button(QString::fromUtf8(kSmallerVersion), page, "formDownscale", false);
    downscale_btn_->hide();
    down_row->addWidget(downscale_btn_);
    down_row->addStretch(1);
    v->addLayout(down_row);
    connect(downscale_btn_, &QPushButton::clicked, this, &MissionForm::offer_downscale);

    downscale_card_ = new QFrame(page);
    downscale_card_->setObjectName(QStringLiteral("formDownscaleCard"));
    auto* dv = new QVBoxLayout(downscale_card_);
    dv->setContentsMargins(14, 12, 14, 12);
    dv->setSpacing(6);
    downscale_goal_ = wrapped_label(dv, downscale_card_, "formDownscaleGoal");
    downscale_reason_ = wrapped_label(dv, downscale_card_, "formDownscaleReason");
    auto* dh = new QHBoxLayout;
    dh->addStretch(1);
    QPushButton* keep = button(QStringLiteral("Keep original"), downscale_card_, "formKeepOriginal", true);
    QPushButton* use = button(QStringLiteral("Use this instead"), downscale_card_, "primaryBtn", false);
    keep->setMinimumHeight(34);
    use->setMinimumHeight(34);
    dh->addWidget(keep);
    dh->addWidget(use);
    dv->addLayout(dh);
    downscale_card_->hide();
    v->addWidget(downscale_card_);
    connect(keep, &QPushButton::clicked, this, &MissionForm::keep_original);
    connect(use, &QPushButton::clicked, this, &MissionForm::apply_downscale);

    v->addSpacing(kSectionGap);
    auto* tasks_head = new QHBoxLayout;
    tasks_head->addWidget(section_label(QStringLiteral("TASKS"), page));
    tasks_head->addStretch(1);
    suggest_btn_ = button(QString::fromUtf8(kSuggestTasks), page, "formSuggestTasks", false);
    suggest_btn_->setToolTip(
        QStringLiteral("Adds a few concrete steps for this mission to the list. Nothing already on it is changed or "
                       "removed."));
    tasks_head->addWidget(suggest_btn_);
    v->addLayout(tasks_head);
    connect(suggest_btn_, &QPushButton::clicked, this, &MissionForm::suggest_subtasks);
    no_new_note_ = plain(QString::fromUtf8(kNoNewTasks), page, "formNoNewTasks");
    no_new_note_->setWordWrap(true);
    no_new_note_->hide();
    v->addWidget(no_new_note_);

    task_list_ = new QListWidget(page);
    task_list_->setObjectName(QStringLiteral("formTaskList"));
    task_list_->setWordWrap(true);
    task_list_->setTextElideMode(Qt::ElideNone);
    task_list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    task_list_->setSelectionMode(QAbstractItemView::SingleSelection);
    task_list_->setContextMenuPolicy(Qt::CustomContextMenu);
    task_list_->installEventFilter(this);
    task_list_->viewport()->installEventFilter(this);
    v->addWidget(task_list_);
    controls::keep_fitted(task_list_, {.floor = kTaskListFloor});
    add_remove_menu(task_list_, QStringLiteral("Remove task"), [this] { remove_selected_task(); });

    auto* add_row = new QHBoxLayout;
    new_task_input_ = new QLineEdit(page);
    new_task_input_->setObjectName(QStringLiteral("formNewTask"));
    new_task_input_->setPlaceholderText(QStringLiteral("Add a task and press Enter\u2026"));
    add_row->addWidget(new_task_input_, 1);
    QPushButton* add = button(QStringLiteral("Add"), page, "formAddTask", true);
    add_row->addWidget(add);
    v->addLayout(add_row);
    connect(new_task_input_, &QLineEdit::returnPressed, this, &MissionForm::add_task_from_field);
    connect(add, &QPushButton::clicked, this, &MissionForm::add_task_from_field);
    v->addWidget(plain(QStringLiteral("To remove a task, select it and press Delete, or right-click it."), page,
                       "formHint"));

    v->addSpacing(kSectionGap);
    v->addWidget(section_label(QStringLiteral("DISTRACTIONS TO WATCH"), page));
    rules_list_ = new QListWidget(page);
    rules_list_->setObjectName(QStringLiteral("formRulesList"));
    rules_list_->setTextElideMode(Qt::ElideRight);
    rules_list_->setWordWrap(false);
    rules_list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rules_list_->setSelectionMode(QAbstractItemView::SingleSelection);
    rules_list_->setFocusPolicy(Qt::ClickFocus);
    rules_list_->setContextMenuPolicy(Qt::CustomContextMenu);
    rules_list_->installEventFilter(this);
    v->addWidget(rules_list_);
    controls::keep_fitted(rules_list_, {.floor = kRulesListFloor});
    add_remove_menu(rules_list_, QStringLiteral("Stop watching this"), [this] { remove_selected_distraction(); });

    auto* rule_row = new QHBoxLayout;
    new_distraction_input_ = new QLineEdit(page);
    new_distraction_input_->setObjectName(QStringLiteral("formNewDistraction"));
    new_distraction_input_->setPlaceholderText(
        QStringLiteral("A site or app to watch, e.g. https://www.youtube.com or a window title"));
    rule_row->addWidget(new_distraction_input_, 1);
    distraction_action_ = new QComboBox(page);
    distraction_action_->setObjectName(QStringLiteral("formDistractionAction"));
    distraction_action_->addItem(QStringLiteral("Nudge me"), QStringLiteral("nudge"));
    distraction_action_->addItem(QStringLiteral("Block it"), QStringLiteral("block"));
    distraction_action_->setToolTip(QString::fromUtf8(kRuleTip));
    rule_row->addWidget(distraction_action_);
    QPushButton* add_rule_btn = button(QStringLiteral("Add"), page, "formAddDistraction", true);
    rule_row->addWidget(add_rule_btn);
    v->addLayout(rule_row);
    connect(new_distraction_input_, &QLineEdit::returnPressed, this, &MissionForm::add_distraction_manual);
    connect(add_rule_btn, &QPushButton::clicked, this, &MissionForm::add_distraction_manual);
    v->addWidget(plain(QStringLiteral("To remove one, select it and press Delete, or right-click it."), page,
                       "formHint"));

    v->addSpacing(kMetaGap);
    meta_label_ = plain(meta_line(json::object()), page, "formMeta");
    meta_label_->setWordWrap(true);
    v->addWidget(meta_label_);
    v->addStretch(1);

    draw_tasks();
    draw_rules();
    return page;
}

QWidget* MissionForm::build_footer() {
    auto* footer = new QWidget(card_);
    footer->setObjectName(QStringLiteral("formFooter"));
    auto* h = new QHBoxLayout(footer);
    h->setContentsMargins(0, 4, 0, 0);
    h->setSpacing(10);
    skip_btn_ = button(QStringLiteral("Skip the mission"), footer, "formSkip", false);
    skip_btn_->setFlat(true);
    skip_btn_->setToolTip(QStringLiteral("Go straight to today's list. You can add a mission any time."));
    h->addWidget(skip_btn_, 0, Qt::AlignBottom);
    h->addStretch(1);
    back_btn_ = button(QStringLiteral("Back"), footer, "formBack", true);
    back_btn_->setFixedHeight(kButtonHeight);
    h->addWidget(back_btn_, 0, Qt::AlignBottom);

    auto* right = new QWidget(footer);
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->setSpacing(8);
    create_prompt_ = new QWidget(right);
    auto* pv = new QVBoxLayout(create_prompt_);
    pv->setContentsMargins(0, 0, 0, 0);
    pv->setSpacing(2);
    QLabel* prompt_title = plain(QStringLiteral("Create tasks"), create_prompt_, "formSectionLabel");
    pv->addWidget(prompt_title);
    pv->addWidget(plain(QStringLiteral("Write your own, or have some suggested from what you wrote."), create_prompt_,
                        "formHint"));
    rv->addWidget(create_prompt_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    write_btn_ = button(QStringLiteral("I'll write them myself"), right, "formWriteMyself", true);
    write_btn_->setFixedHeight(kButtonHeight);
    write_btn_->setToolTip(QStringLiteral("Straight to the task list, with no waiting. No AI call at all."));
    primary_btn_ = button(QString::fromUtf8(kSuggestForMe), right, "primaryBtn", false);
    primary_btn_->setFixedHeight(kButtonHeight);
    buttons->addWidget(write_btn_);
    buttons->addWidget(primary_btn_);
    rv->addLayout(buttons);
    h->addWidget(right, 0, Qt::AlignBottom);

    connect(skip_btn_, &QPushButton::clicked, this, &MissionForm::skip);
    connect(back_btn_, &QPushButton::clicked, this, &MissionForm::go_back);
    connect(write_btn_, &QPushButton::clicked, this, &MissionForm::write_tasks_myself);
    connect(primary_btn_, &QPushButton::clicked, this, [this] {
        if (current_step() == 0)
            suggest_for_me();
        else
            confirm();
    });
    return footer;
}

// -------------------------------------------------------------- steps, footer

void MissionForm::show_step(int index) {
    if (fit_stack_)
        fit_stack_->setCurrentIndex(index);
    else if (stacked_)
        stacked_->setCurrentIndex(index);
    update_footer();
}

void MissionForm::update_footer() {
    const int step = current_step();
    const Footer f = footer_for(step, flags_, parse_running_);
    skip_btn_->setVisible(f.skip);
    back_btn_->setVisible(f.back);
    create_prompt_->setVisible(f.create_prompt);
    write_btn_->setVisible(f.create_prompt);
    primary_btn_->setText(button_text(f.primary));
    sync_confirm_gate();
}

void MissionForm::sync_confirm_gate() {
    if (!primary_btn_) return;  // still being built
    const bool empty = !parsed_ || !tasks_ref().is_array() || tasks_ref().empty();
    const bool holds = gate_holds(state_, current_step(), empty);
    gate_holds_ = holds;
    needs_task_note_->setVisible(holds);
    if (holds) {
        if (primary_btn_->isEnabled()) {
            primary_btn_->setEnabled(false);
            gate_disabled_button_ = true;
        }
    } else if (gate_disabled_button_) {
        // Only a button the gate itself held: never one a running parse holds.
        gate_disabled_button_ = false;
        primary_btn_->setEnabled(true);
    }
}

// --------------------------------------------------------------- intent step

void MissionForm::update_count_line() {
    const QString line = count_line(intent_input_->toPlainText());
    example_label_->setVisible(line.isEmpty());
    count_label_->setVisible(!line.isEmpty());
    count_label_->setText(line);
}

void MissionForm::set_energy(int value) {
    // A slider set to its own value signals nothing, which ends the echo.
    if (energy_first_->value() != value) energy_first_->setValue(value);
    if (energy_review_->value() != value) energy_review_->setValue(value);
}

void MissionForm::follow_energy(int value) {
    const bool offered = smaller_version_offered(value);
    downscale_btn_->setVisible(offered);
    if (!offered) downscale_card_->hide();
}

void MissionForm::carry_energy() {
    if (parsed_) (*parsed_)["energy_level"] = energy_review_->value();
}

void MissionForm::take_carried() {
    if (!parsed_) return;
    (*parsed_)["tasks"] = fold_carried(tasks_ref(), carried_);
    carried_ = json::array();
}

void MissionForm::adopt_mission(json mission) {
    parsed_ = mission.is_object() ? std::move(mission) : json::object();
    ++mission_gen_;
    downscale_suggestion_.reset();
    downscale_card_->hide();
    carry_energy();
    take_carried();
    populate_review(*parsed_);
    show_step(1);
}

void MissionForm::suggest_for_me() {
    const QString text = intent_input_->toPlainText().trimmed();
    if (text.isEmpty()) return;
    primary_btn_->setEnabled(false);
    parse_running_ = true;
    primary_btn_->setText(button_text(QString::fromUtf8(kThinking)));
    source_text_ = text;
    const int gen = ++parse_gen_;
    try {
        if (!options_.ai_engine) throw std::runtime_error("no engine");
        json profile = options_.profile_store ? options_.profile_store->profile() : json();
        auto* worker = new ParseWorker(options_.ai_engine, text.toStdString(), std::move(profile),
                                       json(energy_first_->value()));
        connect(worker, &ParseWorker::parsed, this, [this, gen](const json& m) {
            if (gen != parse_gen_) return;  // overtaken: the person's edits stay
            on_parsed(m);
        });
        connect(worker, &ParseWorker::failed, this, [this, gen](const QString&) {
            if (gen != parse_gen_) return;
            on_parse_failed();
        });
        keep_worker_alive(worker);
        worker->start();
    } catch (const std::exception&) {
        log_caught("mission form: parse start");
        on_parse_failed();
    }
}

void MissionForm::on_parsed(const json& mission) {
    if (!mission.is_object()) {
        on_parse_failed();
        return;
    }
    parse_running_ = false;
    adopt_mission(mission);
    primary_btn_->setEnabled(true);
    update_footer();
}

void MissionForm::on_parse_failed() {
    parse_running_ = false;
    const QString text = source_text_.trimmed();
    json mission;
    try {
        if (options_.ai_engine) mission = options_.ai_engine->fallback_mission(text.toStdString());
    } catch (const std::exception&) {
        log_caught("mission form: rule-built mission");
        mission = nullptr;
    }
    if (!mission.is_object()) {
        mission = json::object();
        mission["main_goal"] = text.toStdString();
        mission["why"] = "";
        mission["tasks"] = json::array();
    }
    adopt_mission(std::move(mission));
    primary_btn_->setEnabled(true);
    update_footer();
}

void MissionForm::write_tasks_myself() {
    const QString text = intent_input_->toPlainText().trimmed();
    if (text.isEmpty() && !flags_.allow_skip) return;
    // A parse still out is overtaken: its answer is dropped when it comes.
    ++parse_gen_;
    if (parse_running_) {
        parse_running_ = false;
        primary_btn_->setEnabled(true);
    }
    source_text_ = text;
    adopt_mission(manual_mission(text));
    update_footer();
    new_task_input_->setFocus();
    reveal_add_row();
}

void MissionForm::go_back() {
    if (flags_.edit || flags_.planned) return;
    show_step(0);
}

void MissionForm::skip() {
    ++parse_gen_;
    if (parse_running_) {
        parse_running_ = false;
        primary_btn_->setEnabled(true);
        update_footer();
    }
    emit skipped();
}

// --------------------------------------------------------------- review step

void MissionForm::populate_review(const json& m) {
    mission_input_->setPlainText(QString::fromStdString(get_str(m, "main_goal")));
    why_input_->setPlainText(QString::fromStdString(get_str(m, "why")));
    const int energy = energy_of(m.value("energy_level", json(0)));
    set_energy(energy);
    energy_first_words_->setText(energy_text(energy));
    energy_review_words_->setText(energy_text(energy));
    tone_list_->setCurrentIndex(tone_index(m));
    follow_energy(energy);
    draw_tasks();
    draw_rules();
    meta_label_->setText(meta_line(m));
    sync_review_heading();
}

json& MissionForm::tasks_ref() {
    json& t = (*parsed_)["tasks"];
    if (!t.is_array()) t = json::array();
    return t;
}

json& MissionForm::rules_ref() {
    json& r = (*parsed_)["distraction_rules"];
    if (!r.is_array()) r = json::array();
    return r;
}

void MissionForm::draw_tasks() {
    no_new_note_->hide();
    task_list_->clear();
    const json tasks = parsed_ && parsed_->contains("tasks") && (*parsed_)["tasks"].is_array() ? (*parsed_)["tasks"]
                                                                                                 : json::array();
    if (tasks.empty()) {
        auto* item = new QListWidgetItem(QString::fromUtf8(kNoTasksRow), task_list_);
        item->setFlags(Qt::NoItemFlags);
    } else {
        int i = 0;
        for (const json& t : tasks) {
            auto* item = new QListWidgetItem(task_row_text(t), task_list_);
            item->setData(kIndexRole, i++);
        }
    }
    try {
        if (row_chrome_.width() < 0) row_chrome_ = task_row_chrome(task_list_);
        size_task_rows(task_list_, row_chrome_, &rows_width_);
    } catch (const std::exception&) {
        log_caught("mission form: row sizes");
    }
    fit_lists();
    refresh_plan_summary();
    sync_confirm_gate();
}

void MissionForm::draw_rules() {
    rules_list_->clear();
    const json rules = parsed_ && parsed_->contains("distraction_rules") && (*parsed_)["distraction_rules"].is_array()
                           ? (*parsed_)["distraction_rules"]
                           : json::array();
    if (rules.empty()) {
        auto* item = new QListWidgetItem(QString::fromUtf8(kNoRulesRow), rules_list_);
        item->setFlags(Qt::NoItemFlags);
    } else {
        int i = 0;
        for (const json& r : rules) {
            const QString line = rule_row_text(r);
            auto* item = new QListWidgetItem(line, rules_list_);
            item->setToolTip(surfaces::plain_tip(line));
            item->setData(kIndexRole, i++);
        }
    }
    fit_lists();
}

void MissionForm::fit_lists() {
    controls::fit_to_rows(task_list_, {.floor = kTaskListFloor});
    controls::fit_to_rows(rules_list_, {.floor = kRulesListFloor});
}

void MissionForm::reveal_add_row() {
    QPointer<MissionForm> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        try {
            QScrollArea* area = self->review_scroll_;
            for (QWidget* w = self->parentWidget(); !area && w; w = w->parentWidget())
                area = qobject_cast<QScrollArea*>(w);
            if (area && area->widget() && area->widget()->isAncestorOf(self->new_task_input_))
                area->ensureWidgetVisible(self->new_task_input_, 0, 60);
        } catch (const std::exception&) {
            log_caught("mission form: reveal add row");
        }
    });
}

void MissionForm::sync_review_heading() {
    if (flags_.planned) {
        review_heading_->setText(QString::fromUtf8(kHeadingPlanned));
        return;
    }
    review_heading_->setText(QString::fromUtf8(mission_input_->toPlainText().trimmed().isEmpty() ? kHeadingList
                                                                                                 : kHeadingMission));
}

void MissionForm::refresh_plan_summary() {
    if (!flags_.planned || !plan_goal_) return;
    const PlanSummary p =
        plan_summary(mission_input_->toPlainText(), why_input_->toPlainText(), parsed_ ? tasks_ref() : json::array());
    plan_goal_->setText(p.goal);
    const QString name = p.goal_empty ? QStringLiteral("formPlanGoalEmpty") : QStringLiteral("formPlanGoal");
    if (plan_goal_->objectName() != name) {
        plan_goal_->setObjectName(name);
        plan_goal_->style()->unpolish(plan_goal_);
        plan_goal_->style()->polish(plan_goal_);
    }
    plan_why_->setText(p.why);
    plan_why_->setVisible(!p.why.isEmpty());
    plan_tasks_->setText(p.tasks.join(QLatin1Char('\n')));
    plan_tasks_->setVisible(!p.tasks.isEmpty());
    plan_more_->setText(p.more);
    plan_more_->setVisible(!p.more.isEmpty());
}

void MissionForm::append_task(const json& task) {
    if (!task.is_object() || get_str(task, "title").empty()) return;
    const json copy = task;
    if (!parsed_) {
        if (!id_listed(carried_, copy)) carried_.push_back(copy);
        return;
    }
    if (id_listed(tasks_ref(), copy)) return;
    tasks_ref().push_back(copy);
    draw_tasks();
}

void MissionForm::add_task_from_field() {
    const QString text = new_task_input_->text().trimmed();
    if (text.isEmpty() || !parsed_) return;
    tasks_ref().push_back(json{{"title", text.toStdString()}});
    draw_tasks();
    new_task_input_->clear();
    reveal_add_row();
}

void MissionForm::remove_selected_task() {
    if (!parsed_) return;
    QListWidgetItem* item = task_list_->currentItem();
    if (!item || !item->isSelected() || !item->data(kIndexRole).isValid()) return;
    const int index = item->data(kIndexRole).toInt();
    json& tasks = tasks_ref();
    if (index < 0 || index >= static_cast<int>(tasks.size())) return;
    tasks.erase(tasks.begin() + index);
    draw_tasks();
}

void MissionForm::confirm() {
    if (!parsed_ || parsed_->empty()) return;
    if (gate_holds_) {
        sync_confirm_gate();
        return;
    }
    json& m = *parsed_;
    m["main_goal"] = mission_input_->toPlainText().trimmed().toStdString();
    m["why"] = why_input_->toPlainText().trimmed().toStdString();
    QString source = source_text_.trimmed();
    if (source.isEmpty()) source = QString::fromStdString(get_str(m, "source_text")).trimmed();
    m["source_text"] = source.toStdString();
    m["energy_level"] = energy_review_->value();
    QString tone = tone_list_->currentData().toString();
    if (tone.isEmpty()) tone = QStringLiteral("gentle");
    m["coaching_preferences"] = tone.toStdString();
    emit created(m);
}

// ------------------------------------------------ suggestions, smaller version

bool MissionForm::cloud_off(const QString& title) {
    std::string notice;
    try {
        ConfigManager* config = options_.ai_engine ? options_.ai_engine->config() : nullptr;
        notice = privacy::fully_local_notice(config);
    } catch (const std::exception&) {
        log_caught("mission form: fully local check");
        return false;
    }
    if (notice.empty()) return false;
    ui_.alert(this, title, controls::plain_html(QString::fromStdString(notice)));
    return true;
}

bool MissionForm::no_model_said() {
    bool serves = true;
    try {
        serves = !options_.ai_engine || options_.ai_engine->can_serve();
    } catch (const std::exception&) {
        log_caught("mission form: model check");
    }
    ConfigManager* config = options_.ai_engine ? options_.ai_engine->config() : nullptr;
    if (ai::model_setup(serves, config).ready()) return false;
    no_new_note_->setText(QString::fromUtf8(ai::NO_MODEL_SET_UP));
    no_new_note_->show();
    return true;
}

void MissionForm::suggest_subtasks() {
    const QString goal = mission_input_->toPlainText().trimmed();
    if (goal.isEmpty() || !parsed_) return;
    if (cloud_off(QString::fromUtf8(kSuggestTasks))) return;
    no_new_note_->hide();
    no_new_note_->setText(QString::fromUtf8(kNoNewTasks));
    if (no_model_said()) return;
    suggest_btn_->setEnabled(false);
    suggest_btn_->setText(button_text(QString::fromUtf8(kThinking)));
    std::vector<std::string> titles;
    for (const json& t : tasks_ref()) {
        const QString title = task_row_text(t).simplified();
        if (!title.isEmpty()) titles.push_back(title.toStdString());
    }
    const int gen = mission_gen_;
    try {
        auto* worker = new SplitWorker(options_.ai_engine, goal.toStdString(), json(energy_review_->value()),
                                       source_text_.toStdString(), std::move(titles));
        connect(worker, &SplitWorker::done, this, [this, gen](const json& answer) { on_split_done(answer, gen); });
        connect(worker, &SplitWorker::failed, this, [this](const QString&) {
            suggest_btn_->setEnabled(true);
            suggest_btn_->setText(button_text(QString::fromUtf8(kSuggestTasks)));
            no_new_note_->show();
        });
        keep_worker_alive(worker);
        worker->start();
    } catch (const std::exception&) {
        log_caught("mission form: suggestions start");
        suggest_btn_->setEnabled(true);
        suggest_btn_->setText(button_text(QString::fromUtf8(kSuggestTasks)));
        no_new_note_->show();
    }
}

void MissionForm::on_split_done(const json& answer, int gen) {
    suggest_btn_->setEnabled(true);
    suggest_btn_->setText(button_text(QString::fromUtf8(kSuggestTasks)));
    // Asked for a working mission that has since been replaced.
    if (gen != mission_gen_ || !parsed_) return;
    const json fresh = new_suggestions(tasks_ref(), answer);
    if (fresh.empty()) {
        no_new_note_->show();
        return;
    }
    for (const json& t : fresh) tasks_ref().push_back(t);
    draw_tasks();
}

void MissionForm::offer_downscale() {
    const QString goal = mission_input_->toPlainText().trimmed();
    if (goal.isEmpty() || !parsed_) return;
    if (cloud_off(QString::fromUtf8(kSmallerVersionTitle))) return;
    downscale_btn_->setEnabled(false);
    downscale_btn_->setText(button_text(QString::fromUtf8(kThinking)));
    const int gen = mission_gen_;
    const auto restore = [this] {
        downscale_btn_->setEnabled(true);
        downscale_btn_->setText(button_text(QString::fromUtf8(kSmallerVersion)));
    };
    try {
        auto* worker =
            new DownscaleWorker(options_.ai_engine, goal.toStdString(), json(energy_review_->value()), tasks_ref());
        connect(worker, &DownscaleWorker::done, this, [this, gen](const json& a) { on_downscale_done(a, gen); });
        connect(worker, &DownscaleWorker::failed, this, [restore](const QString&) { restore(); });
        keep_worker_alive(worker);
        worker->start();
    } catch (const std::exception&) {
        log_caught("mission form: smaller version start");
        restore();
    }
}

void MissionForm::on_downscale_done(const json& answer, int gen) {
    downscale_btn_->setEnabled(true);
    downscale_btn_->setText(button_text(QString::fromUtf8(kSmallerVersion)));
    if (gen != mission_gen_) return;
    const QString goal = QString::fromStdString(get_str(answer, "revised_goal")).trimmed();
    if (goal.isEmpty()) return;
    downscale_suggestion_ = answer;
    downscale_goal_->setText(goal);
    const QString reason = QString::fromStdString(get_str(answer, "reasoning")).trimmed();
    downscale_reason_->setText(reason);
    downscale_reason_->setVisible(!reason.isEmpty());
    downscale_card_->show();
}

void MissionForm::keep_original() { downscale_card_->hide(); }

void MissionForm::apply_downscale() {
    if (downscale_suggestion_ && parsed_) {
        const json& a = *downscale_suggestion_;
        const std::string goal = get_str(a, "revised_goal");
        mission_input_->setPlainText(QString::fromStdString(goal));
        (*parsed_)["main_goal"] = goal;
        const json revised = a.value("revised_tasks", json::array());
        if (revised.is_array() && !revised.empty()) {
            (*parsed_)["tasks"] = revised;
            draw_tasks();
        }
    }
    downscale_card_->hide();
}

// --------------------------------------------------------- distraction rules

void MissionForm::add_distraction_manual() {
    if (!parsed_) return;
    const QString text = new_distraction_input_->text().trimmed();
    if (text.isEmpty()) return;
    QString action = distraction_action_->currentData().toString();
    if (action.isEmpty()) action = QStringLiteral("nudge");
    const json rule = distraction_rule(text, action);
    if (get_str(rule, "pattern").empty()) return;
    rules_ref() = add_rule(rules_ref(), rule);
    draw_rules();
    new_distraction_input_->clear();
    new_distraction_input_->setFocus();
}

void MissionForm::remove_selected_distraction() {
    if (!parsed_) return;
    QListWidgetItem* item = rules_list_->currentItem();
    if (!item || !item->isSelected() || !item->data(kIndexRole).isValid()) return;
    const int index = item->data(kIndexRole).toInt();
    json& rules = rules_ref();
    if (index < 0 || index >= static_cast<int>(rules.size())) return;
    rules.erase(rules.begin() + index);
    draw_rules();
}

bool MissionForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            if (watched == task_list_) {
                remove_selected_task();
                return true;
            }
            if (watched == rules_list_) {
                remove_selected_distraction();
                return true;
            }
        }
    } else if (task_list_ && watched == task_list_ &&
               (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange ||
                event->type() == QEvent::Polish)) {
        // The rows' padding and font come from the sheets around the list,
        // which can change after the rows were sized (the form put in its
        // window): sized again, or a long task's second line is cut off.
        if (!rows_resize_queued_) {
            rows_resize_queued_ = true;
            QTimer::singleShot(0, this, [this] {
                rows_resize_queued_ = false;
                if (!task_list_) return;
                try {
                    row_chrome_ = task_row_chrome(task_list_);
                    size_task_rows(task_list_, row_chrome_, &rows_width_);
                } catch (const std::exception&) {
                    log_caught("mission form: row sizes");
                }
                fit_lists();
            });
        }
    } else if (event->type() == QEvent::Resize && task_list_ && watched == task_list_->viewport()) {
        if (task_list_->viewport()->width() != rows_width_) {
            try {
                if (row_chrome_.width() < 0) row_chrome_ = task_row_chrome(task_list_);
                size_task_rows(task_list_, row_chrome_, &rows_width_);
            } catch (const std::exception&) {
                log_caught("mission form: row sizes");
            }
            fit_lists();
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orvane::gui::daily_mission
