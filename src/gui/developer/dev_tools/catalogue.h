// The developer section's catalogue: every family of test buttons in page
// order, each a subheader title and its rows.  A row is what one button
// shows and does: its label, its tooltip, the name of its handler and the
// fixed argument the button passes (null when it passes none).  The page is
// built from this one table; handlers are looked up by name when the page
// is built and again at each press (handlers.h).
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane::gui::dev_tools {

struct DevRow {
    QString label;
    QString tooltip;
    std::string handler;
    json arg;  // null: the handler is called without an argument
};

struct DevFamily {
    QString title;
    std::vector<DevRow> rows;
};

// The 42 families, top to bottom.
const std::vector<DevFamily>& catalogue();

// Handlers that live with other areas of the program and reach the page
// through the developer section's actions (the area adds its action when
// it is wired); every other row's handler is one of this folder's.
const std::vector<std::string>& outside_handlers();

// Appended to the tooltip of a button whose handler's owner is not wired
// into this window (yet: an area wired after the window adds its own).
inline constexpr char kNotWiredHere[] = "Its owner is not wired into this window yet.";

}  // namespace orvane::gui::dev_tools
