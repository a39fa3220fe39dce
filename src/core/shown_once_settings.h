// Bookkeeping of what the program shows once: the release notes last shown
// and the two start-up tips.  Entries of the one registry like every
// other, in their own header because only those surfaces read them, so a
// change here rebuilds them and not every file that reads a setting.
#pragma once

#include "core/settings.h"

namespace orvane::settings {

// The version whose release notes were last shown (or skipped on a fresh
// install); empty when never written.
inline const Setting<std::string> last_changelog_seen_version{"state.last_changelog_seen_version", "", text(),
                                                              AddedByOwner};
// The start-up tip about the Rera's and the selection actions' keys has
// been shown.
inline const Setting<bool> seen_powers_tip{"settings.seen_powers_tip", false, truth(), AddedByOwner};
// The start-up tip that points at the All features pill has been shown.
inline const Setting<bool> seen_features_directory{"settings.seen_features_directory", false, truth(),
                                                   AddedByOwner};

}  // namespace orvane::settings
