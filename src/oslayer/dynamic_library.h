// Code libraries opened at run time (plug-ins): dlopen on Linux,
// LoadLibrary on Windows.  A library stays loaded while its handle lives;
// every symbol taken from it must be dropped before the handle goes.
#pragma once

#include <memory>
#include <string>

namespace orvane::os {

class DynamicLibrary {
public:
    virtual ~DynamicLibrary() = default;
    // The address of an exported symbol, or nullptr when it has none.
    virtual void* symbol(const std::string& name) = 0;
};

class DynamicLibraries {
public:
    virtual ~DynamicLibraries() = default;
    // Opens the library at `path` (a full path: the system's search folders
    // are not looked through for it).  Nothing, with the system's reason in
    // `error`, when it cannot be loaded.
    virtual std::unique_ptr<DynamicLibrary> open(const std::string& path, std::string* error = nullptr) = 0;
    // Opens a library the system provides (or the program ships beside
    // itself) by its file name alone, such as "libportaudio.so.2" or
    // "portaudio.dll": the system's library folders are searched (on
    // Windows the program's folder and System32, never the current folder
    // or PATH).  A name holding a folder separator is refused.
    virtual std::unique_ptr<DynamicLibrary> open_system(const std::string& file_name,
                                                        std::string* error = nullptr) = 0;
    // The file name of a library called `base` on this system
    // ("libBASE.so", "BASE.dll").
    virtual std::string file_name(const std::string& base) = 0;
};

// The facility in use: the real one of this build, or the fake a test
// installed (set_dynamic_libraries(nullptr) goes back to the real one).
DynamicLibraries& dynamic_libraries();
void set_dynamic_libraries(DynamicLibraries* libraries);
// The real backend (created on first use, lives for the process).
DynamicLibraries& native_dynamic_libraries();

}  // namespace orvane::os
