// The main window's ambient review: the one `AmbientLearning` of the
// window, made over the window's configuration, flashcard and co-work
// stores, the monitor's readings, the Settings area's autosave and notes,
// and the usage counts.  The start-up puts its two ticks on the job table;
// the Learning tab asks it for the settings card and the review opener.
#pragma once

#include <functional>

namespace orvane::gui::dashboard {
class PageHost;
}

namespace orvane::gui::learning {

class AmbientLearning;

struct AmbientWindowParts {
    // The shell holds overlays back (a call, a full-screen application).
    std::function<bool()> overlays_held;

    template <class Census>
    void describe(Census& c) const {
        c.required("overlays_held", overlays_held);
    }
};

// Makes the window's ambient review once (a later call gives the same one,
// taking the parts it brings).
AmbientLearning* install_ambient_learning(dashboard::PageHost& window, AmbientWindowParts parts = {});
// The window's ambient review, or null before it was made.
AmbientLearning* ambient_learning_of(dashboard::PageHost& window);

}  // namespace orvane::gui::learning
