// What the main window asks of the areas that build its pages and of the
// later parts of its own frame.  The page builders are all given (the
// program's, or a test's placeholders); each hook is a slot the owning
// area fills before the window is built, and an empty hook answers with
// its stand-in: an action that only logs, a refresh that does nothing.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include <string>

#include "core/json.h"
#include "gui/window_api/later_parts.h"

class QComboBox;
class QMenu;
class QVBoxLayout;
class QWidget;


namespace orvane::gui::dashboard {

class Dashboard;

using PageBuilder = std::function<QWidget*(Dashboard&)>;
using Action = std::function<void(Dashboard&)>;

// The builders of the areas' nine pages, in the window's add order
// (Settings and Account, the last two, are the window's own).  Every one is
// called as it is: the program gives each, a test window its placeholders.
struct PageBuilders {
    PageBuilder today;       // the day page
    PageBuilder calendar;    // calendar and clock area
    PageBuilder goals;       // About me (companion area)
    PageBuilder apps_sites;  // the rules page
    PageBuilder assistant;   // Companion
    PageBuilder brain_dump;
    PageBuilder notes;
    PageBuilder learning;
    PageBuilder clock;
    // The pages (by label) the window builds when someone first opens
    // them rather than with itself: until then each is a stand-in that is
    // built the moment it is shown or asked for.  Empty: every page with
    // the window.
    QStringList built_later;
    // Asked before each page is built with the window, and before each
    // page built later: once it answers false, that page and every later
    // one is a plain stand-in (a start that is being quit builds no more).
    std::function<bool()> go_on;

    template <class Census>
    void describe(Census& c) const {
        c.required("today", today);
        c.required("calendar", calendar);
        c.required("goals", goals);
        c.required("apps_sites", apps_sites);
        c.required("assistant", assistant);
        c.required("brain_dump", brain_dump);
        c.required("notes", notes);
        c.required("learning", learning);
        c.required("clock", clock);
        c.required("go_on", go_on);
    }
};

// The page in the place of one that is not built: its builder failed (it
// has logged why), or the start is being quit and nobody will see it.  The
// page's name and a line saying it could not be opened.
QWidget* placeholder_page(const QString& label);

}  // namespace orvane::gui::dashboard
