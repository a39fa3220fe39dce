#include "gui/preferences/settings/privacy_settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "ai/conversation_store.h"
#include "ai/profile_store.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/credentials.h"
#include "core/handover.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/store_files.h"
#include "core/worker_threads.h"
#include "data/dictation_history.h"
#include "data/mission_store.h"
#include "data/task_log_reads.h"
#include "gui/toolkit/controls/fit_height.h"
#include "gui/toolkit/controls/flow_layout.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/preferences/settings/export_options.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/toolkit/surfaces/error_messages.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/theme/palettes.h"
#include "monitor/monitor_thread.h"
#include "monitor/privacy.h"
#include "oslayer/os.h"
#include "oslayer/system_names.h"
#include "safety/data_export.h"

namespace orvane::gui::settings_page {

namespace {

using surfaces::CollapsibleSection;
namespace st = orvane::settings;

// ------------------------------------------------------------------ texts

// After the default's sentence (monitor/privacy.h, the one the setup, AI
// mode, About and the README say too).
constexpr char kCloudNote[] =
    "Screen awareness is how Orvane tells work from drifting. Turn it OFF and screenshots are never uploaded, even "
    "for chat or proactive check-ins.";
constexpr char kAskBeforeNote[] =
    "    Shows a preview + Approve/Skip prompt before chat messages upload a screenshot. Background paths (warning "
    "nudges, vision classification) silently skip screenshots when this is on.";
constexpr char kStoreScreenshotsNote[] =
    "    Off by default. Orvane has no screenshot-storage code path; this toggle is reserved for a future "
    "visual-log feature.";
constexpr char kSensitiveNote[] =
    "Orvane protects %1 app names and %2 title keywords by default - password managers, banking, tax software, "
    "medical portals, private/incognito windows. These are always honored. Add your own below.";
constexpr char kNeverSendTip[] =
    "Locked on. Sensitive contexts (default list + your additions) are never sent to the cloud, regardless of other "
    "settings.";
constexpr char kStealthText[] = "Hide Orvane from screen capture (Discord, Zoom, Meet, OBS, Win+Shift+S)";
constexpr char kStealthTextElsewhere[] = "Hide Orvane from screen capture (Discord, Zoom, Meet, OBS)";
constexpr char kStealthUnsupportedWindows[] = "Requires Windows 10 build 2004 (May 2020) or newer.";
// The OS layer's capture protection answers that this desktop has none.
constexpr char kStealthUnsupportedElsewhere[] =
    "This desktop has no way to keep a window out of screen captures, so screen shares and recordings can see "
    "Orvane.";
constexpr char kAnalyticsNote[] =
    "    Off by default. When on, Orvane sends a random per-install id plus a handful of anonymous event counts (app "
    "opened, mission set) to show how many people the app is actually helping. It never includes your email, "
    "account, screen, chat, missions, or any personal content - and you can turn it off any time.";
constexpr char kShareIntro[] =
    "    Nothing here is on, and nothing here changes how Orvane works. These are things that genuinely help make "
    "Orvane better, if you are willing to share them. Leave them off and nothing about your Orvane is different.";
constexpr char kShareNote1[] =
    "    Off by default. When it is on, Orvane adds one short line to the sign-in check it already makes at launch: "
    "\"%1\". That line is kept on your account. That is the whole thing. No hardware, no serial number, no machine "
    "name, nothing about what you do.";
constexpr char kShareNote2[] =
    "    This one really is a big help. Orvane is built and tested on Windows 11. A few people have signed up and "
    "never come back, and there is no telling whether Orvane was simply broken for them on Windows 10, because "
    "nothing in it records an operating system at all. A handful of accounts with a version next to them would "
    "answer that in a minute.";
constexpr char kShareNote2Elsewhere[] =
    "    This one really is a big help. Orvane is tested on only a few systems. A few people have signed up and "
    "never come back, and there is no telling whether Orvane was simply broken on the system they use, because "
    "nothing in it records an operating system at all. A handful of accounts with a version next to them would "
    "answer that in a minute.";
constexpr char kShareNote3[] =
    "    It is separate from the anonymous usage stats above on purpose. Those can never be traced back to you, which "
    "is the point of them and also why they cannot answer this: a version with no account attached says nothing "
    "about who left. This one is attached to your account, and you should know that before you switch it on.";
constexpr char kShareNote4[] =
    "    Turn it back off and Orvane stops sending it and tells its server to delete the copy it kept. Either way, "
    "nothing about how Orvane behaves changes.";
constexpr char kFallbackOs[] = "Windows 11 (build 26100)";
constexpr char kFallbackOsElsewhere[] = "Linux";
constexpr char kEncryptText[] = "Encrypt my data on this computer";
constexpr char kEncryptTip[] =
    "Encrypt your chats, notes, activity and profile at rest with a key kept in %1. Off by default.";
constexpr char kEncryptDescription[] =
    "Your data already lives in your private %1. This adds extra at-rest encryption for the privacy-conscious. "
    "Important: if you ever lose access to this %2 (a reinstall, a new PC, a profile reset), encrypted data can't "
    "be recovered and Orvane starts fresh.";
// Where the data lives, in the words of this system.
QString privacy_data_home() {
    return os::on_windows() ? QStringLiteral("Windows account") : QStringLiteral("user account");
}

// The OS line shown when the account part cannot tell it.
QString fallback_os_line() { return QString::fromLatin1(os::on_windows() ? kFallbackOs : kFallbackOsElsewhere); }

constexpr char kStoreScreenshotsTitle[] = "Store screenshots on disk?";
constexpr char kStoreScreenshotsQuestion[] =
    "Orvane currently has no code path that writes screenshots to disk - this toggle is a reservation for a future "
    "visual-log feature. Turning it on doesn't enable anything yet. Continue?";
constexpr char kDefaultAppsIntro[] =
    "Orvane automatically treats these apps as sensitive - their app names and window titles are never sent to the "
    "cloud:";
constexpr char kDefaultKeywordsIntro[] =
    "When any of these substrings appear in a window title, Orvane treats the window as sensitive "
    "(case-insensitive):";
constexpr char kAnalyticsThanks[] = "Thanks - only anonymous usage counts are sent.";
constexpr char kShareOffSignedIn[] = "Off. It is no longer sent, and Orvane asked for the kept copy to be deleted.";
constexpr char kShareOffSignedOut[] =
    "Off. It is no longer sent, and the kept copy is deleted the next time you sign in.";
constexpr char kDeleteQuestion[] = "Erase all stored activity events, daily stats, and missions on this machine?";
constexpr char kResetQuestion[] =
    "Restore Orvane's privacy defaults (Balanced mode, screenshots NOT sent to cloud, default sensitive lists)? Your "
    "goals, mission, memory, and API key are kept.";
constexpr char kEncryptUnavailable[] = "Encryption isn't available on this system.";
// Why, and what to do: its key lives in the keyring.
constexpr char kEncryptNoKeyring[] =
    "Its key would live in a keyring, and this computer has none running: set up a login keyring (your desktop's "
    "password and keys settings), then turn this on again.";
constexpr char kEncryptLockedKeyring[] =
    "Its key would live in your login keyring, which is locked or did not answer: unlock it, then turn this on "
    "again.";
constexpr char kEncryptNoAes[] = "This build of Orvane cannot write AES-encrypted files.";
constexpr char kEncryptQuestionTitle[] = "Encrypt your data on this computer?";
constexpr char kEncryptQuestion1[] =
    "This encrypts your chats, notes, activity and profile on THIS computer, using a key stored in %1.";
constexpr char kEncryptQuestion2[] =
    " if you ever lose access to this %1 (a reinstall, a new PC, a profile reset), this data can't be recovered and "
    "Orvane will start fresh.";
constexpr char kEncryptedAll[] = "Your local data is now encrypted.";
constexpr char kEncryptedExcept[] =
    "Your local data is now encrypted, except %1 file(s) that follow at their next save.";
constexpr char kEncryptionOff[] = "Local encryption turned off.";

// ------------------------------------------------------------------ styles

constexpr char kCaptionStyle[] =
    "QLabel { color: #A7ADB8; font-size: 11px; font-weight: 700; letter-spacing: 1.2px; margin-top: %1px;"
    " background: transparent; }";
constexpr char kNoteStyle[] = "QLabel { color: #A7ADB8; font-size: 11px; background: transparent; }";
constexpr char kSensitiveNoteStyle[] =
    "QLabel { color: #A7ADB8; font-size: 12px; line-height: 1.5; background: transparent; }";
constexpr char kSmallLabelStyle[] =
    "QLabel { color: #A7ADB8; font-size: 11px; font-weight: 600; padding-top: 6px; background: transparent; }";
constexpr char kDescriptionStyle[] = "QLabel { color: #9aa3b2; font-size: 11px; background: transparent; }";
constexpr char kCardStyle[] =
    "QFrame#privacyStatus { background: #1F242F; border: 1px solid rgba(255, 255, 255, 0.10); border-radius: 10px;"
    " padding: 4px; }";
constexpr char kCardHeadStyle[] =
    "QLabel { color: #18C8C8; font-size: 10px; font-weight: 700; letter-spacing: 1.5px; background: transparent;"
    " border: none; padding: 0; }";
constexpr char kCardLineStyle[] =
    "QLabel { color: #F5F7FA; font-size: 12px; background: transparent; border: none; padding: 0; }";

// The status card's five labels, in order.
constexpr const char* kStatusLabels[] = {"AI mode:", "Screenshots sent to cloud:", "Screenshots stored on disk:",
                                         "Activity summaries stored:", "Monitoring:"};

bool privacy_is_windows() { return os::on_windows(); }

// Where the data key lives, in the words of this system.
QString privacy_key_home() {
    return privacy_is_windows() ? QStringLiteral("your Windows account") : QStringLiteral("your login keyring");
}
QString privacy_account_word() {
    return privacy_is_windows() ? QStringLiteral("Windows account") : QStringLiteral("login keyring");
}

QLabel* privacy_label(const QString& text, const QString& style, bool wrap = false) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    theme::palettes::set_stylesheet(l, style);
    l->setWordWrap(wrap);
    return l;
}

QLabel* privacy_caption(const QString& text, bool first = false) {
    return privacy_label(text, QString::fromLatin1(kCaptionStyle).arg(first ? 0 : 8));
}

QLabel* privacy_note(const QString& text) {
    auto* l = privacy_label(text, QString::fromLatin1(kNoteStyle), true);
    l->setProperty("muted", true);
    return l;
}

QPushButton* privacy_button(const QString& text, const char* kind) {
    auto* b = new QPushButton(text);
    b->setProperty(kind, true);
    b->style()->unpolish(b);
    b->style()->polish(b);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QString yes_no(bool v) { return v ? QStringLiteral("Yes") : QStringLiteral("No"); }

QString status_text(const char* label, const QString& value) {
    return QString::fromLatin1(label).toHtmlEscaped() + QStringLiteral("&nbsp;&nbsp;&nbsp;<b>") +
           value.toHtmlEscaped() + QStringLiteral("</b>");
}

// The entries of a stored list, as texts (anything else in it is skipped).
QStringList privacy_list(const json& stored) {
    QStringList out;
    if (!stored.is_array()) return out;
    for (const json& v : stored)
        if (v.is_string()) out << QString::fromStdString(v.get<std::string>());
    return out;
}

json privacy_json_list(const QStringList& items) {
    json out = json::array();
    for (const QString& s : items) out.push_back(s.toStdString());
    return out;
}

QString bullet_list(const std::vector<std::string>& names) {
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    QString out;
    for (const std::string& n : sorted) out += QStringLiteral("\n  \u2022 ") + QString::fromStdString(n);
    return out;
}

}  // namespace

// --------------------------------------------------------------- pure parts

QString privacy_mode_label(const QString& mode) {
    if (mode == QLatin1String("balanced")) return QStringLiteral("Balanced");
    if (mode == QLatin1String("maximum_quality")) return QStringLiteral("Maximum quality");
    if (mode == QLatin1String("fully_local")) return QStringLiteral("Fully local");
    return mode;
}

PrivacyStatus privacy_status(const ConfigManager& config, bool live_paused, bool everything_quiet) {
    PrivacyStatus s;
    const QString mode = QString::fromStdString(st::privacy_mode.get(config));
    s.ai_mode = privacy_mode_label(mode);
    // From the gates that decide, so the card never says Yes where nothing goes.
    s.cloud = yes_no(privacy::cloud_screenshots_now(config).any());
    s.stored = yes_no(st::store_screenshots.get(config));
    s.summaries = yes_no(st::store_activity_summaries.get(config));
    if (st::monitoring_paused.get(config) || live_paused) s.monitoring = QStringLiteral("Paused");
    else if (everything_quiet) s.monitoring = QString::fromLatin1(kQuietNoAi);
    else s.monitoring = QStringLiteral("Active");
    return s;
}

std::vector<std::string> encrypted_store_files(const std::string& config_folder) {
    const std::filesystem::path root(config_folder);
    std::vector<std::string> out{(root / "conversation.json").string()};
    for (const char* name : {"profile.json", "missions.json", "task_log.json", "plan_proposals.json", "brain_dump.json",
                             "dictation_history.json", "dictation_dictionary.json"})
        out.push_back((root / "data" / name).string());
    return out;
}

json build_one_file_export(const OneFileSources& sources) {
    json out = json::object();
    out["config"] = safety::scrub_secrets(sources.config);
    if (sources.dictation) {
        json entries = json::array();
        for (const json& e : *sources.dictation) entries.push_back(e);
        out["dictation_history"] = json{{"entries", std::move(entries)}};
    }
    if (sources.profile) out["profile"] = *sources.profile;
    if (MissionStore* store = sources.missions) {
        json missions = json::object();
        for (const DailyMission& m : store->all_missions()) missions[m.date] = m.to_json();
        out["missions"] = std::move(missions);
        json stats = json::object();
        for (const auto& [date, s] : store->all_stats()) stats[date] = s.to_json();
        out["stats"] = std::move(stats);
        json activity = json::object();
        for (const auto& [date, events] : store->all_events()) {
            json list = json::array();
            for (const ActivityEvent& e : events) list.push_back(e.to_json());
            activity[date] = std::move(list);
        }
        out["activity"] = std::move(activity);
        if (auto* log = dynamic_cast<TaskLogReader*>(store->task_log())) {
            json entries = json::array();
            for (json& e : log->entries()) entries.push_back(std::move(e));
            out["task_log"] = json{{"entries", std::move(entries)}};
        }
    }
    if (sources.plan_proposals) {
        json plans = json::array();
        for (const json& p : *sources.plan_proposals) plans.push_back(p);
        out["plan_proposals"] = std::move(plans);
    }
    if (sources.conversation) {
        json messages = json::array();
        for (const json& m : *sources.conversation) messages.push_back(m);
        out["conversation"] = json{{"messages", std::move(messages)}};
    }
    return out;
}

// ------------------------------------------------------------------ section

PrivacyMachine privacy_machine() {
    PrivacyMachine m;
    m.log_dir = [] { return QString::fromStdString(log::get_log_dir()); };
    m.crypto_available = [] { return crypto_available(); };
    return m;
}

// The refusal with why and what to do about it.
static QString encrypt_unavailable_text() {
    QString why = QString::fromLatin1(kEncryptLockedKeyring);
    switch (keyring_answer()) {
        case KeyringState::Absent: why = QString::fromLatin1(kEncryptNoKeyring); break;
        // The keyring answers: what is missing is the writer.
        case KeyringState::Ready: why = QString::fromLatin1(kEncryptNoAes); break;
        default: break;
    }
    return QString::fromLatin1(kEncryptUnavailable) + QStringLiteral("  ") + why;
}

PrivacySettings::PrivacySettings(controls::UiPorts& ui, PrivacyWindow window, QObject* parent)
    : QObject(parent), ui_(ui), w_(std::move(window)) {
    const PrivacyMachine& m = w_.machine;
    if (!m.log_dir || !m.crypto_available)
        throw std::invalid_argument("the privacy section needs its log folder and encryption check");
    if (!w_.config) throw std::invalid_argument("the privacy section needs its configuration");
    const PauseSeam& p = w_.pause;
    if (!p.toggle || !p.live_paused || !p.everything_quiet || !p.register_button)
        throw std::invalid_argument("the privacy section needs the shared pause");
}

PrivacySettings::~PrivacySettings() = default;

void PrivacySettings::wait_for_workers() {
    std::unique_lock lock(work_->mu);
    work_->ended.wait(lock, [this] { return work_->running == 0; });
}

void PrivacySettings::start_work(const char* name, std::function<void()> body) {
    {
        const std::lock_guard lock(work_->mu);
        ++work_->running;
    }
    auto work = work_;
    const auto ended = [work] {
        {
            const std::lock_guard lock(work->mu);
            --work->running;
        }
        work->ended.notify_all();
    };
    try {
        workers::start(name, [body = std::move(body), ended] {
            try {
                body();
            } catch (...) {
                log_caught("privacy: a worker");
            }
            ended();
        });
    } catch (...) {
        ended();
        throw;
    }
}

void PrivacySettings::post_from(const std::function<void(std::function<void()>)>& hop,
                                QPointer<PrivacySettings> self, std::function<void()> fn) {
    auto guarded = [self, fn = std::move(fn)] {
        if (self && fn) fn();
    };
    if (hop) hop(std::move(guarded));
    else on_gui(std::move(guarded));
}

void PrivacySettings::install(SettingsServices& services) {
    QPointer<PrivacySettings> self(this);
    services.sections[QString::fromLatin1(kPrivacyTitle)] = [self](SettingsPage& page, QWidget* p) {
        return self ? self->make_privacy_section(page, p) : nullptr;
    };
}

ConfigManager* PrivacySettings::config() const { return w_.config; }

QWidget* PrivacySettings::over() const {
    if (w_.window)
        if (QWidget* w = w_.window()) return w;
    return page_ && page_->settings_root ? page_->settings_root->window() : nullptr;
}

bool PrivacySettings::ask(const QString& title, const QString& body, const QString& yes, const QString& no,
                          bool danger) {
    try {
        // The cancelling answer is the default.
        return ui_.confirm(over(), title, body, yes, no, danger, true);
    } catch (...) {
        // A question that cannot be shown is a no.
        log_caught("privacy: a question box");
        return false;
    }
}

void PrivacySettings::tell(const QString& title, const QString& body) {
    try {
        ui_.alert(over(), title, body);
    } catch (...) {
        log_caught("privacy: a message box");
    }
}

void PrivacySettings::toast(const QString& kind, const QString& text) {
    try {
        QWidget* parent = over();
        if (!parent) return;
        ui_.toast(parent, kind, text);
    } catch (...) {
        log_caught("privacy: a toast");
    }
}

void PrivacySettings::post(std::function<void()> fn) { post_from(w_.run_on_main, QPointer<PrivacySettings>(this), std::move(fn)); }

void PrivacySettings::invalidate() {
    try {
        if (w_.invalidate_ai_clients) w_.invalidate_ai_clients();
    } catch (...) {
        log_caught("privacy: model clients");
    }
}

void PrivacySettings::poll_notes() {
    if (page_) page_->poll_notes();
}

void PrivacySettings::write_quiet(const settings::Entry& entry, const json& value) {
    ConfigManager* cfg = config();
    if (!cfg) return;
    try {
        entry.set_json(*cfg, value);
    } catch (...) {
        log_caught("privacy: a setting");
    }
}

CollapsibleSection* PrivacySettings::make_privacy_section(SettingsPage& page, QWidget* parent) {
    page_ = &page;
    auto* section = new CollapsibleSection(
        QString::fromLatin1(kPrivacyTitle), parent,
        surfaces::CollapsibleOptions{.expanded = false, .accent = QString::fromLatin1(kSectionAccent)});
    section->setContentLayout(_build_privacy_body());
    return section;
}

QCheckBox* PrivacySettings::monitoring_switch(const settings::Entry& entry, const QString& text) {
    auto* box = new QCheckBox(text);
    const QString key = QString::fromLatin1(entry.key().data(), static_cast<qsizetype>(entry.key().size()));
    if (page_) page_->bind(entry, box, {}, BindOptions{.write_on_change = false});
    else if (ConfigManager* cfg = config()) box->setChecked(entry.get_json(*cfg) == json(true));
    connect(box, &QCheckBox::toggled, this, [this, key](bool on) { _on_privacy_toggle(key, on); });
    c_.switches[key] = box;
    return box;
}

QLayout* PrivacySettings::_build_privacy_body() {
    auto* col = new QVBoxLayout;
    col->setSpacing(14);
    col->setContentsMargins(0, 0, 0, 0);

    // 1. The status card.
    col->addWidget(_make_privacy_status_card());

    // 2. Monitoring.
    col->addWidget(privacy_caption(QStringLiteral("MONITORING"), true));
    auto* apps = monitoring_switch(st::active_app_tracking_enabled, QStringLiteral("Track which app is active"));
    col->addWidget(apps);
    if (page_) {
        col->addWidget(page_->setting_conflict_slot({QString::fromLatin1(kTrackAppsAnchor)}));
        page_->register_setting_target(QString::fromLatin1(kTrackAppsAnchor), apps);
    }
    col->addWidget(monitoring_switch(st::window_title_tracking_enabled,
                                     QStringLiteral("Read window titles (helps detect 'work doc' vs 'Reddit')")));
    auto* idle = monitoring_switch(st::idle_tracking_enabled,
                                   QStringLiteral("Track idle time (no input \u2192 away from desk)"));
    col->addWidget(idle);
    if (page_) {
        col->addWidget(page_->setting_conflict_slot({QString::fromLatin1(kTrackIdleAnchor)}));
        page_->register_setting_target(QString::fromLatin1(kTrackIdleAnchor), idle);
    }
    col->addWidget(monitoring_switch(st::screenshot_analysis_enabled,
                                     QStringLiteral("Allow Orvane to capture screenshots for AI analysis")));
    auto* cloud = monitoring_switch(st::cloud_screenshot_analysis_enabled,
                                    QStringLiteral("Send screenshots to Claude (master switch)"));
    col->addWidget(cloud);
    col->addWidget(privacy_note(QStringLiteral("    ") + QString::fromUtf8(privacy::SHOTS_BY_DEFAULT) +
                                QStringLiteral(" ") + QString::fromUtf8(kCloudNote)));
    // What goes now, refreshed with the status card.
    c_.screenshots_now = privacy_note(QString());
    c_.screenshots_now->setObjectName(QStringLiteral("privacyScreenshotsNow"));
    col->addWidget(c_.screenshots_now);
    if (page_) {
        col->addWidget(page_->setting_conflict_slot({QString::fromLatin1(kCloudScreenshotsAnchor)}));
        page_->register_setting_target(QString::fromLatin1(kCloudScreenshotsAnchor), cloud);
    }
    col->addWidget(monitoring_switch(st::ask_before_cloud_screenshots,
                                     QStringLiteral("Ask me before sending each chat screenshot")));
    col->addWidget(privacy_note(QString::fromUtf8(kAskBeforeNote)));
    col->addWidget(
        monitoring_switch(st::store_activity_summaries,
                          QStringLiteral("Store activity summaries locally (timestamps, app names, on/off-task)")));
    col->addWidget(monitoring_switch(st::store_screenshots, QStringLiteral("Store screenshots on disk")));
    col->addWidget(privacy_note(QString::fromUtf8(kStoreScreenshotsNote)));

    // 3. Sensitive context protection.
    col->addWidget(privacy_caption(QStringLiteral("SENSITIVE CONTEXT PROTECTION")));
    auto* sensitive = privacy_label(QString::fromUtf8(kSensitiveNote)
                                        .arg(privacy::default_sensitive_apps().size())
                                        .arg(privacy::default_sensitive_keywords().size()),
                                    QString::fromLatin1(kSensitiveNoteStyle), true);
    col->addWidget(sensitive);
    auto* view_row = new QHBoxLayout;
    view_row->setSpacing(8);
    c_.view_apps = privacy_button(QStringLiteral("View default apps\u2026"), "secondary");
    c_.view_keywords = privacy_button(QStringLiteral("View default keywords\u2026"), "secondary");
    connect(c_.view_apps, &QPushButton::clicked, this, [this] { _show_default_sensitive_apps(); });
    connect(c_.view_keywords, &QPushButton::clicked, this, [this] { _show_default_sensitive_keywords(); });
    view_row->addWidget(c_.view_apps);
    view_row->addWidget(c_.view_keywords);
    view_row->addStretch(1);
    col->addLayout(view_row);

    const auto user_list = [&](const QString& caption, const QString& placeholder, const QString& add_text,
                               QPointer<QListWidget>& list, QPointer<QLineEdit>& input, QPointer<QPushButton>& add,
                               QPointer<QPushButton>& remove) {
        col->addWidget(privacy_caption(caption));
        list = new QListWidget;
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setTextElideMode(Qt::ElideRight);
        col->addWidget(list);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        input = new QLineEdit;
        input->setPlaceholderText(placeholder);
        add = privacy_button(add_text, "secondary");
        remove = privacy_button(QStringLiteral("Remove"), "danger");
        row->addWidget(input, 1);
        row->addWidget(add);
        row->addWidget(remove);
        col->addLayout(row);
    };
    user_list(QStringLiteral("Your additional protected apps"), QStringLiteral("e.g. mybank.exe"),
              QStringLiteral("Add app"), c_.user_apps, c_.app_input, c_.add_app, c_.remove_app);
    user_list(QStringLiteral("Your additional protected title keywords"),
              QStringLiteral("e.g. dossier, divorce, settlement"), QStringLiteral("Add keyword"), c_.user_keywords,
              c_.keyword_input, c_.add_keyword, c_.remove_keyword);
    connect(c_.add_app, &QPushButton::clicked, this, [this] { _add_user_sensitive_app(); });
    connect(c_.app_input, &QLineEdit::returnPressed, this, [this] { _add_user_sensitive_app(); });
    connect(c_.remove_app, &QPushButton::clicked, this, [this] { _remove_user_sensitive_app(); });
    connect(c_.add_keyword, &QPushButton::clicked, this, [this] { _add_user_sensitive_keyword(); });
    connect(c_.keyword_input, &QLineEdit::returnPressed, this, [this] { _add_user_sensitive_keyword(); });
    connect(c_.remove_keyword, &QPushButton::clicked, this, [this] { _remove_user_sensitive_keyword(); });
    c_.never_send_sensitive = new QCheckBox(QStringLiteral("Never send sensitive context to cloud AI"));
    c_.never_send_sensitive->setChecked(true);
    c_.never_send_sensitive->setEnabled(false);
    c_.never_send_sensitive->setToolTip(QString::fromUtf8(kNeverSendTip));
    theme::palettes::set_stylesheet(c_.never_send_sensitive, QStringLiteral("QCheckBox { padding-top: 6px; }"));
    col->addWidget(c_.never_send_sensitive);

    // 4. Screen-share protection.
    col->addWidget(privacy_caption(QStringLiteral("SCREEN-SHARE PROTECTION")));
    c_.stealth = new QCheckBox(QString::fromUtf8(privacy_is_windows() ? kStealthText : kStealthTextElsewhere));
    if (page_) page_->bind(st::hide_from_screen_capture, c_.stealth, {}, BindOptions{.write_on_change = false});
    bool supported = false;
    try {
        if (os::CaptureProtection* cp = os::platform().capture_protection) supported = cp->is_supported();
    } catch (...) {
        log_caught("privacy: capture protection support");
    }
    if (!supported) {
        c_.stealth->setEnabled(false);
        c_.stealth->setToolTip(
            QString::fromUtf8(privacy_is_windows() ? kStealthUnsupportedWindows : kStealthUnsupportedElsewhere));
    }
    connect(c_.stealth, &QCheckBox::toggled, this, [this](bool on) { _on_stealth_toggled(on); });
    col->addWidget(c_.stealth);
    // A greyed switch says why where it is seen, not only in its tooltip.
    if (!supported && !privacy_is_windows()) {
        c_.stealth_note = privacy_note(QStringLiteral("    ") + QString::fromUtf8(kStealthUnsupportedElsewhere));
        c_.stealth_note->setObjectName(QStringLiteral("privacyStealthNote"));
        col->addWidget(c_.stealth_note);
    }

    // 5. Help improve Orvane.
    col->addWidget(privacy_caption(QStringLiteral("HELP IMPROVE ORVANE")));
    c_.analytics = new QCheckBox(QStringLiteral("Send anonymous usage stats to help improve Orvane"));
    if (page_) page_->bind(st::usage_analytics_opt_in, c_.analytics, {}, BindOptions{.write_on_change = false});
    connect(c_.analytics, &QCheckBox::toggled, this, [this](bool on) { _on_usage_analytics_toggled(on); });
    col->addWidget(c_.analytics);
    col->addWidget(privacy_note(QString::fromUtf8(kAnalyticsNote)));

    // 6. Things you can share.
    col->addWidget(privacy_caption(QStringLiteral("OPTIONAL: THINGS YOU CAN SHARE")));
    col->addWidget(privacy_note(QString::fromUtf8(kShareIntro)));
    c_.share_os = new QCheckBox(privacy_is_windows() ? QStringLiteral("Share which version of Windows you are on")
                                                     : QStringLiteral("Share which operating system version you are on"));
    if (page_) page_->bind(st::share_os_opt_in, c_.share_os, {}, BindOptions{.write_on_change = false});
    connect(c_.share_os, &QCheckBox::toggled, this, [this](bool on) { _on_share_os_toggled(on); });
    col->addWidget(c_.share_os);
    QString os_line;
    try {
        if (w_.account.os_string) os_line = w_.account.os_string();
    } catch (...) {
        log_caught("privacy: the OS line");
    }
    if (os_line.isEmpty()) os_line = fallback_os_line();
    col->addWidget(privacy_note(QString::fromUtf8(kShareNote1).arg(os_line)));
    col->addWidget(privacy_note(QString::fromUtf8(privacy_is_windows() ? kShareNote2 : kShareNote2Elsewhere)));
    col->addWidget(privacy_note(QString::fromUtf8(kShareNote3)));
    col->addWidget(privacy_note(QString::fromUtf8(kShareNote4)));

    // 7. Data controls.
    col->addWidget(privacy_caption(QStringLiteral("DATA CONTROLS")));
    auto* first = new QWidget;
    auto* first_flow = new controls::FlowLayout(first, 0, 8, 6);
    c_.pause = privacy_button(QStringLiteral("Pause Monitoring"), "secondary");
    c_.open_logs = privacy_button(QStringLiteral("Open Log Folder"), "secondary");
    c_.export_json = privacy_button(QString::fromLatin1(EXPORT_JSON_LABEL), "secondary");
    c_.export_json->setObjectName(QStringLiteral("exportOneJson"));
    c_.export_json->setToolTip(QString::fromLatin1(EXPORT_JSON_TIP));
    for (QPushButton* b : {c_.pause.data(), c_.open_logs.data(), c_.export_json.data()}) first_flow->addWidget(b);
    connect(c_.pause, &QPushButton::clicked, this, [this] { _toggle_settings_monitoring_pause(); });
    connect(c_.open_logs, &QPushButton::clicked, this, [this] { _open_log_folder(); });
    connect(c_.export_json, &QPushButton::clicked, this, [this] { _export_all_data(); });
    col->addWidget(first);
    auto* second = new QWidget;
    auto* second_flow = new controls::FlowLayout(second, 0, 8, 6);
    c_.delete_activity = privacy_button(QStringLiteral("Delete All Activity Data"), "danger");
    c_.clear_conversation = privacy_button(QStringLiteral("Clear Conversation"), "danger");
    c_.clear_stats = privacy_button(QStringLiteral("Clear Usage Stats"), "danger");
    c_.reset = privacy_button(QStringLiteral("Reset Privacy Settings"), "danger");
    for (QPushButton* b :
         {c_.delete_activity.data(), c_.clear_conversation.data(), c_.clear_stats.data(), c_.reset.data()})
        second_flow->addWidget(b);
    connect(c_.delete_activity, &QPushButton::clicked, this, [this] { _delete_all_activity_data(); });
    c_.clear_conversation->setEnabled(static_cast<bool>(w_.clear_conversation));
    c_.clear_stats->setEnabled(static_cast<bool>(w_.clear_stats));
    connect(c_.clear_conversation, &QPushButton::clicked, this, [this] {
        if (w_.clear_conversation) w_.clear_conversation();
    });
    connect(c_.clear_stats, &QPushButton::clicked, this, [this] {
        if (w_.clear_stats) w_.clear_stats();
    });
    connect(c_.reset, &QPushButton::clicked, this, [this] { _reset_privacy_settings(); });
    col->addWidget(second);
    try {
        w_.pause.register_button(c_.pause);
    } catch (...) {
        log_caught("privacy: the pause button");
    }

    // 8. Encryption at rest.
    col->addWidget(_small_label(QStringLiteral("EXTRA: ENCRYPT LOCAL DATA")));
    c_.encrypt = new QCheckBox(QString::fromLatin1(kEncryptText));
    c_.encrypt->setToolTip(QString::fromUtf8(kEncryptTip).arg(privacy_key_home()));
    if (page_) page_->bind(st::encrypt_local_data, c_.encrypt, {}, BindOptions{.write_on_change = false});
    connect(c_.encrypt, &QCheckBox::toggled, this, [this](bool on) { _toggle_local_encryption(on); });
    col->addWidget(c_.encrypt);
    col->addWidget(
        privacy_label(QString::fromUtf8(kEncryptDescription).arg(privacy_data_home(), privacy_account_word()),
                      QString::fromLatin1(kDescriptionStyle), true));

    // 9. Fill the lists and the card.
    _refresh_user_sensitive_lists();
    _refresh_privacy_status();
    return col;
}

// ------------------------------------------------------------ status card

QLabel* PrivacySettings::_status_line(const QString& label) {
    auto* l = new QLabel(label.toHtmlEscaped() + QStringLiteral("&nbsp;&nbsp;\u2026"));
    l->setTextFormat(Qt::RichText);
    theme::palettes::set_stylesheet(l, QString::fromLatin1(kCardLineStyle));
    return l;
}

QLabel* PrivacySettings::_small_label(const QString& text) {
    return privacy_label(text, QString::fromLatin1(kSmallLabelStyle));
}

QFrame* PrivacySettings::_make_privacy_status_card() {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("privacyStatus"));
    theme::palettes::set_stylesheet(card, QString::fromLatin1(kCardStyle));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(16, 12, 16, 12);
    col->setSpacing(4);
    col->addWidget(privacy_label(QStringLiteral("PRIVACY STATUS"), QString::fromLatin1(kCardHeadStyle)));
    QPointer<QLabel>* lines[] = {&c_.status_ai_mode, &c_.status_cloud, &c_.status_stored, &c_.status_summaries,
                                 &c_.status_monitoring};
    for (int i = 0; i < 5; ++i) {
        *lines[i] = _status_line(QString::fromLatin1(kStatusLabels[i]));
        col->addWidget(*lines[i]);
    }
    c_.status_card = card;
    return card;
}

bool PrivacySettings::live_paused() const {
    try {
        return w_.pause.live_paused();
    } catch (...) {
        log_caught("privacy: the monitor's pause");
    }
    return false;
}

bool PrivacySettings::paused_now() const {
    ConfigManager* cfg = config();
    return (cfg && st::monitoring_paused.get(*cfg)) || live_paused();
}

void PrivacySettings::_refresh_privacy_status() {
    if (!c_.status_card || !c_.status_monitoring) return;
    ConfigManager* cfg = config();
    if (!cfg) return;
    bool quiet = false;
    try {
        quiet = w_.pause.everything_quiet();
    } catch (...) {
        log_caught("privacy: the quiet test");
    }
    const PrivacyStatus s = privacy_status(*cfg, live_paused(), quiet);
    c_.status_ai_mode->setText(status_text(kStatusLabels[0], s.ai_mode));
    c_.status_cloud->setText(status_text(kStatusLabels[1], s.cloud));
    c_.status_stored->setText(status_text(kStatusLabels[2], s.stored));
    c_.status_summaries->setText(status_text(kStatusLabels[3], s.summaries));
    c_.status_monitoring->setText(status_text(kStatusLabels[4], s.monitoring));
    if (c_.screenshots_now)
        c_.screenshots_now->setText(QStringLiteral("    ") +
                                    QString::fromStdString(privacy::cloud_screenshots_now(*cfg).now));
}

// ------------------------------------------------------- monitoring switches

void PrivacySettings::_on_privacy_toggle(const QString& key, bool value) {
    QCheckBox* box = c_.switches.count(key) ? c_.switches[key].data() : nullptr;
    const settings::Entry* entry = st::find(("settings." + key).toStdString());
    if (!entry) return;
    if (key == QLatin1String("store_screenshots") && value) {
        if (!ask(QString::fromLatin1(kStoreScreenshotsTitle), QString::fromLatin1(kStoreScreenshotsQuestion),
                 QStringLiteral("Yes"), QStringLiteral("No"))) {
            // Unticking runs this handler again with off, which writes it.
            if (box) box->setChecked(false);
            else write_quiet(*entry, false);
            return;
        }
    }
    if (box && page_) page_->commit(box, SettingsPage::Write::Quiet);
    else write_quiet(*entry, value);
    if (key == QLatin1String("screenshot_analysis_enabled")) write_quiet(st::screenshot_analysis, value);
    invalidate();
    _refresh_privacy_status();
    poll_notes();
}

// ---------------------------------------------------------- sensitive lists

void PrivacySettings::_refresh_user_sensitive_lists() {
    ConfigManager* cfg = config();
    if (!cfg) return;
    const std::pair<const settings::Entry*, QListWidget*> lists[] = {
        {&st::sensitive_app_exclusions, c_.user_apps.data()}, {&st::sensitive_title_keywords, c_.user_keywords.data()}};
    for (const auto& [entry, list] : lists) {
        if (!list) continue;
        list->clear();
        for (const QString& item : privacy_list(entry->get_json(*cfg))) list->addItem(item);
        controls::fit_rows_height(list, 8, 2);
    }
}

void PrivacySettings::_show_default_sensitive_apps() {
    const QString text =
        QString::fromLatin1(kDefaultAppsIntro) + QStringLiteral("\n") + bullet_list(privacy::default_sensitive_apps());
    tell(QStringLiteral("Default protected apps"), controls::plain_html(text));
}

void PrivacySettings::_show_default_sensitive_keywords() {
    const QString text = QString::fromLatin1(kDefaultKeywordsIntro) + QStringLiteral("\n") +
                         bullet_list(privacy::default_sensitive_keywords());
    tell(QStringLiteral("Default protected keywords"), controls::plain_html(text));
}

void PrivacySettings::add_to_list(const settings::Entry& entry, QLineEdit* input) {
    ConfigManager* cfg = config();
    if (!cfg || !input) return;
    const QString value = input->text().trimmed().toLower();
    if (value.isEmpty()) return;
    QStringList items = privacy_list(entry.get_json(*cfg));
    if (!items.contains(value)) {
        items << value;
        write_quiet(entry, privacy_json_list(items));
        _refresh_user_sensitive_lists();
    }
    input->clear();
}

void PrivacySettings::remove_from_list(const settings::Entry& entry, QListWidget* list) {
    ConfigManager* cfg = config();
    if (!cfg || !list) return;
    QListWidgetItem* item = list->currentItem();
    if (!item || !item->isSelected()) return;
    QStringList items = privacy_list(entry.get_json(*cfg));
    if (!items.removeOne(item->text())) return;
    write_quiet(entry, privacy_json_list(items));
    _refresh_user_sensitive_lists();
}

void PrivacySettings::_add_user_sensitive_app() { add_to_list(st::sensitive_app_exclusions, c_.app_input); }
void PrivacySettings::_remove_user_sensitive_app() { remove_from_list(st::sensitive_app_exclusions, c_.user_apps); }
void PrivacySettings::_add_user_sensitive_keyword() { add_to_list(st::sensitive_title_keywords, c_.keyword_input); }
void PrivacySettings::_remove_user_sensitive_keyword() {
    remove_from_list(st::sensitive_title_keywords, c_.user_keywords);
}

// ----------------------------------------------------------- screen capture

void PrivacySettings::_on_stealth_toggled(bool enabled) {
    if (c_.stealth && page_) page_->commit(c_.stealth, SettingsPage::Write::Quiet);
    else write_quiet(st::hide_from_screen_capture, enabled);
    refresh_capture_protection();
    poll_notes();
}

void PrivacySettings::refresh_capture_protection() {
    ConfigManager* cfg = config();
    if (!cfg) return;
    const bool on = st::hide_from_screen_capture.get(*cfg);
    try {
        os::CaptureProtection* cp = os::platform().capture_protection;
        if (cp && w_.capture_windows) {
            int accepted = 0;
            for (QWidget* w : w_.capture_windows())
                if (w && cp->set_window_capture_protection(static_cast<std::uint64_t>(w->winId()), on)) ++accepted;
            log::infof("capture protection %s: %d window(s) accepted", on ? "on" : "off", accepted);
        }
        if (w_.chat_capture_excluded) w_.chat_capture_excluded(on);
    } catch (...) {
        log_caught("privacy: capture protection");
    }
}

// ------------------------------------------------------------------ opt-ins

void PrivacySettings::_on_usage_analytics_toggled(bool enabled) {
    if (c_.analytics && page_) page_->commit(c_.analytics, SettingsPage::Write::Quiet);
    else write_quiet(st::usage_analytics_opt_in, enabled);
    poll_notes();
    if (!enabled) return;
    try {
        if (w_.account.track) w_.account.track(QStringLiteral("analytics_opt_in"));
    } catch (...) {
        log_caught("privacy: the usage count");
    }
    toast(QStringLiteral("info"), QString::fromLatin1(kAnalyticsThanks));
}

void PrivacySettings::_on_share_os_toggled(bool enabled) {
    if (c_.share_os && page_) page_->commit(c_.share_os, SettingsPage::Write::Quiet);
    else write_quiet(st::share_os_opt_in, enabled);
    poll_notes();
    try {
        if (w_.account.push_now) w_.account.push_now();
    } catch (...) {
        log_caught("privacy: the OS line push");
    }
    if (enabled) {
        QString line;
        try {
            if (w_.account.os_string) line = w_.account.os_string();
        } catch (...) {
            log_caught("privacy: the OS line");
        }
        if (line.isEmpty()) line = fallback_os_line();
        toast(QStringLiteral("info"),
              QStringLiteral("Thank you. \"") + line + QStringLiteral("\" is sent and nothing else."));
        return;
    }
    bool signed_in = false;
    try {
        signed_in = w_.account.signed_in && w_.account.signed_in();
    } catch (...) {
        log_caught("privacy: the session");
    }
    toast(QStringLiteral("info"), QString::fromLatin1(signed_in ? kShareOffSignedIn : kShareOffSignedOut));
}

// ------------------------------------------------------------ data controls

bool PrivacySettings::toggle_pause() { return w_.pause.toggle(); }

void PrivacySettings::_toggle_settings_monitoring_pause() {
    try {
        toggle_pause();
    } catch (...) {
        log_caught("privacy: pause");
    }
    _refresh_privacy_status();
    try {
        if (w_.refresh_overview) w_.refresh_overview();
    } catch (...) {
        log_caught("privacy: the Today overview");
    }
}

void PrivacySettings::_open_log_folder() {
    QString dir;
    try {
        dir = w_.machine.log_dir();
    } catch (...) {
        log_caught("privacy: the log folder");
    }
    if (dir.isEmpty()) {
        tell(QStringLiteral("Logs"), QStringLiteral("No log folder is configured."));
        return;
    }
    QString error;
    try {
        const bool opened = ui_.open_folder(dir);
        if (!opened) error = QStringLiteral("The file manager did not open the folder.");
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (error.isEmpty()) return;
    tell(QStringLiteral("Couldn't open the folder"),
         controls::plain_html(friendly_error(error, QStringLiteral("open"), config())));
}

std::optional<std::vector<json>> PrivacySettings::_dictation_entries_for_export() {
    DictationHistory* history = w_.window_history ? w_.window_history() : nullptr;
    if (!history) return std::nullopt;
    std::vector<json> out;
    for (const DictationEntry& e : history->items()) out.push_back(e.to_json());
    return out;
}

void PrivacySettings::_export_all_data() {
    if (work_->exporting.load()) {
        toast(QStringLiteral("info"), QStringLiteral("The export is still being written."));
        return;
    }
    ConfigManager* cfg = config();
    if (!cfg) return;
    std::optional<bool> include;
    try {
        include = ask_include_dictation(ui_, over());
    } catch (...) {
        log_caught("privacy export: the dictation question");
    }
    if (!include) return;
    const QString title = QString::fromLatin1(EXPORT_JSON_LABEL);
    const QString proposed = QString::fromLatin1(kExportJsonName);
    const QString filter = QStringLiteral("JSON Files (*.json)");
    QString path;
    try {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty()) folder = QDir::homePath();
        path = ui_.save_file(over(), title, QDir(folder).filePath(proposed), filter);
    } catch (...) {
        log_caught("privacy export: the save dialog");
        return;
    }
    if (path.isEmpty()) return;

    // What only the GUI thread may read is taken here; the stores hand out
    // copies under their own locks, so the rest is read on the worker.
    OneFileSources sources;
    sources.config = cfg->data();
    if (*include) sources.dictation = _dictation_entries_for_export();
    sources.missions = w_.missions;
    if (w_.planning.plan_proposals) {
        try {
            sources.plan_proposals = w_.planning.plan_proposals();
        } catch (...) {
            log_caught("privacy export: plan proposals");
        }
    }
    ai::ProfileStore* profiles = w_.profiles;
    ai::ConversationStore* conversation = w_.conversation;
    work_->exporting = true;
    const std::string target = QDir::toNativeSeparators(path).toStdString();
    const QPointer<PrivacySettings> self(this);
    const auto hop = w_.run_on_main;
    auto work = work_;
    start_work("one-file-export", [self, hop, work, sources = std::move(sources), profiles, conversation, target,
                                   path]() mutable {
        QString error;
        try {
            if (profiles) sources.profile = profiles->export_mapping();
            if (conversation) sources.conversation = conversation->all();
            const json out = build_one_file_export(sources);
            // Through a temporary file beside it, renamed into place (0600).
            write_file_atomic(target, dump(out, 2, false));
            log::info("one-file export written");
        } catch (const std::exception& e) {
            log::warningf("one-file export failed (%s)", caught_kind());
            error = QString::fromUtf8(e.what());
            if (error.isEmpty()) error = QStringLiteral("export failed");
        } catch (...) {
            log::warning("one-file export failed");
            error = QStringLiteral("export failed");
        }
        post_from(hop, self, [self, path, error] { self->finish_export(path, error); });
        work->exporting = false;
    });
}

void PrivacySettings::finish_export(const QString& path, const QString& error) {
    if (!error.isEmpty()) {
        tell(QStringLiteral("Export didn't finish"),
             controls::plain_html(friendly_error(error, QStringLiteral("export"), config())));
        return;
    }
    tell(QStringLiteral("Exported"),
         QStringLiteral("Exported to:<br>") + controls::plain_html(QDir::toNativeSeparators(path)));
}

void PrivacySettings::_delete_all_activity_data() {
    const QString body = controls::plain_html(QString::fromLatin1(kDeleteQuestion)) +
                         QStringLiteral("<br><br><b>This cannot be undone.</b> Export first if you want a copy.");
    if (!ask(QStringLiteral("Delete all activity data"), body, QStringLiteral("Delete everything"),
             QStringLiteral("Keep my data"), true))
        return;
    bool ok = true;
    if (w_.missions) {
        try {
            w_.missions->delete_all_activity_data();
        } catch (const std::exception& e) {
            ok = false;
            log_caught("delete activity data: missions");
            toast(QStringLiteral("warning"), QStringLiteral("Couldn't fully clear: ") + QString::fromUtf8(e.what()));
        }
    }
    if (MonitorThread* m = w_.monitor ? w_.monitor() : nullptr) {
        try {
            // Safe against the monitor's tick: it takes the monitor's locks.
            m->clear_usage_stats();
        } catch (const std::exception& e) {
            ok = false;
            log_caught("delete activity data: usage statistics");
            toast(QStringLiteral("warning"), QStringLiteral("Couldn't fully clear: ") + QString::fromUtf8(e.what()));
        }
    }
    try {
        if (w_.refresh_today) w_.refresh_today();
    } catch (...) {
        log_caught("delete activity data: Today");
    }
    _refresh_privacy_status();
    if (ok) toast(QStringLiteral("success"), QStringLiteral("All activity data deleted"));
}

void PrivacySettings::set_checked_as_clicked(QAbstractButton* control, bool on) {
    // A control that moves runs its own handler through its signal.
    if (control && control->isChecked() != on) control->setChecked(on);
}

void PrivacySettings::_reset_privacy_settings() {
    if (!ask(QStringLiteral("Reset privacy settings"), controls::plain_html(QString::fromLatin1(kResetQuestion)),
             QStringLiteral("Yes"), QStringLiteral("No")))
        return;
    ConfigManager* cfg = config();
    if (!cfg) return;
    write_quiet(st::privacy_mode, "balanced");
    write_quiet(st::screenshot_analysis_enabled, true);
    write_quiet(st::cloud_screenshot_analysis_enabled, false);
    write_quiet(st::store_screenshots, false);
    write_quiet(st::store_activity_summaries, true);
    write_quiet(st::active_app_tracking_enabled, true);
    write_quiet(st::window_title_tracking_enabled, true);
    write_quiet(st::idle_tracking_enabled, true);
    // A paused monitor resumes through the shared pause, so the live
    // monitor and every pause label follow the card.
    if (paused_now()) {
        try {
            if (toggle_pause()) toggle_pause();
        } catch (...) {
            log_caught("reset privacy: resume");
        }
    }
    write_quiet(st::monitoring_paused, false);
    write_quiet(st::sensitive_app_exclusions, json::array());
    write_quiet(st::sensitive_title_keywords, json::array());
    write_quiet(st::usage_analytics_opt_in, false);
    write_quiet(st::share_os_opt_in, false);

    if (w_.ai_mode_buttons) {
        auto it = w_.ai_mode_buttons->find(QStringLiteral("balanced"));
        if (it != w_.ai_mode_buttons->end()) set_checked_as_clicked(it->second, true);
    }
    const std::pair<const settings::Setting<bool>*, bool> switches[] = {{&st::cloud_screenshot_analysis_enabled, false},
                                                                        {&st::screenshot_analysis_enabled, true},
                                                                        {&st::active_app_tracking_enabled, true},
                                                                        {&st::window_title_tracking_enabled, true},
                                                                        {&st::idle_tracking_enabled, true},
                                                                        {&st::store_activity_summaries, true},
                                                                        {&st::store_screenshots, false}};
    for (const auto& [entry, on] : switches) {
        const std::string_view key = entry->key();
        auto it = c_.switches.find(QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size())));
        if (it != c_.switches.end()) set_checked_as_clicked(it->second, on);
    }
    set_checked_as_clicked(c_.analytics, false);
    set_checked_as_clicked(c_.share_os, false);

    _refresh_user_sensitive_lists();
    _refresh_privacy_status();
    poll_notes();
    tell(QStringLiteral("Reset done"), QStringLiteral("Privacy settings restored."));
}

// --------------------------------------------------------------- encryption

void PrivacySettings::_toggle_local_encryption(bool checked) {
    ConfigManager* cfg = config();
    if (!cfg) return;
    const auto put_back = [this, checked] {
        if (!c_.encrypt) return;
        const QSignalBlocker block(c_.encrypt);
        c_.encrypt->setChecked(!checked);
    };
    if (checked) {
        bool available = false;
        try {
            available = w_.machine.crypto_available();
        } catch (...) {
            log_caught("privacy: encryption facilities");
        }
        if (!available) {
            toast(QStringLiteral("warning"), encrypt_unavailable_text());
            put_back();
            return;
        }
        const QString body = controls::plain_html(QString::fromLatin1(kEncryptQuestion1).arg(privacy_key_home())) +
                             QStringLiteral("<br><br><b>Important:</b>") +
                             controls::plain_html(QString::fromLatin1(kEncryptQuestion2).arg(privacy_account_word())) +
                             QStringLiteral("<br><br>Turn on encryption?");
        if (!ask(QString::fromLatin1(kEncryptQuestionTitle), body, QStringLiteral("Yes"), QStringLiteral("Cancel"))) {
            put_back();
            return;
        }
    }
    if (work_->migrating.load()) {
        put_back();
        return;
    }
    try {
        if (c_.encrypt && page_) page_->commit(c_.encrypt, SettingsPage::Write::Quiet);
        else st::encrypt_local_data.set(*cfg, checked);
    } catch (...) {
        // The rewrite below follows whatever the switch reads now.
        log_caught("privacy: the encryption switch");
    }
    poll_notes();
    const std::filesystem::path folder = std::filesystem::path(cfg->path()).parent_path();
    const std::vector<std::string> files = encrypted_store_files(folder.string());
    if (c_.encrypt) c_.encrypt->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    work_->migrating = true;
    const QPointer<PrivacySettings> self(this);
    const auto hop = w_.run_on_main;
    auto work = work_;
    start_work("store-encrypt", [self, hop, work, files, checked] {
        std::size_t left = 0;
        try {
            left = migrate(files).size();
        } catch (...) {
            log::warning("store files not converted");
            left = files.size();
        }
        post_from(hop, self, [self, checked, left] { self->finish_migration(checked, left); });
        work->migrating = false;
    });
}

void PrivacySettings::finish_migration(bool on, std::size_t left) {
    QApplication::restoreOverrideCursor();
    if (c_.encrypt) c_.encrypt->setEnabled(true);
    if (left) log::infof("encryption switch: %d file(s) follow at their next save", static_cast<int>(left));
    if (!on) {
        toast(QStringLiteral("success"), QString::fromLatin1(kEncryptionOff));
        return;
    }
    toast(QStringLiteral("success"),
          left ? QString::fromLatin1(kEncryptedExcept).arg(left) : QString::fromLatin1(kEncryptedAll));
}

}  // namespace orvane::gui::settings_page
