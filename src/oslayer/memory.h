// How much physical memory the system could hand out now without swapping,
// and how the process hands back what it no longer uses.
#pragma once

#include <cstdint>
#include <optional>

namespace orvane::os {

// Bytes of physical memory available to a new program now (the kernel's
// MemAvailable on Linux, the available physical memory on Windows), or
// nothing when the system does not say.
std::optional<std::uint64_t> available_physical_memory();

// Keeps the allocator from holding on to what the program frees: a large
// buffer goes back to the system when it is freed, and so does free space
// at the heap's end, however large the buffers of the start were (on Linux
// the allocator otherwise raises both limits after the first large buffer
// it frees and keeps the start's peak for the rest of the run).  Called
// once, first thing, before any thread starts.
void keep_allocator_lean();

// Hands the free memory inside the heap back to the system now (what the
// start used and let go).  Cheap enough to call once after a burst of work.
void return_freed_memory();

}  // namespace orvane::os
