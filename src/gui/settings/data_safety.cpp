#include "gui/settings/data_safety.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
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
#include "ai/local/model_catalog.h"
#include "core/autostart.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/run_marker.h"
#include "core/store_files.h"
#include "core/shutdown_bound.h"
#include "gui/controls/modals.h"
#include "gui/settings/account_about.h"
#include "gui/settings/backup_settings.h"
#include "gui/settings/section_kit.h"
#include "gui/settings/settings_page.h"
#include "gui/surfaces/collapsible.h"
#include "gui/surfaces/system_words.h"
#include "gui/theme/palettes.h"
#include "monitor/enforcer.h"
#include "oslayer/process.h"
#include "safety/encrypted_backup.h"
#include "safety/restore_staging.h"

namespace orvane::gui::settings_page {

namespace fs = std::filesystem;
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

DataSafety::DataSafety(DataSafetyWindow window, QObject* parent) : QObject(parent), w_(std::move(window)) {}

std::string DataSafety::base_dir() const {
    if (!w_.base_dir.empty()) return w_.base_dir;
    if (w_.config) return fs::path(w_.config->path()).parent_path().string();
    return app_data_root();
}

QWidget* DataSafety::parent_widget() const { return w_.window ? w_.window() : nullptr; }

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

// A question whose cancelling answer is the default: Enter, or a click
// on nothing in particular, never deletes or replaces anything.
bool ask_cancel_default(QWidget* parent, const QString& title, const QString& body, const QString& ok,
                        const QString& cancel, bool danger = false) {
    return controls::confirm(parent, title, body, ok, cancel, danger, /*cancel_default=*/true);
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
    for (auto [button, handler] : {std::pair{c_.export_config.data(), &DataSafetyWindow::export_config},
                                   std::pair{c_.import_config.data(), &DataSafetyWindow::import_config}}) {
        button->setEnabled(static_cast<bool>(w_.*handler));
        connect(button, &QPushButton::clicked, this, [this, handler = handler] {
            if (w_.*handler) (w_.*handler)();
        });
        config_row->addWidget(button);
    }
    config_row->addStretch(1);
    column->addLayout(config_row);
    auto* heading = new QLabel(QString::fromLatin1(kDeleteHeading));
    heading->setTextFormat(Qt::RichText);
    column->addWidget(heading);
    column->addWidget(muted(delete_intro_text()));
    if (w_.export_data_now) {
        column->addWidget(muted(QString::fromLatin1(kDownloadIntro)));
        c_.download = secondary(QString::fromLatin1(kDownloadButton));
        c_.download->setObjectName(QStringLiteral("downloadMyDataButton"));
        connect(c_.download, &QPushButton::clicked, this, [this] { w_.export_data_now(); });
        column->addWidget(c_.download, 0, Qt::AlignLeft);
    }
    BackupWindow backups;
    backups.base_dir = w_.base_dir;
    c_.backups = new EncBackupBlock(page, std::move(backups), this);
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
    QWidget* parent = parent_widget();
    const QString title = QString::fromLatin1(kRestoreTitle);
    // Without the AES facility only a plain archive can be read: the person
    // may still pick one, and an encrypted one is refused when it is read.
    // The file.
    QString start;
    if (w_.config) start = QString::fromStdString(w_.config->setting("encrypted_backup_dir", "").get<std::string>());
    if (start.trimmed().isEmpty()) start = QString::fromStdString(safety::default_backup_dir(base_dir()));
    const QString zip = w_.pick_file ? w_.pick_file(parent, QString::fromLatin1(kChooseBackupTitle), start.trimmed(),
                                                    QString::fromLatin1(kBackupFilter))
                                     : QFileDialog::getOpenFileName(parent, QString::fromLatin1(kChooseBackupTitle),
                                                                    start.trimmed(), QString::fromLatin1(kBackupFilter));
    if (zip.isEmpty()) return;
    // The question, No the default.
    if (!ask_cancel_default(parent, QString::fromLatin1(kRestoreConfirmTitle),
                            controls::plain_html(QString::fromUtf8(RESTORE_CONFIRM_TEXT)), QStringLiteral("Yes"),
                            QStringLiteral("No")))
        return;
    // Staged with no password first, then up to three asked for.
    const std::string zip_path = zip.toStdString();
    const auto stage = [this, &zip_path](const std::string& password) {
        return w_.stage ? w_.stage(zip_path, password) : safety::restore_staging::stage(zip_path, base_dir(), password);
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
                controls::alert(parent, title, QString::fromLatin1(kWrongPasswordText));
                return;
            }
            const auto typed = ask_password(parent);
            if (!typed) return;
            ++asked;
            password = typed->trimmed().toStdString();
        } catch (const safety::EncryptionUnavailable&) {
            controls::alert(parent, title, QString::fromLatin1(kRestoreNoAesText));
            return;
        } catch (const std::invalid_argument& e) {
            // What is wrong with the backup itself: its message as it stands.
            controls::alert(parent, title, controls::plain_html(QString::fromStdString(e.what())));
            return;
        } catch (...) {
            // Anything else, by its kind only.
            log::warningf("restore: the backup could not be read: %s", os::current_exception_type());
            controls::alert(parent, title, controls::plain_html(unreadable_backup_text(error_kind_name())));
            return;
        }
    }
    // Staged.
    finish_restore_by_restarting(static_cast<int>(names.size()));
}

std::optional<QString> DataSafety::ask_password(QWidget* parent) {
    const QString title = QString::fromLatin1(kRestorePasswordTitle);
    const QString label = QString::fromLatin1(kRestorePasswordLabel);
    if (w_.ask_password) return w_.ask_password(parent, title, label);
    controls::ModalOptions o;
    o.input_default = QString();
    QPointer<controls::ZuveveModal> modal = new controls::ZuveveModal(parent, title, label, o);
    modal->input()->setEchoMode(QLineEdit::Password);
    const bool accepted = modal->exec() == QDialog::Accepted;
    std::optional<QString> typed;
    if (modal && accepted) typed = modal->input_value();
    delete modal.data();
    return typed;
}

bool DataSafety::finish_restore_by_restarting(int count) {
    QWidget* parent = parent_widget();
    controls::alert(parent, QString::fromLatin1(kPuttingBackTitle), QString::fromLatin1(kPuttingBackText).arg(count));
    const bool started = w_.relaunch ? w_.relaunch() : safety::restore_staging::relaunch();
    if (!started) controls::alert(parent, QString::fromLatin1(kOpenAgainTitle), QString::fromLatin1(kOpenAgainText));
    try {
        if (w_.record_exit)
            w_.record_exit(exit_reason::RESTORE);
        else
            run_marker().record_exit(exit_reason::RESTORE);
    } catch (...) {
        log_caught("restore: recording why the program closes");
    }
    try {
        if (w_.stop_monitor) w_.stop_monitor(true);
    } catch (...) {
        log_caught("restore: stopping the monitor");
    }
    if (w_.quit)
        w_.quit();
    else
        quit_the_program();
    return started;
}

void DataSafety::report_restore_at_start(const std::optional<RestoreResult>& result) {
    if (!result) return;
    const auto text = restore_report_text(*result);
    if (!text) return;
    QWidget* parent = parent_widget();
    if (result->status == safety::restore_staging::FAILED &&
        result->failures >= safety::restore_staging::kSetAsideAfterFailures) {
        if (!controls::confirm(parent, text->first, text->second, QString::fromLatin1(kSetAsideButton),
                               QStringLiteral("OK")))
            return;
        const auto moved = w_.set_aside ? w_.set_aside() : safety::restore_staging::set_aside(base_dir());
        controls::alert(parent, text->first,
                        moved ? QString::fromLatin1(kSetAsideDone).arg(controls::plain_html(QString::fromStdString(*moved)))
                              : QString::fromLatin1(kSetAsideFailed));
        return;
    }
    controls::alert(parent, text->first, text->second);
}

// ------------------------------------------------------------ delete all data

void DataSafety::wipe_all_data() {
    QWidget* parent = parent_widget();
    if (!ask_cancel_default(parent, QString::fromLatin1(kWipeTitle), in_system_words(QString::fromUtf8(kWipeText)),
                            QStringLiteral("Yes"), QStringLiteral("Cancel"), true))
        return;
    if (!ask_cancel_default(parent, QString::fromLatin1(kWipeAgainTitle), QString::fromLatin1(kWipeAgainText),
                            QStringLiteral("OK"), QStringLiteral("Cancel"), true))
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
    quietly([&] {
        if (w_.config) config_data = w_.config->data();
    });
    const std::string root = base_dir();
    // 2-6. Every writer that can be stopped.
    step("config saves off", [&] {
        if (w_.stop_config_saves)
            w_.stop_config_saves();
        else if (w_.config)
            w_.config->stop_saving();
    });
    step("monitor", [&] {
        if (w_.stop_monitor) w_.stop_monitor(false);
    });
    step("sync", [&] {
        if (w_.shutdown_sync) w_.shutdown_sync();
    });
    if (w_.stop_agent_access)
        step("agent access", [&] {
            w_.stop_agent_access();
            // Tokens held in memory because the credential store refused them.
            agent::drop_tokens_held_for_this_run();
        });
    quietly([&] {
        if (w_.encryption_off)
            w_.encryption_off();
        else
            configure(nullptr);
    });
    step("api_key", [&] {
        if (w_.clear_api_key)
            w_.clear_api_key();
        else if (w_.config)
            w_.config->set_api_key("");
    });
    // 8. The folders.
    std::string models;
    quietly([&] { models = w_.models_root ? w_.models_root() : ai::local::models_root(); });
    // 9-10. Both passes' lists.
    step("files and credentials", [&] {
        if (w_.wipe)
            w_.wipe(root, config_data, models);
        else
            lw::wipe(root, config_data, models);
    });
    quietly([&] {
        if (w_.request_final_pass)
            w_.request_final_pass(root, config_data, models);
        else
            lw::request_final_pass(root, config_data, models);
    });
    // 11. Start at log-on off.
    quietly([&] {
        if (w_.logon_entry_off)
            w_.logon_entry_off();
        else
            autostart::set_enabled(false);
    });
    // 12. The program's hosts lines (administrator only).
    std::pair<bool, int> hosts{false, 0};
    quietly([&] { hosts = w_.remove_hosts_entries ? w_.remove_hosts_entries() : remove_all_zuveve_entries(); });
    log::infof("hosts cleanup ok=%s removed=%d", hosts.first ? "True" : "False", hosts.second);
    // 13. What was done, and what is left when something is.
    lw::Remaining left;
    quietly([&] { left = w_.remaining ? w_.remaining(root, config_data, models) : lw::remaining(root, config_data, models); });
    controls::alert(parent_widget(), QString::fromLatin1(kWipedTitle), wipe_done_text(left, !hosts.first));
    // 14. Why, then quit.
    quietly([&] {
        if (w_.record_exit)
            w_.record_exit(exit_reason::WIPE_DATA);
        else
            run_marker().record_exit(exit_reason::WIPE_DATA);
    });
    if (w_.quit)
        w_.quit();
    else
        quit_the_program();
}

}  // namespace orvane::gui::settings_page
