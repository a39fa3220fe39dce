#include "gui/window/dashboard/pause_controls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCursor>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <cmath>
#include <exception>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "gui/toolkit/controls/header_chrome.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/settings/setting_conflict_notes.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/toolkit/surfaces/say.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "monitor/quieting.h"
#include "monitor/window_monitor.h"

namespace orvane::gui::dashboard {

namespace {

using theme::palettes::set_stylesheet;

enum PillIcon { kMoon = 0, kBellOff = 1 };

constexpr char kResumeColour[] = "#18C8C8";

const char* const kPanelQss =
    "QMenu { background: #15181e; border: 1px solid rgba(255,255,255,0.12); border-radius: 10px; padding: 6px 0px; "
    "color: #E6EAF0; font-size: 13px; }"
    "QMenu::item { padding: 7px 18px 7px 14px; background: transparent; }"
    "QMenu::item:selected { background: rgba(24,200,200,0.16); color: #F5F7FA; }"
    "QMenu::separator { height: 1px; background: rgba(255,255,255,0.10); margin: 5px 10px; }"
    "QMenu::indicator { width: 14px; height: 14px; }"
    "QLabel#quietRowName { color: #E6EAF0; font-size: 13px; font-weight: 600; background: transparent; }"
    "QLabel#quietRowSub { color: #18C8C8; font-size: 10px; font-weight: 600; background: transparent; }"
    "QPushButton#quietToggle { min-width: 16px; max-width: 16px; min-height: 16px; max-height: 16px; padding: 0px; "
    "margin: 0px; border-radius: 8px; border: 2px solid #828c9c; background: rgba(255,255,255,0.05); }"
    "QPushButton#quietToggle:hover { border: 2px solid #aab4c3; }"
    "QPushButton#quietToggle:checked { background: #18C8C8; border: 2px solid #bff0f0; }"
    "QPushButton#quietToggle:checked:hover { border: 2px solid #dffafa; }"
    "QPushButton#quietKebab { color: #aeb6c2; background: transparent; border: none; font-size: 16px; "
    "font-weight: 800; border-radius: 6px; }"
    "QPushButton#quietKebab:hover { background: rgba(255,255,255,0.10); color: white; }";

const char* const kHeadingQss =
    "QLabel { color: #18C8C8; font-size: 11px; font-weight: 800; letter-spacing: 1px; "
    "padding: 9px 14px 5px 14px; margin-top: 4px; border-top: 1px solid rgba(255,255,255,0.12); "
    "background: transparent; }";

QString status_qss(const char* colour) {
    return QStringLiteral("color: %1; font-size: 12px; font-weight: 600; letter-spacing: 0.4px;")
        .arg(QString::fromLatin1(colour));
}

void add_heading(QMenu* menu, const QString& text) {
    auto* label = new QLabel(text.toUpper(), menu);
    label->setTextFormat(Qt::PlainText);
    set_stylesheet(label, QString::fromLatin1(kHeadingQss));
    auto* entry = new QWidgetAction(menu);
    entry->setDefaultWidget(label);
    entry->setEnabled(false);
    menu->addAction(entry);
}

// Any failure of an operation ends it without a word; the state stays what
// was stored.
template <class Fn>
void quietly(const char* what, Fn&& fn) {
    try {
        fn();
    } catch (...) {
        log_caught(what);
    }
}

}  // namespace

PauseControls::PauseControls(Dashboard& window) : QObject(&window), window_(window) {}

PauseControls::~PauseControls() = default;

std::shared_ptr<monitor::WindowMonitor> PauseControls::attached_monitor() const {
    if (!monitor) return nullptr;
    try {
        return monitor();
    } catch (...) {
        return nullptr;
    }
}

void PauseControls::toast(const QString& text) {
    quietly("pause toast", [&] { window_.ui().toast(&window_, QStringLiteral("info"), text); });
}

void PauseControls::track(const char* event) {
    quietly("usage count", [&] { window_.frame().outreach().track_usage(window_, QString::fromLatin1(event)); });
}

// ------------------------------------------------------------------ pausing

bool PauseControls::_dnd_is_active() const {
    ConfigManager* c = window_.config();
    if (!c) return false;
    try {
        return settings::monitoring_paused.get(*c) || settings::pause_until.get(*c) > orvane::now();
    } catch (...) {
        return false;
    }
}

// Writes `pause_until` itself as well, so that lifting works with no
// monitor attached.  A timed pause is written only after this.
void PauseControls::lift_pause() {
    ConfigManager* c = window_.config();
    if (!c) return;
    try {
        c->update([](json& tree) {
            settings::monitoring_paused.put(tree, false);
            settings::pause_until.put(tree, 0.0);
        });
        if (auto m = attached_monitor()) m->resume();
        _sync_pause_button(false);
    } catch (...) {
        log_caught("lift pause");
    }
}

void PauseControls::_set_dnd_minutes(int minutes) {
    ConfigManager* c = window_.config();
    if (!c) return;
    quietly("timed pause", [&] {
        lift_pause();
        const double until = orvane::now() + minutes * 60.0;
        c->update([&](json& tree) {
            settings::pause_until.put(tree, until);
            settings::pause_reason.put(tree, std::string(DND_REASON));
        });
    });
    after_dnd_change();
}

double PauseControls::next_seven_am(double now) {
    const QDateTime local = local_from_epoch(now);
    QDateTime at(local.date(), QTime(7, 0, 0), Qt::LocalTime);
    if (!(at.toMSecsSinceEpoch() / 1000.0 > now)) at = QDateTime(local.date().addDays(1), QTime(7, 0, 0), Qt::LocalTime);
    return at.toMSecsSinceEpoch() / 1000.0;
}

void PauseControls::_set_dnd_until_tomorrow() {
    ConfigManager* c = window_.config();
    if (!c) return;
    quietly("pause until morning", [&] {
        const double until = next_seven_am(orvane::now());
        lift_pause();
        c->update([&](json& tree) {
            settings::pause_until.put(tree, until);
            settings::pause_reason.put(tree, std::string(DND_REASON));
        });
    });
    after_dnd_change();
}

void PauseControls::_set_dnd_indefinite() {
    ConfigManager* c = window_.config();
    if (!c) return;
    quietly("indefinite pause", [&] {
        c->update([](json& tree) {
            settings::pause_until.put(tree, 0.0);
            settings::pause_reason.put(tree, std::string(DND_REASON));
            settings::monitoring_paused.put(tree, true);
        });
        // Nothing stored, nothing paused: the monitor follows the file.
        if (!settings::monitoring_paused.get(*c)) return;
        if (auto m = attached_monitor()) quietly("monitor pause", [&] { m->pause(); });
        _sync_pause_button(true);
    });
    after_dnd_change();
}

void PauseControls::_clear_dnd() {
    ConfigManager* c = window_.config();
    if (!c) return;
    quietly("resume", [&] {
        settings::pause_reason.set(*c, "");
        lift_pause();
    });
    after_dnd_change();
}

void PauseControls::set_monitoring_paused(bool paused) {
    if (paused) _set_dnd_indefinite();
    else _clear_dnd();
}

bool PauseControls::toggle_monitoring_paused() {
    set_monitoring_paused(!_dnd_is_active());
    return _dnd_is_active();
}

void PauseControls::register_pause_listener(std::function<void(bool)> fn) {
    if (!fn) return;
    pause_listeners_.push_back(fn);
    quietly("pause listener", [&] { fn(_dnd_is_active()); });
}

void PauseControls::_sync_pause_button(std::optional<bool> paused) {
    const bool p = paused ? *paused : _dnd_is_active();
    if (pause_monitor_btn)
        pause_monitor_btn->setText(p ? QStringLiteral("Resume Monitoring") : QStringLiteral("Pause Monitoring"));
    // A copy: a listener may register another.
    const auto listeners = pause_listeners_;
    for (const auto& fn : listeners) quietly("pause listener", [&] { fn(p); });
}

// Every label follows what the configuration now holds, whatever the
// operation managed to write.
void PauseControls::after_dnd_change() {
    const bool paused = _dnd_is_active();
    _sync_pause_button(paused);
    quietly("focus pill", [&] { _refresh_dnd_button(); });
    quietly("privacy status", [&] { window_.refresh_privacy_status(); });
    toast(paused ? QStringLiteral("Do Not Disturb on, nudges silenced")
                 : QStringLiteral("Do Not Disturb off, nudges are back on"));
}

// ------------------------------------------------------------ the Quiet panel

QString PauseControls::_fmt_dur(int minutes) {
    if (minutes < 60) return QStringLiteral("%1m").arg(minutes);
    const int h = minutes / 60, m = minutes % 60;
    return m == 0 ? QStringLiteral("%1h").arg(h) : QStringLiteral("%1h %2m").arg(h).arg(m);
}

QMenu* PauseControls::build_quiet_menu() {
    ConfigManager* c = window_.config();
    if (c) quietly("quiet expiry", [&] { quiet::maybe_expire(*c); });
    auto* menu = new QMenu(&window_);
    menu->setObjectName(QStringLiteral("quietMenu"));
    set_stylesheet(menu, QString::fromLatin1(kPanelQss));
    quiet_menu_ = menu;
    quiet_rows_.clear();

    add_heading(menu, QStringLiteral("Notifications"));
    for (const std::string& type : quiet::categories()) {
        auto* row = new QWidget(menu);
        row->setObjectName(QStringLiteral("quietRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 5, 8, 5);
        line->setSpacing(10);
        auto* toggle = new QPushButton(row);
        toggle->setObjectName(QStringLiteral("quietToggle"));
        toggle->setCheckable(true);
        toggle->setFixedSize(16, 16);
        toggle->setCursor(Qt::PointingHandCursor);
        auto* column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* name = new QLabel(QString::fromStdString(quiet::label(type)), row);
        name->setObjectName(QStringLiteral("quietRowName"));
        name->setTextFormat(Qt::PlainText);
        auto* sub = new QLabel(row);
        sub->setObjectName(QStringLiteral("quietRowSub"));
        sub->setTextFormat(Qt::PlainText);
        column->addWidget(name);
        column->addWidget(sub);
        auto* kebab = new QPushButton(QStringLiteral("\u22ee"), row);
        kebab->setObjectName(QStringLiteral("quietKebab"));
        kebab->setFixedSize(24, 24);
        kebab->setCursor(Qt::PointingHandCursor);
        kebab->setToolTip(QStringLiteral("Quiet this one for a set time\u2026"));
        line->addWidget(toggle);
        line->addLayout(column, 1);
        line->addWidget(kebab);
        quiet_rows_[type] = QuietRow{toggle, sub, kebab};
        sync_quiet_row(type);
        connect(toggle, &QPushButton::clicked, this, [this, type](bool on) { _quiet_toggle(type, on); });
        connect(kebab, &QPushButton::clicked, this, [this, type] { _quiet_kebab(type); });
        auto* entry = new QWidgetAction(menu);
        entry->setDefaultWidget(row);
        menu->addAction(entry);
        quietly("quiet conflict note", [&] {
            if (auto* notes = window_.setting_notes()) notes->add_quiet_conflict_note(menu, QString::fromStdString(type));
        });
    }
    quietly("quiet blocks line", [&] {
        if (auto* notes = window_.setting_notes()) notes->add_quiet_blocks_line(menu);
    });
    menu->addSeparator();

    bool any = false;
    if (c) quietly("any muted", [&] { any = quiet::any_muted(*c); });
    if (any) menu->addAction(QStringLiteral("Turn all back on"), this, [this] { _dnd_clear_mutes(); });

    QMenu* pause = menu->addMenu(QStringLiteral("Pause all monitoring"));
    set_stylesheet(pause, QString::fromLatin1(kPanelQss));
    if (_dnd_is_active()) {
        pause->addAction(QStringLiteral("Resume now"), this, [this] { _clear_dnd(); });
        pause->addSeparator();
    }
    pause->addAction(QStringLiteral("For 30 minutes"), this, [this] { _set_dnd_minutes(30); });
    pause->addAction(QStringLiteral("For 1 hour"), this, [this] { _set_dnd_minutes(60); });
    pause->addAction(QStringLiteral("For 2 hours"), this, [this] { _set_dnd_minutes(120); });
    pause->addAction(QStringLiteral("Until tomorrow morning"), this, [this] { _set_dnd_until_tomorrow(); });
    pause->addAction(QStringLiteral("Until I turn it back on"), this, [this] { _set_dnd_indefinite(); });

    add_heading(menu, QStringLiteral("Honesty check"));
    QAction* ask = menu->addAction(QStringLiteral("Ask me if I stay quiet for hours"));
    ask->setCheckable(true);
    ask->setChecked(!c || settings::quiet_checkin_enabled.get(*c));
    ask->setToolTip(QString::fromLatin1(QUIET_CHECKIN_TIP));
    connect(ask, &QAction::toggled, this, [this](bool on) {
        if (ConfigManager* cfg = window_.config())
            quietly("check-in switch", [&] { settings::quiet_checkin_enabled.set(*cfg, on); });
    });

    add_heading(menu, QStringLiteral("Recording"));
    QAction* allow = menu->addAction(QStringLiteral("Allow nudges on calls && in OBS"));
    allow->setCheckable(true);
    allow->setChecked(c && !settings::auto_quiet_in_call.get(*c));
    allow->setToolTip(QString::fromLatin1(ALLOW_IN_CALL_TIP));
    connect(allow, &QAction::toggled, this, [this](bool on) { _set_allow_nudges_in_call(on); });
    menu->setToolTipsVisible(true);
    return menu;
}

void PauseControls::_open_dnd_menu() {
    QMenu* menu = nullptr;
    try {
        menu = build_quiet_menu();
        QWidget* pill = window_.header_parts().dnd_btn;
        const QPoint at = pill ? pill->mapToGlobal(QPoint(0, pill->height())) : QCursor::pos();
        menu->exec(at);
    } catch (...) {
        log_caught("open the Quiet panel");
    }
    if (menu) menu->deleteLater();
}

void PauseControls::sync_quiet_row(const std::string& type) {
    auto it = quiet_rows_.find(type);
    ConfigManager* c = window_.config();
    if (it == quiet_rows_.end() || !c) return;
    const QuietRow& row = it->second;
    if (!row.toggle || !row.sub) return;
    const double now = orvane::now();
    const bool muted = quiet::is_muted(*c, type, now);
    {
        const QSignalBlocker block(row.toggle.data());
        row.toggle->setChecked(!muted);
    }
    row.toggle->setToolTip(muted ? QStringLiteral("Muted, click to turn on") : QStringLiteral("On, click to mute"));
    const double until = quiet::timer_until(*c, type, now);
    if (until > 0) {
        // Whole minutes, counting a started one: 30 right after quieting for
        // 30, 1 with seconds to go.
        const int left = static_cast<int>(std::ceil((until - now) / 60.0));
        row.sub->setText(QStringLiteral("Quiet \u00b7 %1 left").arg(_fmt_dur(left)));
        row.sub->show();
    } else if (muted) {
        row.sub->setText(QStringLiteral("Off"));
        row.sub->show();
    } else {
        row.sub->clear();
        row.sub->hide();
    }
}

void PauseControls::_quiet_toggle(const std::string& type, bool on) {
    ConfigManager* c = window_.config();
    if (!c) return;
    quietly("quiet toggle", [&] { quiet::set_muted(*c, type, !on); });
    sync_quiet_row(type);
    track("quiet_used");
    quietly("focus pill", [&] { _refresh_dnd_button(); });
}

QMenu* PauseControls::build_quiet_kebab_menu(const std::string& type, QWidget* parent) {
    auto* menu = new QMenu(parent ? parent : static_cast<QWidget*>(&window_));
    menu->setObjectName(QStringLiteral("quietKebabMenu"));
    set_stylesheet(menu, QString::fromLatin1(kPanelQss));
    ConfigManager* c = window_.config();
    if (c && quiet::is_muted(*c, type)) {
        menu->addAction(QStringLiteral("Turn back on now"), this, [this, type] { _quiet_set(type, QuietChoice::TurnOn); });
        menu->addSeparator();
    }
    const std::pair<const char*, QuietChoice> entries[] = {
        {"Quiet for 30 minutes", QuietChoice::Minutes30},
        {"Quiet for 1 hour", QuietChoice::Minutes60},
        {"Quiet for 2 hours", QuietChoice::Minutes120},
        {"Quiet until tomorrow morning", QuietChoice::TomorrowMorning},
        {"Quiet until I turn it back on", QuietChoice::UntilTurnedOn},
    };
    for (const auto& [text, what] : entries)
        menu->addAction(QString::fromLatin1(text), this, [this, type, what = what] { _quiet_set(type, what); });
    return menu;
}

void PauseControls::_quiet_kebab(const std::string& type) {
    QMenu* menu = nullptr;
    try {
        auto it = quiet_rows_.find(type);
        QWidget* kebab = it != quiet_rows_.end() ? it->second.kebab.data() : nullptr;
        menu = build_quiet_kebab_menu(type, kebab);
        menu->exec(kebab ? kebab->mapToGlobal(QPoint(0, kebab->height())) : QCursor::pos());
    } catch (...) {
        log_caught("quiet kebab");
    }
    if (menu) menu->deleteLater();
}

void PauseControls::_quiet_set(const std::string& type, QuietChoice what) {
    ConfigManager* c = window_.config();
    if (!c) return;
    quietly("quiet a type", [&] {
        const double now = orvane::now();
        switch (what) {
        case QuietChoice::TurnOn: quiet::set_muted(*c, type, false); break;
        case QuietChoice::Minutes30: quiet::mute_for(*c, type, 30, now); break;
        case QuietChoice::Minutes60: quiet::mute_for(*c, type, 60, now); break;
        case QuietChoice::Minutes120: quiet::mute_for(*c, type, 120, now); break;
        case QuietChoice::TomorrowMorning:
            quiet::mute_for(*c, type, std::max(1.0, (next_seven_am(now) - now) / 60.0), now);
            break;
        case QuietChoice::UntilTurnedOn: quiet::set_muted(*c, type, true); break;
        }
    });
    sync_quiet_row(type);
    quietly("focus pill", [&] { _refresh_dnd_button(); });
}

void PauseControls::_quiet_set_minutes(const std::string& type, double minutes) {
    ConfigManager* c = window_.config();
    if (!c || !(minutes > 0)) return;
    quietly("quiet a type", [&] { quiet::mute_for(*c, type, minutes, orvane::now()); });
    sync_quiet_row(type);
    quietly("focus pill", [&] { _refresh_dnd_button(); });
}

void PauseControls::_dnd_clear_mutes() {
    if (ConfigManager* c = window_.config()) quietly("clear mutes", [&] { quiet::clear_mutes(*c); });
    quietly("focus pill", [&] { _refresh_dnd_button(); });
    toast(QStringLiteral("Pop-ups back on"));
}

void PauseControls::_set_allow_nudges_in_call(bool allow) {
    ConfigManager* c = window_.config();
    if (!c) return;
    quietly("calls switch", [&] {
        settings::auto_quiet_in_call.set(*c, !allow);
        if (auto_quiet_call_cb) {
            const QSignalBlocker block(auto_quiet_call_cb.data());
            auto_quiet_call_cb->setChecked(!allow);
        }
        // A hold already running ends now, not at the next microphone check.
        if (allow)
            if (auto m = attached_monitor()) m->clear_in_call();
    });
    toast(allow ? QStringLiteral("Nudges will now fire during calls and OBS.")
                : QStringLiteral("Back to staying quiet during calls and OBS."));
}

// --------------------------------------------------- the pill and status word

QString PauseControls::paused_till_tip(const QString& when, const QString& reason) {
    QString why = reason;
    why.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    why = why.trimmed();
    if (!why.isEmpty()) why = QStringLiteral(" (%1)").arg(why);
    return QStringLiteral(
               "Monitoring is paused until %1%2: no tracking and no screenshots until then.\nTo come back early, open "
               "this menu and pick Pause all monitoring, then Resume now, use the tray icon, or say 'resume' in chat.")
        .arg(when, why);
}

QString PauseControls::clock_12h(double epoch) {
    const QTime t = local_from_epoch(epoch).time();
    int hour = t.hour() % 12;
    if (hour == 0) hour = 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour)
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

bool PauseControls::_everything_quiet() const {
    ConfigManager* c = window_.config();
    if (!c) return false;
    try {
        return quiet::everything_quiet(*c);
    } catch (...) {
        return false;
    }
}

void PauseControls::_refresh_dnd_button() {
    quietly("setting conflict notes", [&] { window_.poll_setting_conflicts(); });
    controls::CollapsiblePill* pill = window_.header_parts().dnd_btn;
    ConfigManager* c = window_.config();
    if (!pill || !c) return;
    if (pill != painted_pill_.data()) {
        // A new pill (a header built again) is painted in full once.
        painted_pill_ = pill;
        pill_icon_kind_ = -1;
        pill_tip_.clear();
        pill_text_.clear();
    }
    const double now = orvane::now();
    quiet::maybe_expire(*c, now);
    const bool all_quiet = _everything_quiet();
    if (all_quiet != everything_quiet_) {
        everything_quiet_ = all_quiet;
        QPointer<Dashboard> w(&window_);
        QTimer::singleShot(0, &window_, [w] {
            if (w) quietly("overview refresh", [&] { w->refresh_overview(); });
        });
    }
    const double until = settings::pause_until.get(*c);
    int icon = kMoon;
    QString tip;
    QString text;
    if (until > now) {
        const QString when = clock_12h(until);
        tip = paused_till_tip(when, QString::fromStdString(settings::pause_reason.get(*c)));
        text = QStringLiteral("Paused till %1").arg(when);
    } else if (settings::monitoring_paused.get(*c)) {
        tip = QString::fromLatin1(PAUSED_TIP);
        text = QStringLiteral("Paused");
    } else {
        const auto muted = quiet::muted_categories(*c, now);
        const std::size_t n = muted.size();
        if (n == 0) {
            tip = QString::fromLatin1(DND_TIP);
            text = QStringLiteral("Focus");
        } else {
            icon = kBellOff;
            const bool all = n >= quiet::categories().size();
            tip = QString::fromLatin1(all ? ALL_QUIET_TIP : DND_TIP);
            text = all ? QStringLiteral("All quiet") : QStringLiteral("%1 off").arg(n);
        }
    }
    if (icon != pill_icon_kind_) {
        pill_icon_kind_ = icon;
        const QString muted = QString::fromLatin1(theme::TEXT_MUTED);
        pill->set_glyph_icon(icon == kMoon ? theme::icons::icon_moon(muted)
                                           : theme::icons::icon_bell(muted, theme::icons::HEADER_ICON_SIZE, true));
        ++widget_sets_;
    }
    tip = surfaces::plain_tip(tip);
    if (tip != pill_tip_) {
        pill_tip_ = tip;
        pill->setToolTip(tip);
        ++widget_sets_;
    }
    if (text != pill_text_) {
        pill_text_ = text;
        pill->setText(text);
        ++widget_sets_;
    }
}

bool PauseControls::_dnd_button_says_paused() const {
    if (!window_.header_parts().dnd_btn) return false;
    return _dnd_is_active();
}

void PauseControls::watch_status_word() {
    QWidget* word = window_.header_parts().status_dot;
    if (!word || word == watched_status_.data()) return;
    watched_status_ = word;
    word->installEventFilter(this);
}

void PauseControls::_status_word_as_resume(const QString& why) {
    controls::CollapsibleStatus* word = window_.header_parts().status_dot;
    if (!word) return;
    watch_status_word();
    const QString text = QString::fromLatin1(RESUME_WORD);
    const QString tip = surfaces::plain_tip(why + QStringLiteral(" Click to resume now."));
    const QString style = status_qss(kResumeColour);
    if (word->text() != text) {
        // Painted by someone else since: every part is set again.
        status_tip_.clear();
        status_style_.clear();
        word->setText(text);
        ++widget_sets_;
    }
    if (tip != status_tip_) {
        status_tip_ = tip;
        word->setToolTip(tip);
        ++widget_sets_;
    }
    if (style != status_style_) {
        status_style_ = style;
        set_stylesheet(word, style);
        word->setCursor(Qt::PointingHandCursor);
        ++widget_sets_;
    }
    if (!resume_click_armed_) {
        resume_click_armed_ = true;
        QPointer<Dashboard> w(&window_);
        status_left_click = [this, w] {
            if (!w) return;
            try {
                set_monitoring_paused(false);
            } catch (...) {
                log_caught("resume from the status word");
                return;
            }
            quietly("overview refresh", [&] { w->refresh_overview(); });
            quietly("resume toast",
                    [&] { w->ui().toast(w, QStringLiteral("success"), QStringLiteral("Nudges resumed")); });
        };
    }
}

void PauseControls::_show_status_word(bool on) {
    QWidget* word = window_.header_parts().status_dot;
    if (!word) return;
    if (word->isHidden() != on) return;
    word->setVisible(on);
    ++widget_sets_;
}

bool PauseControls::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watched_status_.data() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && status_left_click) {
            const auto click = status_left_click;
            click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ------------------------------------------------------ the honesty check-in

void PauseControls::_maybe_quiet_checkin() {
    ConfigManager* c = window_.config();
    if (!c) return;
    try {
        if (settings::away_active.get(*c)) return;
        // Idle as the monitor reads it; without a monitor nothing is
        // watched, and the person counts as present.
        double idle = 0;
        try {
            if (auto m = attached_monitor()) idle = m->idle_seconds();
        } catch (...) {
            idle = 0;
        }
        if (idle > QUIET_IDLE_LIMIT_SEC) return;
        const double now = orvane::now();
        if (!quiet::should_ask_avoidance(*c, now)) return;
        quiet::mark_avoidance_asked(*c, now);
        const double start = settings::quiet_streak_started_at.get(*c);
        int hours = 3;
        if (start > 0) hours = std::max(1, static_cast<int>(std::nearbyint((now - start) / 3600.0)));
        _show_quiet_checkin(hours);
    } catch (...) {
        log_caught("quiet check-in");
    }
}

void PauseControls::_show_quiet_checkin(int hours) {
    quietly("quiet check-in capsule", [&] {
        surfaces::CapsuleOptions o;
        o.duration_ms = QUIET_CHECKIN_MS;
        o.action_label = QStringLiteral("Turn nudges back on");
        o.on_action = [this] { _quiet_checkin_resume(); };
        o.secondary_label = QStringLiteral("Do nothing");
        o.on_secondary = [this] { _quiet_checkin_do_nothing(); };
        const QString text = QStringLiteral(
                                 "Everything's been on quiet for about %1 hour%2 now. On purpose is totally fine. If "
                                 "you were dodging something, one click brings me back.")
                                 .arg(hours)
                                 .arg(hours == 1 ? QString() : QStringLiteral("s"));
        window_.ui().capsule(text, o);
        track("quiet_checkin_shown");
    });
}

void PauseControls::_quiet_checkin_do_nothing() {
    if (ConfigManager* c = window_.config()) quietly("check-in declined", [&] { quiet::mark_avoidance_declined(*c); });
    track("quiet_checkin_declined");
}

void PauseControls::_quiet_checkin_resume() {
    ConfigManager* c = window_.config();
    if (!c) return;
    try {
        quiet::clear_mutes(*c);
        c->update([](json& tree) {
            settings::monitoring_paused.put(tree, false);
            settings::pause_until.put(tree, 0.0);
        });
        if (auto m = attached_monitor()) m->resume();
        _sync_pause_button(false);
        _refresh_dnd_button();
        surfaces::SayOptions o;
        o.kind = QStringLiteral("success");
        window_.ui().say(&window_, QStringLiteral("Welcome back. Let's get one small thing done."), o);
        track("quiet_checkin_resumed");
    } catch (...) {
        log_caught("check-in resume");
    }
}

void PauseControls::on_refresh() {
    quietly("focus pill", [&] { _refresh_dnd_button(); });
    _maybe_quiet_checkin();
}

}  // namespace orvane::gui::dashboard
