// Screenshots of the shortcuts cheat sheet and of a key capture button
// listening, on a private X display with openbox, written to
// <build>/screenshots/.  Exits 77 (skipped) where Xvfb or openbox is missing.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "core/config_manager.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/anywhere/shortcuts/cheat_sheet.h"
#include "gui/anywhere/shortcuts/hotkey_manager.h"
#include "gui/anywhere/shortcuts/hotkey_table.h"
#include "gui/anywhere/shortcuts/key_capture_button.h"
#include "gui/theme/typography.h"
#include "oslayer/fake/fake_hotkeys.h"

using namespace orvane;
using namespace orvane::gui;

using namespace orvane::test::shots;

int main(int argc, char** argv) {
    test::PrivateHome home("shortcut-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    const std::string why = session.start({.window_manager = true, .screen = "1280x900x24", .white_root = true});
    if (!why.empty()) {
        std::printf("shortcut screenshots skipped: %s\n", why.c_str());
        return 77;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    open_folder();
    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json");
    test::shots::product_look(app, config);
    os::fake::FakeHotkeys fake;
    shortcuts::HotkeyManager manager(&config, &fake);
    manager.register_hotkey("text_transform_hotkey", "<ctrl>+<alt>+x", [] {});

    // The cheat sheet with the clash warning showing.
    auto* sheet = new shortcuts::ShortcutsCheatSheet(&config, &manager);
    sheet->show_centered();
    settle(400);
    for (std::size_t i = 0; i < shortcuts::hotkeys().size(); ++i)
        if (std::string(shortcuts::hotkeys()[i].key) == "text_transform_hotkey")
            sheet->rebind_row(i, QStringLiteral("<ctrl>+<alt>+v"));
    settle(300);
    save_window(sheet, "cheat-sheet");

    // A row's button listening for keys.
    QTest::mouseClick(sheet->buttons()[2], Qt::LeftButton);
    settle(300);
    save_window(sheet, "key-capture-listening");
    sheet->close();
    settle(100);
    return failures() ? 1 : 0;
}
