// Files and folders the way the stores need them, and the per-user folders
// the program keeps its data in.  Paths are UTF-8.
#pragma once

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

// The line ending text files of this system use ("\n", or "\r\n" on Windows).
std::string_view native_line_ending();

}  // namespace orvane::os
