#include "gui/nudges/rules/dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIcon>
#include <QStyle>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "core/app_names.h"
#include "gui/toolkit/controls/sizing.h"
#include "gui/nudges/rules/text_helpers.h"
#include "gui/theme/palettes.h"
#include "monitor/block_windows.h"
#include "core/rule_words.h"
#include "oslayer/system_names.h"

namespace orvane::gui::rules {

namespace {

namespace bw = orvane::block_windows;

constexpr const char* kDayShort[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

void dialog_margins(QVBoxLayout* col) {
    col->setContentsMargins(24, 20, 24, 20);
    col->setSpacing(14);
}

QLabel* error_line(QWidget* parent) {
    auto* l = plain_label(QString(), parent);
    l->setWordWrap(true);
    theme::palettes::set_stylesheet(l, QStringLiteral("color: %1; font-size: 12px;").arg(QLatin1String(ERROR_COLOUR)));
    l->hide();
    return l;
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* l = plain_label(text, parent);
    l->setWordWrap(true);
    theme::palettes::set_stylesheet(l, QStringLiteral("font-weight: bold; font-size: 13px;"));
    return l;
}

// A stored "HH:MM" as a time: nothing when the key is missing, 9:00 when it
// does not read as hours and minutes.
QTime stored_time(const json& record, const char* key, QTime fallback) {
    if (!record.is_object() || !record.contains(key)) return fallback;
    const auto minutes = bw::parse_time(record.at(key));
    if (!minutes) return QTime(9, 0);
    return QTime((*minutes / 60) % 24, *minutes % 60);
}

// "September 17" for a stored ISO date; the text as stored when it is not one.
QString month_day(const json& on) {
    const QString raw = on.is_string() ? q(on.get<std::string>()) : q(app_names::text_of(on));
    const QDate d = QDate::fromString(raw.trimmed(), Qt::ISODate);
    if (!d.isValid()) return raw;
    return QStringLiteral("%1 %2").arg(QLatin1String(kMonthNames[d.month() - 1])).arg(d.day());
}

QHBoxLayout* minutes_row(QLineEdit* box, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(box);
    row->addWidget(plain_label(QStringLiteral("min"), parent));
    row->addStretch(1);
    return row;
}

std::optional<int> read_minutes(const QLineEdit* box, int hi) {
    const QString t = box->text().trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok) return std::nullopt;
    return std::clamp(v, 1, hi);
}

}  // namespace

void save_is_primary(QDialogButtonBox* buttons) {
    if (!buttons) return;
    if (QPushButton* save = buttons->button(QDialogButtonBox::Save)) {
        save->setDefault(true);
        save->setAutoDefault(true);
    }
    if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel)) {
        cancel->setAutoDefault(false);
        set_secondary(cancel);
    }
}

void set_secondary(QPushButton* button) {
    if (!button) return;
    button->setProperty("secondary", true);
    button->style()->unpolish(button);
    button->style()->polish(button);
}

QDialogButtonBox* plain_button_box(QDialogButtonBox::StandardButtons which, QWidget* parent) {
    auto* box = new QDialogButtonBox(which, parent);
    // The program's buttons are words only; some styles add the standard icons.
    for (QAbstractButton* b : box->buttons()) b->setIcon(QIcon());
    if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel)) set_secondary(cancel);
    return box;
}

QLabel* plain_label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLabel* muted_label(const QString& text, QWidget* parent) {
    auto* l = plain_label(text, parent);
    l->setWordWrap(true);
    l->setProperty("muted", true);
    return l;
}

// ------------------------------------------------------------ the website dialog

AddItemDialog::AddItemDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Add Website"));
    setModal(true);
    setMinimumWidth(400);
    auto* col = new QVBoxLayout(this);
    dialog_margins(col);
    col->addWidget(muted_label(
        QStringLiteral("Enter the site (e.g. youtube.com, reddit.com). To block just one part of a site, type that "
                       "part, like youtube.com/shorts."),
        this));
    input = new QLineEdit(this);
    input->setPlaceholderText(QStringLiteral("youtube.com"));
    col->addWidget(input);
    auto* box = plain_button_box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    col->addWidget(box);
}

std::string AddItemDialog::get_value() const { return input->text().trimmed().toLower().toStdString(); }

// ------------------------------------------------- the time limit of one app

ThresholdDialog::ThresholdDialog(const std::string& app_name, std::optional<int> current_warn,
                                 std::optional<int> current_hard, int default_warn, int default_hard, QWidget* parent)
    : QDialog(parent), default_warn_(default_warn), default_hard_(default_hard) {
    std::string shown = app_names::shown_name(app_name);
    if (shown.empty()) shown = app_name;
    const QString app = q(shown);
    setWindowTitle(QStringLiteral("Time limit for %1").arg(app));
    setModal(true);
    setMinimumWidth(440);
    auto* col = new QVBoxLayout(this);
    dialog_margins(col);
    col->addWidget(heading(QStringLiteral("How long on %1 before a heads up, and before it closes?").arg(app), this));
    col->addWidget(muted_label(QString::fromUtf8(rule_words::DEFAULT_POINTER), this));

    auto make_box = [this](std::optional<int> current, int def) {
        auto* box = new QLineEdit(this);
        // Three digits at most; the range is applied when the box is read.
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), box));
        box->setMinimumWidth(150);
        box->setClearButtonEnabled(true);
        box->setPlaceholderText(QStringLiteral("Default (%1 min)").arg(def));
        if (current) box->setText(QString::number(*current));
        return box;
    };
    warn_box = make_box(current_warn, default_warn);
    close_box = make_box(current_hard, default_hard);
    auto* form = new QFormLayout;
    form->setVerticalSpacing(10);
    form->addRow(plain_label(QString::fromUtf8(rule_words::WARN_AFTER) + QLatin1Char(':'), this),
                 minutes_row(warn_box, this));
    form->addRow(plain_label(QString::fromUtf8(rule_words::CLOSE_AFTER) + QLatin1Char(':'), this),
                 minutes_row(close_box, this));
    col->addLayout(form);

    error_label = error_line(this);
    col->addWidget(error_label);
    connect(warn_box, &QLineEdit::textChanged, error_label, &QWidget::hide);
    connect(close_box, &QLineEdit::textChanged, error_label, &QWidget::hide);

    buttons = plain_button_box(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    save_is_primary(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &ThresholdDialog::try_save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    col->addWidget(buttons);
}

std::pair<std::optional<int>, std::optional<int>> ThresholdDialog::get_values() const {
    return {read_minutes(warn_box, kWarnMax), read_minutes(close_box, kCloseMax)};
}

std::pair<int, int> ThresholdDialog::effective_values() const {
    const auto [warn, close] = get_values();
    return {warn.value_or(default_warn_), close.value_or(default_hard_)};
}

void ThresholdDialog::try_save() {
    const auto [warn, close] = effective_values();
    if (close <= warn) {
        error_label->setText(QStringLiteral("The close has to come after the warning. Set \"%1\" to more than %2 "
                                            "min, or warn sooner.")
                                 .arg(QString::fromUtf8(rule_words::CLOSE_AFTER))
                                 .arg(warn));
        error_label->show();
        return;
    }
    accept();
}

// ------------------------------------------------------ the hours of a rule

BlockHoursDialog::BlockHoursDialog(const std::string& app_name, const json& current, QWidget* parent,
                                   const std::string& purpose_in, const std::string& kind_in)
    : QDialog(parent) {
    const bool limit = purpose_in == "moderate";
    const std::string kind = (kind_in == "website" || kind_in == "category") ? kind_in : "app";
    std::string name = kind == "app" ? app_names::shown_name(app_name) : app_name;
    if (name.empty()) name = app_name;
    const QString rule = q(name);
    const QString verb = limit ? QStringLiteral("limit") : QStringLiteral("block");
    const QString done = limit ? QStringLiteral("limited") : QStringLiteral("blocked");
    const json record = current.is_object() ? current : json::object();

    setWindowTitle(QStringLiteral("%1 for %2")
                       .arg(QString::fromUtf8(limit ? rule_words::LIMIT_HOURS_LABEL : rule_words::BLOCK_HOURS_LABEL))
                       .arg(rule));
    setModal(true);
    setMinimumWidth(440);
    auto* col = new QVBoxLayout(this);
    dialog_margins(col);
    col->addWidget(heading(QStringLiteral("When should %1 be %2?").arg(rule, done), this));

    enabled_box = new QCheckBox(QStringLiteral("Only %1 during a set time window").arg(verb), this);
    enabled_box->setChecked(record.contains("enabled") && truthy(record.at("enabled")));
    col->addWidget(enabled_box);

    QString description;
    if (limit)
        description = QStringLiteral(
            "When on, the time limit only applies to this app between the start and end times below.  Any other "
            "time, it's left alone.  When off, the limit applies whenever it's open.");
    else if (kind == "website")
        description = QStringLiteral(
            "When on, Orvane only blocks this website between the start and end times below.  Any other time, it's "
            "left alone.  When off, the website stays blocked around the clock.  A website is blocked, not closed: "
            "its tab stays open.");
    else if (kind == "category")
        description = QStringLiteral(
            "When on, Orvane only blocks these apps and websites between the start and end times below.  Any other "
            "time, they're left alone.  When off, they stay blocked around the clock.  An app is closed; a website "
            "is blocked, not closed: its tab stays open.");
    else
        description = QStringLiteral(
            "When on, Orvane only closes this app between the start and end times below.  Any other time, it's left "
            "alone.  When off, the app stays blocked around the clock.");
    col->addWidget(muted_label(description, this));

    start_edit = new QTimeEdit(stored_time(record, "start", QTime(9, 0)), this);
    end_edit = new QTimeEdit(stored_time(record, "end", QTime(17, 0)), this);
    for (QTimeEdit* e : {start_edit, end_edit}) e->setDisplayFormat(QStringLiteral("h:mm AP"));
    auto* form = new QFormLayout;
    form->setVerticalSpacing(10);
    form->addRow(plain_label(limit ? QStringLiteral("From:") : QStringLiteral("Block from:"), this), start_edit);
    form->addRow(plain_label(QStringLiteral("Until:"), this), end_edit);
    col->addLayout(form);

    const bool has_date = record.contains("on") && !record.at("on").is_null();
    const bool finished = has_date && bw::is_expired(record);
    finished_label = muted_label(QStringLiteral("These hours were for %1, so they're finished and nothing is %2 with "
                                                "them. Pick a new date below to use them again.")
                                     .arg(month_day(has_date ? record.at("on") : json()), done),
                                 this);
    finished_label->setVisible(finished);
    col->addWidget(finished_label);

    auto* which = plain_label(QStringLiteral("Which days:"), this);
    theme::palettes::set_stylesheet(which, QStringLiteral("font-weight: 600;"));
    col->addWidget(which);
    auto* radio_row = new QHBoxLayout;
    radio_row->setSpacing(12);
    every_day = new QRadioButton(QStringLiteral("Every day"), this);
    certain_days = new QRadioButton(QStringLiteral("Certain days"), this);
    one_date = new QRadioButton(QStringLiteral("One date only"), this);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (QRadioButton* r : {every_day, certain_days, one_date}) {
        group->addButton(r);
        radio_row->addWidget(r);
    }
    radio_row->addStretch(1);
    col->addLayout(radio_row);

    day_row = new QWidget(this);
    auto* days_layout = new QHBoxLayout(day_row);
    days_layout->setContentsMargins(20, 0, 0, 0);
    days_layout->setSpacing(4);
    int ticked = 0;
    const json days = record.value("days", json());
    for (int i = 0; i < 7; ++i) {
        day_boxes[i] = new QCheckBox(QLatin1String(kDayShort[i]), day_row);
        bool on = false;
        if (days.is_array())
            for (const json& d : days)
                if (d.is_string() && QString::fromStdString(d.get<std::string>()).trimmed().toLower() ==
                                         QLatin1String(bw::DAY_NAMES[i]))
                    on = true;
        day_boxes[i]->setChecked(on);
        ticked += on ? 1 : 0;
        days_layout->addWidget(day_boxes[i]);
    }
    days_layout->addStretch(1);
    col->addWidget(day_row);

    date_row = new QWidget(this);
    auto* date_col = new QVBoxLayout(date_row);
    date_col->setContentsMargins(20, 0, 0, 0);
    date_col->setSpacing(6);
    auto* date_line = new QHBoxLayout;
    date_line->addWidget(plain_label(QStringLiteral("Date:"), date_row));
    const QDate today = QDate::currentDate();
    date_edit = new QDateEdit(today, date_row);
    date_edit->setCalendarPopup(true);
    date_edit->setDisplayFormat(QStringLiteral("MMM d, yyyy"));
    date_edit->setMinimumDate(today);
    date_line->addWidget(date_edit);
    date_line->addStretch(1);
    date_col->addLayout(date_line);
    date_col->addWidget(muted_label(QStringLiteral("This runs once, starting on the date above."), date_row));
    col->addWidget(date_row);

    // The starting choice: a finished date proposes today, a coming date
    // keeps it, days pick certain days, anything else every day.
    if (has_date) {
        one_date->setChecked(true);
        if (!finished) {
            const json& on = record.at("on");
            const QDate d = on.is_string() ? QDate::fromString(q(on.get<std::string>()).trimmed(), Qt::ISODate) : QDate();
            if (d.isValid()) date_edit->setDate(std::max(d, today));
        }
    } else if (ticked > 0) {
        certain_days->setChecked(true);
    } else {
        every_day->setChecked(true);
    }

    error_label = error_line(this);
    col->addWidget(error_label);
    col->addWidget(muted_label(QStringLiteral("Tip: set the end earlier than the start to run past midnight, e.g. "
                                              "10:00 PM to 6:00 AM runs into the next morning."),
                               this));

    buttons = plain_button_box(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    save_is_primary(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    col->addWidget(buttons);

    auto changed = [this] {
        sync_enabled();
        validate();
    };
    connect(enabled_box, &QCheckBox::toggled, this, changed);
    for (QRadioButton* r : {every_day, certain_days, one_date}) connect(r, &QRadioButton::toggled, this, changed);
    for (QCheckBox* b : day_boxes) connect(b, &QCheckBox::toggled, this, changed);
    connect(date_edit, &QDateEdit::dateChanged, this, changed);
    connect(start_edit, &QTimeEdit::timeChanged, this, changed);
    connect(end_edit, &QTimeEdit::timeChanged, this, changed);
    changed();
}

void BlockHoursDialog::sync_enabled() {
    const bool on = enabled_box->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{start_edit, end_edit, every_day, certain_days, one_date, date_edit})
        w->setEnabled(on);
    for (QCheckBox* b : day_boxes) b->setEnabled(on);
    day_row->setVisible(certain_days->isChecked());
    date_row->setVisible(one_date->isChecked());
}

void BlockHoursDialog::validate() {
    const bool none = std::none_of(day_boxes.begin(), day_boxes.end(), [](QCheckBox* b) { return b->isChecked(); });
    const bool bad = enabled_box->isChecked() && certain_days->isChecked() && none;
    error_label->setText(bad ? QStringLiteral("Pick at least one day, or choose Every day instead.") : QString());
    error_label->setVisible(bad);
    if (QPushButton* save = buttons->button(QDialogButtonBox::Save)) save->setEnabled(!bad);
}

json BlockHoursDialog::get_window() const {
    json w = json::object();
    w["enabled"] = enabled_box->isChecked();
    w["start"] = start_edit->time().toString(QStringLiteral("HH:mm")).toStdString();
    w["end"] = end_edit->time().toString(QStringLiteral("HH:mm")).toStdString();
    if (one_date->isChecked()) {
        w["on"] = date_edit->date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    } else if (certain_days->isChecked()) {
        json days = json::array();
        for (int i = 0; i < 7; ++i)
            if (day_boxes[i]->isChecked()) days.push_back(bw::DAY_NAMES[i]);
        // All seven is every day; none cannot be saved.
        if (!days.empty() && days.size() < 7) w["days"] = days;
    }
    return w;
}

// ------------------------------------------------------ a weekly schedule

namespace {

struct ScheduleTab {
    const char* title;
    const char* key;
    bool app;
};
constexpr ScheduleTab kScheduleTabs[] = {{"Blocked Apps", "apps_blocked", true},
                                         {"Limited Apps", "apps_moderated", true},
                                         {"Blocked Sites", "websites_blocked", false},
                                         {"Limited Sites", "websites_moderated", false}};

QTime schedule_time(const json& record, const char* key, QTime fallback) {
    const json v = record.value(key, json());
    if (!v.is_string()) return fallback;
    const QTime t = QTime::fromString(q(v.get<std::string>()).trimmed(), QStringLiteral("HH:mm"));
    return t.isValid() ? t : fallback;
}

}  // namespace

ScheduleDialog::ScheduleDialog(const json& schedule, QWidget* parent) : QDialog(parent) {
    const bool editing = schedule.is_object();
    const json record = editing ? schedule : json::object();
    setWindowTitle(editing ? QStringLiteral("Edit Schedule") : QStringLiteral("New Schedule"));
    setModal(true);
    setMinimumWidth(520);
    auto* col = new QVBoxLayout(this);
    dialog_margins(col);

    auto* name_row = new QHBoxLayout;
    name_edit = new QLineEdit(this);
    name_edit->setPlaceholderText(QStringLiteral("Schedule name..."));
    if (record.contains("name")) name_edit->setText(q(app_names::text_of(record.at("name"))));
    enabled_box = new QCheckBox(QStringLiteral("Enabled"), this);
    enabled_box->setChecked(!record.contains("enabled") || truthy(record.at("enabled")));
    name_row->addWidget(name_edit, 1);
    name_row->addWidget(enabled_box);
    col->addLayout(name_row);

    auto* days_group = new QGroupBox(QStringLiteral("Days"), this);
    auto* days_layout = new QHBoxLayout(days_group);
    const json days = record.value("days", json());
    for (int i = 0; i < 7; ++i) {
        day_boxes[i] = new QCheckBox(QLatin1String(kDayShort[i]), days_group);
        bool on = false;
        if (days.is_array())
            for (const json& d : days)
                if (d.is_string() && QString::fromStdString(d.get<std::string>()).trimmed().toLower() ==
                                         QLatin1String(block_windows::DAY_NAMES[i]))
                    on = true;
        day_boxes[i]->setChecked(on);
        days_layout->addWidget(day_boxes[i]);
    }
    days_layout->addStretch(1);
    col->addWidget(days_group);

    auto* time_group = new QGroupBox(QStringLiteral("Time Range"), this);
    auto* time_layout = new QHBoxLayout(time_group);
    start_edit = new QTimeEdit(schedule_time(record, "start_time", QTime(9, 0)), time_group);
    end_edit = new QTimeEdit(schedule_time(record, "end_time", QTime(17, 0)), time_group);
    for (QTimeEdit* e : {start_edit, end_edit}) e->setDisplayFormat(QStringLiteral("HH:mm"));
    time_layout->addWidget(plain_label(QStringLiteral("From:"), time_group));
    time_layout->addWidget(start_edit);
    time_layout->addWidget(plain_label(QStringLiteral("  To:"), time_group));
    time_layout->addWidget(end_edit);
    time_layout->addStretch(1);
    col->addWidget(time_group);

    tabs = new QTabWidget(this);
    tabs->setDocumentMode(true);
    for (int i = 0; i < 4; ++i) {
        const ScheduleTab& t = kScheduleTabs[i];
        auto* page = new QWidget(tabs);
        auto* page_col = new QVBoxLayout(page);
        page_col->setContentsMargins(0, 8, 0, 0);
        page_col->setSpacing(6);
        lists[i] = new QListWidget(page);
        lists[i]->setMinimumHeight(100);
        const json entries = record.value(t.key, json());
        if (entries.is_array())
            for (const json& e : entries) {
                const QString text = q(app_names::text_of(e));
                if (!text.trimmed().isEmpty()) lists[i]->addItem(text);
            }
        page_col->addWidget(lists[i]);
        auto* add_row = new QHBoxLayout;
        inputs[i] = new QLineEdit(page);
        inputs[i]->setPlaceholderText(t.app ? QStringLiteral("e.g. steam") + QString::fromStdString(os::executable_suffix())
                                            : QStringLiteral("e.g. youtube.com"));
        auto* add = controls::fit_button(new QPushButton(QStringLiteral("Add"), page));
        auto* remove = controls::fit_button(new QPushButton(QStringLiteral("Remove"), page));
        add->setProperty("secondary", true);
        remove->setProperty("secondary", true);
        add_row->addWidget(inputs[i], 1);
        add_row->addWidget(add);
        add_row->addWidget(remove);
        page_col->addLayout(add_row);
        input_notes[i] = error_line(page);
        page_col->addWidget(input_notes[i]);
        connect(add, &QPushButton::clicked, this, [this, i] { add_entry(i); });
        connect(inputs[i], &QLineEdit::returnPressed, this, [this, i] { add_entry(i); });
        connect(inputs[i], &QLineEdit::textChanged, input_notes[i], &QWidget::hide);
        connect(remove, &QPushButton::clicked, this, [this, i] { delete lists[i]->takeItem(lists[i]->currentRow()); });
        tabs->addTab(page, QLatin1String(t.title));
    }
    col->addWidget(tabs, 1);

    error_label = error_line(this);
    col->addWidget(error_label);
    buttons = plain_button_box(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    col->addWidget(buttons);

    for (QCheckBox* b : day_boxes) connect(b, &QCheckBox::toggled, this, &ScheduleDialog::validate);
    connect(start_edit, &QTimeEdit::timeChanged, this, &ScheduleDialog::validate);
    connect(end_edit, &QTimeEdit::timeChanged, this, &ScheduleDialog::validate);
    connect(enabled_box, &QCheckBox::toggled, this, &ScheduleDialog::validate);
    validate();
}

bool ScheduleDialog::add_entry(int tab) {
    if (tab < 0 || tab >= 4) return false;
    const QString text = inputs[tab]->text().trimmed();
    if (text.isEmpty()) return false;
    // An app rule is matched inside program names, so a very short one
    // would catch nearly every program.
    if (kScheduleTabs[tab].app && text.size() < kMinAppRule) {
        input_notes[tab]->setText(QString::fromLatin1(TOO_SHORT));
        input_notes[tab]->show();
        return false;
    }
    lists[tab]->addItem(text);
    inputs[tab]->clear();
    return true;
}

void ScheduleDialog::validate() {
    // A schedule runs within one day, from its start to its end, on the
    // days ticked: one that can never run is not saved.
    QString error;
    if (std::none_of(day_boxes.begin(), day_boxes.end(), [](QCheckBox* b) { return b->isChecked(); }))
        error = QStringLiteral("Pick at least one day.");
    else if (end_edit->time() <= start_edit->time())
        error = QStringLiteral("The end has to come after the start; a schedule cannot run past midnight.");
    error_label->setText(error);
    error_label->setVisible(!error.isEmpty());
    if (QPushButton* save = buttons->button(QDialogButtonBox::Save)) save->setEnabled(error.isEmpty());
}

json ScheduleDialog::get_schedule() const {
    json s = json::object();
    const QString name = name_edit->text().trimmed();
    s["name"] = name.isEmpty() ? std::string("Unnamed") : name.toStdString();
    s["enabled"] = enabled_box->isChecked();
    json days = json::array();
    for (int i = 0; i < 7; ++i)
        if (day_boxes[i]->isChecked()) days.push_back(block_windows::DAY_NAMES[i]);
    s["days"] = days;
    s["start_time"] = start_edit->time().toString(QStringLiteral("HH:mm")).toStdString();
    s["end_time"] = end_edit->time().toString(QStringLiteral("HH:mm")).toStdString();
    for (int i = 0; i < 4; ++i) {
        json entries = json::array();
        for (int r = 0; r < lists[i]->count(); ++r) {
            const QString text = lists[i]->item(r)->text();
            if (!text.trimmed().isEmpty()) entries.push_back(text.toStdString());
        }
        s[kScheduleTabs[i].key] = entries;
    }
    return s;
}

// --------------------------------------------------------- the manual warning

ManualWarningDialog::ManualWarningDialog(const QString& target, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Send Manual Warning"));
    setModal(true);
    setMinimumWidth(460);
    auto* col = new QVBoxLayout(this);
    dialog_margins(col);
    col->addWidget(muted_label(QStringLiteral("This immediately shows a warning overlay on your screen."), this));
    col->addWidget(plain_label(QStringLiteral("Message:"), this));
    message = new QPlainTextEdit(this);
    message->setFixedHeight(90);
    if (target.isEmpty()) {
        message->setPlaceholderText(QStringLiteral("Type your warning message here..."));
    } else {
        message->setPlaceholderText(QStringLiteral("Warning about %1...").arg(target));
        message->setPlainText(QStringLiteral("Hey - you're spending too much time on %1. Time to refocus.").arg(target));
    }
    col->addWidget(message);
    auto* type_row = new QHBoxLayout;
    type_row->addWidget(plain_label(QStringLiteral("Type:"), this));
    type = new QComboBox(this);
    type->addItem(QStringLiteral("Warning (dismissible)"), QStringLiteral("warn"));
    type->addItem(QStringLiteral("Block overlay"), QStringLiteral("block"));
    type_row->addWidget(type, 1);
    col->addLayout(type_row);
    buttons = plain_button_box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Show Warning"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    col->addWidget(buttons);
}

std::pair<QString, QString> ManualWarningDialog::get_warning() const {
    return {message->toPlainText().trimmed(),
            type->currentIndex() == 1 ? QStringLiteral("block") : QStringLiteral("warn")};
}

}  // namespace orvane::gui::rules
