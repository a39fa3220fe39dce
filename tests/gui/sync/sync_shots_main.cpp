// Screenshots of sync in the main window on a private X display with
// openbox, written to <build>/screenshots/: settings-sync-off (Settings,
// About & advanced, the section with sync off), settings-sync-on (on, with
// consent, after a good cycle at 14:05), off-purge (the offer to delete
// the server copy after switching sync off) and purge-confirm (the question
// of the Delete button).  Exits 77 (skipped) where Xvfb or
// openbox is missing.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <ctime>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/frame_parts.h"
#include "fakes/sync_frame.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/window/dashboard/window_sync.h"
#include "sync/consent.h"
#include "sync/sync_engine.h"
#include "sync/sync_switch.h"

using namespace orvane;
using namespace orvane::test::shots;
namespace gs = orvane::gui::sync;

namespace {

// The section open and in view on the Settings page's About & advanced.
bool show_section(gui::dashboard::Dashboard& w) {
    if (!w.switch_to_tab(QStringLiteral("Settings")) || !w.settings_page()) return false;
    if (!w.settings_page()->open_settings_category(QStringLiteral("advanced"))) return false;
    gs::SyncDriver* d = gs::driver_of(w);
    if (!d || !d->_sync_section) return false;
    d->_sync_section->set_duration_ms(0);
    d->_sync_section->setExpanded(true);
    settle(300);
    if (QScrollArea* scroll = w.settings_page()->settings_scroll) scroll->ensureWidgetVisible(d->_sync_section, 0, 24);
    settle(200);
    return true;
}

// 14:05 today, local time.
double today_at_1405() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    tm.tm_hour = 14;
    tm.tm_min = 5;
    tm.tm_sec = 0;
    return static_cast<double>(std::mktime(&tm));
}

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("sync-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!start_display(session, "1400x1000x24", "Sync settings")) return 77;

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    product_look(app, config);

    gs::DriverOptions options = gs::program_driver_options();
    options.startup_delay_ms = 3600 * 1000;  // no cycle of its own while the pictures are taken
    options.run_cycle = [](const gs::CycleContext&) {
        sync::CycleResult r;
        r.ok = true;
        return r;
    };
    options.session_token = [](ConfigManager&) { return std::string(); };
    orvane::test::WithSync<> parts(options);
    gui::dashboard::Dashboard window(orvane::test::program_ports(), parts, &config, false, {}, orvane::test::placeholder_pages());
    window.resize(1180, 860);
    window.move(40, 30);
    window.show();
    settle(400);

    if (!show_section(window)) {
        std::printf("the sync section could not be reached\n");
        ++failures();
        return finish("Sync settings");
    }
    save_window(&window, QStringLiteral("settings-sync-off"));

    gs::SyncDriver* d = gs::driver_of(window);
    sync::record_consent(config, std::nullopt, today_at_1405() - 86400 * 3);
    sync::SYNC_ENABLED.set(config, true);
    config.set({"state", sync::LAST_OK_KEY}, today_at_1405());
    d->_sync_state = {"ok", "3 in, 0 out", today_at_1405()};
    {
        const QSignalBlocker quiet(d->_sync_toggle);
        d->_sync_toggle->setChecked(true);
    }
    d->refresh_sync_desc_label();
    d->refresh_sync_consent_label();
    d->refresh_sync_status_label();
    d->_sync_section->refit();
    settle(300);
    save_window(&window, QStringLiteral("settings-sync-on"));

    // The two questions before a deletion, each grabbed while it waits and
    // then answered with its safe button: the one after switching sync off
    // (off-purge) and the one of the Delete button (purge-confirm).
    const auto grab_box = [](const QString& name, const QString& safe, const std::function<void()>& ask) {
        QTimer grab;
        grab.setInterval(50);
        bool shot = false;
        QObject::connect(&grab, &QTimer::timeout, [&] {
            auto* box = qobject_cast<gui::controls::ZuveveModal*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || shot) return;
            shot = true;
            settle(300);
            save_window(box, name);
            for (QPushButton* b : box->findChildren<QPushButton*>())
                if (b->text() == safe) b->click();
        });
        grab.start();
        ask();
        grab.stop();
        if (!shot) {
            std::printf("%s never showed\n", qPrintable(name));
            ++failures();
        }
    };
    grab_box(QStringLiteral("off-purge"), QStringLiteral("No"), [d] { d->_sync_toggle->click(); });
    grab_box(QStringLiteral("purge-confirm"), QStringLiteral("Cancel"), [d] { d->purge_synced_data(true); });
    d->shutdown_sync();
    return finish("Sync settings");
}
