// Shared by the capture and dictation store tests: a temporary folder, a
// clock the test moves, and the words the tests put into those stores, which
// the log watch (capture_log_watch_test.cpp) must never find in a log line.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <initializer_list>
#include <memory>
#include <string>

#include "core/clock.h"
#include "core/json.h"
#include "fakes/test_util.h"

namespace orvane::capture_test {

// Words that stand for the person's captures, triggers, replacements and
// transcripts in these tests (compared without regard to case).
inline constexpr std::initializer_list<const char*> kPrivateWords = {
    "dentist", "milk", "anna@example.com", "Bartholomew", "Zanzibar", "orchid", "Москва", "οδος", "work address",
};

class CaptureTest : public ::testing::Test {
public:  // edge-case tables reach in from lambdas
    CaptureTest() : scoped_(clk_) {}

    // A file of that name in its own folder of the temporary folder.
    std::string fresh_path(const std::string& folder, const std::string& name) {
        QDir().mkpath(QString::fromStdString(dir_.file(folder)));
        return dir_.file(folder + "/" + name);
    }
    static void write_file(const std::string& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
        test::write_bytes(path, bytes);
    }
    static bool exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

    ManualClock clk_{1765000000.0};
    ScopedClock scoped_;
    test::TempDir dir_;
};

}  // namespace orvane::capture_test
