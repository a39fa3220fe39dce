// Screenshots of the encrypted backups' block on a private X display with
// openbox, in <build>/screenshots, inside a section card as BACKUP &
// RESTORE shows it: with a password set and a last backup
// (backup-block.png), and in a build without the AES facility
// (backup-block-no-aes.png).  The fake credential store holds the
// password.  Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/backup_settings.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/settings_services.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "gui/preferences/settings/backup_settings.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "oslayer/fake/fake_os.h"
#include "safety/encrypted_backup.h"

namespace {

using namespace orvane;
namespace gs = orvane::gui::settings_page;
namespace shots = orvane::test::shots;
namespace surf = orvane::gui::surfaces;

// A page in the window's colours with the block in a section card.
std::unique_ptr<QWidget> page_with_block(gs::SettingsPage& page, orvane::gui::controls::UiPorts& ui, bool aes,
                                         gs::EncBackupBlock** out) {
    auto holder = std::make_unique<QWidget>();
    holder->setObjectName(QStringLiteral("shotPage"));
    gui::theme::palettes::set_stylesheet(
        holder.get(),
        QStringLiteral("QWidget#shotPage { background: %1; }").arg(QString::fromLatin1(gui::theme::BG_SURFACE)));
    holder->setAttribute(Qt::WA_StyledBackground, true);
    auto* col = new QVBoxLayout(holder.get());
    col->setContentsMargins(24, 24, 24, 24);
    auto* card = new surf::CollapsibleSection(
        QStringLiteral("BACKUP & RESTORE"), holder.get(),
        surf::CollapsibleOptions{.expanded = true, .accent = QString::fromLatin1(gs::kSectionAccent)});
    gs::BackupWindow w;
    w.is_available = [aes] { return aes; };
    w.back_up = [](std::string*) -> std::optional<std::string> { return std::nullopt; };  // never pressed here
    w.spawn = [](const char*, std::function<void()>) {};
    auto* block = new gs::EncBackupBlock(page, ui, std::move(w), holder.get());
    card->addWidget(block->enc_backup_settings_block());
    col->addWidget(card);
    col->addStretch(1);
    *out = block;
    return holder;
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("backup-block-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!shots::start_display(session, "1400x1000x24", "backup block")) return 77;
    os::fake::ScopedFakePlatform platform;  // the password never reaches a real keyring

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    shots::product_look(app, config);
    settings::encrypted_backup_enabled.set(config, true);
    settings::last_encrypted_backup_ts.set(config,
                                           QDateTime(QDate(2026, 9, 5), QTime(9, 7)).toSecsSinceEpoch());
    safety::set_backup_password("correct horse battery staple");

    gs::SettingsServices s = orvane::test::settings_services(config);
    s.core.is_dev_mode = [] { return false; };
    gs::SettingsPage page(std::move(s));
    orvane::test::FakeUiPorts ui;

    for (bool aes : {true, false}) {
        gs::EncBackupBlock* block = nullptr;
        auto holder = page_with_block(page, ui, aes, &block);
        holder->move(30, 30);
        holder->resize(760, std::max(aes ? 420 : 260, holder->sizeHint().height()));
        holder->show();
        holder->raise();
        shots::settle(1200);
        const auto& c = block->controls();
        if (aes && (!c.password || c.password->text() != QStringLiteral("Password: set \u2713") ||
                    !c.last_run->text().contains(QStringLiteral("Sep 5, 9:07 AM")))) {
            std::printf("the labels are not filled in\n");
            ++shots::failures();
        }
        if (!aes && !c.warning) {
            std::printf("the warning is missing\n");
            ++shots::failures();
        }
        shots::save_window(holder.get(), aes ? QStringLiteral("backup-block") : QStringLiteral("backup-block-no-aes"));
    }
    return shots::finish("backup block");
}
