// The settings only the alarm clock reads.  They sit in their own header so
// a change here rebuilds the clock and not every file that reads a setting.
#pragma once

#include "core/settings.h"

namespace orvane::settings {

// Snooze length of an alarm that has none of its own; absent until the
// Clock tab writes it.  0, a negative or an unreadable value reads as 9.
inline const Setting<int> alarm_snooze_minutes{"settings.alarm_snooze_minutes", 9,
                                               whole({.lo = 1, .hi = 1440, .below_is_unreadable = true}),
                                               AddedByOwner};
// Alarm tones have their own switch: the interface clicks being off must
// never silence a wake-up alarm.  The silent tone stays silent either way.
inline const Setting<bool> alarm_sounds_enabled{"settings.alarm_sounds_enabled", true, truth(), AddedByOwner};

}  // namespace orvane::settings
