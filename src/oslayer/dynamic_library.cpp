#include "oslayer/dynamic_library.h"

#include <atomic>

namespace orvane::os {

namespace {
std::atomic<DynamicLibraries*> g_installed_dynamic_library{nullptr};
}  // namespace

DynamicLibraries& dynamic_libraries() {
    if (DynamicLibraries* l = g_installed_dynamic_library.load()) return *l;
    return native_dynamic_libraries();
}

void set_dynamic_libraries(DynamicLibraries* libraries) { g_installed_dynamic_library.store(libraries); }

}  // namespace orvane::os
