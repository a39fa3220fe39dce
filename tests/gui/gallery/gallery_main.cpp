// The gallery: the styled widgets and surfaces of the design system drawn on
// a private X display (Xvfb with openbox) and saved as PNGs into
// <build>/screenshots/ for a reviewer to look at.  Exits 77 (skipped) where
// Xvfb or openbox is missing.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "gallery.h"
#include "gui/theme/palettes.h"
#include "gui/theme/typography.h"
#include "fakes/private_home.h"
#include "fakes/x11_session.h"

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("gallery");
    if (!home.valid()) return 2;

    orvane::test::XSession session;
    const std::string why = session.start();
    if (!why.empty()) {
        std::printf("gallery skipped: %s\n", why.c_str());
        return 77;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);

    const char* out_env = std::getenv("ORVANE_SCREENSHOT_DIR");
    const QString out = out_env && *out_env ? QString::fromUtf8(out_env) : QStringLiteral("screenshots");
    QDir().mkpath(out);

    QApplication app(argc, argv);
    orvane::gui::theme::typography::load_app_fonts();
    app.setFont(orvane::gui::theme::typography::app_default_font());

    orvane::ConfigManager config(home.path().toStdString() + "/config.json", orvane::default_config());
    orvane::gallery::Shots shots(out);
    orvane::gallery::styled_widgets(config, shots);
    orvane::gallery::more_pages(config, shots);

    std::printf("gallery: %d screenshot(s) in %s\n", shots.count(), qPrintable(out));
    return shots.failures() == 0 ? 0 : 1;
}
