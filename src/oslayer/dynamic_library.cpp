#include "oslayer/dynamic_library.h"

#include <atomic>

namespace orvane::os {

namespace {
std::atomic<DynamicLibraries*> g_installed{nullptr};
}  // namespace

DynamicLibraries& dynamic_libraries() {
    if (DynamicLibraries* l = g_installed.load()) return *l;
    return native_dynamic_libraries();
}

void set_dynamic_libraries(DynamicLibraries* libraries) { g_installed.store(libraries); }

}  // namespace orvane::os
