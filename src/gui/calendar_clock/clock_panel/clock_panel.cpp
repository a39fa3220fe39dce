#include "gui/calendar_clock/clock_panel/clock_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStringList>
#include <QTabWidget>
#include <QTime>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "core/caught.h"
#include "core/clock.h"
#include "core/clock_settings.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/sync_clock.h"
#include "core/text.h"
#include "data/clock_engine.h"
#include "data/timers.h"
#include "gui/calendar_clock/alarm_card/alarm_card.h"
#include "gui/calendar_clock/clock_capsule/clock_capsule.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::clock_panel {

namespace {

const char* const kPages[] = {"timers", "stopwatch", "alarms", "reminders"};

constexpr char kTimersHint[] =
    "Set a countdown. It chimes and drops a capsule when it's up. Run as many as you like side by side, give each "
    "one a name, and pop any of them out to keep it on screen while you work. The first one running also shows on "
    "your phone.";
constexpr char kStopwatchHint[] =
    "Counts up until you stop it. Run several at once, one per thing you are timing, and name them so you can tell "
    "them apart afterwards.";
constexpr char kAlarmsHint[] =
    "Fire at a set time of day. They survive restarts. Daily repeat is optional; one-time alarms turn themselves off "
    "after firing. When one goes off, Snooze and Dismiss are at the top of the card.";
constexpr char kSoundsOff[] = "Sounds are off in Settings, so an alarm will show its card without making a noise.";

QString q(const std::string& s) { return QString::fromStdString(s); }

QString panel_style() {
    return QStringLiteral(
        "QLabel#clockHeading { color: #F5F7FA; font-size: 20px; font-weight: 700; }"
        "QLabel#clockHint { color: #9aa3b2; font-size: 13px; }"
        "QLabel#clockSubheading { color: #9aa3b2; font-size: 12px; font-weight: 700; }"
        "QLabel#clockEmpty { color: #9aa3b2; font-size: 13px; }"
        "QFrame#clockRow { background: rgba(255, 255, 255, 0.03); border: 1px solid rgba(255, 255, 255, 0.08);"
        "  border-radius: 10px; }"
        "QLabel#clockRowName { color: #9aa3b2; font-size: 13px; }"
        "QLabel#clockRowTime { color: #F5F7FA; font-size: 22px; font-weight: 800; }"
        "QLabel#clockRowLaps { color: #9aa3b2; font-size: 12px; }"
        "QLabel#clockFinished { color: #9aa3b2; font-size: 12px; }"
        "QLabel#alarmFace { color: #F5F7FA; font-size: 22px; font-weight: 800; }"
        "QLabel#alarmFace[off=\"true\"] { color: #5b626e; }"
        "QLabel#alarmMeta { color: #9aa3b2; font-size: 13px; }"
        "QLabel#clockWord { color: #9aa3b2; font-size: 13px; }"
        "QScrollArea { background: transparent; border: none; }"
        "QScrollArea > QWidget > QWidget { background: transparent; }");
}

QLabel* label(const QString& text, const char* name, QWidget* parent, bool wrap = false) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    return l;
}

// A quiet button: the secondary look, a pointing hand, the same tooltip and
// accessible name unless others are set.
QPushButton* quiet(const QString& text, const QString& tip, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("secondaryBtn"));
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(surfaces::plain_tip(tip));
    b->setAccessibleName(tip);
    return b;
}

QPushButton* filled(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("primaryBtn"));
    b->setCursor(Qt::PointingHandCursor);
    b->setAccessibleName(name);
    return b;
}

// A page: a scroll area around a column with the page margins.
QVBoxLayout* page_column(QWidget* page) {
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(24, 22, 24, 22);
    col->setSpacing(12);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    return col;
}

QVBoxLayout* list_column(QVBoxLayout* parent_col) {
    auto* holder = new QWidget;
    auto* list = new QVBoxLayout(holder);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(8);
    parent_col->addWidget(holder);
    return list;
}

QString alarm_face(const json& a) {
    return alarm_card::time_text(static_cast<int>(get_int(a, "hh")), static_cast<int>(get_int(a, "mm")));
}

json alarm_signature(const json& alarms) {
    json sig = json::array();
    for (const json& a : alarms) {
        if (!a.is_object()) continue;
        sig.push_back(json::array({a.value("id", json()), a.value("enabled", json()), a.value("hh", json()),
                                   a.value("mm", json()), a.value("repeat", json()), a.value("tone", json()),
                                   a.value("on", json()), a.value("label", json())}));
    }
    return sig;
}

QString snooze_text(int minutes) {
    return minutes == 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(minutes);
}

void fill_tones(QComboBox* box, const std::string& chosen) {
    int index = 0;
    for (std::size_t i = 0; i < ALARM_TONES.size(); ++i) {
        box->addItem(QString::fromLatin1(ALARM_TONES[i].label), QString::fromLatin1(ALARM_TONES[i].key));
        if (chosen == ALARM_TONES[i].key) index = static_cast<int>(i);
    }
    box->setCurrentIndex(index);
}

void clear_layout(QVBoxLayout* list) {
    while (QLayoutItem* item = list->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

}  // namespace

struct ClockPanel::Row {
    QFrame* frame = nullptr;
    QLabel* name = nullptr;
    QLabel* time = nullptr;
    QPushButton* pause = nullptr;
    QPushButton* lap = nullptr;
    QPushButton* pop = nullptr;
    QPushButton* stop = nullptr;
    QLabel* laps = nullptr;
};

ClockPanel::ClockPanel(controls::UiPorts& ui, ConfigManager* config, ClockEngine* engine, QWidget* reminders_page,
                       TimerStore* store, ClockWindow window, QWidget* parent)
    : QWidget(parent), ui_(ui), config_(config), engine_(engine), store_(store), window_(std::move(window)) {
    setObjectName(QStringLiteral("clockPanel"));
    if (!store_) {
        own_store_ = std::make_unique<TimerStore>(std::string());
        store_ = own_store_.get();
    }
    theme::palettes::set_stylesheet(this, panel_style());
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("clockTabs"));
    col->addWidget(tabs_);
    auto* timers = new QWidget;
    build_timers_page(timers);
    tabs_->addTab(timers, QStringLiteral("Timers"));
    auto* watch = new QWidget;
    build_stopwatch_page(watch);
    tabs_->addTab(watch, QStringLiteral("Stopwatch"));
    auto* alarms = new QWidget;
    build_alarms_page(alarms);
    tabs_->addTab(alarms, QStringLiteral("Alarms"));
    if (reminders_page) reminders_index_ = tabs_->addTab(reminders_page, QStringLiteral("Reminders"));

    if (engine_) {
        connect(engine_, &ClockEngine::changed, this, &ClockPanel::full_redraw);
    }
    connect(store_, &TimerStore::timer_added, this, &ClockPanel::full_redraw);
    connect(store_, &TimerStore::timer_updated, this, &ClockPanel::full_redraw);
    connect(store_, &TimerStore::timer_removed, this, &ClockPanel::full_redraw);
    repaint_ = new QTimer(this);
    repaint_->setInterval(REPAINT_MS);
    connect(repaint_, &QTimer::timeout, this, &ClockPanel::repaint_clocks);
    full_redraw();
}

void ClockPanel::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The alarm form starts from the time it opens, not from the start of
    // the program, unless the person set a time already.
    if (alarm_time_ && !alarm_picked_) propose_alarm_time();
    repaint_clocks();
    repaint_->start();
}

void ClockPanel::propose_alarm_time() {
    proposing_ = true;
    alarm_time_->setTime(local_now().time());
    proposing_ = false;
    alarm_picked_ = false;
}

void ClockPanel::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    repaint_->stop();
}

ClockPanel::~ClockPanel() {
    if (repaint_) repaint_->stop();
    // The rows' widgets belong to the pages; only the bookkeeping goes here.
    countdown_rows_.clear();
    stopwatch_rows_.clear();
}

// ------------------------------------------------------------------ pages

void ClockPanel::build_timers_page(QWidget* page) {
    QVBoxLayout* col = page_column(page);
    QWidget* body = col->parentWidget();
    col->addWidget(label(QStringLiteral("Timers"), "clockHeading", body));
    col->addWidget(label(QString::fromLatin1(kTimersHint), "clockHint", body, true));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    timer_label_ = new QLineEdit(body);
    timer_label_->setPlaceholderText(QStringLiteral("What for? (optional)"));
    timer_label_->setAccessibleName(QStringLiteral("What this timer is for"));
    minutes_ = new QSpinBox(body);
    minutes_->setRange(0, 600);
    minutes_->setValue(25);
    minutes_->setSuffix(QStringLiteral(" min"));
    minutes_->setAccessibleName(QStringLiteral("Minutes"));
    seconds_ = new QSpinBox(body);
    seconds_->setRange(0, 59);
    seconds_->setValue(0);
    seconds_->setSuffix(QStringLiteral(" s"));
    seconds_->setAccessibleName(QStringLiteral("Seconds"));
    timer_start_ = filled(QStringLiteral("Start"), QStringLiteral("Start this timer"), body);
    row->addWidget(timer_label_, 1);
    row->addWidget(minutes_);
    row->addWidget(seconds_);
    row->addWidget(timer_start_);
    col->addLayout(row);
    connect(timer_label_, &QLineEdit::returnPressed, this, &ClockPanel::start_countdown);
    connect(timer_start_, &QPushButton::clicked, this, &ClockPanel::start_countdown);

    auto* presets = new QHBoxLayout;
    presets->setSpacing(8);
    for (int mins : {5, 10, 15, 25, 45, 60}) {
        const QString name = QStringLiteral("Start a %1 minute timer").arg(mins);
        QPushButton* b = quiet(QStringLiteral("%1m").arg(mins), name, body);
        connect(b, &QPushButton::clicked, this, [this, mins] { start_preset(mins); });
        presets->addWidget(b);
    }
    presets->addStretch(1);
    col->addLayout(presets);

    timer_list_ = list_column(col);
    timers_empty_ = label(QStringLiteral("No timers running."), "clockEmpty", body);
    col->addWidget(timers_empty_);
    finished_heading_ = label(QStringLiteral("Recently finished"), "clockSubheading", body);
    col->addWidget(finished_heading_);
    finished_list_ = list_column(col);
    col->addStretch(1);
}

void ClockPanel::build_stopwatch_page(QWidget* page) {
    QVBoxLayout* col = page_column(page);
    QWidget* body = col->parentWidget();
    col->addWidget(label(QStringLiteral("Stopwatch"), "clockHeading", body));
    col->addWidget(label(QString::fromLatin1(kStopwatchHint), "clockHint", body, true));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    watch_label_ = new QLineEdit(body);
    watch_label_->setPlaceholderText(QStringLiteral("What are you timing? (optional)"));
    watch_label_->setAccessibleName(QStringLiteral("What this stopwatch is timing"));
    watch_start_ = filled(QStringLiteral("Start"), QStringLiteral("Start a stopwatch"), body);
    row->addWidget(watch_label_, 1);
    row->addWidget(watch_start_);
    col->addLayout(row);
    connect(watch_label_, &QLineEdit::returnPressed, this, &ClockPanel::start_stopwatch);
    connect(watch_start_, &QPushButton::clicked, this, &ClockPanel::start_stopwatch);
    watch_list_ = list_column(col);
    watch_empty_ = label(QStringLiteral("No stopwatches running."), "clockEmpty", body);
    col->addWidget(watch_empty_);
    col->addStretch(1);
}

void ClockPanel::build_alarms_page(QWidget* page) {
    QVBoxLayout* col = page_column(page);
    QWidget* body = col->parentWidget();
    col->addWidget(label(QStringLiteral("Alarms"), "clockHeading", body));
    col->addWidget(label(QString::fromLatin1(kAlarmsHint), "clockHint", body, true));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    alarm_label_ = new QLineEdit(body);
    alarm_label_->setPlaceholderText(QStringLiteral("Label (optional)"));
    alarm_label_->setAccessibleName(QStringLiteral("What this alarm is for"));
    alarm_time_ = new QTimeEdit(body);
    alarm_time_->setDisplayFormat(QStringLiteral("h:mm AP"));
    connect(alarm_time_, &QTimeEdit::timeChanged, this, [this] {
        if (!proposing_) alarm_picked_ = true;
    });
    propose_alarm_time();
    alarm_time_->setAccessibleName(QStringLiteral("What time it fires"));
    alarm_tone_ = new QComboBox(body);
    fill_tones(alarm_tone_, DEFAULT_ALARM_TONE);
    alarm_tone_->setAccessibleName(QStringLiteral("Which tone it uses"));
    alarm_tone_->setToolTip(QStringLiteral("Which tone this alarm rings with."));
    QPushButton* hear = quiet(QStringLiteral("Preview"), QStringLiteral("Hear it before you set the alarm."), body);
    hear->setAccessibleName(QStringLiteral("Hear the tone you picked"));
    connect(hear, &QPushButton::clicked, this,
            [this] { preview(alarm_tone_->currentData().toString().toStdString()); });
    alarm_daily_ = new QCheckBox(QStringLiteral("Daily"), body);
    QPushButton* add = filled(QStringLiteral("Add alarm"), QStringLiteral("Add this alarm"), body);
    connect(add, &QPushButton::clicked, this, &ClockPanel::add_alarm);
    row->addWidget(alarm_label_, 1);
    row->addWidget(alarm_time_);
    row->addWidget(label(QStringLiteral("Tone"), "clockWord", body));
    row->addWidget(alarm_tone_);
    row->addWidget(hear);
    row->addWidget(alarm_daily_);
    row->addWidget(add);
    col->addLayout(row);

    auto* snooze_row = new QHBoxLayout;
    snooze_row->setSpacing(8);
    snooze_row->addWidget(label(QStringLiteral("Snooze for"), "clockWord", body));
    snooze_ = new QComboBox(body);
    snooze_->setAccessibleName(QStringLiteral("How long Snooze buys"));
    snooze_->setToolTip(QStringLiteral("How long the Snooze button on an alarm buys you."));
    snooze_row->addWidget(snooze_);
    snooze_row->addStretch(1);
    col->addLayout(snooze_row);
    fill_snooze_box();
    connect(snooze_, &QComboBox::activated, this, [this](int index) {
        if (!config_) return;
        try {
            settings::alarm_snooze_minutes.set(*config_, snooze_->itemData(index).toInt());
        } catch (...) {
            log_caught("clock tab: snooze setting");
        }
    });
    sound_hint_ = label(QString::fromLatin1(kSoundsOff), "clockHint", body, true);
    col->addWidget(sound_hint_);
    alarm_list_ = list_column(col);
    col->addStretch(1);
}

void ClockPanel::fill_snooze_box() {
    const int current = engine_ ? engine_->snooze_minutes(json::object())
                                : (config_ ? settings::alarm_snooze_minutes.get(*config_) : DEFAULT_SNOOZE_MINUTES);
    snooze_->clear();
    int chosen = -1;
    for (int m : SNOOZE_CHOICES) {
        snooze_->addItem(snooze_text(m), m);
        if (m == current) chosen = snooze_->count() - 1;
    }
    if (chosen < 0) {
        snooze_->addItem(snooze_text(current), current);
        chosen = snooze_->count() - 1;
    }
    snooze_->setCurrentIndex(chosen);
}

// ------------------------------------------------------------------ pages by name

bool ClockPanel::show_page(const QString& name) {
    const QString key = name.trimmed().toLower();
    for (int i = 0; i < 4; ++i) {
        if (key != QLatin1String(kPages[i])) continue;
        if (i == 3) {
            if (reminders_index_ < 0) return false;
            tabs_->setCurrentIndex(reminders_index_);
        } else {
            tabs_->setCurrentIndex(i);
        }
        return true;
    }
    return false;
}

void ClockPanel::show_reminders() {
    if (reminders_index_ >= 0) tabs_->setCurrentIndex(reminders_index_);
}

QString ClockPanel::current_page() const {
    const int i = tabs_->currentIndex();
    if (i == reminders_index_) return QStringLiteral("reminders");
    return i >= 0 && i < 3 ? QString::fromLatin1(kPages[i]) : QString();
}

// ------------------------------------------------------------------ drawing

void ClockPanel::full_redraw() {
    const auto guarded = [](const char* what, auto&& fn) {
        try {
            fn();
        } catch (...) {
            log_caught(what);
        }
    };
    guarded("clock tab: countdowns", [this] { draw_running(false); });
    guarded("clock tab: stopwatches", [this] { draw_running(true); });
    guarded("clock tab: finished", [this] { draw_finished(); });
    guarded("clock tab: alarms", [this] { draw_alarms(); });
}

void ClockPanel::repaint_clocks() {
    try {
        draw_running(false);
    } catch (...) {
        log_caught("clock tab: countdowns");
    }
    try {
        draw_running(true);
    } catch (...) {
        log_caught("clock tab: stopwatches");
    }
}

ClockPanel::Row* ClockPanel::make_row(const Timer& t, bool countup) {
    auto row = std::make_unique<Row>();
    QVBoxLayout* list = countup ? watch_list_ : timer_list_;
    auto* frame = new QFrame(list->parentWidget());
    frame->setObjectName(QStringLiteral("clockRow"));
    row->frame = frame;
    auto* col = new QVBoxLayout(frame);
    col->setContentsMargins(14, 10, 14, 10);
    col->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* words = new QVBoxLayout;
    words->setSpacing(0);
    row->name = label({}, "clockRowName", frame);
    row->time = label({}, "clockRowTime", frame);
    words->addWidget(row->name);
    words->addWidget(row->time);
    line->addLayout(words, 1);
    const std::string id = t.id;
    row->pause = quiet(QStringLiteral("Pause"), {}, frame);
    connect(row->pause, &QPushButton::clicked, this, [this, id] { toggle_pause(id); });
    line->addWidget(row->pause);
    if (countup) {
        row->lap = quiet(QStringLiteral("Lap"), {}, frame);
        connect(row->lap, &QPushButton::clicked, this, [this, id] { lap(id); });
        line->addWidget(row->lap);
    }
    row->pop = quiet(QStringLiteral("Pop out"), {}, frame);
    connect(row->pop, &QPushButton::clicked, this, [this, id] { pop_out(id); });
    line->addWidget(row->pop);
    row->stop = quiet(QStringLiteral("Stop"), {}, frame);
    connect(row->stop, &QPushButton::clicked, this, [this, id] { stop(id); });
    line->addWidget(row->stop);
    col->addLayout(line);
    if (countup) {
        row->laps = label({}, "clockRowLaps", frame, true);
        row->laps->hide();
        col->addWidget(row->laps);
    }
    list->addWidget(frame);
    ++rows_built_;
    Row* raw = row.get();
    (countup ? stopwatch_rows_ : countdown_rows_)[id] = std::move(row);
    (countup ? stopwatch_order_ : countdown_order_).push_back(id);
    return raw;
}

void ClockPanel::fill_row(Row& row, const Timer& t, double now, bool countup) {
    const QString title = q(timer_title(t));
    const QString time = q(format_clock(countup ? t.elapsed(now) : t.remaining(now)));
    if (row.name->text() != title) row.name->setText(title);
    if (row.time->text() != time) row.time->setText(time);
    row.time->setAccessibleName(title + QStringLiteral(", ") + time +
                                (countup ? QStringLiteral(" so far") : QStringLiteral(" left")));
    const bool paused = t.paused();
    row.pause->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    row.pause->setToolTip(surfaces::plain_tip(paused ? QStringLiteral("Start %1 moving again.").arg(title)
                                                     : QStringLiteral("Hold %1 where it is.").arg(title)));
    row.pause->setAccessibleName(paused ? QStringLiteral("Resume %1").arg(title) : QStringLiteral("Pause %1").arg(title));
    row.pop->setToolTip(surfaces::plain_tip(QStringLiteral("Keep %1 on screen while you work.").arg(title)));
    row.pop->setAccessibleName(QStringLiteral("Pop out %1").arg(title));
    row.stop->setToolTip(surfaces::plain_tip(QStringLiteral("Stop %1.").arg(title)));
    row.stop->setAccessibleName(QStringLiteral("Stop %1").arg(title));
    if (row.lap) {
        row.lap->setToolTip(surfaces::plain_tip(QStringLiteral("Mark a lap on %1.").arg(title)));
        row.lap->setAccessibleName(QStringLiteral("Mark a lap on %1").arg(title));
    }
    if (row.laps) {
        const auto it = laps_.find(t.id);
        QStringList parts;
        if (it != laps_.end())
            for (std::size_t i = 0; i < it->second.size(); ++i)
                parts << QStringLiteral("Lap %1: %2").arg(i + 1).arg(q(format_clock(it->second[i])));
        const QString text = parts.join(QStringLiteral("   "));
        if (row.laps->text() != text) row.laps->setText(text);
        row.laps->setVisible(!parts.isEmpty());
    }
}

void ClockPanel::draw_running(bool countup) {
    const double now = sync_clock().now();
    std::vector<Timer> live;
    for (Timer& t : store_->active_all(now))
        if (!t.countdown() == countup) live.push_back(std::move(t));
    auto& rows = countup ? stopwatch_rows_ : countdown_rows_;
    auto& order = countup ? stopwatch_order_ : countdown_order_;
    std::set<std::string> ids;
    for (const Timer& t : live) ids.insert(t.id);
    for (auto it = order.begin(); it != order.end();) {
        if (ids.count(*it)) {
            ++it;
            continue;
        }
        if (auto r = rows.find(*it); r != rows.end()) {
            r->second->frame->hide();
            r->second->frame->deleteLater();
            rows.erase(r);
        }
        it = order.erase(it);
    }
    for (const Timer& t : live) {
        auto it = rows.find(t.id);
        Row* row = it != rows.end() ? it->second.get() : make_row(t, countup);
        fill_row(*row, t, now, countup);
    }
    (countup ? watch_empty_ : timers_empty_)->setVisible(live.empty());
}

void ClockPanel::draw_finished() {
    clear_layout(finished_list_);
    int shown = 0;
    for (const Timer& t : store_->recent_ended(RECENT_DONE)) {
        if (t.outcome != "finished" && t.outcome != "stopped") continue;
        const QString title = q(timer_title(t));
        auto* row = new QFrame(finished_list_->parentWidget());
        row->setObjectName(QStringLiteral("clockRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(14, 6, 10, 6);
        line->addWidget(label(title + QStringLiteral("  \u00b7  ") + q(t.outcome), "clockFinished", row), 1);
        const QString tip = QStringLiteral("Remove %1 from this list").arg(title);
        QPushButton* remove = quiet(QStringLiteral("Remove"), tip, row);
        const std::string id = t.id;
        connect(remove, &QPushButton::clicked, this, [this, id] { remove_finished(id); });
        line->addWidget(remove);
        finished_list_->addWidget(row);
        ++shown;
    }
    finished_heading_->setVisible(shown > 0);
}

void ClockPanel::draw_alarms() {
    const bool sounds = !config_ || settings::alarm_sounds_enabled.get(*config_);
    sound_hint_->setVisible(!sounds);
    const json alarms = engine_ ? engine_->alarms() : json::array();
    const json sig = alarm_signature(alarms);
    if (alarms_drawn_ && sig == alarm_signature_) return;
    alarms_drawn_ = true;
    alarm_signature_ = sig;
    ++alarm_builds_;
    clear_layout(alarm_list_);
    QWidget* holder = alarm_list_->parentWidget();
    if (sig.empty()) {
        alarm_list_->addWidget(label(QStringLiteral("No alarms set."), "clockEmpty", holder));
        return;
    }
    for (const json& a : alarms) {
        if (!a.is_object()) continue;
        const std::string id = get_str(a, "id");
        const QString disp = alarm_face(a);
        auto* row = new QFrame(holder);
        row->setObjectName(QStringLiteral("clockRow"));
        row->setProperty("alarm_id", q(id));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(14, 10, 14, 10);
        line->setSpacing(8);
        auto* words = new QVBoxLayout;
        words->setSpacing(0);
        QLabel* face = label(disp, "alarmFace", row);
        face->setProperty("off", !get_bool(a, "enabled"));
        QString meta = q(get_str(a, "label"));
        if (get_bool(a, "repeat")) {
            meta += QStringLiteral("  \u00b7  daily");
        } else if (const std::string on = get_str(a, "on"); !on.empty()) {
            const QDate d = QDate::fromString(q(on.substr(0, 10)), Qt::ISODate);
            if (d.isValid()) meta += QStringLiteral("  \u00b7  ") + QLocale::c().toString(d, QStringLiteral("ddd MMM d"));
        }
        words->addWidget(face);
        words->addWidget(label(meta, "alarmMeta", row));
        line->addLayout(words, 1);
        line->addWidget(label(QStringLiteral("Tone"), "clockWord", row));
        auto* tone = new QComboBox(row);
        fill_tones(tone, to_lower_ascii(trim(get_str(a, "tone"))));
        tone->setAccessibleName(QStringLiteral("Tone for the %1 alarm").arg(disp));
        tone->setToolTip(QStringLiteral("Which tone this alarm rings with."));
        connect(tone, &QComboBox::activated, this, [this, id, tone](int index) {
            if (engine_) engine_->set_alarm_tone(id, tone->itemData(index).toString().toStdString());
        });
        line->addWidget(tone);
        QPushButton* hear = quiet(QStringLiteral("Preview"), QStringLiteral("Hear the tone for the %1 alarm").arg(disp), row);
        connect(hear, &QPushButton::clicked, this, [this, tone] { preview(tone->currentData().toString().toStdString()); });
        line->addWidget(hear);
        auto* on = new QCheckBox(QStringLiteral("On"), row);
        on->setChecked(get_bool(a, "enabled"));
        on->setToolTip(QStringLiteral("Whether the %1 alarm will fire.").arg(disp));
        on->setAccessibleName(QStringLiteral("Turn the %1 alarm on or off").arg(disp));
        connect(on, &QCheckBox::toggled, this, [this, id] {
            if (engine_) engine_->toggle_alarm(id);
        });
        line->addWidget(on);
        QPushButton* remove = quiet(QStringLiteral("Remove"), QStringLiteral("Remove the %1 alarm").arg(disp), row);
        connect(remove, &QPushButton::clicked, this, [this, id] {
            if (engine_) engine_->remove_alarm(id);
        });
        line->addWidget(remove);
        alarm_list_->addWidget(row);
    }
}

// ------------------------------------------------------------------ actions

void ClockPanel::changed_here() {
    full_redraw();
    try {
        if (window_.timer_changed_locally) window_.timer_changed_locally();
    } catch (...) {
        log_caught("clock tab: report a timer change");
    }
}

void ClockPanel::start_countdown() {
    const long long length = static_cast<long long>(minutes_->value()) * 60 + seconds_->value();
    if (length == 0) return;
    store_->start({.preset = "custom",
                   .mode = "countdown",
                   .label = timer_label_->text().trimmed().toStdString(),
                   .length_sec = length,
                   .device = "desktop"});
    timer_label_->clear();
    changed_here();
}

void ClockPanel::start_preset(int minutes) {
    store_->start({.preset = "custom",
                   .mode = "countdown",
                   .label = minutes_label(minutes),
                   .length_sec = static_cast<long long>(minutes) * 60,
                   .device = "desktop"});
    changed_here();
}

void ClockPanel::start_stopwatch() {
    QString name = watch_label_->text().trimmed();
    if (name.isEmpty()) name = QStringLiteral("Stopwatch");
    store_->start({.preset = "flow", .mode = "countup", .label = name.toStdString(), .length_sec = 0, .device = "desktop"});
    watch_label_->clear();
    changed_here();
}

void ClockPanel::toggle_pause(const std::string& id) {
    const std::optional<Timer> t = store_->get(id);
    if (!t || !t->active()) return;
    if (t->paused()) store_->resume(id);
    else store_->pause(id);
    changed_here();
}

void ClockPanel::stop(const std::string& id) {
    const std::optional<Timer> t = store_->get(id);
    if (!t || !t->active()) return;
    store_->stop(id, "stopped");
    laps_.erase(id);
    changed_here();
}

void ClockPanel::lap(const std::string& id) {
    const std::optional<Timer> t = store_->get(id);
    if (!t || !t->active()) return;
    laps_[id].push_back(t->elapsed(sync_clock().now()));
    draw_running(true);
}

void ClockPanel::remove_finished(const std::string& id) {
    store_->remove(id);
    laps_.erase(id);
    changed_here();
}

void ClockPanel::pop_out(const std::string& id) {
    try {
        const std::optional<Timer> t = store_->get(id);
        if (!t) return;
        const QString page = t->countdown() ? QStringLiteral("timers") : QStringLiteral("stopwatch");
        QPointer<ClockPanel> self(this);
        auto back = [self, page] {
            if (!self) return;
            if (self->window_.open_clock_tab && self->window_.open_clock_tab(page)) return;
            self->show_page(page);
        };
        clock_capsule::pop_capsule(store_, id, back, window_.timer_changed_locally);
    } catch (...) {
        log_caught("clock tab: pop out");
    }
}

void ClockPanel::add_alarm() {
    if (!engine_) return;
    const QTime t = alarm_time_->time();
    engine_->add_alarm(alarm_label_->text().toStdString(), t.hour(), t.minute(), alarm_daily_->isChecked(),
                       alarm_tone_->currentData().toString().toStdString());
    alarm_label_->clear();
}

void ClockPanel::preview(const std::string& tone) {
    try {
        if (config_ && !settings::alarm_sounds_enabled.get(*config_)) return;
        const std::string name = tone_sound(tone);
        if (!name.empty()) ui_.play_sound(name, config_);
    } catch (...) {
        log_caught("clock tab: preview");
    }
}

// ------------------------------------------------------------------ reading

QWidget* ClockPanel::countdown_row(const std::string& id) const {
    const auto it = countdown_rows_.find(id);
    return it == countdown_rows_.end() ? nullptr : it->second->frame;
}

QWidget* ClockPanel::stopwatch_row(const std::string& id) const {
    const auto it = stopwatch_rows_.find(id);
    return it == stopwatch_rows_.end() ? nullptr : it->second->frame;
}

std::vector<QWidget*> ClockPanel::finished_rows() const {
    std::vector<QWidget*> out;
    for (int i = 0; i < finished_list_->count(); ++i)
        if (QWidget* w = finished_list_->itemAt(i)->widget()) out.push_back(w);
    return out;
}

std::vector<QWidget*> ClockPanel::alarm_rows() const {
    std::vector<QWidget*> out;
    for (int i = 0; i < alarm_list_->count(); ++i)
        if (QWidget* w = alarm_list_->itemAt(i)->widget(); w && w->objectName() == QStringLiteral("clockRow"))
            out.push_back(w);
    return out;
}

}  // namespace orvane::gui::clock_panel
