// The Learning page as the main window builds it: the tab over the
// window's flashcard store, with the window's ambient review (its settings
// card, its review opener), the monitor's AI engine for the deck
// generator, the deck import, and the window's repaint hook filled.
#pragma once

class QWidget;

namespace orvane::gui::dashboard {
class PageHost;
}

namespace orvane::gui::learning {

class LearningTab;

// The page; a centred line when the tab cannot be built.
QWidget* make_learning_tab(dashboard::PageHost& window);
// The window's Learning tab, or null.
LearningTab* learning_tab_of(dashboard::PageHost& window);

}  // namespace orvane::gui::learning
