#include <windows.h>

#include <memory>
#include <string>

#include "oslayer/dynamic_library.h"
#include "oslayer/windows/win_backend.h"

namespace orvane::os {

namespace {

class WinLibrary final : public DynamicLibrary {
public:
    explicit WinLibrary(HMODULE module) : module_(module) {}
    ~WinLibrary() override { FreeLibrary(module_); }
    void* symbol(const std::string& name) override {
        return reinterpret_cast<void*>(GetProcAddress(module_, name.c_str()));
    }

private:
    HMODULE module_;
};

class WinLibraries final : public DynamicLibraries {
public:
    std::unique_ptr<DynamicLibrary> open(const std::string& path, std::string* error) override {
        const std::wstring w = win_backend::widen(path);
        // The library's own folder and the system folders resolve what it
        // needs; the current folder and PATH are never searched.
        HMODULE m = w.empty() ? nullptr
                              : LoadLibraryExW(w.c_str(), nullptr,
                                               LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        if (!m) {
            if (error) *error = "the library could not be loaded (error " + std::to_string(GetLastError()) + ")";
            return nullptr;
        }
        return std::make_unique<WinLibrary>(m);
    }
    std::unique_ptr<DynamicLibrary> open_system(const std::string& file_name, std::string* error) override {
        if (file_name.empty() || file_name.find_first_of("/\\:") != std::string::npos) {
            if (error) *error = "not a bare library name";
            return nullptr;
        }
        const std::wstring w = win_backend::widen(file_name);
        // The program's own folder, then System32: a copy planted in the
        // current folder or on PATH is never picked up.
        HMODULE m = w.empty() ? nullptr
                              : LoadLibraryExW(w.c_str(), nullptr,
                                               LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!m) {
            if (error) *error = "the library could not be loaded (error " + std::to_string(GetLastError()) + ")";
            return nullptr;
        }
        return std::make_unique<WinLibrary>(m);
    }
    std::string file_name(const std::string& base) override { return base + ".dll"; }
};

}  // namespace

DynamicLibraries& native_dynamic_libraries() {
    static WinLibraries libraries;
    return libraries;
}

}  // namespace orvane::os
