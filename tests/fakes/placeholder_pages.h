// The pages of a test window that is not about its pages: each area's page
// is the window's placeholder with the page's name, and every page is
// built.  A test that wants a real page (or one of its own) sets that
// builder over these.
#pragma once

#include <QString>

#include "gui/window/dashboard/neighbours.h"

namespace orvane::test {

inline gui::dashboard::PageBuilders placeholder_pages() {
    const auto placeholder = [](const char* label) -> gui::dashboard::PageBuilder {
        return [label](gui::dashboard::Dashboard&) { return gui::dashboard::placeholder_page(QString::fromUtf8(label)); };
    };
    gui::dashboard::PageBuilders pages;
    pages.today = placeholder("Today");
    pages.calendar = placeholder("Calendar");
    pages.goals = placeholder("About me");
    pages.apps_sites = placeholder("Apps && Sites");
    pages.assistant = placeholder("Companion");
    pages.brain_dump = placeholder("Brain Dump");
    pages.notes = placeholder("Notes");
    pages.learning = placeholder("Learning");
    pages.clock = placeholder("Clock");
    pages.go_on = [] { return true; };
    return pages;
}

}  // namespace orvane::test
