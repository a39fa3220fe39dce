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
#include "fakes/x11_session.h"

int main(int argc, char** argv) {
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/orvane-gallery-home-XXXXXX"));
    if (!home.isValid()) return 2;
    const QByteArray h = home.path().toUtf8();
    ::setenv("HOME", h.constData(), 1);
    ::setenv("XDG_DATA_HOME", (h + "/.local/share").constData(), 1);
    ::setenv("XDG_CONFIG_HOME", (h + "/.config").constData(), 1);
    ::setenv("XDG_CACHE_HOME", (h + "/.cache").constData(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");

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
