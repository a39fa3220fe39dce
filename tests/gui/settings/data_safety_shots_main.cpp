// Screenshots of putting a backup back and of Delete all data, on a private
// X display with openbox, in <build>/screenshots: the question before a
// restore (restore-confirm.png), the report at the next start
// (restore-report-applied.png), the first question of Delete all data
// (wipe-confirm.png) and its last box (wipe-done.png).  The flows run for
// real over a private folder; their steps that would leave the program are
// the fake ports'.  Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/preferences/settings/data_safety.h"
#include "gui/settings/safety_window.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "oslayer/fake/fake_os.h"

namespace {

using namespace orvane;
namespace gs = orvane::gui::settings_page;
namespace shots = orvane::test::shots;

// Runs `open` and shoots the first of the program's modals that shows,
// then closes it with `accept`.
void shoot_modal(const std::function<void()>& open, const QString& name, bool accept) {
    bool shot = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<gui::controls::ZuveveModal*>(top); m && m->isVisible()) {
                poll.stop();
                QElapsedTimer t;
                t.start();
                // Shown, laid out at its own size and placed.
                while (!(m->windowHandle() && m->windowHandle()->isExposed() && m->frameGeometry().width() > 50 &&
                         m->frameGeometry().height() > 50) &&
                       t.elapsed() < 10000)
                    shots::settle(50);
                shots::settle(500);
                shots::save_window(m, name);
                shot = true;
                accept ? m->accept() : m->reject();
                return;
            }
    });
    poll.start();
    open();
    poll.stop();
    if (!shot) {
        std::printf("%s never showed\n", name.toUtf8().constData());
        ++shots::failures();
    }
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("data-safety-shots");
    if (!home.valid()) return 2;
    orvane::test::XSession session;
    if (!shots::start_display(session, "1400x1000x24", "data safety")) return 77;
    os::fake::ScopedFakePlatform platform;  // no real keyring

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    shots::product_look(app, config);

    QWidget window;
    window.setObjectName(QStringLiteral("shotPage"));
    gui::theme::palettes::set_stylesheet(
        &window,
        QStringLiteral("QWidget#shotPage { background: %1; }").arg(QString::fromLatin1(gui::theme::BG_SURFACE)));
    window.setAttribute(Qt::WA_StyledBackground, true);
    window.resize(900, 660);
    window.move(30, 30);
    window.show();
    shots::settle(500);

    // The program's own boxes over the window; nothing is deleted, started
    // or ended: the steps that would leave the program are the fake's.
    orvane::test::FakeUiPorts ui;
    ui.real_boxes = true;
    ui.picked = QStringLiteral("/backups/orvane-data-20260905-090700.zip");
    std::vector<std::string> steps;
    orvane::test::SafetyWindow w(steps, &window);
    const std::string root = home.path().toStdString() + "/root";
    gs::DataSafety safety(config, w, ui, gs::DataSafetyPlaces{root, root + "/models"});

    shoot_modal([&] { safety.restore_from_backup(); }, QStringLiteral("restore-confirm"), false);
    shoot_modal(
        [&] {
            safety.report_restore_at_start(RestoreResult{
                "applied", std::vector<std::string>(24, "x.json"),
                home.path().toStdString() + "/root/backups/data/2026-09-05_090712-before-restore"});
        },
        QStringLiteral("restore-report-applied"), true);
    shoot_modal([&] { safety.wipe_all_data(); }, QStringLiteral("wipe-confirm"), false);
    shoot_modal([&] { safety.perform_wipe(); }, QStringLiteral("wipe-done"), true);
    return shots::finish("data safety");
}
