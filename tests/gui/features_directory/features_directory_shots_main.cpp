// Screenshots of All features over the main window on a private X display
// with openbox, written to <build>/screenshots/: features-directory (just
// opened under the header's pill) and features-directory-deck (after typing
// "deck").  Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QLineEdit>
#include <QPainter>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/features_directory/features_directory.h"

using namespace orvane;
using namespace orvane::gui;
using namespace orvane::test::shots;

namespace {

// The window with the panel drawn over it where it stands.  A private X
// server has no compositor, so the screen would show the panel's
// translucent margin as black; each is rendered on its own instead.
void save_over_window(QWidget& window, QWidget* panel, const QString& name) {
    settle_still(panel);
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    painter.drawPixmap(window.mapFromGlobal(panel->mapToGlobal(QPoint(0, 0))), panel->grab());
    painter.end();
    save_pixmap(picture, name);
}

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("features-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!start_display(session, "1400x1000x24", "All features")) return 77;

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    product_look(app, config);

    dashboard::Dashboard window(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false,
                                dashboard::WindowStores{}, orvane::test::placeholder_pages());
    window.move(20, 20);
    window.resize(1280, 860);
    window.show_and_raise();
    settle(900);

    auto* directory = new features_directory::FeaturesDirectory(&window, &window);
    directory->show();
    settle(600);
    save_over_window(window, directory, QStringLiteral("features-directory"));
    directory->search()->setText(QStringLiteral("deck"));
    save_over_window(window, directory, QStringLiteral("features-directory-deck"));
    directory->close();
    delete directory;
    window.hide();
    return finish("All features");
}
