// Bookkeeping of what the program shows once: the release notes last shown
// and the pointer to the features directory.  Entries of the one registry
// like every other, in their own header because only those two surfaces
// read them, so a change here rebuilds them and not every file that reads a
// setting.
#pragma once

#include "core/settings.h"

namespace orvane::settings {

// The version whose release notes were last shown (or skipped on a fresh
// install); empty when never written.
inline const Setting<std::string> last_changelog_seen_version{"state.last_changelog_seen_version", "", text(),
                                                              AddedByOwner};
// The start-up tip that points at the All features pill has been shown.
inline const Setting<bool> seen_features_directory{"settings.seen_features_directory", false, truth(),
                                                   AddedByOwner};

}  // namespace orvane::settings
