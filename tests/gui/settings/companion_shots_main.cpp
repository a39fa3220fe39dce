// Screenshots of the Companion category of the Settings page on a private X
// display with openbox, in <build>/screenshots: every section open with the
// Brutal personality chosen (settings-companion-open.png, the whole column)
// and the companion check-ins with check-ins ticked but not yet saved
// (settings-companion-checkins.png).  Exits 77 (skipped) where Xvfb or
// openbox is missing.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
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
#include "gui/preferences/settings/companion_settings.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace {

using namespace orvane;
namespace gs = orvane::gui::settings_page;
namespace shots = orvane::test::shots;

void companion_shots_surface(QWidget* page) {
    page->setObjectName(QStringLiteral("settingsPage"));
    gui::theme::palettes::set_stylesheet(
        page, QStringLiteral("QWidget#settingsPage { background: %1; }").arg(QString::fromLatin1(gui::theme::BG_SURFACE)));
    page->setAttribute(Qt::WA_StyledBackground, true);
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("companion-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!shots::start_display(session, "1400x3600x24", "companion settings")) return 77;

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    shots::product_look(app, config);

    gs::CompanionWindow w;
    // Owners that are there: their buttons are enabled as in the program.
    w.open_adaptive_review = [] {};
    w.open_companion_activity = [] {};
    w.preview_sound = [](const QString&) {};
    orvane::test::FakeUiPorts ui;
    auto* companion = new gs::CompanionSettings(ui, std::move(w));
    gs::SettingsServices s = orvane::test::settings_services(config);
    s.core.is_dev_mode = [] { return false; };
    companion->install(s);
    gs::SettingsPage page(std::move(s));
    companion->setParent(&page);
    QWidget* root = page.make_settings_tab();
    companion_shots_surface(root);
    root->move(20, 20);
    root->resize(1280, 900);
    root->show();
    shots::settle(400);

    const auto& c = companion->controls();
    c.persona->setCurrentIndex(c.persona->findData(QStringLiteral("brutal")));
    for (const auto& section : page.settings_cat_sections["companion"]) section->setExpanded(true);
    shots::settle(600);
    if (c.brutal_warning->isHidden()) {
        std::printf("the Brutal warning is not shown\n");
        ++shots::failures();
    }
    // Tall enough for the whole column.
    root->resize(1280, page.settings_column->sizeHint().height() + 260);
    shots::settle(600);
    shots::save_window(root, QStringLiteral("settings-companion-open"));

    for (const auto& section : page.settings_cat_sections["companion"])
        section->setExpanded(section->header()->text().trimmed() == QLatin1String(gs::kCompanionTitle));
    c.checkins->setChecked(true);
    root->resize(1280, 900);
    shots::settle(600);
    for (const auto& section : page.settings_cat_sections["companion"])
        if (section->is_expanded()) page.settings_scroll->ensureWidgetVisible(section, 0, 0);
    shots::settle(400);
    if (!c.checkin_interval->isEnabled()) {
        std::printf("the check-in interval did not follow its box\n");
        ++shots::failures();
    }
    shots::save_window(root, QStringLiteral("settings-companion-checkins"));
    delete root;
    return shots::finish("companion settings");
}
