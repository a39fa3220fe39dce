// Files and folders the way the stores need them, and the per-user folders
// the program keeps its data in.  Paths are UTF-8.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orvane::os {

// Where a whole-file write stopped, with the system's error number.
struct FileWrite {
    enum class Step { Done, Create, Write } failed = Step::Done;
    int error = 0;

    bool ok() const { return failed == Step::Done; }
};

// Creates `path` (or empties an existing file) readable and writable by the
// owner alone, also when an older leftover carried other modes, and writes
// all of `bytes`.  With `force_to_disk` the system is asked to put the bytes
// on disk before the file is closed; a refusal to force is not a failure.
FileWrite write_new_file(const std::string& path, std::string_view bytes, bool force_to_disk);

// Puts a folder's own entries (a file just renamed into it) on disk.  Does
// nothing where the system keeps no such record or the folder cannot be
// opened.
void sync_folder(const std::string& path);

// The base folder for per-user program data: $XDG_DATA_HOME (or
// ~/.local/share) on Linux, %LOCALAPPDATA% (or the profile folder) on
// Windows.
std::string user_data_base();

// The person's home (profile) folder without a trailing separator; empty
// when the environment does not name one.
std::string home_folder();

// Reads one environment variable; empty text when it is unset.
using EnvLookup = std::function<std::string(const char* name)>;
// The process's own environment.
std::string process_env(const char* name);

// The base folder other programs keep their per-user settings in:
// $XDG_CONFIG_HOME (or ~/.config) on Linux, %APPDATA% (or
// AppData\Roaming in the profile folder) on Windows, read through `env`.
std::string user_config_base(const EnvLookup& env = process_env);

// What a program's file name ends with on this system (".exe" on Windows).
std::string_view executable_suffix();

// The line ending text files of this system use ("\n", or "\r\n" on Windows).
std::string_view native_line_ending();

}  // namespace orvane::os
