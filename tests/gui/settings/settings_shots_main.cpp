// Screenshots of the Settings page on a private X display with openbox, in
// <build>/screenshots: each of the seven categories at 1280x800
// (settings-<key>.png), a search for "nudges" (settings-search-nudges.png)
// and the page 953 px wide with the drop-down list in place of the rail
// (settings-narrow-953.png).  The Local AI section is the real one; the
// sections whose bodies come later are stand-ins with a line or two.
// Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <memory>

#include "core/config_manager.h"
#include "core/handover.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/settings_services.h"
#include "fakes/ui_ports.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/preferences/settings/local_ai_section.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace {

using namespace orvane;
namespace gs = orvane::gui::settings_page;
namespace surf = orvane::gui::surfaces;
namespace shots = orvane::test::shots;

surf::CollapsibleSection* stand_in(const QString& title, QWidget* parent, bool expanded) {
    auto* s = new surf::CollapsibleSection(
        title, parent, surf::CollapsibleOptions{.expanded = expanded, .accent = QString::fromLatin1(gs::kSectionAccent)});
    auto* note = new QLabel(QStringLiteral("The controls of this section come in a later build."));
    note->setProperty("muted", true);
    s->addWidget(note);
    return s;
}

gs::SettingsServices services(ConfigManager& config) {
    gs::SettingsServices s = orvane::test::settings_services(config);
    s.core.is_dev_mode = [] { return false; };
    for (const auto& row : gs::section_rows()) {
        const QString title = row.title;
        const bool expanded = row.guard == gs::SectionGuard::History;
        s.sections[title] = [title, expanded](gs::SettingsPage&, QWidget* p) { return stand_in(title, p, expanded); };
    }
    // Two sections with controls of their own, bound as real ones are.
    s.sections[QStringLiteral("NUDGES & BLOCKING")] = [](gs::SettingsPage& page, QWidget* p) {
        auto* sec = new surf::CollapsibleSection(
            QStringLiteral("NUDGES & BLOCKING"), p,
            surf::CollapsibleOptions{.expanded = false, .accent = QString::fromLatin1(gs::kSectionAccent)});
        auto* on = new QCheckBox(QStringLiteral("Send nudges when I drift"));
        sec->addWidget(on);
        auto* row_label = new QLabel(QStringLiteral("Check what I'm doing every"));
        sec->addWidget(row_label);
        auto* every = gs::minutes_combo({5, 10, 30, 60}, QVariant(), QStringLiteral(" seconds"));
        sec->addWidget(every);
        page.bind(settings::check_interval_seconds, every);
        return sec;
    };
    s.sections[QStringLiteral("SELF-CARE")] = [](gs::SettingsPage&, QWidget* p) {
        auto* sec = new surf::CollapsibleSection(
            QStringLiteral("SELF-CARE"), p,
            surf::CollapsibleOptions{.expanded = false, .accent = QString::fromLatin1(gs::kSectionAccent)});
        auto* stretch = new QCheckBox(QStringLiteral("Gentle nudges to stand up and stretch"));
        sec->addWidget(stretch);
        sec->addWidget(gs::time_combo(QStringLiteral("21:10")));
        return sec;
    };
    s.sections[QString::fromLatin1(gs::kSectionTitle)] = [&config](gs::SettingsPage&, QWidget* p) {
        auto* card = new surf::CollapsibleSection(
            QString::fromLatin1(gs::kSectionTitle), p,
            surf::CollapsibleOptions{.expanded = false, .accent = QString::fromLatin1(gs::kSectionAccent)});
        gs::LocalAiWindow w;
        w.config = &config;
        w.section = card;
        w.run_on_main = [](std::function<void()> fn) { orvane::queue_on(qApp, std::move(fn)); };
        static orvane::test::FakeUiPorts ui;
        auto* local = new gs::LocalAiSection(ui, std::move(w), gs::default_local_ai_seams(ui), card);
        card->setContentLayout(local->_build_local_ai_body());
        return card;
    };
    return s;
}

void on_surface(QWidget* page) {
    page->setObjectName(QStringLiteral("settingsPage"));
    gui::theme::palettes::set_stylesheet(
        page, QStringLiteral("QWidget#settingsPage { background: %1; }").arg(QString::fromLatin1(gui::theme::BG_SURFACE)));
    page->setAttribute(Qt::WA_StyledBackground, true);
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("settings-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!shots::start_display(session, "1400x1000x24", "settings")) return 77;

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    shots::product_look(app, config);

    gs::SettingsPage page(services(config));
    QWidget* root = page.make_settings_tab();
    on_surface(root);
    root->resize(1280, 800);
    root->move(20, 20);
    root->show();
    shots::settle(600);

    for (int row = 0; row < static_cast<int>(gs::settings_categories().size()); ++row) {
        page.settings_rail->setCurrentRow(row);
        shots::settle(500);
        shots::save_window(root, QStringLiteral("settings-%1").arg(gs::settings_categories()[row].key));
    }
    page.settings_rail->setCurrentRow(0);
    page.settings_search->setText(QStringLiteral("nudges"));
    page.show_saved_toast();
    shots::settle(600);
    shots::save_window(root, QStringLiteral("settings-search-nudges"));
    if (!page.settings_rail->selectedItems().isEmpty()) {
        std::printf("the rail kept a selection during a search\n");
        ++shots::failures();
    }
    page.settings_search->clear();
    root->resize(953, 800);
    shots::settle(600);
    if (!page.settings_rail->isHidden() || page.settings_cat_combo->isHidden()) {
        std::printf("the rail did not fold at 953 px\n");
        ++shots::failures();
    }
    shots::save_window(root, QStringLiteral("settings-narrow-953"));
    delete root;
    return shots::finish("settings");
}
