// Deck packages of the newest format, and the stub collection beside them,
// made at test time by an independent writer: tests/peers/apkg_newest.py,
// which uses Python's sqlite3 and zipfile and the zstd command (never the
// reader's own libraries).  Tests that need one skip where python3, zstd
// or the source folder (ORVANE_SOURCE_DIR, set by ctest) is missing.
#pragma once

#include <QStandardPaths>
#include <QString>
#include <stdexcept>
#include <string>

#include "fakes/tool_run.h"

namespace orvane::test {

// Why the writer cannot run here, or empty when it can.
inline QString newest_writer_missing() {
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty()) return QStringLiteral("python3 is missing");
    if (QStandardPaths::findExecutable(QStringLiteral("zstd")).isEmpty()) return QStringLiteral("the zstd command is missing");
    if (qEnvironmentVariableIsEmpty("ORVANE_SOURCE_DIR")) return QStringLiteral("ORVANE_SOURCE_DIR is not set (run through ctest)");
    return {};
}

// Writes the package of that kind ("beside-stub", "no-content-size",
// "broken-beside-stub", "stub", "bomb") to out; throws when the writer fails.
inline void write_newest_apkg(const std::string& out, const std::string& kind) {
    const QString script = qEnvironmentVariable("ORVANE_SOURCE_DIR") + QStringLiteral("/tests/peers/apkg_newest.py");
    const ToolResult writer =
        run_tool_and_wait(QStringLiteral("python3"), {script, QString::fromStdString(out), QString::fromStdString(kind)}, 60000);
    if (!writer.finished || writer.exit_code != 0)
        throw std::runtime_error("apkg_newest.py " + kind + " failed: " + writer.err);
}

}  // namespace orvane::test
