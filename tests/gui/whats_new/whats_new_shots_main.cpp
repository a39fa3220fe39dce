// Screenshots of the What's new window on a private X display with openbox,
// written to <build>/screenshots/: whats-new-chain (a start of 0.5.1.3 after
// 0.5.1: the entries 0.5.1.1 to 0.5.1.3) and whats-new-sections (a start
// after 0.4.23: 0.5.0 first, scrolled to its moved pairs).  Exits 77
// (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <cstdio>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/window/whats_new/changelog_dialog.h"

using namespace orvane;
using namespace orvane::test::shots;
using orvane::gui::whats_new::ChangelogDialog;

int main(int argc, char** argv) {
    test::PrivateHome home("whats-new-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!start_display(session, "1280x900x24", "What's new")) return 77;

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    product_look(app, config);

    QWidget window;
    {
        auto* d = new ChangelogDialog(gui::whats_new::get_unseen_entries("0.5.1.3", "0.5.1"), &window);
        d->move(120, 60);
        d->show();
        save_window(d, QStringLiteral("whats-new-chain"));
        d->close();
        delete d;
    }
    {
        auto* d = new ChangelogDialog(gui::whats_new::get_unseen_entries("0.5.1.3", "0.4.23"), &window);
        d->move(120, 60);
        d->show();
        settle(300);
        const auto moved = d->findChildren<QLabel*>(QStringLiteral("changelogMovedFrom"));
        if (moved.isEmpty()) {
            std::printf("no moved pairs in the 0.5.0 entry\n");
            ++failures();
        } else {
            d->scroll()->ensureWidgetVisible(moved.front(), 0, 160);
        }
        save_window(d, QStringLiteral("whats-new-sections"));
        d->close();
        delete d;
    }
    return finish("What's new");
}
