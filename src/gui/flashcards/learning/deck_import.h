// "Import Anki deck…": asks for a package, reads it into the window's
// flashcards under a deck named after the file, and says what came of it.
// Everything runs on the GUI thread inside the click.
#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/json.h"

class QWidget;

namespace orvane {
class LearningStore;
}
namespace orvane::gui::controls {
class UiPorts;
}
namespace orvane::gui::dashboard {
class PageHost;
}

namespace orvane::gui::learning {

inline constexpr char kImportDialogTitle[] = "Import Anki deck";
inline constexpr char kImportFilter[] = "Anki decks (*.apkg)";
inline constexpr char kImportTitle[] = "Import";
inline constexpr char kImportDoneTitle[] = "Import complete";
inline constexpr char kImportDone[] = "Imported %1 card(s) from %2.";
inline constexpr char kImportUnreadable[] =
    "Couldn't read that deck.  It may be media-only, or saved in a format Orvane doesn't recognize.";
inline constexpr char kImportNoCards[] =
    "No cards found in that deck.  It may be media-only, or in a format Orvane couldn't read.  If it's a fresh "
    "export, try re-exporting from Anki with \"Support older Anki versions\" checked.";

// Imports the package at path into store (media beside it); its boxes and
// its question go through `ui`.  `no_cards` is the message when nothing
// could be added.  Answers how many cards were added, or -1 when nothing
// was added; refresh runs after an import.
int import_deck_file(controls::UiPorts& ui, QWidget* parent, LearningStore& store, const QString& path,
                     const std::function<void()>& refresh, const char* no_cards = kImportNoCards);

// The window's Learning tab repaint, which the tab sets when it is built;
// the import calls it after adding cards.
void set_refresh_learning(dashboard::PageHost& window, std::function<void()> refresh);
void refresh_learning(dashboard::PageHost& window);

// The whole command on the window, its picker, boxes and question through
// the window's UI ports: without a flashcard store it does nothing;
// afterwards the Learning tab repaints (refresh_learning).
void import_anki_deck(dashboard::PageHost& window);

}  // namespace orvane::gui::learning
