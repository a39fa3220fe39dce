// Deck packages of the newest format, and the stub collection beside them,
// made at test time by an independent writer: tests/peers/apkg_newest.py,
// which uses Python's sqlite3 and zipfile and the zstd command (never the
// reader's own libraries).  Tests that need one skip where python3, zstd
// or the source folder (ORVANE_SOURCE_DIR, set by ctest) is missing.
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <stdexcept>
#include <string>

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
    QProcess writer;
    writer.start(QStringLiteral("python3"), {script, QString::fromStdString(out), QString::fromStdString(kind)});
    if (!writer.waitForFinished(60000) || writer.exitStatus() != QProcess::NormalExit || writer.exitCode() != 0)
        throw std::runtime_error("apkg_newest.py " + kind + " failed: " + writer.readAllStandardError().toStdString());
}

}  // namespace orvane::test
