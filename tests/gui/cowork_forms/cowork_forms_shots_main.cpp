// Screenshots of the two forms on a private X display with openbox, in
// <build>/screenshots: form-cowork (prefilled with a mission, suggestions
// on) and form-calm-down (a few words written, the 1 hr chip chosen).
// Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/companion_chat/cowork_forms/calm_down_dialog.h"
#include "gui/companion_chat/cowork_forms/cowork_start_dialog.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/typography.h"

namespace {

using namespace orvane;
namespace shots = orvane::test::shots;
namespace forms = orvane::gui::cowork_forms;

void shoot(QDialog& d, const QString& name) {
    d.move(60, 60);
    d.show();
    shots::settle(400);
    shots::save_window(&d, name);
    d.hide();
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("cowork-forms-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!shots::start_display(session, "1000x800x24", "co-working forms")) return 77;

    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    gui::theme::palettes::apply(&config);
    gui::theme::stylesheets::compose_app_stylesheet(&config);

    {
        forms::CoworkStartDialog d(nullptr, QStringLiteral("Finish the launch email"), 50, true);
        shoot(d, QStringLiteral("form-cowork"));
    }
    {
        forms::CalmDownDialog d(nullptr, 30);
        d.text_input()->setPlainText(QStringLiteral("The tax letter, the dentist, and the deck for Friday."));
        for (QPushButton* chip : d.duration()->chips())
            if (chip->text() == QStringLiteral("1 hr")) chip->click();
        shoot(d, QStringLiteral("form-calm-down"));
    }
    return shots::finish("co-working forms");
}
