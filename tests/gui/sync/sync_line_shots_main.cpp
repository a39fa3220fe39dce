// Screenshots of the tabs' sync status line on a private X display with
// openbox, written to <build>/screenshots/: sync-line-states (one line per
// state on the window's background), sync-line-brain-dump (the Brain Dump
// tab with its right-aligned line in the header row) and sync-line-notes
// (the Notes tab with its left-aligned line above the search field).
// Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <cstdio>
#include <ctime>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/session.h"
#include "data/brain_dump_store.h"
#include "data/notes_store.h"
#include "fakes/frame_parts.h"
#include "fakes/sync_frame.h"
#include "fakes/program_ports.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "fakes/placeholder_pages.h"
#include "gui/notes/capture/brain_dump_page.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/dashboard/window_sync.h"
#include "gui/preferences/sync_status_line/sync_status_line.h"
#include "notes_wiring.h"
#include "oslayer/fake/fake_os.h"
#include "sync/consent.h"
#include "sync/sync_engine.h"
#include "sync/sync_switch.h"

using namespace orvane;
using namespace orvane::test::shots;
namespace gs = orvane::gui::sync;
namespace sl = orvane::gui::sync_status_line;

namespace {

// Every state the line can show, each beside the facts that give it.
QWidget* states_card(double now) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("syncLineStates"));
    card->setStyleSheet(
        QStringLiteral("#syncLineStates { background: #0f1218; }"
                       "QLabel#fact { color: #d7dbe2; font-size: 12px; }"));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(24, 20, 24, 20);
    col->setSpacing(14);
    struct Row {
        const char* fact;
        sl::SyncLineFacts facts;
    };
    const Row rows[] = {
        {"Toggle off", {false, false, false, 0, now}},
        {"On, no consent", {true, false, false, 0, now}},
        {"Signed out", {true, true, false, now - 600, now}},
        {"Syncing", {true, true, true, now - 600, now, true}},
        {"Never synced", {true, true, true, 0, now}},
        {"Synced 3 minutes ago", {true, true, true, now - 185, now}},
        {"Synced 2 days ago", {true, true, true, now - 2 * 86400 - 60, now}},
    };
    for (const Row& r : rows) {
        auto* row = new QHBoxLayout;
        auto* fact = new QLabel(QString::fromUtf8(r.fact));
        fact->setObjectName(QStringLiteral("fact"));
        fact->setFixedWidth(170);
        row->addWidget(fact);
        auto* line = new sl::SyncStatusLine(card);
        line->apply(sl::resolve_sync_line(r.facts));
        row->addWidget(line, 1);
        col->addLayout(row);
    }
    card->resize(560, card->sizeHint().height());
    return card;
}

}  // namespace

int main(int argc, char** argv) {
    test::PrivateHome home("sync-line-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!start_display(session, "1400x1000x24", "Sync status lines")) return 77;

    QApplication app(argc, argv);
    const std::string dir = home.path().toStdString();
    ConfigManager config(dir + "/config.json", default_config());
    product_look(app, config);

    const double now = static_cast<double>(std::time(nullptr));
    {
        QWidget* card = states_card(now);
        card->move(60, 60);
        card->show();
        settle(300);
        save_widget(card, QStringLiteral("sync-line-states"));
        delete card;
    }

    // The window with sync on, agreed to, signed in (in the fake credential
    // store: nothing touches this machine's) and a good cycle three minutes ago.
    os::fake::ScopedFakePlatform platform;
    if (!save_session(config, "me@example.org", "token-for-the-pictures")) {
        std::printf("the session could not be saved\n");
        ++failures();
    }
    sync::SYNC_ENABLED.set(config, true);
    sync::record_consent(config, std::nullopt, now - 86400 * 3);
    config.set({"state", sync::LAST_OK_KEY}, now - 185);
    BrainDumpStore captures(dir + "/brain_dump.json");
    captures.add("email Dud about the budget overrun");
    captures.add("idea: voice journaling at the end of the day");
    NotesStore notes(dir + "/notes.json");

    gs::DriverOptions options = gs::program_driver_options();
    options.startup_delay_ms = 3600 * 1000;  // no cycle of its own while the pictures are taken
    options.run_cycle = [](const gs::CycleContext&) {
        sync::CycleResult r;
        r.ok = true;
        return r;
    };
    orvane::test::WithSync<> parts(options);
    gui::dashboard::WindowStores stores;
    stores.brain_dump_store = &captures;
    stores.notes_store = &notes;
    gui::dashboard::PageBuilders pages = orvane::test::placeholder_pages();
    pages.brain_dump = [](gui::dashboard::Dashboard& w) { return gui::capture::make_brain_dump_tab(w); };
    pages.notes = app::notes_page(&config, &notes, {});
    gui::dashboard::Dashboard window(orvane::test::program_ports(), parts, &config, false, stores, std::move(pages));
    window.resize(1180, 820);
    window.move(40, 30);
    window.show();
    settle(400);

    struct Tab {
        const char* label;
        const char* name;
        const char* holder;  // the object the tab's line lives in
        bool right;
    };
    const Tab tabs[] = {{"Brain Dump", "sync-line-brain-dump", "brainDumpPage", true},
                        {"Notes", "sync-line-notes", "notesPanel", false}};
    for (const auto& [tab, name, holder, right] : tabs) {
        if (!window.switch_to_tab(QString::fromUtf8(tab))) {
            std::printf("the %s tab could not be reached\n", tab);
            ++failures();
            continue;
        }
        settle(500);
        // Each tab holds exactly one line, aligned as its place wants.
        auto* page = window.findChild<QWidget*>(QString::fromLatin1(holder));
        const auto held = page ? page->findChildren<sl::SyncStatusLine*>() : QList<sl::SyncStatusLine*>();
        // Right-aligned: the stretch comes first.
        const bool ok = held.size() == 1 && (held[0]->layout()->itemAt(0)->spacerItem() != nullptr) == right;
        if (!ok) {
            std::printf("the %s tab does not hold one %s-aligned line\n", tab, right ? "right" : "left");
            ++failures();
        }
        bool found = false;
        for (auto* line : window.findChildren<sl::SyncStatusLine*>())
            if (line->isVisible() && line->text() == QStringLiteral("Synced 3 min ago")) found = true;
        if (!found) {
            std::printf("the %s tab shows no line saying Synced 3 min ago\n", tab);
            ++failures();
        }
        save_window(&window, QString::fromUtf8(name));
    }
    if (gs::SyncDriver* d = gs::driver_of(window)) d->shutdown_sync();
    return finish("Sync status lines");
}
