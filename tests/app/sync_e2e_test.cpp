// Sync end to end inside the main window: the window as the start-up
// builds it with sync's driver, over the OS layer's fake with a saved
// session and the fake backend.  A person opens Settings, ticks "Sync my
// work across devices", says yes on the sheet, and the captures already on
// this computer reach the server; the status line then reads the time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/config_manager.h"
#include "core/session.h"
#include "core/settings.h"
#include "data/brain_dump_store.h"
#include "data/notes_store.h"
#include "fakes/frame_parts.h"
#include "fakes/sync_frame.h"
#include "fakes/program_ports.h"
#include "fakes/fake_backend.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/window/dashboard/window_sync.h"
#include "oslayer/fake/fake_os.h"
#include "sync/consent.h"
#include "sync/sync_switch.h"

namespace orvane {
namespace {

TEST(SyncEndToEnd, TickingSyncAndSayingYesSendsTheCapturesAlreadyHere) {
    os::fake::ScopedFakePlatform platform;
    gui::sync::reset_sync_shutdown_for_tests();
    test::TempDir dir;
    test::FakeBackend backend;
    backend.add_account("me@example.org", "pw");
    ConfigManager config{dir.file("config.json")};
    settings::zuveve_backend_url.set(config, backend.base_url());
    ASSERT_TRUE(save_session(config, "me@example.org", backend.session_for("me@example.org")));
    BrainDumpStore captures{dir.file("brain_dump.json")};
    captures.add("call the plumber");
    captures.add("idea: a quieter alarm");
    NotesStore notes{dir.file("notes.json")};

    gui::dashboard::WindowStores stores;
    stores.brain_dump_store = &captures;
    stores.notes_store = &notes;
    test::WithSync<> parts;
    auto window = std::make_unique<gui::dashboard::Dashboard>(orvane::test::program_ports(), parts, &config, false, stores, orvane::test::placeholder_pages());
    window->show();
    ASSERT_NE(gui::sync::driver_of(*window), nullptr);

    // Settings, About & advanced: the section is there and sync is off.
    ASSERT_TRUE(window->switch_to_tab(QStringLiteral("Settings")));
    ASSERT_NE(window->settings_page(), nullptr);
    ASSERT_TRUE(window->settings_page()->open_settings_category(QStringLiteral("advanced")));
    auto* toggle = window->findChild<QCheckBox*>(QStringLiteral("syncToggle"));
    auto* status = window->findChild<QLabel*>(QStringLiteral("syncStatus"));
    ASSERT_TRUE(toggle && status);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(status->text(), QStringLiteral("Sync is off.  Nothing leaves this computer."));

    // The sheet comes up; the person reads it and says yes.
    QString sheet;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        sheet = d->windowTitle();
        if (auto* yes = d->findChild<QPushButton*>(QStringLiteral("consentAccept"))) yes->click();
        else d->reject();
    });
    answer.start();
    toggle->click();
    answer.stop();
    EXPECT_EQ(sheet, QString::fromUtf8(sync::CONSENT_TITLE));
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(sync::SYNC_ENABLED.get(config));
    EXPECT_TRUE(sync::has_consent(config));

    // The toggle's cycle pushes what was already here.
    QTRY_VERIFY_WITH_TIMEOUT(backend.sync_records("me@example.org").size() >= 2, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("Last synced at ")), 20000);
    int captured = 0;
    for (const json& r : backend.sync_records("me@example.org"))
        if (r.value("kind", "") == "brain_dump") ++captured;
    EXPECT_EQ(captured, 2);
    EXPECT_TRUE(status->text().endsWith(QStringLiteral("0 in, 2 out"))) << status->text().toStdString();

    // The quit's shutdown through the window's sync side, twice: nothing
    // raises and nothing starts again.
    EXPECT_NO_THROW(window->frame().sync().shutdown_sync(*window));
    EXPECT_NO_THROW(window->frame().sync().shutdown_sync(*window));
    EXPECT_EQ(gui::sync::live_sync_workers(), 0);
    EXPECT_FALSE(gui::sync::driver_of(*window)->start_sync_worker("manual"));
    window.reset();
    gui::sync::reset_sync_shutdown_for_tests();
}

}  // namespace
}  // namespace orvane
