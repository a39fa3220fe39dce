// A data root in a temporary folder with the fake credential store, and
// the outside tools the backup tests read archives with.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/json.h"
#include "core/store_files.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::safety::test_support {

namespace fs = std::filesystem;

inline unsigned mode_of(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

inline std::string bytes_of(const std::string& path) { return test::read_bytes(path).toStdString(); }

// Python's zipfile: each entry's name and compression method, in order.
inline json python_listing(const std::string& zip) {
    static const char* script = R"PY(
import json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(json.dumps([[i.filename, i.compress_type] for i in z.infolist()]))
)PY";
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script), QString::fromStdString(zip)});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "python3 could not list the archive: " << p.readAllStandardError().toStdString();
        return json::array();
    }
    return json::parse(p.readAllStandardOutput().toStdString());
}

// A plain (unencrypted) ZIP written by Python's zipfile, entries in order.
// `packing` names the zipfile module's compression ("ZIP_DEFLATED",
// "ZIP_STORED", "ZIP_LZMA", "ZIP_BZIP2").
inline void python_plain_zip(const std::string& zip, const std::vector<std::pair<std::string, std::string>>& entries,
                             const char* packing = "ZIP_DEFLATED") {
    json encoded = json::array();
    for (const auto& [name, bytes] : entries)
        encoded.push_back({name, QByteArray::fromStdString(bytes).toBase64().toStdString()});
    static const char* script = R"PY(
import base64, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", getattr(zipfile, sys.argv[3])) as z:
    for name, data in json.loads(sys.argv[2]):
        z.writestr(name, base64.b64decode(data))
)PY";
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script), QString::fromStdString(zip),
                                        QString::fromStdString(encoded.dump()), QString::fromLatin1(packing)});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        ADD_FAILURE() << "python3 could not write the archive: " << p.readAllStandardError().toStdString();
}

inline QString seven_zip() { return QStandardPaths::findExecutable(QStringLiteral("7z")); }
inline QString info_zip() { return QStandardPaths::findExecutable(QStringLiteral("zip")); }

struct Ran {
    int code = -1;
    std::string out, err;
};
// `dir`: the folder the tool runs in (default: the test's own).
// The tools read their arguments as UTF-8 whatever the test's locale (7-Zip
// refuses a password it cannot convert).
inline Ran run_tool(const QString& program, const QStringList& args, const QString& dir = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    if (!dir.isEmpty()) p.setWorkingDirectory(dir);
    p.start(program, args);
    Ran r;
    if (!p.waitForFinished(60000)) return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

class BackupRoot : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(data());
        config = std::make_unique<ConfigManager>(root.file("config.json"));
        configure(config.get());
    }
    void TearDown() override { configure(nullptr); }

    std::string base() const { return root.path(); }
    std::string data() const { return root.file("data"); }
    void write(const std::string& rel, const std::string& bytes) {
        const fs::path p = fs::path(base()) / rel;
        fs::create_directories(p.parent_path());
        test::write_bytes(p.string(), QByteArray::fromStdString(bytes));
    }
    // A store written with encryption at rest on; answers its bytes.
    std::string write_encrypted(const std::string& rel, const std::string& text) {
        config->set({"settings", "encrypt_local_data"}, true);
        write_text_atomic((fs::path(base()) / rel).string(), text);
        config->set({"settings", "encrypt_local_data"}, false);
        const std::string bytes = bytes_of((fs::path(base()) / rel).string());
        EXPECT_EQ(bytes.substr(0, MAGIC.size()), std::string(MAGIC));
        return bytes;
    }
    os::fake::FakeCredentialStore& creds() { return platform.fake.credentials; }

    os::fake::ScopedFakePlatform platform;
    ManualClock clock_{1'788'602'820.0};  // 2026-09-05, a Saturday morning
    ScopedClock scoped_clock_{clock_};
    test::TempDir root;
    std::unique_ptr<ConfigManager> config;
};

}  // namespace orvane::safety::test_support
