// The `state` entries of away time, the wind-down and the running plan of
// time blocks (monitor/day_shape.h writes them).  They are declared here
// rather than in core/settings.h, beside the code that owns them, and
// register with settings::all() like every entry, absent from a fresh file
// until their owner writes them.
#pragma once

#include "core/settings.h"

namespace orvane::settings {

// Away time: movement before the buffer's end is ignored; when it began.
inline const Setting<double> away_buffer_until{"state.away_buffer_until", 0, number({.lo = 0, .hi = 1e11}), AddedByOwner};
inline const Setting<double> away_started_at{"state.away_started_at", 0, number({.lo = 0, .hi = 1e11}), AddedByOwner};
// The wind-down budget of screen time left today: seconds in all (snoozes
// included) and counted, the local day it was set, snoozes used, which
// notices went out, when the last overtime notice went and how many did.
inline const Setting<bool> wind_down_active{"state.wind_down_active", false, truth(), AddedByOwner};
inline const Setting<double> wind_down_total_sec{"state.wind_down_total_sec", 0, number({.lo = 0, .hi = 1e9}), AddedByOwner};
inline const Setting<double> wind_down_used_sec{"state.wind_down_used_sec", 0, number({.lo = 0, .hi = 1e9}), AddedByOwner};
inline const Setting<std::string> wind_down_date{"state.wind_down_date", "", text(), AddedByOwner};
inline const Setting<int> wind_down_snoozes{"state.wind_down_snoozes", 0, whole({.lo = 0, .hi = 1000}), AddedByOwner};
inline const Setting<bool> wind_down_headsup_sent{"state.wind_down_headsup_sent", false, truth(), AddedByOwner};
inline const Setting<bool> wind_down_zero_sent{"state.wind_down_zero_sent", false, truth(), AddedByOwner};
inline const Setting<double> wind_down_last_overtime{"state.wind_down_last_overtime",
    0, number({.lo = 0, .hi = 1e11}), AddedByOwner};
inline const Setting<int> wind_down_overtime_count{"state.wind_down_overtime_count",
    0, whole({.lo = 0, .hi = 1000000}), AddedByOwner};
// The running plan of time blocks: the cleaned blocks ({label, minutes}),
// the current one from 0, its active seconds and the local day it started.
inline const Setting<bool> tb_active{"state.tb_active", false, truth(), AddedByOwner};
inline const Setting<json> tb_blocks{"state.tb_blocks", json::array(), list(), AddedByOwner};
inline const Setting<int> tb_index{"state.tb_index", 0, whole({.lo = 0, .hi = 1000000}), AddedByOwner};
inline const Setting<double> tb_elapsed_sec{"state.tb_elapsed_sec", 0, number({.lo = 0, .hi = 1e9}), AddedByOwner};
inline const Setting<std::string> tb_date{"state.tb_date", "", text(), AddedByOwner};

}  // namespace orvane::settings
