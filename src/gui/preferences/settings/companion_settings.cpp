#include "gui/preferences/settings/companion_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "ai/profile_store.h"
#include "core/caught.h"
#include "core/companion_schedule.h"
#include "core/config_manager.h"
#include "core/drift_hold_settings.h"
#include "core/rule_words.h"
#include "core/settings.h"
#include "gui/toolkit/controls/flow_layout.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/preferences/settings/section_kit.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/theme/palettes.h"
#include "monitor/block_modes.h"
#include "monitor/enforce_reprieve.h"

namespace orvane::gui::settings_page {

namespace {

using surfaces::CollapsibleSection;

// ------------------------------------------------------------------ texts

constexpr char kNudgesDescription[] =
    "How often Orvane checks your screen, when it steps in on a distracting app or site, and how nudges sound. "
    "Everything here is the default for every app; one app can have its own limit on Apps & Sites, and a per app "
    "limit always wins. The chat companion's own settings are under AI behavior.";
constexpr char kIntervalTip[] =
    "How often Orvane checks what app you're using.  Lower = more responsive but slightly more CPU.  10s is a good "
    "balance.";
constexpr char kWarnTip[] =
    "After this many minutes on a limited app, Orvane gives you a heads up as a nudge, the card that dims the "
    "screen.";
constexpr char kCloseTip[] =
    "After this many minutes, Orvane closes the app.  Set to a larger value than 'Warn me after' so you get a heads "
    "up first.";
constexpr char kSnoozeTip[] =
    "When you click 'Snooze' on a warning, Orvane waits this long before warning you again about the same app.";
constexpr char kEveryMonitorTip[] =
    "A notification is the small card at the top of the screen. It normally appears only on the monitor you are "
    "using. With this on, every monitor shows a copy, and answering or closing any one of them closes them all. "
    "Nudges, the cards that dim the screen, are not changed by this.";
constexpr char kStrictnessTip[] =
    "Coaching tone the AI uses in nudges and chat.  Gentle = encouraging and patient; Strict = direct, won't pull "
    "punches.  It also sets the chat companion's tone.";
constexpr char kPersonaTip[] =
    "For fun, and opt-in. 'Roast me' rips into your procrastination (comedy only, never you), getting sharper and "
    "more frequent the longer you drift. 'Clingy girlfriend' is exactly what it sounds like. 'Brutal' straight-up "
    "insults you, constantly. Default keeps the normal warm voice.";
constexpr char kFirmnessTip[] =
    "Off by default. When on, days with lots of drift nudges (3 or more) stack: each consecutive drift day makes the "
    "nudge voice more direct, up to bluntly firm. One clean day resets the tone to friendly. Firm means fewer "
    "softeners, never insults.";
constexpr char kCheckinFrequencyTip[] =
    "How often Orvane surfaces 'check-in' pop-ups that describe what you're doing (focus celebrations, 'stuck or "
    "thinking?', 'you're back').  This does NOT affect real off-task nudges or the end-of-day mission offer.";
constexpr char kBusyWaitTip[] =
    "When on, Orvane holds its 'get back on task' nudges while a build is compiling (cmake, ninja, msbuild, gcc, "
    "clang...) or an app like Steam is downloading / transferring (heavy disk or network use).  Time spent waiting "
    "counts as neutral, not distracted.  An app you've explicitly blocked is still blocked.";
constexpr char kImmersionTip[] =
    "Like a good friend who waits until you hit a menu: while you're locked into a game (full screen, or a known "
    "browser game) and actively playing, Orvane holds its nudges and learning cards and shows them at the next "
    "natural break (a death screen, a lull, or switching away), so it never interrupts you mid-action.";
constexpr char kChurnTip[] =
    "When Orvane sees you hop between 6 or more apps in about 8 minutes, it offers a 15 minute single window sprint "
    "(at most once every 45 minutes).  If your job lives in constant app switching, turn this off - the nudge itself "
    "also has a Turn this off button.";
constexpr char kReprieveDayTip[] =
    "How often the auto-enforce countdown offers 'Give me 2 minutes'. Once the allowance is used up, the countdown "
    "still warns for 20 seconds, but the only button left is 'Close it now'. The count starts over each day.";
constexpr char kReprieveTaskTip[] =
    "How many times 'Give me 2 minutes' works on ONE app while ONE task is active. Set to 2, the third countdown on "
    "the same app has no such button. Another app has its own count, and a new task starts fresh. Going away and "
    "coming back to the same app does not reset it. The daily number above still applies on top.";

constexpr char kVisionChatNote[] =
    "When on (and the master cloud-screenshot switch in Privacy is also on), every chat message includes a fresh "
    "screenshot so the AI can answer 'what's on my screen?' questions.";
constexpr char kAdaptiveTip[] =
    "How aggressively Orvane tunes its own settings based on your behavior.  Suggest is the safe default.";
constexpr char kReviewTip[] = "Open the list of setting changes Orvane has proposed based on your recent behavior.";
constexpr char kActionModeTip[] =
    "When you ask the companion to change something in chat, should it propose it for one tap, or apply it "
    "automatically?  Either way it can never touch your API key, backend or privacy switches, and everything it "
    "does is logged.";
constexpr char kActivityTip[] = "See every change the companion has made on your behalf.";
constexpr char kReflectionTip[] =
    "Once a day, Orvane proactively opens chat with a short observation about your day plus a pointed question or "
    "two.  Your answers add to what Orvane remembers, so it gets to know you over time.";
constexpr char kReflectionTimeTip[] =
    "Local time of day when Orvane opens the reflection chat.  Defaults to 21:00 (9pm).  Skipped on days with no "
    "mission / activity / stats.";
constexpr char kCompassionTip[] =
    "When today's mission was set but never marked completed, the daily reflection switches to a warmer rough-day "
    "message instead of the standard one.  No streak shame, no toxic positivity, one small recovery hook for "
    "tomorrow.  Disable if you'd rather always get the standard reflection.";
constexpr char kWeeklyTip[] =
    "Once a week (default Sunday evening), the daily reflection upgrades into a longer-form retrospective that "
    "aggregates 7 days of missions, the latest rhythm patterns, and brain-dump activity into one compounding "
    "message.  Posts in the same chat surface as the daily reflection.";
constexpr char kRetroDayTip[] =
    "Which day of the week the retrospective fires on.  Sunday evening is the default since most people close out "
    "their work week then; Friday is a popular alternative for users who want to read the wrap-up before the "
    "weekend.";
constexpr char kRhythmTip[] =
    "Once a week Orvane looks over your activity for patterns: when you usually focus best, your best and "
    "drift-prone weekdays, and the apps that pull you away most.  The days ahead on the Calendar show it, and it "
    "feeds the weekly retrospective.  Turn it off if you'd rather it didn't look for patterns at all.";
constexpr char kCoworkTip[] =
    "Show the Start co-working button on the Today tab.  Co-working sessions open a banner inside the chat widget "
    "with a live timer and an End button; Orvane sits with you as a quiet companion for the block.  Uncheck to "
    "remove the button entirely.";
constexpr char kCoworkCheckInTip[] =
    "When a co-working session crosses the 50% mark and is at least 30 minutes long, post a one-sentence warm "
    "check-in inline in the chat thread.  Uncheck to keep Orvane fully silent mid-session.";
constexpr char kCoworkSuggestionsTip[] =
    "When the cowork start dialog opens, pre-check the 'Suggest next steps along the way' box by default.  Useful if "
    "you almost always want the chatty mode.  (You can still uncheck it per session.)";
constexpr char kCalmDownTip[] =
    "Adds a small Take-a-breath button on the Today tab.  Clicking it lets you quiet Orvane for a chosen duration "
    "(15 / 30 / 60 min or custom), drops a warm I've-got-you message into chat, and captures anything you wrote "
    "about what's pulling at you into your brain dump.  Uncheck to remove the button entirely.";

constexpr char kCompanionDescription[] =
    "Your AI companion, on top of any app. It's a full assistant, not just a check-in box: ask it in plain English "
    "to do almost anything in Orvane. Block a site, switch the app's colors, quiet just your focus nudges for an "
    "hour, set a goal, start a co-working session, change a setting. Open the chat any time from the Companion tab, "
    "or pop it out as a floating window. The switch above is whether the companion may start a conversation itself: "
    "the end-of-day reflection, and check-ins if you turn them on below.";
constexpr char kCheckinsText[] =
    "Every so often the companion looks at what you're doing and says something if it seems worth it. Your nudges "
    "already catch drifting, so this is off unless you want the extra company.";
constexpr char kCustomRulesText[] =
    "Apps and sites you've said are always part of your work.  Orvane never flags these as distractions until you "
    "remove them here.";
constexpr char kSoundsText[] =
    "Subtle audio cues for mission completion, reminders firing, and brain dump captures.  All sounds are generated "
    "locally, so nothing's downloaded or streamed.  Off by default.";

constexpr char kDescStyle[] =
    "QLabel { font-size: 11px; color: #9aa3b2; padding-bottom: 4px; background: transparent; }";
constexpr char kPointerStyle[] =
    "QLabel { font-size: 11px; color: #9aa3b2; padding-bottom: 2px; background: transparent; }";
constexpr char kSubheadStyle[] =
    "QLabel { font-size: 11px; font-weight: 700; color: #cfd6e0; letter-spacing: 1px; margin-top: 10px;"
    " background: transparent; }";
// The padding is the label's margins: a word-wrapped label measures its
// height for a width without a style sheet's padding.
constexpr char kBrutalWarningStyle[] = "QLabel { color: #E8A13C; font-size: 12px; background: transparent; }";

const std::vector<int> kCheckIntervals{5, 7, 10, 15, 20, 30, 60};
const std::vector<int> kWarnMinutes{1, 2, 3, 5, 10, 15, 20, 30, 45, 60};
const std::vector<int> kCloseMinutes{5, 10, 15, 20, 30, 45, 60, 90, 120};
const std::vector<int> kSnoozeMinutes{1, 2, 5, 10, 15, 20, 30};
const std::vector<int> kCheckinMinutes{5, 10, 15, 20, 30, 45, 60, 90, 120, 180, 240};

constexpr std::array<const char*, 7> kDayLabels{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// ---------------------------------------------------------------- helpers

QString companion_qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QLabel* companion_label(const QString& text, const char* style = nullptr, QWidget* parent = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    if (style) theme::palettes::set_stylesheet(l, QString::fromLatin1(style));
    return l;
}

QLabel* companion_muted(const QString& text) {
    auto* l = companion_label(text, kMutedLabelStyle);
    l->setWordWrap(true);
    l->setProperty("muted", true);
    return l;
}

QPushButton* companion_secondary(const QString& text) {
    auto* b = new QPushButton(text);
    b->setProperty("secondary", true);
    b->style()->unpolish(b);
    b->style()->polish(b);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QComboBox* companion_choices(const std::vector<std::pair<const char*, const char*>>& items) {
    auto* combo = new QComboBox;
    for (const auto& [label, data] : items) combo->addItem(QString::fromUtf8(label), QString::fromLatin1(data));
    return combo;
}

QCheckBox* companion_box(const QString& text, const char* tip = nullptr) {
    auto* box = new QCheckBox(text);
    if (tip) box->setToolTip(QString::fromUtf8(tip));
    return box;
}

// The stored number moved to the nearest choice of a minutes list (a tie
// to the earlier one), as the list shows it; the first choice for a value
// that is no number.
Conversion nearest_choice(std::vector<int> values) {
    Conversion c;
    c.to_shown = [values](const json& stored) -> QVariant {
        if (values.empty()) return {};
        double now = 0;
        if (stored.is_number()) now = stored.get<double>();
        else if (stored.is_string()) {
            bool ok = false;
            now = QString::fromStdString(stored.get<std::string>()).trimmed().toDouble(&ok);
            if (!ok) return values.front();
        } else return values.front();
        if (!std::isfinite(now)) return values.front();
        int best = values.front();
        for (int v : values)
            if (std::abs(v - now) < std::abs(best - now)) best = v;
        return best;
    };
    return c;
}

// A list of words: the stored text when it is one of the items (compared
// as stored, or in lower case), else the fallback item.
Conversion one_of_items(QStringList items, QString fallback, bool lower_case = false) {
    Conversion c;
    c.to_shown = [items, fallback, lower_case](const json& stored) -> QVariant {
        if (!stored.is_string()) return fallback;
        QString v = QString::fromStdString(stored.get<std::string>());
        if (lower_case) v = v.toLower();
        return items.contains(v) ? v : fallback;
    };
    return c;
}

QStringList item_data(const QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemData(i).toString();
    return out;
}

// A half-hour list's choice for a stored time text.
Conversion time_choice() {
    Conversion c;
    c.to_shown = [](const json& stored) -> QVariant {
        return time_combo_choice(stored.is_string() ? QString::fromStdString(stored.get<std::string>()) : QString());
    };
    return c;
}

void companion_row(QFormLayout* form, const QString& label, QWidget* field) {
    if (label.isEmpty()) form->addRow(QString(), field);
    else form->addRow(companion_label(label), field);
}

QFormLayout* companion_form(QWidget* host) {
    auto* form = new QFormLayout(host);
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(10);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    return form;
}

}  // namespace

CompanionSettings::CompanionSettings(controls::UiPorts& ui, CompanionWindow window, QObject* parent)
    : QObject(parent), ui_(ui), w_(std::move(window)) {}

void CompanionSettings::install(SettingsServices& services) {
    QPointer<CompanionSettings> self(this);
    const auto add = [&](const char* title,
                         CollapsibleSection* (CompanionSettings::*make)(SettingsPage&, QWidget*)) {
        services.sections[QString::fromLatin1(title)] = [self, make](SettingsPage& page, QWidget* p) {
            return self ? (self.data()->*make)(page, p) : nullptr;
        };
    };
    add(kNudgesTitle, &CompanionSettings::make_nudges_section);
    add(kAiBehaviorTitle, &CompanionSettings::make_ai_behavior_section);
    add(kCompanionTitle, &CompanionSettings::make_companion_checkin_section);
    add(kCustomRulesTitle, &CompanionSettings::make_custom_rules_section);
    add(kSoundsTitle, &CompanionSettings::make_sounds_section);
}

CollapsibleSection* CompanionSettings::new_section(const QString& title, QWidget* parent) const {
    return new CollapsibleSection(title, parent,
                                  surfaces::CollapsibleOptions{.expanded = false, .accent = QString::fromLatin1(kSectionAccent)});
}

void CompanionSettings::toast(bool success, const QString& text) {
    try {
        QWidget* over = page_ && page_->settings_root ? page_->settings_root->window() : nullptr;
        if (!over) return;
        ui_.toast(over, success ? QStringLiteral("success") : QStringLiteral("info"), text);
    } catch (const std::exception&) {
        // A toast that cannot show changes nothing that was saved.
        log_caught("companion settings toast");
    }
}

// ------------------------------------------------------- NUDGES & BLOCKING

CollapsibleSection* CompanionSettings::make_nudges_section(SettingsPage& page, QWidget* parent) {
    page_ = &page;
    ConfigManager* config = page.config();
    namespace st = orvane::settings;
    auto* section = new_section(QString::fromLatin1(kNudgesTitle), parent);
    auto* host = new QWidget;
    auto* form = companion_form(host);

    auto* desc = companion_label(QString::fromUtf8(kNudgesDescription), kDescStyle);
    desc->setWordWrap(true);
    form->addRow(desc);

    // How often the screen is read: the registry's clamp stays, the list
    // offers the usual values.
    QComboBox* interval = minutes_combo(kCheckIntervals, QVariant(), QStringLiteral(" sec"));
    interval->setToolTip(QString::fromUtf8(kIntervalTip));
    page.bind(st::check_interval_seconds, interval, nearest_choice(kCheckIntervals));
    companion_row(form, QStringLiteral("Check my screen every:"), interval);
    c_.check_interval = interval;

    auto* monitor = new QComboBox;
    monitor->addItem(QStringLiteral("Auto (active window's screen)"), QStringLiteral("auto"));
    for (int n = 1; n <= 4; ++n) monitor->addItem(QStringLiteral("Monitor %1").arg(n), QString::number(n));
    Conversion monitor_conv;
    monitor_conv.to_shown = [](const json& stored) -> QVariant {
        if (stored.is_string()) {
            const QString v = QString::fromStdString(stored.get<std::string>()).trimmed();
            for (const char* n : {"1", "2", "3", "4"})
                if (v == QLatin1String(n)) return v;
        } else if (stored.is_number_integer()) {
            const auto n = stored.get<long long>();
            if (n >= 1 && n <= 4) return QString::number(n);
        }
        return QStringLiteral("auto");
    };
    page.bind(st::screenshot_monitor, monitor, monitor_conv);
    companion_row(form, QStringLiteral("Screenshot monitor:"), monitor);
    c_.screenshot_monitor = monitor;

    QComboBox* warn = minutes_combo(kWarnMinutes, QVariant());
    warn->setToolTip(QString::fromUtf8(kWarnTip));
    page.bind(st::warn_after_minutes, warn, nearest_choice(kWarnMinutes));
    companion_row(form, QString::fromUtf8(rule_words::WARN_AFTER) + QLatin1Char(':'), warn);
    c_.warn_after = warn;

    QComboBox* close = minutes_combo(kCloseMinutes, QVariant());
    close->setToolTip(QString::fromUtf8(kCloseTip));
    page.bind(st::hard_block_after_minutes, close, nearest_choice(kCloseMinutes));
    companion_row(form, QString::fromUtf8(rule_words::CLOSE_AFTER) + QLatin1Char(':'), close);
    c_.close_after = close;

    form->addRow(page.setting_conflict_slot({QStringLiteral("settings.warn_after"), QStringLiteral("settings.close_after")}));
    page.register_setting_target(QStringLiteral("settings.warn_after"), warn);
    page.register_setting_target(QStringLiteral("settings.close_after"), close);

    auto* pointer = companion_label(QString::fromUtf8(rule_words::PER_APP_POINTER), kPointerStyle);
    pointer->setObjectName(QStringLiteral("nudgeLimitPointer"));
    pointer->setWordWrap(true);
    form->addRow(pointer);
    c_.limit_pointer = pointer;

    QComboBox* snooze = minutes_combo(kSnoozeMinutes, QVariant());
    snooze->setToolTip(QString::fromUtf8(kSnoozeTip));
    page.bind(st::snooze_minutes, snooze, nearest_choice(kSnoozeMinutes));
    companion_row(form, QStringLiteral("Snooze lasts:"), snooze);
    c_.snooze = snooze;

    auto* every = companion_box(QStringLiteral("Show notifications on every monitor"), kEveryMonitorTip);
    Conversion every_conv;
    every_conv.to_shown = [config](const json&) -> QVariant { return surfaces::every_monitor_enabled(config); };
    page.bind(st::notifications_on_all_monitors, every, every_conv);
    form->addRow(every);
    c_.every_monitor = every;

    form->addRow(companion_label(QStringLiteral("HOW MY NUDGES SOUND"), kSubheadStyle));

    auto* strictness = companion_choices({{"Gentle", "low"}, {"Balanced", "medium"}, {"Strict", "high"}});
    strictness->setToolTip(QString::fromUtf8(kStrictnessTip));
    page.bind(st::ai_sensitivity, strictness, one_of_items(item_data(strictness), QStringLiteral("medium")));
    companion_row(form, QStringLiteral("Strictness:"), strictness);
    c_.strictness = strictness;

    auto* persona = companion_choices({{"Default (a friend who noticed)", "default"},
                                       {"Roast me (comedy, gets harsher)", "roast"},
                                       {"Clingy girlfriend", "clingy"},
                                       {"Brutal (really mean to you)", "brutal"}});
    persona->setToolTip(QString::fromUtf8(kPersonaTip));
    c_.persona = persona;
    auto* warning = companion_label(QString::fromUtf8(kBrutalWarning), kBrutalWarningStyle);
    warning->setObjectName(QStringLiteral("brutalWarning"));
    warning->setWordWrap(true);
    warning->setContentsMargins(2, 2, 2, 0);
    c_.brutal_warning = warning;
    page.bind(st::nudge_persona, persona, one_of_items(item_data(persona), QStringLiteral("default")),
              BindOptions{.on_shown = [this] { show_brutal_warning(); }});
    connect(persona, &QComboBox::currentIndexChanged, this, &CompanionSettings::on_persona_changed);
    companion_row(form, QStringLiteral("Nudge personality:"), persona);
    // Wrapped lines go across the row: the field column measures them short.
    form->addRow(warning);
    show_brutal_warning();

    auto* firmness =
        companion_box(QStringLiteral("Progressive firmness: repeat drift days make nudges firmer"), kFirmnessTip);
    page.bind(st::progressive_firmness_enabled, firmness);
    form->addRow(firmness);
    c_.firmness = firmness;

    auto* encouragement = companion_box(QStringLiteral("Show encouragement messages"));
    page.bind(st::encouragement_enabled, encouragement);
    form->addRow(encouragement);
    c_.encouragement = encouragement;

    auto* frequency = companion_choices(
        {{"Off, do not narrate what I am doing", "off"}, {"Rare, occasional check-ins", "rare"}, {"Normal", "normal"}});
    frequency->setToolTip(QString::fromUtf8(kCheckinFrequencyTip));
    page.bind(st::checkin_frequency, frequency, one_of_items(item_data(frequency), QStringLiteral("off"), true));
    companion_row(form, QStringLiteral("Check-ins:"), frequency);
    c_.checkin_frequency = frequency;

    form->addRow(companion_label(QStringLiteral("WHEN ORVANE HOLDS BACK"), kSubheadStyle));

    auto* busy = companion_box(QStringLiteral("Don't nudge me during builds or downloads"), kBusyWaitTip);
    page.bind(st::busy_wait_suppression, busy);
    form->addRow(busy);
    c_.busy_wait = busy;

    auto* immersion = companion_box(QString::fromUtf8(rule_words::GAME_PAUSE_NUDGES));
    immersion->setToolTip(QString::fromUtf8(kImmersionTip) + QStringLiteral("  ") +
                          QString::fromUtf8(rule_words::GAME_PAUSE_NUDGES_POINTER));
    page.bind(st::immersion_aware_nudges, immersion);
    form->addRow(immersion);
    c_.immersion = immersion;

    form->addRow(companion_label(QStringLiteral("WHEN ORVANE STEPS IN HARDER"), kSubheadStyle));

    auto* churn = companion_box(QStringLiteral("Offer a focus sprint when I'm bouncing between apps"), kChurnTip);
    page.bind(st::churn_detection_enabled, churn);
    form->addRow(churn);
    c_.churn = churn;

    auto* enforce = companion_box(QStringLiteral("Auto-enforce: start closing distractions if drift keeps up"));
    enforce->setToolTip(
        QStringLiteral("Off by default, and it has teeth. After enough sustained drift, Orvane closes the app you keep "
                       "drifting to instead of only nudging you, always after a 20-second countdown and with a 'Give "
                       "me 2 minutes' button as often as the two settings below allow. This is separate from the "
                       "card \"%1\" on %2, which covers apps with a block or limit, and choosing \"%3\" there does "
                       "not switch this off.")
            .arg(QString::fromUtf8(rule_words::BLOCK_CARD_PLACE), QString::fromUtf8(rule_words::RULES_PLACE),
                 companion_qs(block_modes::mode_label(block_modes::NEVER_CLOSE))));
    page.bind(st::auto_enforce_enabled, enforce);
    form->addRow(enforce);
    page.register_setting_target(QStringLiteral("settings.auto_enforce"), enforce);
    c_.auto_enforce = enforce;

    // "Give me 2 minutes": one list with its number box for the day, one box
    // for one app on one task; every change writes both keys.
    auto* day_row = new QWidget;
    day_row->setObjectName(QStringLiteral("reprieveDayRow"));
    auto* day_h = new QHBoxLayout(day_row);
    day_h->setContentsMargins(0, 0, 0, 0);
    day_h->setSpacing(8);
    auto* per_day = companion_choices(
        {{"Never", "never"}, {"Once a day", "once"}, {"A set number a day", "custom"}, {"Every time", "always"}});
    per_day->setToolTip(QString::fromUtf8(kReprieveDayTip));
    auto* count = new QSpinBox;
    count->setRange(2, reprieve::MAX_CUSTOM);
    count->setSuffix(QStringLiteral(" a day"));
    count->setToolTip(QString::fromUtf8(kReprieveDayTip));
    day_h->addWidget(per_day, 1);
    day_h->addWidget(count);
    c_.reprieve_row = day_row;
    c_.reprieve_per_day = per_day;
    c_.reprieve_count = count;
    auto* per_task = new QSpinBox;
    per_task->setRange(0, reprieve::MAX_CUSTOM);
    per_task->setSpecialValueText(QString::fromLatin1(kNoSeparateLimit));
    per_task->setToolTip(QString::fromUtf8(kReprieveTaskTip));
    c_.reprieve_per_task = per_task;

    Conversion day_conv;
    // Read through the reprieve rules, so the list means what the countdown does.
    day_conv.to_shown = [config](const json&) -> QVariant { return config ? reprieve::per_day(*config) : 1; };
    page.bind_control(
        st::auto_enforce_reprieves_per_day, day_row,
        [per_day, count]() -> QVariant {
            const QString choice = per_day->currentData().toString();
            if (choice == QLatin1String("never")) return reprieve::NEVER;
            if (choice == QLatin1String("once")) return 1;
            if (choice == QLatin1String("always")) return reprieve::EVERY_TIME;
            return count->value();
        },
        [per_day, count](const QVariant& v) {
            const QSignalBlocker b1(per_day), b2(count);
            const int n = v.toInt();
            const char* choice = n < 0 ? "always" : n == 0 ? "never" : n == 1 ? "once" : "custom";
            per_day->setCurrentIndex(std::max(0, per_day->findData(QString::fromLatin1(choice))));
            count->setValue(std::max(2, n));
        },
        day_conv, BindOptions{.write_on_change = false, .on_shown = [this] { show_reprieve_state(); }});
    Conversion task_conv;
    task_conv.to_shown = [config](const json&) -> QVariant {
        return config ? std::max(0, reprieve::per_task(*config)) : 2;
    };
    page.bind(st::auto_enforce_reprieves_per_task, per_task, task_conv,
              BindOptions{.write_on_change = false, .on_shown = [this] { show_reprieve_state(); }});
    connect(per_day, &QComboBox::currentIndexChanged, this, &CompanionSettings::on_reprieve_changed);
    connect(count, &QSpinBox::valueChanged, this, &CompanionSettings::on_reprieve_changed);
    connect(per_task, &QSpinBox::valueChanged, this, &CompanionSettings::on_reprieve_changed);
    companion_row(form, QStringLiteral("\"Give me 2 minutes\":"), day_row);
    companion_row(form, QStringLiteral("On one app, per task:"), per_task);
    show_reprieve_state();

    form->addRow(page.setting_conflict_slot({QStringLiteral("settings.auto_enforce")}));

    section->addWidget(host);
    return section;
}

void CompanionSettings::show_reprieve_state() {
    if (!c_.reprieve_per_day || !c_.reprieve_count || !c_.reprieve_per_task) return;
    const QString choice = c_.reprieve_per_day->currentData().toString();
    c_.reprieve_count->setVisible(choice == QLatin1String("custom"));
    c_.reprieve_per_task->setEnabled(choice == QLatin1String("custom") || choice == QLatin1String("always"));
}

void CompanionSettings::on_reprieve_changed() {
    show_reprieve_state();
    if (!page_) return;
    page_->commit(c_.reprieve_row);
    page_->commit(c_.reprieve_per_task);
}

void CompanionSettings::show_brutal_warning() {
    if (!c_.brutal_warning || !c_.persona) return;
    const bool brutal = c_.persona->currentData().toString() == QLatin1String("brutal");
    c_.brutal_warning->setVisible(brutal);
    // The form measures the wrapped line again, and an open section its body.
    if (QWidget* host = c_.brutal_warning->parentWidget(); host && host->layout()) host->layout()->invalidate();
    for (QWidget* w = c_.brutal_warning->parentWidget(); w; w = w->parentWidget())
        if (auto* section = qobject_cast<CollapsibleSection*>(w)) {
            section->refit();
            break;
        }
}

void CompanionSettings::on_persona_changed() {
    // The bound list has already written the choice.
    show_brutal_warning();
    if (!c_.persona) return;
    QString persona = c_.persona->currentData().toString();
    if (persona.isEmpty()) persona = QStringLiteral("default");
    const char* text = persona == QLatin1String("roast")    ? kRoastToast
                       : persona == QLatin1String("clingy") ? kClingyToast
                       : persona == QLatin1String("brutal") ? kBrutalToast
                                                            : nullptr;
    if (text) toast(false, QString::fromUtf8(text));
}

// ------------------------------------------------------------- AI BEHAVIOR

CollapsibleSection* CompanionSettings::make_ai_behavior_section(SettingsPage& page, QWidget* parent) {
    page_ = &page;
    namespace st = orvane::settings;
    auto* section = new_section(QString::fromLatin1(kAiBehaviorTitle), parent);
    auto* host = new QWidget;
    auto* form = companion_form(host);

    auto* vision = companion_box(QStringLiteral("Vision chat - let the AI see my screen on every message"));
    // Written straight through the configuration (no pill): the engines
    // must rebuild their clients before the next message.
    page.bind(st::vision_chat, vision, {}, BindOptions{.write_on_change = false});
    connect(vision, &QCheckBox::toggled, this, &CompanionSettings::on_vision_chat_changed);
    form->addRow(vision);
    page.register_setting_target(QStringLiteral("settings.vision_chat"), vision);
    c_.vision_chat = vision;
    form->addRow(companion_muted(QString::fromUtf8(kVisionChatNote)));
    form->addRow(page.setting_conflict_slot({QStringLiteral("settings.vision_chat")}));

    auto* adaptive = companion_choices({{"Off - manual settings only", "off"},
                                        {"Suggest - Orvane proposes, you approve (recommended)", "suggest"},
                                        {"Auto - high-confidence proposals apply silently", "auto"}});
    adaptive->setToolTip(QString::fromUtf8(kAdaptiveTip));
    page.bind(st::adaptive_mode, adaptive, one_of_items(item_data(adaptive), QStringLiteral("suggest")));
    companion_row(form, QStringLiteral("Adaptive mode:"), adaptive);
    c_.adaptive_mode = adaptive;

    auto* review = companion_secondary(QStringLiteral("Review Orvane's suggestions\u2026"));
    review->setToolTip(QString::fromUtf8(kReviewTip));
    review->setEnabled(static_cast<bool>(w_.open_adaptive_review));
    connect(review, &QPushButton::clicked, this, [this] {
        if (w_.open_adaptive_review) w_.open_adaptive_review();
    });
    companion_row(form, QString(), review);
    c_.review_suggestions = review;

    auto* actions = companion_choices({{"Ask me first: show an Apply button (recommended)", "confirm"},
                                       {"Apply automatically: just do it, then tell me", "auto"}});
    actions->setToolTip(QString::fromUtf8(kActionModeTip));
    page.bind(st::ai_action_mode, actions, one_of_items(item_data(actions), QStringLiteral("confirm")));
    companion_row(form, QStringLiteral("Companion actions:"), actions);
    c_.action_mode = actions;

    auto* activity = companion_secondary(QStringLiteral("View companion activity\u2026"));
    activity->setToolTip(QString::fromUtf8(kActivityTip));
    activity->setEnabled(static_cast<bool>(w_.open_companion_activity));
    connect(activity, &QPushButton::clicked, this, [this] {
        if (w_.open_companion_activity) w_.open_companion_activity();
    });
    companion_row(form, QString(), activity);
    c_.view_activity = activity;

    auto* reflection = companion_box(QStringLiteral("Daily end-of-day reflection"), kReflectionTip);
    page.bind(st::daily_reflection_enabled, reflection);
    form->addRow(reflection);
    page.register_setting_target(QStringLiteral("settings.daily_reflection"), reflection);
    c_.reflection = reflection;

    auto* time = new QTimeEdit;
    time->setDisplayFormat(QStringLiteral("HH:mm"));
    time->setToolTip(QString::fromUtf8(kReflectionTimeTip));
    Conversion time_conv;
    time_conv.to_shown = [](const json& stored) -> QVariant {
        return stored.is_string() ? QString::fromStdString(stored.get<std::string>()) : QString();
    };
    page.bind_control(
        st::daily_reflection_time, time, [time]() -> QVariant { return time->time().toString(QStringLiteral("HH:mm")); },
        [time](const QVariant& v) {
            // An empty or unreadable time shows the default, 21:00.
            const auto minutes = companion_schedule::clock_minutes(json(v.toString().toStdString()), "21:00");
            const int m = minutes.value_or(21 * 60);
            const QSignalBlocker block(time);
            time->setTime(QTime(m / 60, m % 60));
        },
        time_conv, BindOptions{.write_on_change = false});
    connect(time, &QTimeEdit::timeChanged, this, [this, time] {
        if (page_) page_->commit(time);
    });
    companion_row(form, QStringLiteral("Reflection time:"), time);
    page.register_setting_target(QStringLiteral("settings.reflection_time"), time);
    c_.reflection_time = time;

    auto* compassion = companion_box(QStringLiteral("Soften reflection on missed-mission days"), kCompassionTip);
    page.bind(st::compassion_mode_enabled, compassion);
    form->addRow(compassion);
    c_.compassion = compassion;

    auto* weekly = companion_box(QStringLiteral("Weekly retrospective (compounds the daily)"), kWeeklyTip);
    page.bind(st::weekly_retrospective_enabled, weekly);
    form->addRow(weekly);
    page.register_setting_target(QStringLiteral("settings.weekly_retro"), weekly);
    c_.weekly_retro = weekly;

    auto* day = new QComboBox;
    int n = 0;
    for (const char* name : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"})
        day->addItem(QString::fromLatin1(name), n++);
    day->setToolTip(QString::fromUtf8(kRetroDayTip));
    // The registry holds the day to 0..6 and reads anything else as Sunday.
    page.bind(st::weekly_retrospective_weekday, day);
    companion_row(form, QStringLiteral("Retrospective day:"), day);
    c_.retro_day = day;

    form->addRow(page.setting_conflict_slot({QStringLiteral("settings.daily_reflection"),
                                             QStringLiteral("settings.reflection_time"),
                                             QStringLiteral("settings.weekly_retro")}));

    auto* rhythm = companion_box(QStringLiteral("Pattern surfacing (focus times on the Calendar)"), kRhythmTip);
    page.bind(st::rhythm_enabled, rhythm);
    form->addRow(rhythm);
    c_.rhythm = rhythm;

    // The two switches whose owners also show or hide a button at once.
    const auto owned_switch = [&](QCheckBox* box, const settings::Entry& entry,
                                  std::function<void(bool)> CompanionWindow::*hook) {
        page.bind(entry, box, {}, BindOptions{.write_on_change = false});
        connect(box, &QCheckBox::toggled, this, [this, box, hook](bool on) {
            if (!page_) return;
            const auto& owner = w_.*hook;
            if (!owner) {
                page_->commit(box);
                return;
            }
            try {
                owner(on);
            } catch (const std::exception&) {
                log_caught("companion settings switch");
            }
            page_->mark_synced(box);
        });
    };
    auto* cowork = companion_box(QStringLiteral("Body-doubling co-working sessions"), kCoworkTip);
    owned_switch(cowork, st::cowork_enabled, &CompanionWindow::on_cowork_toggle);
    form->addRow(cowork);
    c_.cowork = cowork;

    auto* halfway = companion_box(QString::fromUtf8("Halfway check-in for sessions \u2265 30 min"), kCoworkCheckInTip);
    page.bind(st::cowork_check_in_enabled, halfway);
    form->addRow(halfway);
    c_.cowork_check_in = halfway;

    auto* suggestions = companion_box(QStringLiteral("Default to 'friend on a call' suggestions"), kCoworkSuggestionsTip);
    page.bind(st::cowork_suggestions_enabled, suggestions);
    form->addRow(suggestions);
    c_.cowork_suggestions = suggestions;

    auto* calm = companion_box(QStringLiteral("Show 'Take a breath' button"), kCalmDownTip);
    owned_switch(calm, st::calm_down_enabled, &CompanionWindow::on_calm_down_toggle);
    form->addRow(calm);
    c_.calm_down = calm;

    section->addWidget(host);
    return section;
}

void CompanionSettings::on_vision_chat_changed() {
    if (!page_ || !c_.vision_chat) return;
    if (!page_->commit(c_.vision_chat, SettingsPage::Write::Quiet)) return;
    try {
        if (w_.invalidate_ai_clients) w_.invalidate_ai_clients();
    } catch (const std::exception&) {
        log_caught("vision chat: model clients");
    }
    try {
        if (w_.refresh_privacy_status) w_.refresh_privacy_status();
    } catch (const std::exception&) {
        log_caught("vision chat: privacy status");
    }
    page_->poll_notes();
}

// --------------------------------------------------------------- COMPANION

CollapsibleSection* CompanionSettings::make_companion_checkin_section(SettingsPage& page, QWidget* parent) {
    page_ = &page;
    namespace st = orvane::settings;
    const BindOptions held{.held = true};
    auto* section = new_section(QString::fromLatin1(kCompanionTitle), parent);
    auto* host = new QWidget;
    auto* col = new QVBoxLayout(host);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(18);

    auto* companion = new QGroupBox(QStringLiteral("AI Companion"));
    auto* companion_col = new QVBoxLayout(companion);
    auto* enabled = companion_box(QStringLiteral("Let the companion speak up on its own"));
    page.bind(st::chat_widget_enabled, enabled, {}, held);
    companion_col->addWidget(enabled);
    companion_col->addWidget(companion_muted(QString::fromUtf8(kCompanionDescription)));
    page.register_setting_target(QStringLiteral("settings.companion_checkins"), enabled);
    c_.companion_enabled = enabled;
    col->addWidget(companion);

    auto* checkins_box = new QGroupBox(QStringLiteral("Check-ins"));
    auto* checkins_col = new QVBoxLayout(checkins_box);
    checkins_col->setSpacing(10);
    auto* checkins = companion_box(QStringLiteral("Check in on me while I work"));
    QComboBox* interval = minutes_combo(kCheckinMinutes, QVariant());
    c_.checkins = checkins;
    c_.checkin_interval = interval;
    // The interval follows the box at once, saved or not.
    const auto follow = [checkins, interval] { interval->setEnabled(checkins->isChecked()); };
    page.bind(st::chat_widget_checkins_enabled, checkins, {}, BindOptions{.held = true, .on_shown = follow});
    connect(checkins, &QCheckBox::toggled, interval, &QWidget::setEnabled);
    checkins_col->addWidget(checkins);
    checkins_col->addWidget(companion_muted(QString::fromUtf8(kCheckinsText)));
    auto* every_row = new QFormLayout;
    every_row->setContentsMargins(0, 0, 0, 0);
    page.bind(st::chat_widget_checkin_interval_minutes, interval, nearest_choice(kCheckinMinutes), held);
    every_row->addRow(companion_label(QStringLiteral("Check in every:")), interval);
    checkins_col->addLayout(every_row);
    follow();
    col->addWidget(checkins_box);

    auto* hours = new QGroupBox(QStringLiteral("Active Hours"));
    auto* hours_form = new QFormLayout(hours);
    QComboBox* from = time_combo(QString());
    QComboBox* to = time_combo(QString());
    page.bind(st::chat_widget_start_time, from, time_choice(), held);
    page.bind(st::chat_widget_end_time, to, time_choice(), held);
    hours_form->addRow(companion_label(QStringLiteral("From:")), from);
    hours_form->addRow(companion_label(QStringLiteral("To:")), to);
    page.register_setting_target(QStringLiteral("settings.companion_hours"), to);
    c_.active_from = from;
    c_.active_to = to;
    col->addWidget(hours);

    auto* days_box = new QGroupBox(QStringLiteral("Active Days"));
    auto* days_h = new QHBoxLayout(days_box);
    auto* days_row = new QWidget;
    auto* days_inner = new QHBoxLayout(days_row);
    days_inner->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < kDayLabels.size(); ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(kDayLabels[i]));
        box->setProperty("dayName", companion_qs(companion_schedule::DAY_NAMES[i]));
        days_inner->addWidget(box);
        c_.days[i] = box;
    }
    days_h->addWidget(days_row);
    days_h->addStretch(1);
    c_.days_row = days_row;
    Conversion days_conv;
    days_conv.to_shown = [](const json& stored) -> QVariant {
        QStringList names;
        for (const std::string& n : companion_schedule::names_or_all(stored)) names << QString::fromStdString(n);
        return names;
    };
    days_conv.to_stored = [](const QVariant& shown) -> json {
        json out = json::array();
        for (const QString& n : shown.toStringList()) out.push_back(n.toStdString());
        return out;
    };
    const auto boxes = c_.days;
    page.bind_control(
        st::chat_widget_days, days_row,
        [boxes]() -> QVariant {
            // Ticked day names in week order.
            QStringList names;
            for (const auto& box : boxes)
                if (box && box->isChecked()) names << box->property("dayName").toString();
            return names;
        },
        [boxes](const QVariant& v) {
            const QStringList names = v.toStringList();
            for (const auto& box : boxes) {
                if (!box) continue;
                const QSignalBlocker block(box.data());
                box->setChecked(names.contains(box->property("dayName").toString()));
            }
        },
        days_conv, held);
    col->addWidget(days_box);

    col->addWidget(page.setting_conflict_slot(
        {QStringLiteral("settings.companion_checkins"), QStringLiteral("settings.companion_hours")}));

    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Save"));
    save->setMinimumWidth(100);
    save->setCursor(Qt::PointingHandCursor);
    connect(save, &QPushButton::clicked, this, [this] { save_chat_widget_settings(); });
    auto* pop = companion_secondary(QStringLiteral("Pop out companion"));
    pop->setMinimumWidth(pop->sizeHint().width() + 24);
    connect(pop, &QPushButton::clicked, this, [this] {
        if (w_.show_chat_widget_now) w_.show_chat_widget_now();
    });
    buttons->addWidget(save);
    buttons->addWidget(pop);
    buttons->addStretch(1);
    col->addLayout(buttons);
    c_.save = save;
    c_.pop_out = pop;

    section->addWidget(host);
    return section;
}

bool CompanionSettings::save_chat_widget_settings() {
    if (!page_ || !c_.save) return false;
    page_->save_held();
    page_->poll_notes();
    toast(true, QString::fromUtf8(kCheckinsSavedToast));
    try {
        if (w_.schedule_saved) w_.schedule_saved();
    } catch (const std::exception&) {
        log_caught("companion schedule saved");
    }
    return true;
}

// ------------------------------------------------------------ CUSTOM RULES

CollapsibleSection* CompanionSettings::make_custom_rules_section(SettingsPage& page, QWidget* parent) {
    page_ = &page;
    auto* section = new_section(QString::fromLatin1(kCustomRulesTitle), parent);
    auto* host = new QWidget;
    auto* col = new QVBoxLayout(host);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(companion_muted(QString::fromUtf8(kCustomRulesText)));
    auto* holder_host = new QWidget;
    holder_host->setObjectName(QStringLiteral("customRulesList"));
    auto* holder = new QVBoxLayout(holder_host);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->setSpacing(6);
    col->addWidget(holder_host);
    c_.custom_rules_holder = holder_host;
    section->addWidget(host);

    const auto refresh = [this] {
        try {
            if (w_.refresh_custom_rules_list) w_.refresh_custom_rules_list();
        } catch (const std::exception&) {
            log_caught("custom rules list");
        }
    };
    if (w_.set_custom_rules_container) w_.set_custom_rules_container(holder);
    refresh();
    if (w_.profiles) {
        try {
            connect(w_.profiles, &ai::ProfileStore::profile_changed, this, refresh);
        } catch (const std::exception&) {
            log_caught("custom rules: profile signal");
        }
    }
    return section;
}

// ------------------------------------------------------------------ SOUNDS

CollapsibleSection* CompanionSettings::make_sounds_section(SettingsPage& page, QWidget* parent) {
    page_ = &page;
    auto* section = new_section(QString::fromLatin1(kSoundsTitle), parent);
    auto* host = new QWidget;
    auto* col = new QVBoxLayout(host);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(companion_muted(QString::fromUtf8(kSoundsText)));
    auto* sounds = companion_box(QStringLiteral("Play subtle UI sounds (mission complete, reminders, captures)"));
    page.bind(orvane::settings::sounds_enabled, sounds);
    col->addWidget(sounds);
    c_.sounds = sounds;

    auto* row = new QWidget;
    auto* flow = new controls::FlowLayout(row, 0, 8, 6);
    auto* word = companion_label(QStringLiteral("Preview:"), kMutedLabelStyle);
    word->setProperty("muted", true);
    flow->addWidget(word);
    for (std::size_t i = 0; i < kSoundPreviews.size(); ++i) {
        auto* b = companion_secondary(QString::fromLatin1(kSoundPreviews[i].label));
        const QString sound = QString::fromLatin1(kSoundPreviews[i].sound);
        // A preview plays whether or not sounds are on.
        b->setEnabled(static_cast<bool>(w_.preview_sound));
        connect(b, &QPushButton::clicked, this, [this, sound] {
            if (w_.preview_sound) w_.preview_sound(sound);
        });
        flow->addWidget(b);
        c_.previews[i] = b;
    }
    col->addWidget(row);
    section->addWidget(host);
    return section;
}

}  // namespace orvane::gui::settings_page
