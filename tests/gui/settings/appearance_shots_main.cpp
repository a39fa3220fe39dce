// Screenshots of the Appearance category of the Settings page on a private
// X display with openbox, in <build>/screenshots: its three sections open
// (settings-appearance-open.png, the whole column) and the keyboard
// shortcuts with two rows holding one chord in config.json
// (shortcuts-clash.png).  Exits 77 (skipped) where Xvfb or openbox is
// missing.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <cstdio>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/settings_services.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "gui/preferences/settings/appearance_settings.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "oslayer/fake/fake_logon.h"

namespace {

using namespace orvane;
namespace gs = orvane::gui::settings_page;
namespace shots = orvane::test::shots;

void appearance_shots_surface(QWidget* page) {
    page->setObjectName(QStringLiteral("settingsPage"));
    gui::theme::palettes::set_stylesheet(
        page, QStringLiteral("QWidget#settingsPage { background: %1; }").arg(QString::fromLatin1(gui::theme::BG_SURFACE)));
    page->setAttribute(Qt::WA_StyledBackground, true);
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("appearance-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!shots::start_display(session, "1400x3600x24", "appearance settings")) return 77;
    // Never the real log-on entry.
    os::fake::ScopedFakeLogonEntry logon;

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    // Two rows on one chord, as a hand-edited file can leave them.
    config.set({"settings", "screenshot_assist_hotkey"}, "<ctrl>+<alt>+h");
    config.set({"settings", "ui_scale"}, "large");
    shots::product_look(app, config);

    orvane::test::FakeUiPorts ui;
    auto* appearance = new gs::AppearanceSettings(ui, orvane::test::appearance_window(config));
    gs::SettingsServices s = orvane::test::settings_services(config);
    s.core.is_dev_mode = [] { return false; };
    s.shell.switch_to_tab = [](const QString&) { return true; };
    appearance->install(s);
    gs::SettingsPage page(std::move(s));
    appearance->setParent(&page);
    QWidget* root = page.make_settings_tab();
    appearance_shots_surface(root);
    root->move(20, 20);
    root->resize(1280, 900);
    root->show();
    shots::settle(200);
    if (!page.open_settings_category(QStringLiteral("appearance"))) {
        std::printf("the Appearance category did not open\n");
        ++shots::failures();
    }
    shots::settle(400);

    const auto& c = appearance->controls();
    for (const auto& section : page.settings_cat_sections["appearance"]) section->setExpanded(true);
    c.ui_scale->setCurrentIndex(c.ui_scale->findData(QStringLiteral("larger")));
    shots::settle(600);
    if (c.shortcut_conflicts->text().isEmpty()) {
        std::printf("the clash is not listed\n");
        ++shots::failures();
    }
    if (c.scale_note->isHidden()) {
        std::printf("the restart note is not shown\n");
        ++shots::failures();
    }
    root->resize(1280, page.settings_column->sizeHint().height() + 260);
    shots::settle(600);
    shots::save_window(root, QStringLiteral("settings-appearance-open"));

    for (const auto& section : page.settings_cat_sections["appearance"])
        section->setExpanded(section->header()->text().contains(QLatin1String("SHORTCUTS")));
    root->resize(1280, 900);
    shots::settle(600);
    page.settings_scroll->ensureWidgetVisible(c.shortcut_conflicts, 0, 40);
    shots::settle(400);
    shots::save_window(root, QStringLiteral("shortcuts-clash"));
    delete root;
    return shots::finish("appearance settings");
}
