// The teleprompter's own section `teleprompter`, entries of the settings
// registry like those of settings.h (defined in settings.cpp, so every
// program registers them), declared apart so the few files that read them
// are all that see them.  The section is no part of a fresh file: a key
// appears once the overlay writes it.  A missing value, and a stored one
// that is empty, zero or false, reads as the default for the font size,
// the dial, the opacity and the marker; nothing is clamped on reading (the
// controls clamp what they change).
#pragma once

#include "core/settings.h"

namespace orvane::settings {

extern const Setting<std::string> teleprompter_script;  // plain text
extern const Setting<int> teleprompter_font_px;          // 30
extern const Setting<int> teleprompter_speed;            // 5, the dial
extern const Setting<bool> teleprompter_speed_scale_v2;  // the dial was reset for the line-based scale
extern const Setting<double> teleprompter_opacity;       // 0.92
extern const Setting<bool> teleprompter_capture_hidden;  // true
extern const Setting<std::string> teleprompter_reading_marker;  // "words", "bar" or "off"
extern const Setting<bool> teleprompter_reading_guide;   // written only: the marker is "bar"
extern const Setting<bool> teleprompter_countdown;       // true
extern const Setting<json> teleprompter_geo;             // [x, y, width, height]
extern const Setting<std::string> teleprompter_position; // "right", "top" or "left"

}  // namespace orvane::settings
