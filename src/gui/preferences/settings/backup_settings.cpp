#include "gui/preferences/settings/backup_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "core/backup_settings.h"
#include "core/caught.h"
#include "core/credentials.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/handover.h"
#include "core/slot_census.h"
#include "core/text.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/sizing.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/error_messages.h"
#include "gui/toolkit/surfaces/system_words.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/theme/palettes.h"
#include "safety/encrypted_backup.h"

namespace orvane::gui::settings_page {

namespace {

enum Kind { InfoTop, Success, Warning, Error };

constexpr char kMutedSmall[] = "QLabel { color: #9aa3b2; font-size: 11px; background: transparent; }";
constexpr char kDescription[] = "QLabel { color: #ACB4C2; font-size: 11px; background: transparent; }";
constexpr char kPasswordSet[] = "QLabel { color: #3DDC97; font-size: 12px; background: transparent; }";
constexpr char kPasswordUnset[] = "QLabel { color: #F2C230; font-size: 12px; background: transparent; }";
constexpr char kNoAesWarningStyle[] = "QLabel { color: #F2C230; font-size: 12px; background: transparent; }";

QLabel* backup_label(const QString& text, const char* style, bool wrap = false) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    if (style) theme::palettes::set_stylesheet(l, QString::fromLatin1(style));
    return l;
}

QPushButton* fitted_secondary(const QString& text) {
    auto* b = new QPushButton(text);
    b->setProperty("secondary", true);
    b->style()->unpolish(b);
    b->style()->polish(b);
    b->setCursor(Qt::PointingHandCursor);
    controls::fit_button(b);
    return b;
}

const std::vector<int> kKeepChoices{3, 5, 10, 20, 30, 50};

}  // namespace

QString last_backup_text(double stamp) {
    if (std::isnan(stamp)) return QStringLiteral("Last backup: \u2014");
    if (stamp == 0) return QStringLiteral("Last backup: never");
    const QDateTime when = local_from_epoch(stamp);
    if (!when.isValid()) return QStringLiteral("Last backup: \u2014");
    QString text = QLocale::c().toString(when, QStringLiteral("MMM dd, hh:mm AP"));
    // A day or an hour of one digit loses its zero.
    text.replace(QStringLiteral(" 0"), QStringLiteral(" "));
    return QStringLiteral("Last backup: ") + text;
}

BackupWork forced_backup(ConfigManager& config, std::string base_dir) {
    return [&config, base = std::move(base_dir)](std::string* failure) -> std::optional<std::string> {
        return safety::run_scheduled(config, (std::filesystem::path(base) / "data").string(), base, true, failure);
    };
}

EncBackupBlock::EncBackupBlock(SettingsPage& page, controls::UiPorts& ui, BackupWindow window, QObject* parent)
    : QObject(parent), page_(page), ui_(ui), w_(std::move(window)) {
    wiring::note("BackupWindow", w_);
    if (!w_.is_available || !w_.back_up || !w_.spawn)
        throw std::invalid_argument("the backup block needs its availability check, its work and its spawn");
}

std::string EncBackupBlock::base_dir() const {
    if (!w_.base_dir.empty()) return w_.base_dir;
    ConfigManager* config = page_.config();
    return config ? std::filesystem::path(config->path()).parent_path().string() : std::string();
}

bool EncBackupBlock::available() const {
    try {
        return w_.is_available();
    } catch (...) {
        return false;
    }
}

void EncBackupBlock::toast(int kind, const QString& text) {
    try {
        QWidget* over = c_.block ? c_.block->window() : nullptr;
        if (!over) return;
        if (kind == InfoTop)
            ui_.toast_with(over, QStringLiteral("info"), text, surfaces::ToastOptions{.position = QStringLiteral("top")});
        else
            ui_.toast(over, kind == Success   ? QStringLiteral("success")
                            : kind == Warning ? QStringLiteral("warning")
                                              : QStringLiteral("error"),
                      text);
    } catch (const std::exception&) {
        log_caught("backup settings toast");
    }
}

QString EncBackupBlock::destination() const {
    std::string dir;
    if (ConfigManager* config = page_.config()) {
        try {
            dir = trim(settings::encrypted_backup_dir.get(*config));
        } catch (...) {
            dir.clear();
        }
    }
    if (dir.empty()) dir = safety::default_backup_dir(base_dir());
    return QString::fromStdString(dir);
}

QWidget* EncBackupBlock::enc_backup_settings_block(QWidget* parent) {
    if (c_.block) return c_.block;
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("encBackupBlock"));
    c_.block = block;
    auto* col = new QVBoxLayout(block);
    col->setContentsMargins(0, 10, 0, 0);
    col->setSpacing(8);

    auto* heading = backup_label(QString::fromLatin1(kEncBackupHeading), nullptr);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    col->addWidget(heading);
    col->addWidget(backup_label(in_system_words(QString::fromLatin1(kEncBackupIntro)), kDescription, true));

    if (!available()) {
        c_.warning = new QLabel(QStringLiteral("<b>") + QString::fromLatin1(kEncBackupNoAes).toHtmlEscaped() +
                                QStringLiteral("</b>"));
        c_.warning->setTextFormat(Qt::RichText);
        c_.warning->setWordWrap(true);
        theme::palettes::set_stylesheet(c_.warning, QString::fromLatin1(kNoAesWarningStyle));
        col->addWidget(c_.warning);
        return block;
    }

    ConfigManager* config = page_.config();
    bool enabled = false;
    std::string freq = "weekly";
    int keep = safety::kDefaultBackupKeep;
    if (config) {
        try {
            enabled = settings::encrypted_backup_enabled.get(*config);
            freq = to_lower_ascii(trim(settings::encrypted_backup_frequency.get(*config)));
            keep = settings::encrypted_backup_keep.get(*config);
        } catch (...) {
            log_caught("backup settings: read");
        }
    }

    c_.enabled = new QCheckBox(QString::fromLatin1(kEncBackupEnable));
    c_.enabled->setChecked(enabled);
    connect(c_.enabled, &QCheckBox::toggled, this, [this](bool on) { on_enc_backup_toggled(on); });
    col->addWidget(c_.enabled);

    auto* form = new QFormLayout;
    form->setVerticalSpacing(8);
    c_.frequency = new QComboBox;
    c_.frequency->addItem(QStringLiteral("Weekly"), QStringLiteral("weekly"));
    c_.frequency->addItem(QStringLiteral("Daily"), QStringLiteral("daily"));
    c_.frequency->setCurrentIndex(freq == "daily" ? 1 : 0);
    connect(c_.frequency, &QComboBox::currentIndexChanged, this, [this](int i) { on_enc_backup_freq_changed(i); });
    form->addRow(QStringLiteral("Frequency:"), c_.frequency);
    c_.keep = controls::choice_combo(kKeepChoices, keep, [](int n) { return QStringLiteral("%1 kept").arg(n); });
    connect(c_.keep, &QComboBox::currentIndexChanged, this, [this](int i) { on_enc_backup_keep_changed(i); });
    form->addRow(QStringLiteral("Snapshots:"), c_.keep);
    col->addLayout(form);

    auto row = [&](QLabel* text, QPushButton* button) {
        auto* h = new QHBoxLayout;
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(text, 1);
        h->addWidget(button);
        col->addLayout(h);
    };
    c_.password = backup_label(QString(), kPasswordUnset);
    c_.set_password = fitted_secondary(QStringLiteral("Set password\u2026"));
    connect(c_.set_password, &QPushButton::clicked, this, [this] { set_enc_backup_password(); });
    row(c_.password, c_.set_password);

    c_.folder = backup_label(QString(), kMutedSmall, true);
    c_.choose_folder = fitted_secondary(QStringLiteral("Choose folder\u2026"));
    connect(c_.choose_folder, &QPushButton::clicked, this, [this] { choose_enc_backup_dir(); });
    row(c_.folder, c_.choose_folder);

    c_.last_run = backup_label(QString(), kMutedSmall);
    c_.back_up_now = fitted_secondary(QStringLiteral("Back up now"));
    connect(c_.back_up_now, &QPushButton::clicked, this, [this] { run_enc_backup_now(); });
    row(c_.last_run, c_.back_up_now);

    refresh_enc_backup_status();
    return block;
}

void EncBackupBlock::refresh_enc_backup_status() {
    if (c_.password) {
        const bool set = safety::has_backup_password();
        c_.password->setText(set ? QStringLiteral("Password: set \u2713") : QStringLiteral("Password: not set"));
        theme::palettes::set_stylesheet(c_.password, QString::fromLatin1(set ? kPasswordSet : kPasswordUnset));
    }
    if (c_.folder) c_.folder->setText(QStringLiteral("Location: ") + destination());
    if (c_.last_run) {
        double stamp = 0;
        if (ConfigManager* config = page_.config()) {
            try {
                stamp = settings::last_encrypted_backup_ts.get(*config);
            } catch (...) {
                stamp = std::nan("");
            }
        }
        c_.last_run->setText(last_backup_text(stamp));
    }
}

void EncBackupBlock::on_enc_backup_toggled(bool on) {
    page_.autosave(settings::encrypted_backup_enabled, on);
    if (!on || safety::has_backup_password()) return;
    set_enc_backup_password();
    if (safety::has_backup_password()) return;
    page_.autosave(settings::encrypted_backup_enabled, false);
    if (c_.enabled) {
        const QSignalBlocker quiet(c_.enabled);
        c_.enabled->setChecked(false);
    }
}

void EncBackupBlock::on_enc_backup_freq_changed(int index) {
    if (!c_.frequency) return;
    QString value = c_.frequency->itemData(index).toString();
    if (value.isEmpty()) value = QStringLiteral("weekly");
    page_.autosave(settings::encrypted_backup_frequency, value.toStdString());
}

void EncBackupBlock::on_enc_backup_keep_changed(int index) {
    if (!c_.keep) return;
    const QVariant n = c_.keep->itemData(index);
    if (n.isValid()) page_.autosave(settings::encrypted_backup_keep, n.toInt());
}

void EncBackupBlock::set_enc_backup_password() {
    QWidget* parent = c_.block ? c_.block->window() : nullptr;
    // The field hides what is typed.
    const std::optional<QString> typed =
        ui_.ask_secret(parent, QString::fromLatin1(kBackupPasswordTitle),
                       controls::plain_html(QString::fromLatin1(kBackupPasswordPrompt)));
    if (!typed) return;
    if (typed->trimmed().isEmpty()) {
        toast(Warning, QString::fromLatin1(kNoPasswordToast));
        return;
    }
    QPointer<EncBackupBlock> self(this);
    const auto answered = [self](bool stored) {
        on_gui([self, stored] {
            if (!self) return;
            if (stored) self->toast(Success, QString::fromLatin1(kPasswordSavedToast));
            else
                self->toast(Error, QString::fromLatin1(kPasswordNotSavedToast) + QStringLiteral("  ") +
                                       keyring_advice(keyring_answer()));
            self->refresh_enc_backup_status();
        });
    };
    // The keyring may take its time (a prompt): the toast comes with its answer.
    if (safety::set_backup_password(typed->toStdString(), answered) == CredWrite::Pending)
        toast(InfoTop, QString::fromUtf8(kWaitingForKeyring));
    refresh_enc_backup_status();
}

void EncBackupBlock::choose_enc_backup_dir() {
    QWidget* parent = c_.block ? c_.block->window() : nullptr;
    const QString start = destination();
    const QString chosen = ui_.pick_folder(parent, QString::fromLatin1(kChooseBackupFolderTitle), start);
    if (chosen.isEmpty()) return;
    page_.autosave(settings::encrypted_backup_dir, chosen.toStdString());
    refresh_enc_backup_status();
}

void EncBackupBlock::run_enc_backup_now() {
    if (!available()) {
        toast(Error, QString::fromLatin1(kNoAesToast));
        return;
    }
    if (!safety::has_backup_password()) {
        toast(Warning, QString::fromLatin1(kSetPasswordFirstToast));
        set_enc_backup_password();
        return;
    }
    toast(InfoTop, QString::fromUtf8(kCreatingBackupToast));
    running_ = true;
    if (c_.back_up_now) c_.back_up_now->setEnabled(false);

    const BackupWork work = w_.back_up;
    QPointer<EncBackupBlock> self(this);
    auto body = [self, work] {
        std::optional<std::string> made;
        std::string failure;
        try {
            made = work(&failure);
        } catch (const std::exception& e) {
            made.reset();
            failure = e.what();
        } catch (...) {
            made.reset();
        }
        const bool ok = made.has_value();
        const QString cause = QString::fromStdString(failure);
        // Back to the GUI thread; a block that has gone drops the result.
        queue_on(QCoreApplication::instance(), [self, ok, cause] {
            if (!self) return;
            self->running_ = false;
            if (self->c_.back_up_now) self->c_.back_up_now->setEnabled(true);
            if (ok) {
                self->toast(Success, QString::fromUtf8(kBackupCreatedToast));
            } else {
                QString text = QString::fromLatin1(kBackupFailedToast);
                if (!cause.isEmpty())
                    text +=
                        QStringLiteral("  ") + friendly_error(cause, QStringLiteral("backup"), self->page_.config());
                self->toast(Error, text);
            }
            self->refresh_enc_backup_status();
            emit self->backup_finished(ok);
        });
    };
    try {
        w_.spawn(kBackupNowThread, std::move(body));
    } catch (const std::exception&) {
        log_caught("backup now: start");
        running_ = false;
        if (c_.back_up_now) c_.back_up_now->setEnabled(true);
        toast(Error, QString::fromLatin1(kBackupFailedToast));
    }
}

}  // namespace orvane::gui::settings_page
