// What several section files of the Settings page build with: the short
// name of a binding's conversion, and the two greys of their explanatory
// labels. Shared here rather than defined in each file, so the files can
// build together in one translation unit.
#pragma once

#include "gui/preferences/settings/settings_page.h"

namespace orvane::gui::settings_page {

using Conversion = SettingsPage::Conversion;

// The grey of a section's explanatory text.
inline constexpr char kMutedLabelStyle[] = "QLabel { color: #ACB4C2; background: transparent; }";
// The same grey at the small size of a form's notes.
inline constexpr char kMutedSmallLabelStyle[] = "QLabel { color: #ACB4C2; font-size: 11px; background: transparent; }";

}  // namespace orvane::gui::settings_page
