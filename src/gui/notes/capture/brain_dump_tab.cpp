#include "gui/notes/capture/brain_dump_tab.h"

#include "ai/model_setup.h"
#include "ai/topic_assigner.h"

#include <utility>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <map>
#include <typeinfo>

#include "ai/capture_engine.h"
#include "ai/one_shot_worker.h"
#include "core/config_manager.h"
#include "core/handover.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "data/brain_dump_store.h"
#include "data/dictation_history.h"
#include "dictation/dictation_turns.h"
#include "dictation/microphones.h"
#include "dictation/speech_worker.h"
#include "gui/notes/capture/capture_answers.h"
#include "gui/notes/capture/capture_helpers.h"
#include "gui/notes/capture/capture_road.h"
#include "gui/notes/capture/month_grid.h"
#include "gui/toolkit/controls/elided_label.h"
#include "gui/toolkit/controls/empty_state.h"
#include "gui/toolkit/controls/flow_layout.h"
#include "gui/toolkit/controls/sizing.h"
#include "gui/window_api/page_links.h"
#include "gui/anywhere/speech/mic_pulser.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::capture {

namespace {

constexpr char kMicRestColor[] = "#9aa3b2";
constexpr char kTagText[] = "#11151c";
constexpr int kTopicChipWidth = 150;

using surfaces::plain_label;
using surfaces::plain_tip;

// The capture box: Enter captures, Shift+Enter starts a new line.
class CaptureBox final : public QPlainTextEdit {
public:
    std::function<void()> on_enter;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & Qt::ShiftModifier) &&
            on_enter) {
            e->accept();
            on_enter();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
};

// A capture's card: a double-click asks for the capture's editor.
class CardFrame final : public QFrame {
public:
    std::function<void()> on_double_click;

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (on_double_click) on_double_click();
        QFrame::mouseDoubleClickEvent(e);
    }
};

struct ShowChoice {
    const char* label;
    const char* value;
};
constexpr ShowChoice kShowChoices[] = {
    {"All open", "open"}, {"Tasks", "task"}, {"Reminders", "reminder"}, {"Ideas", "idea"},
    {"Notes", "note"},    {"Questions", "question"}, {"Done", "done"},  {"Archived", "archived"},
};

const char* category_key(const std::string& category) {
    for (const char* known : {"task", "reminder", "idea", "question"})
        if (category == known) return known;
    return "note";
}

QString cards_qss() {
    QString qss = QStringLiteral(
                      "QFrame#captureCard { background: %1; border: 1px solid %2; border-radius: 10px; }"
                      "QLabel#captureCategory { color: %3; border-radius: 6px; padding: 1px 7px; font-size: 10px;"
                      " font-weight: 800; background: #9aa3b2; }"
                      "QLabel#captureTopic { color: %4; border: 1px solid %5; border-radius: 6px; padding: 0px 6px;"
                      " font-size: 11px; }"
                      "QLabel#capturePinned { color: %6; font-size: 10px; font-weight: 800; }"
                      "QLabel#captureWhen { color: #F2C230; font-size: 11px; font-weight: 600; }"
                      "QLabel#captureAlarm { color: #F2C230; border: 1px solid rgba(242, 194, 48, 0.5);"
                      " border-radius: 6px; padding: 0px 6px; font-size: 11px; }"
                      "QPushButton#captureMenu { background: transparent; color: %7; border: none; border-radius: 6px;"
                      " font-size: 16px; padding: 0px; min-width: 0px; }"
                      "QPushButton#captureMenu:hover { background: %8; color: %9; }"
                      "QLabel#captureText { color: %9; font-size: 13px; }")
                      .arg(color("bg.card"), color("border.subtle"), QString::fromLatin1(kTagText),
                           color("text.brand-soft"), color("border.brand"), color("text.brand"), color("text.muted"),
                           color("panel.row-hover"), color("text.primary"));
    qss += QStringLiteral("QLabel#captureAge { color: %1; font-size: 11px; }").arg(color("text.faint"));
    for (const char* c : {"task", "reminder", "idea", "question"})
        qss += QStringLiteral("QLabel#captureCategory[category=\"%1\"] { background: %2; }")
                   .arg(QLatin1String(c), category_color(c));
    return qss;
}

QString captures_word(int n) { return n == 1 ? QStringLiteral("capture") : QStringLiteral("captures"); }

}  // namespace

QString category_color(const std::string& category) {
    if (category == "task") return QStringLiteral("#18C8C8");
    if (category == "reminder") return QStringLiteral("#F2C230");
    if (category == "idea") return QStringLiteral("#9D7BFF");
    if (category == "question") return QStringLiteral("#3DDC97");
    return QStringLiteral("#9aa3b2");
}

QString archive_days_label(int days) {
    if (days <= 0) return QStringLiteral("Never");
    if (days == 1) return QStringLiteral("1 day");
    return QStringLiteral("%1 days").arg(days);
}

BrainDumpTab::BrainDumpTab(controls::UiPorts& ui, TabServices services, QWidget* parent)
    : QWidget(parent), ui_(ui), s_(std::move(services)) {
    require_hop(s_.run_on_main, "the Brain Dump tab");
    setObjectName(QStringLiteral("brainDumpTab"));
    // The ages move on by themselves; only while the tab is on screen.
    age_timer_ = new QTimer(this);
    age_timer_->setInterval(kAgeRefreshMs);
    connect(age_timer_, &QTimer::timeout, this, &BrainDumpTab::refresh_ages);
    build();
    if (s_.store) {
        connect(s_.store, &BrainDumpStore::items_cleared, this, &BrainDumpTab::refresh);
        connect(s_.store, &BrainDumpStore::item_added, this, [this](const json&) { refresh(); });
        connect(s_.store, &BrainDumpStore::item_updated, this, [this](const json&) { refresh(); });
        connect(s_.store, &BrainDumpStore::item_removed, this, [this](const QString&) { refresh(); });
    }
    set_view(QStringLiteral("list"));
}

BrainDumpTab::~BrainDumpTab() {
    // A recording still running is told to stop emitting; the program's
    // worker set keeps its thread until it ends.
    if (worker_) worker_->cancel();
}

// ----------------------------------------------------------------- layout

void BrainDumpTab::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("brainDumpPageScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("brainDumpPage"));
    scroll->setWidget(page);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(14);

    // 1. The header row: the intro, and the sync status line on the right.
    auto* intro = plain_label(QString::fromUtf8(kIntroText), page);
    intro->setWordWrap(true);
    theme::palettes::set_stylesheet(intro, QStringLiteral("color: %1; font-size: 13px;").arg(color("text.secondary")));
    auto* header = new QHBoxLayout;
    header->addWidget(intro, 1);
    header->addSpacing(56);
    if (QWidget* line = s_.sync_line) {
        line->setParent(page);
        header->addWidget(line, 0, Qt::AlignTop | Qt::AlignRight);
    }
    col->addLayout(header);

    // 2. The capture row.
    auto* row = new QHBoxLayout;
    row->setSpacing(theme::SPACE_2);
    auto* box = new CaptureBox;
    box->on_enter = [this] { capture(); };
    input_ = box;
    input_->setObjectName(QString::fromLatin1(dashboard::kBrainDumpInputName));
    input_->setPlaceholderText(QString::fromUtf8(kCapturePlaceholder));
    input_->setFixedHeight(80);
    input_->setTabChangesFocus(true);
    row->addWidget(input_, 1);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(theme::SPACE_1);
    const int button_h = (80 - theme::SPACE_1) / 2;
    mic_btn_ = new QPushButton(page);
    mic_btn_->setObjectName(QStringLiteral("brainDumpMic"));
    mic_btn_->setCheckable(true);
    mic_btn_->setIcon(speech::icon_mic(QString::fromLatin1(kMicRestColor)));
    mic_btn_->setIconSize(QSize(18, 18));
    mic_btn_->setToolTip(QStringLiteral("Speak your thought and Orvane transcribes it for you to review."));
    mic_btn_->setAccessibleName(QStringLiteral("Speak a capture"));
    mic_btn_->setProperty("secondary", true);
    mic_btn_->setFixedSize(120, button_h);
    connect(mic_btn_, &QPushButton::toggled, this, &BrainDumpTab::toggle_mic);
    capture_btn_ = new QPushButton(QStringLiteral("Capture"), page);
    capture_btn_->setObjectName(QStringLiteral("brainDumpCapture"));
    capture_btn_->setFixedSize(120, button_h);
    connect(capture_btn_, &QPushButton::clicked, this, &BrainDumpTab::capture);
    buttons->addWidget(mic_btn_);
    buttons->addWidget(capture_btn_);
    row->addLayout(buttons);
    col->addLayout(row);

    // 3. The status line.
    status_ = plain_label({}, page);
    status_->setObjectName(QStringLiteral("brainDumpStatus"));
    theme::palettes::set_stylesheet(status_, QStringLiteral("color: %1; font-size: 12px;").arg(color("text.muted")));
    col->addWidget(status_);
    // No model to spot reminders: said once a capture could not be looked at.
    reminder_no_model_ = plain_label(QString::fromUtf8(kReminderNoModel) + QString::fromUtf8(ai::NO_MODEL_SET_UP), page);
    reminder_no_model_->setObjectName(QStringLiteral("brainDumpReminderNoModel"));
    reminder_no_model_->setWordWrap(true);
    theme::palettes::set_stylesheet(reminder_no_model_,
                                    QStringLiteral("color: %1; font-size: 12px;").arg(color("text.muted")));
    reminder_no_model_->hide();
    col->addWidget(reminder_no_model_);

    // 4. Filters; 5. topics; 6. the month view.
    col->addWidget(build_filter_row());
    topic_row_ = new QWidget(page);
    topic_row_->setObjectName(QStringLiteral("brainDumpTopics"));
    topic_flow_ = new controls::FlowLayout(topic_row_, 0, 6, 6);
    theme::palettes::set_stylesheet(
        topic_row_, QStringLiteral("QPushButton#topicChip { background: %1; color: %2; border: 1px solid %3;"
                                   " border-radius: 12px; padding: 4px 12px; }"
                                   "QPushButton#topicChip:checked { background: %4; color: %5; border-color: %4; }")
                        .arg(color("panel.row"), color("text.secondary"), color("border.default"),
                             color("brand.teal"), color("text.on-brand")));
    topic_row_->hide();
    col->addWidget(topic_row_);
    try {
        calendar_ = new MonthGrid(page);
        calendar_->setObjectName(QStringLiteral("brainDumpCalendar"));
        calendar_->setMinimumHeight(360);
        connect(calendar_, &MonthGrid::day_selected, this, &BrainDumpTab::on_day_selected);
        col->addWidget(calendar_);
    } catch (const std::exception& e) {
        log::warningf("brain dump: calendar skipped: %s", std::string(typeid(e).name()));
        calendar_ = nullptr;
    }

    // 7. The heading; 8. the bulk bar; 9. the day chip; 10. the cards.
    col->addWidget(build_heading());
    col->addWidget(build_bulk_bar());
    col->addWidget(build_day_chip(), 0, Qt::AlignLeft);
    auto* list = new QWidget(page);
    list->setObjectName(QStringLiteral("brainDumpList"));
    // Every card's look in one sheet on the list: a repaint builds its
    // cards without parsing a sheet for each label.
    theme::palettes::set_stylesheet(list, cards_qss());
    cards_ = new QVBoxLayout(list);
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(theme::SPACE_2);
    col->addWidget(list);
    col->addStretch(1);
}

QWidget* BrainDumpTab::build_filter_row() {
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("brainDumpFilters"));
    auto* flow = new controls::FlowLayout(holder, 0, 10, 8);

    search_ = new QLineEdit(holder);
    search_->setObjectName(QString::fromLatin1(dashboard::kBrainDumpSearchName));
    search_->setPlaceholderText(QStringLiteral("Search captures\u2026  (e.g. \"email\", \"draft\", \"Friday\")"));
    search_->setClearButtonEnabled(true);
    search_->setMinimumWidth(240);
    connect(search_, &QLineEdit::textChanged, this, [this] { reset_page(); });
    flow->addWidget(search_);

    auto* show = new QWidget(holder);
    auto* show_row = new QHBoxLayout(show);
    show_row->setContentsMargins(0, 0, 0, 0);
    show_row->setSpacing(6);
    show_row->addWidget(plain_label(QStringLiteral("Show:"), show));
    filter_ = new QComboBox(show);
    filter_->setObjectName(QStringLiteral("brainDumpFilter"));
    for (const ShowChoice& c : kShowChoices)
        filter_->addItem(QString::fromLatin1(c.label), QString::fromLatin1(c.value));
    connect(filter_, &QComboBox::currentIndexChanged, this, [this] { reset_page(); });
    show_row->addWidget(filter_);
    flow->addWidget(show);

    auto* views = new QWidget(holder);
    auto* views_row = new QHBoxLayout(views);
    views_row->setContentsMargins(0, 0, 0, 0);
    views_row->setSpacing(0);
    list_btn_ = new QPushButton(QStringLiteral("List"), views);
    list_btn_->setObjectName(QStringLiteral("brainDumpListView"));
    list_btn_->setToolTip(QStringLiteral("Every capture the filters leave, newest first."));
    calendar_btn_ = new QPushButton(QStringLiteral("Calendar"), views);
    calendar_btn_->setObjectName(QStringLiteral("brainDumpCalendarView"));
    calendar_btn_->setToolTip(
        QStringLiteral("The month, with how many captures landed on each day.  Click a day to see just that day."));
    auto* group = new QButtonGroup(views);
    group->setExclusive(true);
    for (auto* b : {list_btn_, calendar_btn_}) {
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        group->addButton(b);
        views_row->addWidget(b);
    }
    const QString seg = QStringLiteral(
                            "QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 6px 14px; }"
                            "QPushButton:checked { background: %4; color: %5; border-color: %4; }")
                            .arg(color("panel.row"), color("text.secondary"), color("border.default"),
                                 color("brand.teal"), color("text.on-brand"));
    theme::palettes::set_stylesheet(views, seg);
    connect(list_btn_, &QPushButton::clicked, this, [this] { set_view(QStringLiteral("list")); });
    connect(calendar_btn_, &QPushButton::clicked, this, [this] { set_view(QStringLiteral("calendar")); });
    flow->addWidget(views);

    auto* archive = new QWidget(holder);
    auto* archive_row = new QHBoxLayout(archive);
    archive_row->setContentsMargins(0, 0, 0, 0);
    archive_row->setSpacing(6);
    archive_row->addWidget(plain_label(QStringLiteral("Auto-archive after:"), archive));
    int stored = 30;
    try {
        if (s_.config) stored = settings::brain_dump_auto_archive_days.get(*s_.config);
    } catch (...) {
        stored = 30;
    }
    archive_ = controls::choice_combo(kArchiveChoices, stored, archive_days_label, archive);
    archive_->setObjectName(QStringLiteral("brainDumpArchiveDays"));
    archive_->setToolTip(QStringLiteral(
        "Open, unpinned captures older than this get tidied into the Archive at next launch.  Set to Never to keep "
        "everything.  Pinned items are always kept."));
    connect(archive_, &QComboBox::activated, this,
            [this](int index) { on_archive_days_changed(archive_->itemData(index).toInt()); });
    archive_row->addWidget(archive_);
    flow->addWidget(archive);
    return holder;
}

QWidget* BrainDumpTab::build_heading() {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 6, 0, 0);
    auto* title = plain_label(QStringLiteral("Captures"), holder);
    theme::palettes::set_stylesheet(title, QStringLiteral("color: %1; font-size: %2px; font-weight: %3;")
                                               .arg(color("text.primary"))
                                               .arg(theme::TYPE_H3.size)
                                               .arg(theme::TYPE_H3.weight));
    row->addWidget(title);
    row->addStretch(1);
    edit_btn_ = new QPushButton(QStringLiteral("\u270e  Edit"), holder);
    edit_btn_->setObjectName(QStringLiteral("brainDumpEdit"));
    edit_btn_->setToolTip(QStringLiteral("Edit mode: tick several captures to delete / mark done / archive them at once."));
    edit_btn_->setProperty("secondary", true);
    edit_btn_->setCursor(Qt::PointingHandCursor);
    controls::fit_button(edit_btn_);
    connect(edit_btn_, &QPushButton::clicked, this, [this] { set_select_mode(!select_mode_); });
    row->addWidget(edit_btn_);
    return holder;
}

QWidget* BrainDumpTab::build_bulk_bar() {
    bulk_bar_ = new QWidget;
    bulk_bar_->setObjectName(QStringLiteral("brainDumpBulkBar"));
    auto* row = new QHBoxLayout(bulk_bar_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::SPACE_2);
    bulk_label_ = plain_label(QStringLiteral("0 selected"), bulk_bar_);
    theme::palettes::set_stylesheet(bulk_label_, QStringLiteral("color: %1;").arg(color("text.secondary")));
    row->addWidget(bulk_label_);
    row->addStretch(1);
    struct Flat {
        const char* text;
        const char* action;
        const char* hover;
    };
    const Flat flats[] = {{"Select all", "select_all", "#F5F7FA"},
                          {"\u2713 Done", "done", "#3DDC97"},
                          {"Archive", "archive", "#F5F7FA"},
                          {"Delete", "delete", "#FF6B6B"}};
    for (const Flat& f : flats) {
        auto* b = new QPushButton(QString::fromUtf8(f.text), bulk_bar_);
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setObjectName(QStringLiteral("bulk_") + QLatin1String(f.action));
        theme::palettes::set_stylesheet(b, QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                                          " padding: 4px 8px; }"
                                                          "QPushButton:hover { color: %2; }")
                                               .arg(color("text.muted"), QString::fromLatin1(f.hover)));
        const QString action = QString::fromLatin1(f.action);
        connect(b, &QPushButton::clicked, this, [this, action] {
            if (action == QLatin1String("select_all")) {
                select_all_visible();
                return;
            }
            if (s_.actions.bulk_act) s_.actions.bulk_act(action);
        });
        row->addWidget(b);
    }
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), bulk_bar_);
    cancel->setObjectName(QStringLiteral("bulk_cancel"));
    cancel->setProperty("secondary", true);
    connect(cancel, &QPushButton::clicked, this, [this] { set_select_mode(false); });
    row->addWidget(cancel);
    bulk_bar_->hide();
    return bulk_bar_;
}

QWidget* BrainDumpTab::build_day_chip() {
    day_chip_ = new QFrame;
    day_chip_->setObjectName(QStringLiteral("brainDumpDayChip"));
    auto* row = new QHBoxLayout(day_chip_);
    row->setContentsMargins(12, 4, 6, 4);
    day_chip_label_ = plain_label({}, day_chip_);
    row->addWidget(day_chip_label_);
    auto* clear = new QPushButton(QStringLiteral("Clear"), day_chip_);
    clear->setObjectName(QStringLiteral("brainDumpDayClear"));
    clear->setToolTip(QStringLiteral("Show the whole month again."));
    clear->setFlat(true);
    clear->setCursor(Qt::PointingHandCursor);
    connect(clear, &QPushButton::clicked, this, [this] { on_day_selected(QDate()); });
    row->addWidget(clear);
    day_chip_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    theme::palettes::set_stylesheet(day_chip_, QStringLiteral("QFrame#brainDumpDayChip { background: %1; border: 1px"
                                                              " solid %2; border-radius: 14px; }"
                                                              "QLabel { color: %3; }"
                                                              "QPushButton { color: %4; background: transparent;"
                                                              " border: none; padding: 2px 8px; min-width: 0px; }"
                                                              "QPushButton:hover { color: %3; }")
                                                   .arg(color("panel.row"), color("border.brand"),
                                                        color("text.primary"), color("text.brand")));
    day_chip_->hide();
    return day_chip_;
}

// ---------------------------------------------------------------- capture

void BrainDumpTab::set_status(const QString& text) { status_->setText(text); }

void BrainDumpTab::capture() {
    if (!s_.store) return;
    const QString text = input_->toPlainText().trimmed();
    if (text.isEmpty()) return;
    const BrainDumpItem item = s_.store->add(text.toStdString(), BRAIN_DUMP_DEFAULT_CATEGORY);
    log::infof("brain dump: captured %s (%d chars)", item.id, static_cast<int>(text.size()));
    input_->clear();
    set_status(QString::fromUtf8(kCategorizing));
    try {
        if (s_.actions.schedule_topics) s_.actions.schedule_topics();
    } catch (...) {
        // The naming pass comes round again on its own.
    }
    try {
        ui_.play_sound("subtle_chime", s_.config);
    } catch (...) {
        // Silence is fine.
    }
    try {
        if (s_.detect_reminder) reminder_no_model_->setVisible(!s_.detect_reminder(text, item.id));
    } catch (...) {
        // The capture is saved; a reminder can still be set from its card.
    }
    std::shared_ptr<ai::CaptureEngine> engine;
    try {
        if (s_.engine) engine = s_.engine();
    } catch (...) {
        engine.reset();
    }
    if (!engine) {
        set_status(QString::fromUtf8(kCaptured));
        return;
    }
    const QPointer<BrainDumpTab> self(this);
    start_named("brain-dump-categorize", [engine, words = text.toStdString(), id = item.id, self,
                                          run_on_main = s_.run_on_main] {
        std::optional<json> answer = ask_category(*engine, words);
        post(run_on_main, [self, id, answer] {
            if (self) self->apply_category_answer(id, answer);
        });
    });
}

void BrainDumpTab::apply_category_answer(const std::string& id, const std::optional<json>& answer) {
    if (!answer || !answer->is_object()) {
        set_status(QString::fromUtf8(kCaptured));
        return;
    }
    const std::string category = answer_category(*answer);
    try {
        // A capture deleted meanwhile is not made again.
        if (s_.store) apply_category(*s_.store, id, *answer);
    } catch (const std::exception& e) {
        log::infof("brain dump: category not written (%s)", std::string(typeid(e).name()));
    }
    set_status(QStringLiteral("Captured as %1.").arg(str(category)));
}

// ------------------------------------------------------------------ voice

void BrainDumpTab::toggle_mic(bool on) {
    if (on) start_listening();
    else stop_listening();
}

void BrainDumpTab::start_listening() {
    // The last recording is still being written up: nothing new starts.
    if (worker_ && dictation::still_finishing(worker_.data())) return;
    dictation::SpeechWorker* worker = nullptr;
    try {
        if (s_.make_speech_worker) {
            worker = s_.make_speech_worker();
        } else {
            dictation::SpeechOptions o;
            o.device_index = dictation::resolve_input_device(s_.config);
            o.config = s_.config;
            o.emit_partials = true;
            if (s_.speech) o.services = s_.speech();
            worker = new dictation::SpeechWorker(o);
        }
    } catch (const std::exception& e) {
        log::warningf("Voice input: %s (%s)", std::string("start"), std::string(typeid(e).name()));
        worker = nullptr;
    }
    if (!worker) {
        set_status(QString::fromUtf8(kVoiceUnavailable));
        reset_mic_ui();
        return;
    }
    const QString typed = input_->toPlainText();
    QString kept = typed;
    while (!kept.isEmpty() && kept.back().isSpace()) kept.chop(1);
    pre_mic_text_ = kept.isEmpty() ? QString() : kept + QLatin1Char(' ');
    set_status(QString::fromUtf8(kListening));
    connect(worker, &dictation::SpeechWorker::text_ready, this, &BrainDumpTab::on_speech_result);
    connect(worker, &dictation::SpeechWorker::partial_text, this, &BrainDumpTab::on_speech_partial);
    connect(worker, &dictation::SpeechWorker::error_occurred, this, &BrainDumpTab::on_speech_error);
    connect(worker, &QThread::finished, this, &BrainDumpTab::reset_mic_ui);
    try {
        pulser_ = new speech::MicPulser(mic_btn_, worker, speech::icon_mic(QString::fromLatin1(kMicRestColor)),
                                        mic_btn_->styleSheet());
    } catch (const std::exception& e) {
        log::infof("brain dump: mic pulser skipped (%s)", std::string(typeid(e).name()));
    }
    worker_ = worker;
    ai::live_workers().start(worker);
}

void BrainDumpTab::stop_listening() {
    try {
        if (worker_) worker_->stop_recording();
    } catch (...) {
        // Nothing to stop.
    }
}

void BrainDumpTab::on_speech_partial(const QString& text) {
    if (text.trimmed().isEmpty()) return;
    input_->setPlainText(pre_mic_text_ + text.trimmed());
}

void BrainDumpTab::on_speech_result(const QString& text) {
    try {
        if (s_.speech) s_.speech().keep(text.toStdString());
    } catch (...) {
        // The words are still in the box.
    }
    const QString words = text.trimmed();
    if (!words.isEmpty()) {
        input_->setPlainText(pre_mic_text_ + words);
        input_->moveCursor(QTextCursor::End);
        input_->setFocus(Qt::OtherFocusReason);
        set_status(QString::fromUtf8(kReview));
    } else {
        set_status(QString::fromUtf8(kDidntCatch));
    }
    reset_mic_ui();
}

void BrainDumpTab::on_speech_error(const QString& error) {
    QString shown = error;
    if (shown.startsWith(QLatin1String(dictation::kSoftMissMarker))) {
        shown = shown.mid(static_cast<int>(std::char_traits<char>::length(dictation::kSoftMissMarker))).trimmed();
        if (shown.isEmpty()) shown = QString::fromUtf8(kDidntCatch);
    }
    set_status(shown.left(kStatusChars));
    reset_mic_ui();
}

void BrainDumpTab::reset_mic_ui() {
    if (!mic_btn_) return;
    const QSignalBlocker block(mic_btn_);
    mic_btn_->setChecked(false);
}

// ------------------------------------------------------------------- list

void BrainDumpTab::set_view(const QString& view) {
    view_ = view == QLatin1String("calendar") ? QStringLiteral("calendar") : QStringLiteral("list");
    const bool calendar = view_ == QLatin1String("calendar");
    list_btn_->setChecked(!calendar);
    calendar_btn_->setChecked(calendar);
    if (calendar_) calendar_->setVisible(calendar);
    if (!calendar) {
        day_ = QDate();
        if (calendar_) calendar_->set_selected(QDate(), false);
    }
    reset_page();
}

void BrainDumpTab::on_day_selected(const QDate& day) {
    day_ = day.isValid() ? day : QDate();
    if (day_.isValid() && view_ != QLatin1String("calendar")) {
        set_view(QStringLiteral("calendar"));
        return;
    }
    if (!day_.isValid() && calendar_ && calendar_->selected().isValid()) calendar_->set_selected(QDate(), false);
    reset_page();
}

void BrainDumpTab::set_topic(const QString& topic) {
    topic_ = topic.trimmed();
    reset_page();
}

void BrainDumpTab::show_earlier() {
    built_ = built() + BRAIN_DUMP_PAGE;
    refresh();
}

void BrainDumpTab::reset_page() {
    built_.reset();
    refresh();
}

void BrainDumpTab::on_archive_days_changed(int days) {
    try {
        if (s_.config) settings::brain_dump_auto_archive_days.set(*s_.config, days);
    } catch (...) {
        // Kept for this run only.
    }
}

void BrainDumpTab::set_select_mode(bool on) {
    select_mode_ = on;
    if (!on) selected_.clear();
    edit_btn_->setText(on ? QStringLiteral("Done") : QStringLiteral("\u270e  Edit"));
    controls::fit_button(edit_btn_);
    bulk_bar_->setVisible(on);
    update_bulk_label();
    refresh();
}

void BrainDumpTab::toggle_selected(const std::string& id, bool on) {
    if (on) selected_.insert(id);
    else selected_.erase(id);
    update_bulk_label();
}

void BrainDumpTab::select_all_visible() {
    for (const std::string& id : visible_ids_) selected_.insert(id);
    update_bulk_label();
    refresh();
}

void BrainDumpTab::update_bulk_label() {
    if (bulk_label_) bulk_label_->setText(QStringLiteral("%1 selected").arg(selected_.size()));
}

QFrame* BrainDumpTab::card_for(const std::string& id) const {
    for (int i = 0; i < cards_->count(); ++i)
        if (auto* card = qobject_cast<QFrame*>(cards_->itemAt(i)->widget()))
            if (card->property("capture_id").toString().toStdString() == id) return card;
    return nullptr;
}

void BrainDumpTab::refresh_ages() {
    for (QLabel* a : findChildren<QLabel*>(QStringLiteral("captureAge"))) {
        const QVariant at = a->property("created_at");
        if (!at.isValid()) continue;
        const QString age = QString::fromStdString(relative_time(at.toDouble()));
        if (!age.isEmpty() && age != a->text()) a->setText(age);
    }
}

void BrainDumpTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh_ages();
    age_timer_->start();
}

void BrainDumpTab::hideEvent(QHideEvent* event) {
    age_timer_->stop();
    QWidget::hideEvent(event);
}

BrainDumpTab::RefreshHold::RefreshHold(BrainDumpTab& tab) : tab_(&tab) { ++tab.holds_; }

BrainDumpTab::RefreshHold::~RefreshHold() {
    if (!tab_ || --tab_->holds_ > 0) return;
    if (std::exchange(tab_->refresh_waiting_, false)) tab_->refresh();
}

void BrainDumpTab::refresh() {
    if (holds_ > 0) {
        refresh_waiting_ = true;
        return;
    }
    if (!cards_) return;
    while (QLayoutItem* it = cards_->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete it;
    }
    earlier_ = nullptr;
    visible_ids_.clear();
    if (!s_.store) {
        refresh_day_chip(0);
        return;
    }
    const std::string show = filter_->currentData().toString().toStdString();
    std::vector<BrainDumpItem> items;
    if (show == "open" || show.empty()) items = s_.store->all(std::string(CAPTURE_OPEN));
    else if (show == CAPTURE_DONE || show == CAPTURE_ARCHIVED) items = s_.store->all(show);
    else items = s_.store->by_category(show, std::string(CAPTURE_OPEN));

    const QString query = search_->text().trimmed().toLower();
    if (!query.isEmpty())
        std::erase_if(items, [&](const BrainDumpItem& c) { return !str(c.content).toLower().contains(query); });
    refresh_topics(items);
    items = ai::filter_by_topic(items, topic_.toStdString());
    if (calendar_) calendar_->set_items(items);
    const bool calendar_day = view_ == QLatin1String("calendar") && day_.isValid();
    if (calendar_day)
        std::erase_if(items, [&](const BrainDumpItem& c) { return local_day(c.created_at) != day_; });
    refresh_day_chip(static_cast<int>(items.size()));
    std::stable_sort(items.begin(), items.end(), [](const BrainDumpItem& a, const BrainDumpItem& b) {
        if (a.pinned != b.pinned) return a.pinned;
        return a.created_at > b.created_at;
    });

    if (items.empty()) {
        add_empty_state();
        return;
    }
    const std::size_t n = std::min(items.size(), static_cast<std::size_t>(std::max(built(), 0)));
    for (std::size_t i = 0; i < n; ++i) add_card(items[i]);
    if (items.size() > n) {
        earlier_ = new QPushButton(QStringLiteral("Show earlier captures"));
        earlier_->setObjectName(QStringLiteral("brainDumpEarlier"));
        earlier_->setToolTip(QStringLiteral("Load another batch of older captures onto this page."));
        earlier_->setProperty("secondary", true);
        controls::fit_button(earlier_);
        connect(earlier_, &QPushButton::clicked, this, &BrainDumpTab::show_earlier);
        cards_->addWidget(earlier_, 0, Qt::AlignLeft);
    }
}

void BrainDumpTab::add_empty_state() {
    controls::EmptyStateOptions o;
    const QString muted = QString::fromLatin1(theme::TEXT_MUTED);
    const QString query = search_->text().trimmed().toLower();
    if (view_ == QLatin1String("calendar") && day_.isValid()) {
        o.icon = theme::icons::icon_schedule(muted);
        o.title = QStringLiteral("Nothing captured on %1").arg(day_label(day_));
        o.body = QStringLiteral("Pick another day, or hit Clear to see the whole month again.");
    } else if (!topic_.isEmpty()) {
        o.icon = theme::icons::icon_chat(muted);
        o.title = QStringLiteral("Nothing here about %1").arg(topic_);
        o.body = QStringLiteral(
            "That topic has captures under a different filter.  Try All, or switch what Show is set to.");
    } else if (!query.isEmpty()) {
        o.icon = theme::icons::icon_search(muted);
        o.title = QStringLiteral("Nothing matches \"%1\"").arg(query);
        o.body = QStringLiteral("Try a shorter or different search term, or clear the search to see everything.");
    } else {
        o.icon = theme::icons::icon_chat(muted);
        o.title = QStringLiteral("Nothing captured yet");
        o.body = QStringLiteral(
            "Anything pulling at you: a task, a half-formed idea, a reminder.  Type it in the field above and hit "
            "Enter.  Orvane auto-categorizes it.");
    }
    auto* empty = new controls::EmptyState(o);
    empty->setObjectName(QStringLiteral("brainDumpEmpty"));
    // The topic and the search are the person's words.
    empty->title_label()->setTextFormat(Qt::PlainText);
    cards_->addWidget(empty);
}

void BrainDumpTab::refresh_topics(const std::vector<BrainDumpItem>& scoped) {
    while (QLayoutItem* it = topic_flow_->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete it;
    }
    std::map<QString, int> counts;
    for (const BrainDumpItem& c : scoped) {
        const QString t = str(c.topic).trimmed();
        if (!t.isEmpty()) ++counts[t];
    }
    if (!topic_.isEmpty() && !counts.count(topic_)) counts[topic_] = 0;
    bool any_topic = false;
    try {
        for (const BrainDumpItem& c : s_.store->all(std::nullopt))
            if (!str(c.topic).trimmed().isEmpty()) {
                any_topic = true;
                break;
            }
    } catch (...) {
        any_topic = !counts.empty();
    }
    topic_row_->setVisible(any_topic);
    if (!any_topic) return;

    auto chip = [this](const QString& text, const QString& tip, bool pressed, const QString& choose) {
        auto* b = new QPushButton(surfaces::plain_button(text), topic_row_);
        b->setCheckable(true);
        b->setChecked(pressed);
        b->setToolTip(plain_tip(tip));
        b->setCursor(Qt::PointingHandCursor);
        b->setObjectName(QStringLiteral("topicChip"));
        b->setProperty("topic", choose);
        connect(b, &QPushButton::clicked, this, [this, choose] { set_topic(choose); });
        topic_flow_->addWidget(b);
    };
    chip(QStringLiteral("All  %1").arg(scoped.size()), QStringLiteral("Every capture, whatever it is about."),
         topic_.isEmpty(), QString());
    std::vector<std::pair<QString, int>> ordered(counts.begin(), counts.end());
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return a.first.toLower() < b.first.toLower();
    });
    const QFontMetrics fm(font());
    for (const auto& [name, n] : ordered)
        chip(fm.elidedText(name, Qt::ElideRight, kTopicChipWidth) + QStringLiteral("  %1").arg(n),
             QStringLiteral("Only captures about %1.").arg(name), name == topic_, name);
}

void BrainDumpTab::refresh_day_chip(int count) {
    const bool shown = view_ == QLatin1String("calendar") && day_.isValid();
    day_chip_->setVisible(shown);
    if (!shown) return;
    day_chip_label_->setText(QStringLiteral("%1, %2 %3").arg(day_label(day_)).arg(count).arg(captures_word(count)));
}

void BrainDumpTab::add_card(const BrainDumpItem& item) {
    auto* card = new CardFrame;
    card->setObjectName(QStringLiteral("captureCard"));
    card->setProperty("capture_id", str(item.id));
    const QString content = str(item.content);
    card->setToolTip(plain_tip(content));
    const std::string id = item.id;
    card->on_double_click = [this, id] {
        if (!select_mode_ && s_.actions.card_double_click) s_.actions.card_double_click(id);
    };
    card->setContextMenuPolicy(Qt::CustomContextMenu);
    const std::string category = item.category;
    const bool pinned = item.pinned;
    connect(card, &QWidget::customContextMenuRequested, this, [this, card, id, category, pinned](const QPoint& p) {
        if (!select_mode_) show_card_menu(id, category, pinned, card->mapToGlobal(p));
    });
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(14, 10, 14, 10);
    col->setSpacing(6);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    if (select_mode_) {
        auto* tick = new QCheckBox(card);
        tick->setObjectName(QStringLiteral("captureTick"));
        tick->setChecked(selected_.count(id) > 0);
        connect(tick, &QCheckBox::toggled, this, [this, id](bool on) { toggle_selected(id, on); });
        top->addWidget(tick);
    }
    auto* tag = plain_label(str(item.category).toUpper(), card);
    tag->setObjectName(QStringLiteral("captureCategory"));
    tag->setProperty("category", QString::fromLatin1(category_key(item.category)));
    top->addWidget(tag);
    const QString topic = str(item.topic).trimmed();
    if (!topic.isEmpty()) {
        auto* t = new controls::ElidedLabel(topic, card);
        t->setObjectName(QStringLiteral("captureTopic"));
        t->setMaximumWidth(kTopicChipWidth);
        t->setToolTip(plain_tip(topic + QStringLiteral("\n\nWhat this capture is about.  These are named in the "
                                                       "background, reusing names you already have.")));
        top->addWidget(t);
    }
    if (item.pinned) {
        auto* p = plain_label(QStringLiteral("PINNED"), card);
        p->setObjectName(QStringLiteral("capturePinned"));
        top->addWidget(p);
    }
    const double alarm = number_of(item.extra, "alarm_at_ts");
    const double appointment = number_of(item.extra, "appointment_at_ts");
    const bool travel_aware = alarm > 0 && appointment > 0 && alarm < appointment;
    QString when = QString::fromStdString(text_of(item.extra, "when")).trimmed();
    if (alarm > 0 && !travel_aware) when = when.isEmpty() ? hhmm(alarm) : when + QLatin1Char(' ') + hhmm(alarm);
    if (!when.isEmpty()) {
        auto* w = plain_label(when, card);
        w->setObjectName(QStringLiteral("captureWhen"));
        top->addWidget(w);
    }
    if (travel_aware) {
        auto* chip = plain_label(QStringLiteral("Alarm at %1").arg(hhmm(alarm)), card);
        chip->setObjectName(QStringLiteral("captureAlarm"));
        chip->setToolTip(QStringLiteral(
            "When the reminder fires, calculated from the appointment time minus your travel + prep buffer."));
        top->addWidget(chip);
    }
    top->addStretch(1);
    if (!select_mode_) {
        auto* more = new QPushButton(QStringLiteral("\u22ee"), card);
        more->setObjectName(QStringLiteral("captureMenu"));
        more->setToolTip(QStringLiteral("More actions"));
        more->setFlat(true);
        more->setCursor(Qt::PointingHandCursor);
        more->setFixedSize(26, 24);
        connect(more, &QPushButton::clicked, this, [this, more, id, category, pinned] {
            show_card_menu(id, category, pinned, more->mapToGlobal(QPoint(0, more->height())));
        });
        top->addWidget(more);
    }
    // The row's chips keep their own height.
    for (int i = 0; i < top->count(); ++i)
        if (QWidget* w = top->itemAt(i)->widget()) {
            w->setSizePolicy(w->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
            top->setAlignment(w, Qt::AlignVCenter);
        }
    col->addLayout(top);

    auto* text = plain_label(content, card);
    text->setObjectName(QStringLiteral("captureText"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(text);

    const QString age = QString::fromStdString(relative_time(item.created_at));
    if (!age.isEmpty()) {
        auto* a = plain_label(age, card);
        a->setObjectName(QStringLiteral("captureAge"));
        a->setProperty("created_at", item.created_at);
        a->setAlignment(Qt::AlignRight);
        a->setToolTip(QString::fromStdString(exact_time(item.created_at)));
        col->addWidget(a);
    }
    cards_->addWidget(card);
    visible_ids_.push_back(id);
}

void BrainDumpTab::show_card_menu(const std::string& id, const std::string& category, bool pinned,
                                  const QPoint& at) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("captureCardMenu"));
    auto add = [&](const QString& text, const char* action) {
        const QString a = QString::fromLatin1(action);
        menu.addAction(text, this, [this, id, a] {
            if (s_.actions.act) s_.actions.act(id, a);
        });
    };
    add(QStringLiteral("\u270e  Edit"), "edit");
    add(QStringLiteral("\u2713  Done"), "done");
    add(pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"), "pin");
    add(QStringLiteral("Make a note"), "to_note");
    if (category == "task" || category == "reminder") {
        add(QStringLiteral("\u2192  Make today's mission"), "promote");
        add(QStringLiteral("Set a reminder"), "remind");
    }
    add(QStringLiteral("Archive"), "archive");
    menu.addSeparator();
    add(QStringLiteral("Delete"), "delete");
    menu.exec(at);
}

}  // namespace orvane::gui::capture
