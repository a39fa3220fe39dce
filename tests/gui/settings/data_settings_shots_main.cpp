// Screenshots of what Orvane remembers and the onboarding section of the
// Settings page, and the question asked before Download my data, on a
// private X display with openbox, in <build>/screenshots:
// memory-tables.png (pending suggestions over confirmed memories),
// onboarding-section.png and export-question.png.  Exits 77 (skipped)
// where Xvfb or openbox is missing.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/settings_services.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "gui/preferences/settings/export_options.h"
#include "gui/preferences/settings/memory_profile.h"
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
    orvane::test::PrivateHome home("data-settings-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!shots::start_display(session, "1400x1600x24", "data settings")) return 77;

    QApplication app(argc, argv);
    const std::string root_dir = home.path().toStdString();
    ConfigManager config(root_dir + "/config.json", default_config());
    shots::product_look(app, config);
    ai::ProfileStore profiles(root_dir + "/profile.json");
    profiles.add_memory("goal", "Finish the grant application before the end of the month");
    profiles.add_memory("productive_context", "Works best with music without words");
    profiles.add_memory("coaching_style", "Likes it direct, no pep talk");
    profiles.suggest_memory("distraction", "Opens the news site when a build runs");
    profiles.suggest_memory("preference", "Prefers a short walk over a snack on breaks");

    gs::MemoryProfileWindow w;
    w.profiles = &profiles;
    orvane::test::FakeUiPorts ui;
    auto* section = new gs::MemoryProfileSettings(ui, std::move(w));
    gs::SettingsServices s = orvane::test::settings_services(config);
    s.core.is_dev_mode = [] { return false; };
    s.shell.switch_to_tab = [](const QString&) { return true; };
    section->install(s);
    gs::SettingsPage page(std::move(s));
    section->setParent(&page);
    QWidget* root = page.make_settings_tab();
    root->setObjectName(QStringLiteral("settingsPage"));
    gui::theme::palettes::set_stylesheet(
        root, QStringLiteral("QWidget#settingsPage { background: %1; }").arg(QString::fromLatin1(gui::theme::BG_SURFACE)));
    root->setAttribute(Qt::WA_StyledBackground, true);
    root->move(20, 20);
    root->resize(1180, 900);
    root->show();
    shots::settle(300);

    // What Orvane remembers, open, with two suggestions over three memories.
    check(page.open_settings_category(QStringLiteral("data")), "the Privacy & data category did not open");
    for (const auto& sec : page.settings_cat_sections["data"]) sec->setExpanded(true);
    shots::settle(600);
    const auto& c = section->controls();
    check(c.pending_table && !c.pending_table->isHidden() && c.pending_table->rowCount() == 2,
          "the two suggestions are not listed");
    check(c.memory_table && c.memory_table->rowCount() == 3, "the three memories are not listed");
    shots::save_window(root, QStringLiteral("memory-tables"));

    // RE-RUN ONBOARDING & PROFILE, open.
    check(page.open_settings_category(QStringLiteral("advanced")), "the About & advanced category did not open");
    for (const auto& sec : page.settings_cat_sections["advanced"]) sec->setExpanded(true);
    root->resize(1180, 520);
    shots::settle(600);
    check(c.rerun && c.rerun->isVisible(), "the Re-run Onboarding button is not shown");
    shots::save_window(root, QStringLiteral("onboarding-section"));

    // The question before Download my data, over the page.
    root->resize(1180, 800);
    shots::settle(300);
    bool seen = false;
    QTimer::singleShot(600, [&] {
        if (auto* d = qobject_cast<gs::ExportOptionsDialog*>(QApplication::activeModalWidget())) {
            seen = d->include_dictation();
            shots::save_window(d, QStringLiteral("export-question"));
            d->reject();
        } else if (QWidget* other = QApplication::activeModalWidget()) {
            other->close();
        }
    });
    ui.dialog_with = [](QDialog& d) { return d.exec(); };  // drawn as the program shows it
    const auto answer = gs::ask_include_dictation(ui, root);
    check(seen, "the question did not show, ticked");
    check(!answer.has_value(), "Cancel gave an answer");
    delete root;
    return shots::finish("data settings");
}
