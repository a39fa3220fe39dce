// Where a page name lands.  The window's pages are addressed by label
// everywhere (read help markers, the page the window was left on, every
// "open Settings"); an earlier sidebar had other pages (Roadmap, Insights,
// My Goals) and saved the page it was left on as a place, and installed
// programs still hold such state.  This module resolves any saved or asked
// name to where that content lives now.  It knows nothing of widgets or of
// the configuration: the window hands it the saved state and its labels.
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <optional>

#include "core/json.h"

namespace orvane::gui::dashboard::tab_names {

// A page label and, when the target is one category of Settings, that
// category ("" otherwise).
struct Target {
    QString page;
    QString category;
    bool operator==(const Target&) const = default;
};

struct RemovedTab {
    const char* page;
    const char* category;  // "" for none
};

// The earlier sidebar by place, 0 to 11.
const QStringList& LEGACY_TAB_ORDER();
// Names that are no longer pages, to where their content went.
const std::map<QString, RemovedTab>& REMOVED_TABS();
// Old name to new name.
const std::map<QString, QString>& RENAMED_TABS();

// Keys of the configuration's `state` section.
inline constexpr char KEY_LAST_TAB[] = "last_tab";
inline constexpr char KEY_LAST_CATEGORY[] = "last_tab_category";
inline constexpr char KEY_LEGACY_INDEX[] = "last_tab_index";

// A name as compared: taken as text (no value is empty text), runs of
// white space folded to one blank, trimmed.
QString clean(const QString& name);
QString clean(const json& value);

// Where a name lands; `present` is the sidebar's labels when known.  A name
// that is a present label is itself whatever the tables say; a name of no
// table comes back unchanged for the caller to fail on quietly.
Target resolve(const QString& label, const std::optional<QStringList>& present = std::nullopt);
// A saved list of labels brought to the present names, without repeats.
QStringList current_names(const QStringList& labels);
// The page the earlier sidebar meant by a saved place, or empty text.
QString legacy_label(const json& index);
// The page to reopen from the saved `state` section.
Target saved_tab(const json& state, const std::optional<QStringList>& present = std::nullopt);

}  // namespace orvane::gui::dashboard::tab_names
