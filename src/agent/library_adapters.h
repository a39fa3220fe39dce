// The program's own stores as agent access reads them.
#pragma once

#include <memory>

#include "data/library_seam.h"

namespace orvane {
class BrainDumpStore;
}

namespace orvane::agent {

// The brain dump store as the library the tools read and add to.
std::unique_ptr<BrainDumpLibrary> brain_dump_library(BrainDumpStore& store);

}  // namespace orvane::agent
