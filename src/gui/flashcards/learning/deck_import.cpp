#include "gui/flashcards/learning/deck_import.h"

#include <QFileDialog>
#include <exception>

#include "core/log.h"
#include "data/deck_package.h"
#include "data/learning_store.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/window/dashboard/dashboard.h"

namespace orvane::gui::learning {

namespace {

DeckImportSeams real_seams() {
    DeckImportSeams s;
    s.choose_file = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QString::fromUtf8(kImportDialogTitle), QString(),
                                            QString::fromUtf8(kImportFilter));
    };
    s.show_box = [](QWidget* parent, const QString& title, const QString& text, bool) {
        controls::alert(parent, title, controls::plain_html(text));
    };
    s.ask = [](QWidget* parent, const QString& title, const QString& text) {
        return controls::confirm(parent, title, controls::plain_html(text), QStringLiteral("Yes"), QStringLiteral("No"),
                                 false, true);
    };
    return s;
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

LearningRefresh* refresh_holder(dashboard::Dashboard& window) {
    return dynamic_cast<LearningRefresh*>(
        window.findChild<QObject*>(QLatin1String(kRefreshName), Qt::FindDirectChildrenOnly));
}

}  // namespace

void set_refresh_learning(dashboard::Dashboard& window, std::function<void()> refresh) {
    LearningRefresh* holder = refresh_holder(window);
    if (!holder) {
        holder = new LearningRefresh(&window);
        holder->setObjectName(QLatin1String(kRefreshName));
    }
    holder->refresh = std::move(refresh);
}

void refresh_learning(dashboard::Dashboard& window) {
    LearningRefresh* holder = refresh_holder(window);
    if (holder && holder->refresh) holder->refresh();
}

DeckImportSeams& deck_import_seams() {
    static DeckImportSeams seams = real_seams();
    return seams;
}

int import_deck_file(QWidget* parent, LearningStore& store, const QString& path, const DeckImportSeams& seams,
                     const std::function<void()>& refresh, const char* no_cards) {
    std::vector<json> cards;
    try {
        cards = parse_apkg(path.toStdString(), APKG_MAX_CARDS, store.media_dir());
    } catch (const std::exception& e) {
        log::warningf("deck import: %s", e.what());
        seams.show_box(parent, QString::fromUtf8(kImportTitle), QString::fromUtf8(kImportUnreadable), true);
        return -1;
    }
    if (cards.empty()) {
        seams.show_box(parent, QString::fromUtf8(kImportTitle), QString::fromUtf8(no_cards), false);
        return -1;
    }
    // A deck larger than the room left pushes the oldest cards out: ask.
    const std::size_t room = store.room();
    if (cards.size() > room) {
        const std::size_t pushed = std::min(cards.size() - room, store.all().size());
        if (pushed > 0 &&
            !seams.ask(parent, QString::fromUtf8(kImportTitle),
                       QStringLiteral("This deck has %1 card(s). Importing it removes your %2 oldest card(s), since "
                                      "Orvane keeps at most %3. Import anyway?")
                           .arg(cards.size())
                           .arg(pushed)
                           .arg(LEARNING_MAX_ITEMS)))
            return -1;
    }
    const std::string deck = apkg_deck_name(path.toStdString());
    const std::size_t added = store.add_many(cards, deck);
    if (added == 0) {
        seams.show_box(parent, QString::fromUtf8(kImportTitle), QString::fromUtf8(no_cards), false);
        return -1;
    }
    seams.show_box(parent, QString::fromUtf8(kImportDoneTitle),
                   QString::fromUtf8(kImportDone).arg(added).arg(QString::fromStdString(deck)), false);
    if (refresh) refresh();
    return static_cast<int>(added);
}

void import_anki_deck(dashboard::Dashboard& window) {
    LearningStore* store = window.stores().learning_store;
    if (!store) return;
    const DeckImportSeams& seams = deck_import_seams();
    const QString path = seams.choose_file(&window);
    if (path.isEmpty()) return;
    import_deck_file(&window, *store, path, seams, [&window] { refresh_learning(window); });
}

}  // namespace orvane::gui::learning
