// Every store writer alive in the process, flushed at once: an export that
// reads the store files calls it first, so they hold what was just done.
#pragma once

namespace orvane {

// Flushes the live writers one after the other.  Any thread but a writer's
// own; must not be called from a snapshot.
void flush_all_store_writers();

}  // namespace orvane
