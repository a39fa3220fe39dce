// The `state` entries the ambient review writes: today's count of ambient
// cards and the day it belongs to, when the tick last showed a card and
// when the cards-ready notice last went out; and which deck sections of
// the Learning tab the person left open or folded on this computer.  Declared beside the code
// that owns them; absent from a fresh file until it writes them.
#pragma once

#include "core/settings.h"

namespace orvane::settings {

inline const Setting<std::string> ambient_cap_date{"state.ambient_cap_date", "", text(), AddedByOwner};
inline const Setting<int> ambient_cap_count{"state.ambient_cap_count", 0, whole({.lo = 0, .hi = 1000000}),
                                            AddedByOwner};
inline const Setting<double> last_ambient_card_ts{"state.last_ambient_card_ts", 0, number({.lo = 0, .hi = 1e11}),
                                                  AddedByOwner};
inline const Setting<double> last_learning_reminder_ts{"state.last_learning_reminder_ts", 0,
                                                       number({.lo = 0, .hi = 1e11}), AddedByOwner};

// Deck name (trimmed; "" for the cards without a deck) to open (true) or
// folded (false).  Never synced.
inline const Setting<json> learning_decks_open{"state.learning_decks_open", json::object(), mapping(), AddedByOwner};

}  // namespace orvane::settings
