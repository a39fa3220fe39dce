// The developer section and its probes: the one part of the main window a
// build may lack.  The window reaches it through its frame parts
// (`FrameParts::developer`, null for a build without it); the program's is
// gui/developer/dev_tools' `DeveloperTools`.  Without it the Settings page
// has no DEVELOPER section and the search palette no developer actions.
#pragma once

#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace orvane::gui::surfaces {
class CollapsibleSection;
}

namespace orvane::gui::dashboard {

class Dashboard;

// The intervention handlers' developer previews, which the start-up hands
// the developer section once it has made those handlers: a sample of the
// notification a trigger shows, and the auto-enforce countdown as a dry
// run that closes nothing.
class NudgePreviews {
public:
    virtual ~NudgePreviews() = default;
    virtual void preview_triggered_nudge(const QString& message) = 0;
    virtual void preview_enforce_countdown(const QString& app, const QString& process, const QString& message) = 0;
};

class DeveloperSection {
public:
    using Action = std::function<void(Dashboard&)>;

    virtual ~DeveloperSection() = default;

    // The DEVELOPER section of Settings, which the Settings page builds in
    // developer mode only (may throw; the page then goes on without it),
    // and its column count for the width the page gives its grids.
    virtual surfaces::CollapsibleSection* build_section(Dashboard& window, const QString& accent_muted,
                                                        QWidget* parent) = 0;
    virtual int reflow_columns(Dashboard& window, int avail) = 0;
    // The section's status line: the message for 3 s, green (red with
    // error), once the section is built; until then it shows nothing.
    virtual void toast(Dashboard& window, const QString& message, bool error) = 0;
    // The copyable result dialog (the planning and Claude developer buttons
    // report through it too).
    virtual void result(Dashboard& window, const QString& title, const QString& message, bool error) = 0;

    // The developer actions by name (_dev_force_reflection, ...) that the
    // palette and the section's buttons run: the section's own and those
    // the areas made with or after the window add (a later one of a name
    // takes its place).  `action` answers null for a name nobody added.
    virtual void add_action(const std::string& name, Action action) = 0;
    virtual const Action* action(const std::string& name) const = 0;

    // The intervention handlers' previews; null until the start-up hands
    // them over, and once they have gone.
    virtual NudgePreviews* nudge_previews() const = 0;
};

// The one optional part, as the wiring census reads it off the window.
struct OptionalParts {
    DeveloperSection* developer = nullptr;

    template <class Census>
    void describe(Census& c) const {
        c.may_lack("developer", developer,
                   "a build without the developer section: Settings has no DEVELOPER section and the palette no "
                   "developer actions");
    }
};

}  // namespace orvane::gui::dashboard
