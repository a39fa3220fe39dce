#include <dlfcn.h>

#include <memory>
#include <string>

#include "oslayer/dynamic_library.h"

namespace orvane::os {

namespace {

class LinuxLibrary final : public DynamicLibrary {
public:
    explicit LinuxLibrary(void* handle) : handle_(handle) {}
    ~LinuxLibrary() override { ::dlclose(handle_); }
    void* symbol(const std::string& name) override { return ::dlsym(handle_, name.c_str()); }

private:
    void* handle_;
};

class LinuxLibraries final : public DynamicLibraries {
public:
    std::unique_ptr<DynamicLibrary> open(const std::string& path, std::string* error) override {
        // A bare name would make dlopen search the system's folders.
        if (path.find('/') == std::string::npos) {
            if (error) *error = "not a full path";
            return nullptr;
        }
        return load(path, error);
    }
    std::unique_ptr<DynamicLibrary> open_system(const std::string& file_name, std::string* error) override {
        if (file_name.empty() || file_name.find('/') != std::string::npos) {
            if (error) *error = "not a bare library name";
            return nullptr;
        }
        return load(file_name, error);
    }
    std::string file_name(const std::string& base) override { return "lib" + base + ".so"; }

private:
    static std::unique_ptr<DynamicLibrary> load(const std::string& name, std::string* error) {
        void* h = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            if (error) {
                const char* why = ::dlerror();
                *error = why ? why : "the library could not be loaded";
            }
            return nullptr;
        }
        return std::make_unique<LinuxLibrary>(h);
    }
};

}  // namespace

DynamicLibraries& native_dynamic_libraries() {
    static LinuxLibraries libraries;
    return libraries;
}

}  // namespace orvane::os
