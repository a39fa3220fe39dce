#include "gui/preferences/settings/data_safety.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <filesystem>

#include "agent/client_tokens.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/run_marker.h"
#include "core/store_files.h"
#include "core/worker_threads.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/preferences/settings/account_about.h"
#include "gui/preferences/settings/backup_settings.h"
#include "gui/preferences/settings/section_kit.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/toolkit/surfaces/system_words.h"
#include "gui/theme/palettes.h"
#include "oslayer/process.h"
#include "safety/encrypted_backup.h"
#include "safety/restore_staging.h"

namespace orvane::gui::settings_page {

namespace lw = safety::local_wipe;

QString unreadable_backup_text(const QString& kind) {
    return QStringLiteral("Couldn't read that backup (%1). Nothing has been changed.").arg(kind);
}

QString error_kind_name() {
    std::string type = os::current_exception_type();
    if (const auto cut = type.rfind("::"); cut != std::string::npos) type = type.substr(cut + 2);
    if (const auto tpl = type.find('<'); tpl != std::string::npos) type = type.substr(0, tpl);
    for (char& c : type)
        if (c == '_') c = ' ';
    return QString::fromStdString(type.empty() ? std::string("error") : type);
}

std::optional<std::pair<QString, QString>> restore_report_text(const RestoreResult& result) {
    const QString safety = controls::plain_html(QString::fromStdString(result.safety_dir));
    if (result.status == safety::restore_staging::APPLIED) {
        QString body = QString::fromLatin1(kRestoredText).arg(result.files.size());
        if (!result.safety_dir.empty()) body += QString::fromLatin1(kRestoredKeptText).arg(safety);
        return std::make_pair(QString::fromLatin1(kRestoredTitle), body);
    }
    if (result.status == safety::restore_staging::WAITING)
        return std::make_pair(QString::fromLatin1(kStillWaitingTitle), QString::fromLatin1(kStillWaitingText));
    if (result.status == safety::restore_staging::FAILED) {
        QString body = QString::fromLatin1(kNotBackText);
        body += result.safety_dir.empty() ? QString::fromLatin1(kNotBackNothingText)
                                          : QString::fromLatin1(kNotBackKeptText).arg(safety);
        return std::make_pair(QString::fromLatin1(kNotBackTitle), body);
    }
    return std::nullopt;
}

QString delete_intro_text() { return in_system_words(QString::fromLatin1(kDeleteIntro)); }

QString wipe_done_text(const lw::Remaining& left, bool hosts_lines_kept) {
    if (left.empty() && !hosts_lines_kept) return in_system_words(QString::fromUtf8(kWipedText));
    QString body = QString::fromLatin1(kWipedPartlyText);
    const auto item = [&body](const QString& line) { body += QStringLiteral("<br>&nbsp;&nbsp;\u2022 ") + line; };
    if (!left.files.empty()) item(QString::fromLatin1(kWipedFilesLeft).arg(left.files.size()));
    if (!left.credentials.empty())
        item(in_system_words(QString::fromLatin1(kWipedKeysLeft)).arg(left.credentials.size()));
    if (hosts_lines_kept) item(QString::fromLatin1(kWipedHostsLeft));
    return body + QStringLiteral("<br><br>") + QString::fromLatin1(kWipedClosing);
}

DataSafety::DataSafety(ConfigManager& config, DataSafetyWindow& window, controls::UiPorts& ui, DataSafetyPlaces places,
                       DataSafetyOptional optional, QObject* parent)
    : QObject(parent),
      config_(config),
      window_(window),
      ui_(ui),
      places_(std::move(places)),
      optional_(std::move(optional)) {}

// ------------------------------------------------------------ the section

namespace {

QLabel* muted(const QString& text) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setProperty("muted", true);
    theme::palettes::set_stylesheet(l, QString::fromLatin1(kMutedLabelStyle));
    return l;
}

QPushButton* secondary(const QString& text) {
    auto* b = new QPushButton(text);
    b->setProperty("secondary", true);
    b->style()->unpolish(b);
    b->style()->polish(b);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

void DataSafety::install(SettingsServices& services) {
    QPointer<DataSafety> self(this);
    services.sections[QString::fromLatin1(kBackupRestoreTitle)] = [self](SettingsPage& page, QWidget* parent) {
        return self ? self->make_backup_restore_section(page, parent) : nullptr;
    };
}

surfaces::CollapsibleSection* DataSafety::make_backup_restore_section(SettingsPage& page, QWidget* parent) {
    auto* section = new surfaces::CollapsibleSection(
        QString::fromLatin1(kBackupRestoreTitle), parent,
        surfaces::CollapsibleOptions{.expanded = false, .accent = QString::fromLatin1(kSectionAccent)});
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The text about deleting stands before the rest; its button comes last.
    column->addWidget(muted(QString::fromLatin1(kExportIntro)));
    auto* config_row = new QHBoxLayout;
    config_row->setSpacing(8);
    c_.export_config = secondary(QString::fromUtf8(kExportConfigButton));
    c_.export_config->setObjectName(QStringLiteral("exportConfigButton"));
    c_.import_config = secondary(QString::fromUtf8(kImportConfigButton));
    c_.import_config->setObjectName(QStringLiteral("importConfigButton"));
    connect(c_.export_config, &QPushButton::clicked, this, [this] { window_.export_config(); });
    connect(c_.import_config, &QPushButton::clicked, this, [this] { window_.import_config(); });
    config_row->addWidget(c_.export_config);
    config_row->addWidget(c_.import_config);
    config_row->addStretch(1);
    column->addLayout(config_row);
    auto* heading = new QLabel(QString::fromLatin1(kDeleteHeading));
    heading->setTextFormat(Qt::RichText);
    column->addWidget(heading);
    column->addWidget(muted(delete_intro_text()));
    column->addWidget(muted(QString::fromLatin1(kDownloadIntro)));
    c_.download = secondary(QString::fromLatin1(kDownloadButton));
    c_.download->setObjectName(QStringLiteral("downloadMyDataButton"));
    connect(c_.download, &QPushButton::clicked, this, [this] { window_.export_data_now(); });
    column->addWidget(c_.download, 0, Qt::AlignLeft);
    BackupWindow backups;
    backups.base_dir = places_.root;
    backups.is_available = [] { return safety::is_available(); };
    backups.back_up = forced_backup(config_, places_.root);
    backups.spawn = [](const char* name, std::function<void()> work) { workers::start(name, std::move(work)); };
    c_.backups = new EncBackupBlock(page, ui_, std::move(backups), this);
    column->addWidget(c_.backups->enc_backup_settings_block());
    column->addWidget(muted(QString::fromLatin1(kRestoreIntro)));
    c_.restore = secondary(QString::fromUtf8(kRestoreButton));
    c_.restore->setObjectName(QStringLiteral("restoreFromBackupButton"));
    connect(c_.restore, &QPushButton::clicked, this, &DataSafety::restore_from_backup);
    column->addWidget(c_.restore, 0, Qt::AlignLeft);
    column->addSpacing(8);
    c_.wipe = new QPushButton(QString::fromUtf8(kWipeButton));
    c_.wipe->setObjectName(QStringLiteral("wipeAllDataButton"));
    c_.wipe->setCursor(Qt::PointingHandCursor);
    theme::palettes::set_stylesheet(c_.wipe, QString::fromLatin1(kWipeButtonStyle));
    connect(c_.wipe, &QPushButton::clicked, this, &DataSafety::wipe_all_data);
    column->addWidget(c_.wipe, 0, Qt::AlignLeft);
    section->addWidget(body);
    return section;
}

// ------------------------------------------------------------ restore

void DataSafety::restore_from_backup() {
    QWidget* parent = window_.over();
    const QString title = QString::fromLatin1(kRestoreTitle);
    // Without the AES facility only a plain archive can be read: the person
    // may still pick one, and an encrypted one is refused when it is read.
    // The file.
    QString start = QString::fromStdString(config_.setting("encrypted_backup_dir", "").get<std::string>());
    if (start.trimmed().isEmpty()) start = QString::fromStdString(safety::default_backup_dir(places_.root));
    const QString zip =
        ui_.open_file(parent, QString::fromLatin1(kChooseBackupTitle), start.trimmed(), QString::fromLatin1(kBackupFilter));
    if (zip.isEmpty()) return;
    // The question, No the default: Enter, or a click on nothing in
    // particular, never replaces anything.
    if (!ui_.confirm(parent, QString::fromLatin1(kRestoreConfirmTitle),
                     controls::plain_html(QString::fromUtf8(RESTORE_CONFIRM_TEXT)), QStringLiteral("Yes"),
                     QStringLiteral("No"), false, /*cancel_default=*/true))
        return;
    // Staged with no password first, then up to three asked for.
    const std::string zip_path = zip.toStdString();
    const auto stage = [this, &zip_path](const std::string& password) {
        return ui_.stage_restore(zip_path, places_.root, password);
    };
    std::string password;
    int asked = 0;
    std::vector<std::string> names;
    for (;;) {
        try {
            names = stage(password);
            break;
        } catch (const safety::BackupPasswordNeeded&) {
            if (asked == kRestorePasswordTries) {
                ui_.alert(parent, title, QString::fromLatin1(kWrongPasswordText));
                return;
            }
            const auto typed = ui_.ask_secret(parent, QString::fromLatin1(kRestorePasswordTitle),
                                              QString::fromLatin1(kRestorePasswordLabel));
            if (!typed) return;
            ++asked;
            password = typed->trimmed().toStdString();
        } catch (const safety::EncryptionUnavailable&) {
            ui_.alert(parent, title, QString::fromLatin1(kRestoreNoAesText));
            return;
        } catch (const std::invalid_argument& e) {
            // What is wrong with the backup itself: its message as it stands.
            ui_.alert(parent, title, controls::plain_html(QString::fromStdString(e.what())));
            return;
        } catch (...) {
            // Anything else, by its kind only.
            log::warningf("restore: the backup could not be read: %s", os::current_exception_type());
            ui_.alert(parent, title, controls::plain_html(unreadable_backup_text(error_kind_name())));
            return;
        }
    }
    // Staged.
    finish_restore_by_restarting(static_cast<int>(names.size()));
}

bool DataSafety::finish_restore_by_restarting(int count) {
    QWidget* parent = window_.over();
    ui_.alert(parent, QString::fromLatin1(kPuttingBackTitle), QString::fromLatin1(kPuttingBackText).arg(count));
    const bool started = ui_.relaunch_for_restore();
    if (!started) ui_.alert(parent, QString::fromLatin1(kOpenAgainTitle), QString::fromLatin1(kOpenAgainText));
    try {
        ui_.record_exit(exit_reason::RESTORE);
    } catch (...) {
        log_caught("restore: recording why the program closes");
    }
    try {
        window_.stop_monitor(true);
    } catch (...) {
        log_caught("restore: stopping the monitor");
    }
    ui_.quit();
    return started;
}

void DataSafety::report_restore_at_start(const std::optional<RestoreResult>& result) {
    if (!result) return;
    const auto text = restore_report_text(*result);
    if (!text) return;
    QWidget* parent = window_.over();
    if (result->status == safety::restore_staging::FAILED &&
        result->failures >= safety::restore_staging::kSetAsideAfterFailures) {
        if (!ui_.confirm(parent, text->first, text->second, QString::fromLatin1(kSetAsideButton), QStringLiteral("OK")))
            return;
        const auto moved = ui_.set_restore_aside(places_.root);
        ui_.alert(parent, text->first,
                  moved ? QString::fromLatin1(kSetAsideDone).arg(controls::plain_html(QString::fromStdString(*moved)))
                        : QString::fromLatin1(kSetAsideFailed));
        return;
    }
    ui_.alert(parent, text->first, text->second);
}

// ------------------------------------------------------------ delete all data

void DataSafety::wipe_all_data() {
    QWidget* parent = window_.over();
    // Cancel is the default of both: Enter never deletes anything.
    if (!ui_.confirm(parent, QString::fromLatin1(kWipeTitle), in_system_words(QString::fromUtf8(kWipeText)),
                     QStringLiteral("Yes"), QStringLiteral("Cancel"), true, /*cancel_default=*/true))
        return;
    if (!ui_.confirm(parent, QString::fromLatin1(kWipeAgainTitle), QString::fromLatin1(kWipeAgainText),
                     QStringLiteral("OK"), QStringLiteral("Cancel"), true, /*cancel_default=*/true))
        return;
    perform_wipe();
}

void DataSafety::perform_wipe() {
    const auto step = [](const char* name, const std::function<void()>& fn) {
        try {
            fn();
            log::infof("wipe: %s OK", name);
        } catch (...) {
            log::warningf("wipe: %s failed: %s", name, os::current_exception_type());
        }
    };
    const auto quietly = [](const std::function<void()>& fn) {
        try {
            fn();
        } catch (...) {
            log_caught("wipe: a step");
        }
    };
    // 1. What names the local clients, before anything changes.
    json config_data = json::object();
    quietly([&] { config_data = config_.data(); });
    const std::string& root = places_.root;
    const std::string& models = places_.models_root;
    // 2-6. Every writer that can be stopped.
    step("config saves off", [&] { config_.stop_saving(); });
    step("monitor", [&] { window_.stop_monitor(false); });
    step("sync", [&] { window_.shutdown_sync(); });
    if (optional_.stop_agent_access)
        step("agent access", [&] {
            optional_.stop_agent_access();
            // Tokens held in memory because the credential store refused them.
            agent::drop_tokens_held_for_this_run();
        });
    quietly([&] { configure(nullptr); });
    step("api_key", [&] { config_.set_api_key(""); });
    // 8-10. The folders, and both passes' lists.
    step("files and credentials", [&] { ui_.wipe(root, config_data, models); });
    quietly([&] { ui_.request_final_wipe_pass(root, config_data, models); });
    // 11. Start at log-on off.
    quietly([&] { ui_.logon_entry_off(); });
    // 12. The program's hosts lines (administrator only).
    std::pair<bool, int> hosts{false, 0};
    quietly([&] { hosts = ui_.remove_hosts_entries(); });
    log::infof("hosts cleanup ok=%s removed=%d", hosts.first ? "True" : "False", hosts.second);
    // 13. What was done, and what is left when something is.
    lw::Remaining left;
    quietly([&] { left = ui_.wipe_left(root, config_data, models); });
    ui_.alert(window_.over(), QString::fromLatin1(kWipedTitle), wipe_done_text(left, !hosts.first));
    // 14. Why, then quit.
    quietly([&] { ui_.record_exit(exit_reason::WIPE_DATA); });
    ui_.quit();
}

}  // namespace orvane::gui::settings_page
