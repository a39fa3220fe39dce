#include <dlfcn.h>

#include "oslayer/process.h"

namespace orvane::os {

bool can_relaunch_elevated() { return false; }

ElevatedLaunch relaunch_elevated(const std::string&) { return ElevatedLaunch::Failed; }

bool shared_library_loadable(const std::string& linux_name, const std::string&) {
    if (linux_name.empty()) return false;
    void* handle = ::dlopen(linux_name.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) return false;
    ::dlclose(handle);
    return true;
}

void set_app_user_model_id(const std::string&) {}

void hide_console_window() {}

}  // namespace orvane::os
