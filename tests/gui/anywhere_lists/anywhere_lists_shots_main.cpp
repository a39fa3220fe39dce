// Screenshots of the anywhere tools' lists on a private X display with
// openbox, in the product's look: the snippet picker with rows and empty,
// the snippet manager editing a snippet, and the clipboard popup with a
// pinned entry and empty.
#include <QApplication>
#include <QListWidget>
#include <QPointer>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/clipboard_history.h"
#include "data/snippet_store.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/screenshots.h"
#include "fakes/x11_session.h"
#include "gui/anywhere/anywhere_lists/clipboard_popup.h"
#include "gui/anywhere/anywhere_lists/snippet_manager.h"
#include "gui/anywhere/anywhere_lists/snippet_picker.h"
#include "gui/theme/motion.h"

using namespace orvane;
using namespace orvane::test::shots;
namespace ga = orvane::gui::anywhere;

int main(int argc, char** argv) {
    test::PrivateHome home("anywhere-lists-shots");
    if (!home.valid()) return 2;
    test::XSession session;
    if (!start_display(session, "1280x900x24", "anywhere-lists")) return 77;

    QApplication app(argc, argv);
    ConfigManager config(home.path().toStdString() + "/config.json", default_config());
    product_look(app, config);
    gui::theme::motion::set_reduce_motion(true);

    const std::string file = home.path().toStdString() + "/snippets.json";
    {
        SnippetStore empty(home.path().toStdString() + "/empty-snippets.json");
        QPointer<ga::SnippetPickerPopup> picker = new ga::SnippetPickerPopup(&empty);
        picker->show_centered();
        settle_still(picker);
        save_window(picker, QStringLiteral("snippet-picker-empty"));
        picker->close();
        delete picker;
    }
    SnippetStore store(file);
    store.add(";sig", "Best regards,\nAna Ruiz\nProduct designer", "");
    store.add(";addr", "Calle Mayor 12, 3\u00ba B\n28013 Madrid", "Home address");
    store.add(";ty", "Thank you so much for getting back to me so quickly, it really helps.", "Quick thanks");
    store.add("", "Could we move our call to tomorrow at the same time?", "Reschedule call");
    {
        QPointer<ga::SnippetPickerPopup> picker = new ga::SnippetPickerPopup(&store);
        picker->show_centered();
        settle_still(picker);
        save_window(picker, QStringLiteral("snippet-picker"));
        picker->close();
        delete picker;
    }
    {
        ga::SnippetManagerDialog dialog(&store);
        dialog.show();
        dialog.list()->item(1)->setSelected(true);
        settle(300);
        save_window(&dialog, QStringLiteral("snippet-manager"));
        dialog.close();
    }
    ClipboardHistory history;
    {
        QPointer<ga::ClipboardPopup> popup = new ga::ClipboardPopup(&history);
        popup->show_centered();
        settle_still(popup);
        save_window(popup, QStringLiteral("clipboard-popup-empty"));
        popup->close();
        delete popup;
    }
    history.add("https://example.org/docs/getting-started");
    history.add("Meeting notes:\n- ship the beta on Friday\n- ask Sam about the budget");
    history.add("ORV-2291");
    history.add("The quick brown fox jumps over the lazy dog, and then keeps running far beyond the fence line.");
    history.toggle_pin("ORV-2291");
    {
        QPointer<ga::ClipboardPopup> popup = new ga::ClipboardPopup(&history);
        popup->show_centered();
        settle_still(popup);
        save_window(popup, QStringLiteral("clipboard-popup"));
        popup->close();
        delete popup;
    }
    return finish("anywhere-lists");
}
