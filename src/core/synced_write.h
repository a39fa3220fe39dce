// Small file primitives for files that must survive a crash: a write that is
// forced to disk before it is put in place by an atomic replace.
#pragma once

#include <QString>
#include <string>

namespace orvane {

// Writes `text` to `path` (created 0600 on POSIX), flushes and forces it to
// disk.  Throws std::runtime_error on any failure.
void write_file_synced(const QString& path, const std::string& text);

// Atomically replaces `to` with `from`.  Throws std::runtime_error.
void replace_file(const QString& from, const QString& to);

}  // namespace orvane
