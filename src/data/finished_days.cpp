#include "data/finished_days.h"

#include "data/day_records.h"
#include "data/mission_store.h"

namespace orvane {

long long finished_days(const MissionStore* store, int days) {
    if (!store) return 0;
    try {
        long long n = 0;
        for (const HistoryEntry& e : store->history(days, true)) {
            try {
                if (mission_is_complete(e.mission)) ++n;
            } catch (...) {
                // A day that cannot be judged is not counted.
            }
        }
        return n;
    } catch (...) {
        return 0;
    }
}

}  // namespace orvane
