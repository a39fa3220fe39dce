#include "gui/preferences/settings/config_transfer.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <exception>
#include <stdexcept>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/json_parse.h"
#include "core/log.h"
#include "core/outside_page_settings.h"
#include "core/slot_census.h"
#include "core/store_files.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/preferences/settings/account_about.h"
#include "gui/preferences/settings/outside_links.h"
#include "gui/theme/palettes.h"
#include "safety/config_transfer.h"
#include "sync/consent.h"

namespace orvane::gui::settings_page {

namespace ct = safety::config_transfer;

QString config_imported_text(int left_out) {
    if (left_out <= 0) return QString::fromLatin1(kConfigImported);
    return QStringLiteral("%1 (%2 %3 left out)")
        .arg(QString::fromLatin1(kConfigImported))
        .arg(left_out)
        .arg(left_out == 1 ? QStringLiteral("key") : QStringLiteral("keys"));
}

QString transparency_fixed_paragraphs() {
    return QStringLiteral(
        "<p><b>What reaches the cloud.</b> To write a nudge or answer in chat, Orvane sends Claude (Anthropic) the "
        "text it needs: your mission and tasks, and the app and window title you're on. In chat that also means what "
        "you type and the titles of tasks still waiting from earlier days. <b>A screenshot goes too while screen "
        "awareness is on</b> (Settings, Privacy &amp; data, \u201cSend screenshots to Claude\u201d); it is looked at "
        "and never stored. In Fully local mode none of this leaves your computer.</p>"
        "<p><b>Sensitive apps are skipped.</b> Password managers, banking, and personal messaging are auto-detected, "
        "and their window titles are never logged or sent. Add your own under Settings, Privacy &amp; data.</p>"
        "<p><b>Analytics are opt-in</b> and off by default. You can export or delete all of your data anytime from "
        "Settings.</p>");
}

QString transparency_body(bool sync_on, const std::vector<std::string>& kinds) {
    // Only a switch that is on with at least one consented kind uploads
    // anything; everything else reads as sync off.
    const bool uploading = sync_on && !kinds.empty();
    const std::string local = uploading ? sync::local_data_copy(true, kinds) : sync::local_data_copy(false);
    return QString::fromStdString(local) + transparency_fixed_paragraphs();
}

// ------------------------------------------------------------ the dialog

namespace {

QPushButton* secondary_button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setProperty("secondary", true);
    b->style()->unpolish(b);
    b->style()->polish(b);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

DataTransparencyDialog::DataTransparencyDialog(const QString& body, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dataTransparencyDialog"));
    setWindowTitle(QString::fromLatin1(kTransparencyTitle));
    setModal(true);
    setMinimumWidth(500);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 20, 24, 16);
    lay->setSpacing(12);

    heading_ = new QLabel(QString::fromLatin1(kTransparencyHeading), this);
    heading_->setObjectName(QStringLiteral("transparencyHeading"));
    heading_->setTextFormat(Qt::PlainText);
    heading_->setWordWrap(true);
    theme::palettes::set_stylesheet(
        heading_, QStringLiteral("QLabel { font-size: 17px; font-weight: 700; background: transparent; }"));
    lay->addWidget(heading_);

    body_ = new QLabel(body, this);
    body_->setObjectName(QStringLiteral("transparencyBody"));
    body_->setTextFormat(Qt::RichText);
    body_->setWordWrap(true);
    theme::palettes::set_stylesheet(
        body_, QStringLiteral("QLabel { font-size: 13px; color: #c2c9d4; background: transparent; }"));
    lay->addWidget(body_);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    privacy_ = secondary_button(QString::fromLatin1(kPrivacyPolicyButton), this);
    terms_ = secondary_button(QString::fromLatin1(kTermsButton), this);
    close_ = new QPushButton(QString::fromLatin1(kCloseButton), this);
    close_->setCursor(Qt::PointingHandCursor);
    close_->setDefault(true);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(privacy_);
    row->addWidget(terms_);
    row->addStretch(1);
    row->addWidget(close_);
    lay->addLayout(row);
}

// ------------------------------------------------------------ the handlers

ConfigTransfer::ConfigTransfer(controls::UiPorts& ui, ConfigTransferWindow window, QObject* parent)
    : QObject(parent), ui_(ui), w_(std::move(window)) {
    wiring::note("ConfigTransferWindow", w_);
}

QWidget* ConfigTransfer::parent_widget() const { return w_.window ? w_.window() : nullptr; }

void ConfigTransfer::export_config() {
    QWidget* parent = parent_widget();
    const QString title = QString::fromLatin1(kExportConfigTitle);
    const QString filter = QString::fromLatin1(kJsonFilter);
    const QString proposed = QDir::home().filePath(QString::fromLatin1(ct::kDefaultFileName));
    const QString path = ui_.save_file(parent, title, proposed, filter);
    if (path.isEmpty()) return;
    try {
        if (!w_.config) throw std::runtime_error("no configuration");
        const std::string text = ct::export_text(w_.config->data());
        // Plain text whatever encryption at rest says: the file is for the
        // person to keep or share.  Written beside the target and moved
        // over it only when whole, so a failure leaves no half file.
        write_file_atomic(path.toStdString(), text);
    } catch (...) {
        log_caught("config export");
        ui_.toast(parent, QStringLiteral("error"), QString::fromLatin1(kConfigExportFailed));
        return;
    }
    log::info("Config exported");
    ui_.toast(parent, QStringLiteral("success"), QString::fromLatin1(kConfigExportedTo).arg(QFileInfo(path).fileName()));
}

void ConfigTransfer::import_config() {
    QWidget* parent = parent_widget();
    const QString title = QString::fromLatin1(kImportConfigTitle);
    const QString filter = QString::fromLatin1(kJsonFilter);
    const QString path = ui_.open_file(parent, title, QString(), filter);
    if (path.isEmpty()) return;

    const QString name = QFileInfo(path).fileName();
    const auto failed = [&](const QString& why) {
        ui_.alert(parent, QString::fromLatin1(kImportFailedTitle),
                  QString::fromLatin1(kImportFailedText) + controls::plain_html(why));
    };
    // The same limit and encoding the configuration itself is read with, so
    // whatever is imported can be loaded again at the next start.
    const StoreFile f = read_plain_file(path.toStdString(), kConfigFileCap);
    if (f.state == FileState::Missing) return failed(name + QStringLiteral(" does not exist"));
    if (f.state != FileState::Plain) return failed(name + QStringLiteral(" ") + QString::fromStdString(f.problem));
    std::string_view text = f.text;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::string why;
    const json file = parse_checked(text, &why);
    if (file.is_discarded()) return failed(name + QStringLiteral(": ") + QString::fromStdString(why));

    if (!ct::is_config_file(file)) {
        ui_.alert(parent, QString::fromLatin1(kInvalidFileTitle), QString::fromLatin1(kInvalidFileText));
        return;
    }
    if (!ui_.confirm(parent, QString::fromLatin1(kImportConfirmTitle), QString::fromLatin1(kImportConfirmText),
                     QString::fromLatin1(kImportButton), QStringLiteral("Cancel"), false,
                     /*cancel_default=*/true))
        return;
    if (!w_.config) return;

    int left_out = 0;
    try {
        // The new values are built and checked whole before anything is
        // written, then go in with one save: a failure changes nothing.
        const ct::ImportPlan plan = ct::plan_import(file, w_.config->data());
        left_out = plan.left_out;
        w_.config->update([&plan](json& tree) { ct::apply_import(tree, plan); });
        log::infof("Config imported (%d top-level keys, %d left out)", static_cast<int>(plan.values.size()), left_out);
    } catch (...) {
        log_caught("config import");
        failed(QStringLiteral("the settings in it could not be used"));
        return;
    }
    for (const auto* step : {&w_.refresh_all_lists, &w_.poll_notes, &w_.invalidate_ai_clients}) {
        if (!*step) continue;
        try {
            (*step)();
        } catch (...) {
            log_caught("config import: repaint");
        }
    }
    ui_.toast(parent, QStringLiteral("success"), config_imported_text(left_out));
}

void ConfigTransfer::open_url(const QString& url) {
    try {
        w_.open_external_url(url);
    } catch (...) {
        log_caught("open link");
    }
}

DataTransparencyDialog* ConfigTransfer::make_transparency_dialog(QWidget* parent) {
    std::pair<bool, std::vector<std::string>> state{false, {}};
    try {
        if (w_.sync_copy_state) state = w_.sync_copy_state();
    } catch (...) {
        log_caught("sync copy state");
        state = {false, {}};
    }
    auto* dialog = new DataTransparencyDialog(transparency_body(state.first, state.second), parent);
    QPointer<ConfigTransfer> self(this);
    connect(dialog->privacy_button(), &QPushButton::clicked, dialog, [self] {
        if (self) self->open_url(outside_page_url(self->w_.config, settings::privacy_policy_url));
    });
    connect(dialog->terms_button(), &QPushButton::clicked, dialog, [self] {
        if (self) self->open_url(outside_page_url(self->w_.config, settings::terms_url));
    });
    return dialog;
}

void ConfigTransfer::show_data_transparency() {
    DataTransparencyDialog* dialog = make_transparency_dialog(parent_widget());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    ui_.run_dialog(*dialog);
}

}  // namespace orvane::gui::settings_page
