// The "SYNC ACROSS DEVICES" section of Settings, the consent sheets asked
// before a cycle, Sync now and the deletion of the server copy: the
// driver's face in Settings.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QThread>
#include <QVBoxLayout>
#include <exception>
#include <memory>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/worker_threads.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "sync/sync_switch.h"
#include "gui/preferences/consent_dialog/consent_dialog.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/preferences/sync/sync_driver.h"
#include "gui/preferences/sync/sync_worker.h"
#include "gui/theme/palettes.h"
#include "sync/consent.h"

namespace orvane::gui::sync {
namespace os = orvane::sync;

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }
QString q(const std::string& s) { return QString::fromStdString(s); }

QLabel* muted_label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setProperty("muted", true);
    return l;
}

constexpr char kPurgeStyle[] =
    "QPushButton { background: #4a1a1a; color: #ffb4b4; border: 1px solid #6a2a2a; border-radius: 6px; "
    "padding: 6px 14px; }"
    "QPushButton:hover { background: #5a2020; }";

}  // namespace

bool SyncDriver::ask_box(const QString& title, const QString& html, const QString& no, bool danger) {
    return ui_.confirm(w_.window, title, html, QStringLiteral("Yes"), no, danger, true);
}

// ---------------------------------------------------------------- section

std::pair<bool, std::vector<std::string>> SyncDriver::sync_copy_state() const {
    const std::vector<std::string> kinds = sync_allowed_kinds();
    return {toggle_on() && !kinds.empty(), kinds};
}

surfaces::CollapsibleSection* SyncDriver::build_sync_section(const QString& accent_muted, QWidget* parent) {
    auto* section = new surfaces::CollapsibleSection(QStringLiteral("SYNC ACROSS DEVICES"), parent,
                                                     surfaces::CollapsibleOptions{.accent = accent_muted});
    auto* body = new QWidget(section);
    auto* lay = new QVBoxLayout(body);
    lay->setContentsMargins(0, 0, 0, 0);

    _sync_desc_lbl = muted_label(QString(), body);
    _sync_desc_lbl->setObjectName(QStringLiteral("syncDesc"));
    lay->addWidget(_sync_desc_lbl);
    refresh_sync_desc_label();

    _sync_toggle = new QCheckBox(QStringLiteral("Sync my work across devices"), body);
    _sync_toggle->setObjectName(QStringLiteral("syncToggle"));
    _sync_toggle->setChecked(toggle_on());
    connect(_sync_toggle, &QCheckBox::toggled, this, &SyncDriver::on_sync_checkbox_toggled);
    lay->addWidget(_sync_toggle);

    _sync_status_lbl = muted_label(QString(), body);
    _sync_status_lbl->setObjectName(QStringLiteral("syncStatus"));
    lay->addWidget(_sync_status_lbl);

    auto* phone_row = new QHBoxLayout();
    phone_row->setSpacing(10);
    auto* phone_lbl = muted_label(QStringLiteral("Orvane is on your phone too: the same notes, captures, timers and "
                                                 "reminders, with nothing to install."),
                                  body);
    phone_row->addWidget(phone_lbl, 1);
    _phone_app_btn = new QPushButton(QStringLiteral("Show me how"), body);
    _phone_app_btn->setObjectName(QStringLiteral("syncPhoneApp"));
    _phone_app_btn->setProperty("secondary", true);
    _phone_app_btn->setCursor(Qt::PointingHandCursor);
    _phone_app_btn->setToolTip(QStringLiteral("A QR to point your phone at, and what the phone app does."));
    connect(_phone_app_btn, &QPushButton::clicked, this, [this] {
        if (w_.open_phone_app_card) w_.open_phone_app_card();
    });
    phone_row->addWidget(_phone_app_btn, 0, Qt::AlignTop);
    lay->addLayout(phone_row);

    _sync_consent_lbl = new QLabel(body);
    _sync_consent_lbl->setObjectName(QStringLiteral("syncConsent"));
    _sync_consent_lbl->setWordWrap(true);
    theme::palettes::set_stylesheet(_sync_consent_lbl,
                                    QStringLiteral("color: #9aa3b2; font-size: 11px; background: transparent;"));
    lay->addWidget(_sync_consent_lbl);
    refresh_sync_consent_label();

    auto* buttons = new QHBoxLayout();
    _sync_now_btn = new QPushButton(QStringLiteral("Sync now"), body);
    _sync_now_btn->setObjectName(QStringLiteral("syncNow"));
    _sync_now_btn->setProperty("secondary", true);
    connect(_sync_now_btn, &QPushButton::clicked, this, [this] { run_sync_now(_sync_now_btn); });
    buttons->addWidget(_sync_now_btn);
    _sync_purge_btn = new QPushButton(QStringLiteral("Delete my synced data\u2026"), body);
    _sync_purge_btn->setObjectName(QStringLiteral("syncPurge"));
    _sync_purge_btn->setCursor(Qt::PointingHandCursor);
    _sync_purge_btn->setToolTip(QStringLiteral("Delete everything sync has uploaded to Orvane's server.  Your copy on "
                                               "this computer is not touched, and your account stays exactly as it "
                                               "is."));
    theme::palettes::set_stylesheet(_sync_purge_btn, QString::fromLatin1(kPurgeStyle));
    connect(_sync_purge_btn, &QPushButton::clicked, this, [this] { purge_synced_data(true); });
    buttons->addWidget(_sync_purge_btn);
    buttons->addStretch(1);
    lay->addLayout(buttons);

    section->addWidget(body);
    _sync_section = section;
    refresh_sync_status_label();
    return section;
}

// ----------------------------------------------------------------- toggle

void SyncDriver::on_sync_checkbox_toggled(bool on) {
    bool consent = false;
    try {
        consent = w_.config && os::has_consent(*w_.config);
    } catch (...) {
        consent = false;
    }
    if (on && !consent && !sync_consent_ok()) {
        // Nothing was saved, so cancelling leaves everything as it was.
        if (_sync_toggle) {
            const QSignalBlocker quiet(_sync_toggle);
            _sync_toggle->setChecked(false);
        }
        return;
    }
    on_sync_toggled(on);
    if (!on && consent) offer_purge_after_off();
}

bool SyncDriver::sync_consent_ok() {
    try {
        if (w_.config && os::has_consent(*w_.config)) return true;
    } catch (...) {
    }
    if (!show_sync_consent_sheet()) return false;
    if (!w_.config) return false;
    os::record_consent(*w_.config);
    refresh_sync_consent_label();
    return true;
}

void SyncDriver::on_sync_toggled(bool on) {
    if (w_.config) os::SYNC_ENABLED.set(*w_.config, on);
    // A fresh start does not wait out an old back-off.
    _sync_fail_streak = 0;
    _sync_next_allowed_at = 0.0;
    if (on) {
        find_unreadable_stores();
        _sync_state = {"idle", "", now()};
        sync_tick("toggle");
    } else {
        _sync_state = {"off", "", now()};
    }
    refresh_sync_status_label();
    refresh_sync_desc_label();
}

// ----------------------------------------------------------------- sheets

bool SyncDriver::ask_consent(const consent_dialog::ConsentAsk& ask) {
    return consent_dialog::show_consent_dialog(ui_, w_.window, ask);
}

bool SyncDriver::show_sync_consent_sheet() {
    return ask_consent({q(os::CONSENT_TITLE), q(os::CONSENT_HEADLINE), q(os::CONSENT_BODY_HTML),
                        q(os::CONSENT_ACCEPT_LABEL), q(os::CONSENT_DECLINE_LABEL), {}});
}

bool SyncDriver::show_sync_rescope_sheet() {
    return ask_consent({q(os::RECONSENT_TITLE), q(os::RECONSENT_HEADLINE), q(os::RECONSENT_BODY_HTML),
                        q(os::RECONSENT_ACCEPT_LABEL), q(os::RECONSENT_DECLINE_LABEL), {}});
}

void SyncDriver::maybe_ask_about_sync() {
    maybe_ask_for_sync_consent();
    maybe_ask_wider_sync_scope();
}

bool SyncDriver::maybe_ask_for_sync_consent(bool force) {
    if (!force && _sync_consent_asked) return false;
    if (!toggle_on() || !w_.config) return false;
    try {
        if (os::has_consent(*w_.config)) return false;
    } catch (...) {
        return false;
    }
    _sync_consent_asked = true;
    if (!show_sync_consent_sheet()) {
        log::info("sync: consent declined, staying blocked with the toggle as the user left it");
        refresh_sync_status_label();
        return false;
    }
    os::record_consent(*w_.config);
    log::info("sync: consent given, full scope recorded");
    refresh_sync_consent_label();
    refresh_sync_desc_label();
    refresh_sync_status_label();
    return true;
}

bool SyncDriver::maybe_ask_wider_sync_scope(bool force) {
    if (!force && _sync_rescope_asked) return false;
    try {
        if (!sync_ready() || !os::scope_is_stale(*w_.config)) return false;
    } catch (...) {
        return false;
    }
    _sync_rescope_asked = true;
    if (!show_sync_rescope_sheet()) {
        log::info("sync: wider scope declined, staying at the recorded scope");
        return false;
    }
    os::accept_wider_scope(*w_.config);
    log::info("sync: wider scope accepted, cursors rewound for a full reconcile");
    refresh_sync_consent_label();
    refresh_sync_desc_label();
    refresh_sync_status_label();
    return true;
}

// -------------------------------------------------------------- repaints

QString SyncDriver::sync_status_text() const {
    double last_ok = 0.0;
    try {
        if (w_.config) {
            const json v = w_.config->get({"state", os::LAST_OK_KEY});
            if (v.is_number()) last_ok = v.get<double>();
        }
    } catch (...) {
    }
    return gui::sync::sync_status_text(toggle_on(), sync_ready(), _sync_state, last_ok);
}

void SyncDriver::refresh_sync_status_label() {
    try {
        if (_sync_status_lbl) _sync_status_lbl->setText(sync_status_text());
    } catch (...) {
    }
    if (seams_.repaint_tab_lines) {
        try {
            seams_.repaint_tab_lines();
        } catch (...) {
        }
    }
}

void SyncDriver::refresh_sync_consent_label() {
    try {
        if (_sync_consent_lbl && w_.config) {
            const QString line = q(os::consent_line(*w_.config));
            _sync_consent_lbl->setText(line);
            _sync_consent_lbl->setVisible(!line.isEmpty());
        }
    } catch (...) {
    }
}

void SyncDriver::refresh_sync_desc_label() {
    try {
        if (!_sync_desc_lbl) return;
        const auto [uploading, kinds] = sync_copy_state();
        _sync_desc_lbl->setText(
            q(uploading ? os::sync_section_copy(true, kinds) : os::sync_section_copy(false)));
    } catch (...) {
    }
}

// ---------------------------------------------------------------- Sync now

void SyncDriver::run_sync_now(QAbstractButton* button) {
    try {
        maybe_ask_about_sync();
    } catch (const std::exception& e) {
        log::infof("sync: consent prompt failed: %s", e.what());
    }
    if (!sync_ready()) {
        _sync_state = {"off", "", now()};
        refresh_sync_status_label();
        return;
    }
    QPointer<QAbstractButton> b(button);
    if (b) b->setEnabled(false);
    _sync_next_allowed_at = 0.0;
    _sync_last_started_at = 0.0;
    const bool started = start_sync_worker("manual", [b](const os::CycleResult&) {
        if (b) b->setEnabled(true);
    });
    if (!started && b) b->setEnabled(true);
}

// -------------------------------------------------------------- the purge

void SyncDriver::offer_purge_after_off() {
    const bool yes =
        ask_box(q(os::OFF_PURGE_TITLE), q(os::OFF_PURGE_BODY_HTML), QStringLiteral("No"), false);
    // One decision never brings two dialogs.
    if (yes) purge_synced_data(false);
}

DriverOptions program_driver_options() {
    DriverOptions o;
    o.now = [] { return orvane::now(); };
    // The driver's cycles share one once-an-hour line; a worker may still
    // be running one when the driver goes.
    auto skipped = std::make_shared<os::NoSessionSkipLog>();
    o.run_cycle = [skipped](const CycleContext& c) { return run_program_cycle(c, *skipped); };
    o.purge = [](ConfigManager& config, const std::string& token) {
        auto transport = os::WorkerTransport::for_config(config, token);
        return os::run_purge(*transport);
    };
    o.session_token = [](ConfigManager& config) {
        const auto session = load_session(config);
        return session ? session->second : std::string();
    };
    return o;
}

bool SyncDriver::purge_synced_data(bool confirm) {
    if (confirm) {
        if (!ask_box(q(os::PURGE_TITLE), q(os::PURGE_BODY_HTML), QStringLiteral("Cancel"), true))
            return false;
    }
    if (!w_.config) return false;
    std::string token;
    try {
        token = o_.session_token(*w_.config);
    } catch (...) {
        token.clear();
    }
    if (token.empty()) {
        os::PurgeResult signed_out;
        signed_out.signed_out = true;
        signed_out.error = "not signed in";
        sync_toast(q(os::purge_failed_message(signed_out)), false);
        return false;
    }

    // The request runs on a thread of its own while this waits in a local
    // loop, so the window's timers and the agent-access hops keep running.
    auto result = std::make_shared<os::PurgeResult>();
    auto purge = o_.purge;
    ConfigManager* config = w_.config;
    QThread* thread = QThread::create([result, purge, config, token] {
        try {
            *result = purge(*config, token);
        } catch (const std::exception& e) {
            *result = {};
            result->error = e.what();
        } catch (...) {
            *result = {};
            result->error = "unknown failure";
        }
    });
    thread->setObjectName(QStringLiteral("sync-purge"));
    // It reads the configuration: the way out counts it until it ends.
    workers::watch(thread);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        QEventLoop loop;
        connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
        thread->start();
        if (!thread->isFinished()) loop.exec();
    }
    QApplication::restoreOverrideCursor();
    if (!thread->isFinished()) {
        // The program is quitting (the loop ended without the request): the
        // request is left to end with the process, its thread object with it.
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        return false;
    }
    thread->wait();
    delete thread;

    const os::PurgeResult r = *result;
    if (!r.ok) {
        sync_toast(q(os::purge_failed_message(r)), false);
        refresh_sync_status_label();
        return false;
    }
    os::reset_local_sync_state(*config);
    const std::string msg = os::purge_done_message(r.deleted);
    _sync_state = {"purged", msg, now()};
    refresh_sync_status_label();
    sync_toast(q(msg), true);
    ui_.alert(w_.window, QStringLiteral("Deleted from the server"), controls::plain_html(q(msg)));
    return true;
}

void SyncDriver::sync_toast(const QString& message, bool ok) {
    if (!w_.window) return;
    try {
        ui_.toast(w_.window, ok ? QStringLiteral("success") : QStringLiteral("warning"), message);
    } catch (...) {
    }
}

}  // namespace orvane::gui::sync
