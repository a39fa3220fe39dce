// File access of the day store: whole-file reads and atomic rewrites.
// (A thin seam over the program's store-file layer.)
#pragma once

#include <string>

namespace orvane::store_io {

struct ReadResult {
    bool exists = false;
    bool undecryptable = false;  // an encrypted file that cannot be opened
    std::string text;
};

ReadResult read(const std::string& path);

// Temporary file beside the target, flushed, forced to disk and renamed over
// it.  Throws std::runtime_error when the file cannot be written.
void write_atomic(const std::string& path, const std::string& text);

// Moves an unreadable file aside as path + suffix, replacing an older copy
// with that name (errors ignored).
void set_aside(const std::string& path, const std::string& suffix);

// Moves an encrypted file that cannot be opened aside without ever replacing
// an earlier such copy; answers the new name (empty when the move failed).
std::string set_aside_undecryptable(const std::string& path);

}  // namespace orvane::store_io
