// Screenshots of the PRIVACY section of the Settings page and the question
// before encryption at rest, on a private X display with openbox, in
// <build>/screenshots: privacy.png (the whole section open, with a list of
// the person's own apps and keywords) and encrypt-warning.png.  Exits 77
// (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/settings_services.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/preferences/settings/privacy_settings.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace {

using namespace orvane;
namespace gs = orvane::gui::settings_page;
namespace shots = orvane::test::shots;

void check(bool ok, const char* what) {
    if (ok) return;
    std::printf("%s\n", what);
    ++shots::failures();
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("privacy-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!shots::start_display(session, "1400x1600x24", "privacy settings")) return 77;

    QApplication app(argc, argv);
    const std::string root_dir = home.path().toStdString();
    ConfigManager config(root_dir + "/config.json", default_config());
    shots::product_look(app, config);
    settings::sensitive_app_exclusions.set(config, json::array({"mybank.exe", "tax-helper"}));
    settings::sensitive_title_keywords.set(config, json::array({"dossier", "settlement"}));

    gs::PrivacyWindow w;
    w.account.os_string = [] { return QStringLiteral("Windows 11 (build 26100)"); };
    w.clear_conversation = [] {};
    w.clear_stats = [] {};
    w.machine = gs::privacy_machine();
    w.config = &config;
    w.pause.toggle = [] { return false; };
    w.pause.live_paused = [] { return false; };
    w.pause.everything_quiet = [] { return false; };
    w.pause.register_button = [](QAbstractButton*) {};
    w.machine.crypto_available = [] { return true; };
    orvane::test::FakeUiPorts ui;
    ui.real_boxes = true;  // the encryption question is drawn below
    auto* section = new gs::PrivacySettings(ui, std::move(w));
    gs::SettingsServices s = orvane::test::settings_services(config);
    s.core.is_dev_mode = [] { return false; };
    s.shell.switch_to_tab = [](const QString&) { return true; };
    section->install(s);
    gs::SettingsPage page(std::move(s));
    section->setParent(&page);
    QWidget* root = page.make_settings_tab();
    root->setObjectName(QStringLiteral("settingsPage"));
    gui::theme::palettes::set_stylesheet(
        root,
        QStringLiteral("QWidget#settingsPage { background: %1; }").arg(QString::fromLatin1(gui::theme::BG_SURFACE)));
    root->setAttribute(Qt::WA_StyledBackground, true);
    root->move(20, 20);
    root->resize(1180, 900);
    root->show();
    shots::settle(300);

    check(page.open_settings_category(QStringLiteral("data")), "the Privacy & data category did not open");
    gui::surfaces::CollapsibleSection* privacy = nullptr;
    for (const auto& sec : page.settings_cat_sections["data"]) {
        sec->setExpanded(true);
        if (sec->findChild<QFrame*>(QStringLiteral("privacyStatus"))) privacy = sec;
    }
    shots::settle(800);
    const auto& c = section->controls();
    check(privacy != nullptr, "the PRIVACY section is not on the page");
    check(c.user_apps && c.user_apps->count() == 2, "the person's own apps are not listed");
    check(c.status_ai_mode && c.status_ai_mode->text().contains(QStringLiteral("Balanced")),
          "the status card does not read the mode");
    if (privacy) shots::save_widget(privacy, QStringLiteral("privacy"));

    // The question before encryption at rest, over the page, once it is up
    // at its full size.
    bool seen = false;
    QTimer poll;
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<gui::controls::ZuveveModal*>(QApplication::activeModalWidget());
        if (++tries > 100) {
            poll.stop();
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        if (!d || !d->isVisible() || d->width() < 200 || d->height() < 120) return;
        poll.stop();
        seen = d->title_label()->text().contains(QStringLiteral("Encrypt"));
        shots::save_widget(d, QStringLiteral("encrypt-warning"));
        d->reject();
    });
    poll.start(100);
    if (c.encrypt) c.encrypt->click();
    check(seen, "the encryption question did not show");
    check(c.encrypt && !c.encrypt->isChecked(), "Cancel left the switch on");
    check(!settings::encrypt_local_data.is_stored(config), "Cancel wrote the switch");
    delete root;
    return shots::finish("privacy settings");
}
