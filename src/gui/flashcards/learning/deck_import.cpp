#include "gui/flashcards/learning/deck_import.h"

#include <exception>

#include "core/log.h"
#include "data/deck_package.h"
#include "data/learning_store.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/window_api/page_host.h"

namespace orvane::gui::learning {

namespace {

void tell(controls::UiPorts& ui, QWidget* parent, const char* title, const QString& text) {
    ui.alert(parent, QString::fromUtf8(title), controls::plain_html(text));
}

}  // namespace

namespace {

// The repaint lives on a small child of the window, gone with it.
class LearningRefresh : public QObject {
public:
    using QObject::QObject;
    std::function<void()> refresh;
};
constexpr char kRefreshName[] = "learningRefresh";

LearningRefresh* refresh_holder(dashboard::PageHost& window) {
    return dynamic_cast<LearningRefresh*>(
        window.widget().findChild<QObject*>(QLatin1String(kRefreshName), Qt::FindDirectChildrenOnly));
}

}  // namespace

void set_refresh_learning(dashboard::PageHost& window, std::function<void()> refresh) {
    LearningRefresh* holder = refresh_holder(window);
    if (!holder) {
        holder = new LearningRefresh(&window.widget());
        holder->setObjectName(QLatin1String(kRefreshName));
    }
    holder->refresh = std::move(refresh);
}

void refresh_learning(dashboard::PageHost& window) {
    LearningRefresh* holder = refresh_holder(window);
    if (holder && holder->refresh) holder->refresh();
}

int import_deck_file(controls::UiPorts& ui, QWidget* parent, LearningStore& store, const QString& path,
                     const std::function<void()>& refresh, const char* no_cards) {
    std::vector<json> cards;
    try {
        cards = parse_apkg(path.toStdString(), APKG_MAX_CARDS, store.media_dir());
    } catch (const std::exception& e) {
        log::warningf("deck import: %s", e.what());
        tell(ui, parent, kImportTitle, QString::fromUtf8(kImportUnreadable));
        return -1;
    }
    if (cards.empty()) {
        tell(ui, parent, kImportTitle, QString::fromUtf8(no_cards));
        return -1;
    }
    // A deck larger than the room left pushes the oldest cards out: ask.
    const std::size_t room = store.room();
    if (cards.size() > room) {
        const std::size_t pushed = std::min(cards.size() - room, store.all().size());
        if (pushed > 0 &&
            !ui.confirm(parent, QString::fromUtf8(kImportTitle),
                        controls::plain_html(QStringLiteral("This deck has %1 card(s). Importing it removes your %2 "
                                                            "oldest card(s), since Orvane keeps at most %3. Import "
                                                            "anyway?")
                                                 .arg(cards.size())
                                                 .arg(pushed)
                                                 .arg(LEARNING_MAX_ITEMS)),
                        QStringLiteral("Yes"), QStringLiteral("No"), false, true))
            return -1;
    }
    const std::string deck = apkg_deck_name(path.toStdString());
    const std::size_t added = store.add_many(cards, deck);
    if (added == 0) {
        tell(ui, parent, kImportTitle, QString::fromUtf8(no_cards));
        return -1;
    }
    tell(ui, parent, kImportDoneTitle, QString::fromUtf8(kImportDone).arg(added).arg(QString::fromStdString(deck)));
    if (refresh) refresh();
    return static_cast<int>(added);
}

void import_anki_deck(dashboard::PageHost& window) {
    LearningStore* store = window.stores().learning_store;
    if (!store) return;
    controls::UiPorts& ui = window.ui();
    const QString path =
        ui.open_file(&window.widget(), QString::fromUtf8(kImportDialogTitle), QString(), QString::fromUtf8(kImportFilter));
    if (path.isEmpty()) return;
    import_deck_file(ui, &window.widget(), *store, path, [&window] { refresh_learning(window); });
}

}  // namespace orvane::gui::learning
