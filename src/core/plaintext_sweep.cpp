#include "core/plaintext_sweep.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "core/caught.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "core/store_files.h"

namespace orvane {

namespace {

// A temporary file younger than this may belong to a save in progress.
constexpr double kStaleTempSeconds = 60.0;

// Drops every byte that is not part of a well-formed UTF-8 sequence.
std::string drop_bad_utf8(const QByteArray& in) {
    std::string out;
    out.reserve(static_cast<std::size_t>(in.size()));
    const auto* s = reinterpret_cast<const unsigned char*>(in.constData());
    const std::size_t n = static_cast<std::size_t>(in.size());
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        std::size_t len = 0;
        unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c < 0x80) len = 1;
        else if (c >= 0xC2 && c <= 0xDF) len = 2;
        else if (c == 0xE0) len = 3, lo = 0xA0;
        else if (c >= 0xE1 && c <= 0xEC) len = 3;
        else if (c == 0xED) len = 3, hi = 0x9F;
        else if (c >= 0xEE && c <= 0xEF) len = 3;
        else if (c == 0xF0) len = 4, lo = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) len = 4;
        else if (c == 0xF4) len = 4, hi = 0x8F;
        bool good = len > 0 && i + len <= n;
        for (std::size_t k = 1; good && k < len; ++k) {
            const unsigned char b = s[i + k];
            good = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
        }
        if (good) {
            out.append(reinterpret_cast<const char*>(s + i), len);
            i += len;
        } else {
            ++i;
        }
    }
    return out;
}

struct Copy {
    bool exists = false;
    bool holds_key_text = false;  // the key's name appears in the raw text
    json parsed;                  // discarded when not readable JSON
};

Copy read_copy(const QString& path, const std::string& key) {
    Copy c;
    QFile f(path);
    if (!f.exists()) return c;
    c.exists = true;
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(f.errorString().toStdString());
    const std::string text = drop_bad_utf8(f.readAll());
    c.holds_key_text = text.find(key) != std::string::npos;
    c.parsed = parse_or_discarded(text);
    return c;
}

bool holds_value(const json& tree, const std::string& key) {
    return tree.is_object() && tree.contains(key) && truthy(tree[key]);
}

// Log lines name a copy by its place inside the data folder ("config.json.bad.1",
// "backups/data/<stamp>/config.json"), never by a full path.
std::string shown_name(const QString& path, const QString& root) {
    return QDir(root).relativeFilePath(path).toStdString();
}

void sweep_stale_temp(const QString& tmp, const std::string& key, const std::string& label,
                      const QString& root) {
    const Copy c = read_copy(tmp, key);
    if (!c.exists) return;
    const QDateTime modified = QFileInfo(tmp).lastModified();
    const double age = now() - static_cast<double>(modified.toMSecsSinceEpoch()) / 1000.0;
    if (age <= kStaleTempSeconds) return;
    const bool holds = c.parsed.is_discarded() ? c.holds_key_text : holds_value(c.parsed, key);
    if (!holds) return;
    if (QFile::remove(tmp))
        log::warningf("removed a stale config temp file that still held the plaintext %s (%s)", label,
                      shown_name(tmp, root));
}

void scrub_copy(const QString& path, const std::string& key, const std::string& label,
                const QString& root) {
    const std::string where = shown_name(path, root);
    try {
        Copy c = read_copy(path, key);
        if (!c.exists) return;
        if (c.parsed.is_discarded()) {
            if (c.holds_key_text)
                log::warningf(
                    "%s holds a plaintext %s but is not readable JSON, so it was left as-is; delete it "
                    "by hand",
                    where, label);
            return;
        }
        if (!holds_value(c.parsed, key)) return;
        c.parsed.erase(key);
        write_file_atomic(path.toStdString(), dump(c.parsed, 2, true), true, ".scrub");
        log::infof("scrubbed a plaintext %s out of %s", label, where);
    } catch (const std::exception& e) {
        log::warningf("could not scrub the %s out of %s: %s", label, where, e.what());
    }
}

}  // namespace

void sweep_config_copies(const std::string& config_path, const std::string& key,
                         const std::string& label) {
    try {
        if (config_path.empty() || key.empty()) return;
        const QString path = QString::fromStdString(config_path);
        const QString root = QFileInfo(path).absolutePath();
        try {
            sweep_stale_temp(path + QStringLiteral(".tmp"), key, label, root);
        } catch (...) {
            log_caught("plaintext_sweep: sweep_config_copies (sweep_stale_temp)");
        }
        for (const std::string& copy : damaged_copies(config_path))
            scrub_copy(QString::fromStdString(copy), key, label, root);
        const QDir snapshots(root + QStringLiteral("/backups/data"));
        if (!snapshots.exists()) return;
        const QStringList folders = snapshots.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& folder : folders)
            scrub_copy(snapshots.filePath(folder + QStringLiteral("/config.json")), key, label, root);
    } catch (...) {
        log_caught("plaintext_sweep: sweep_config_copies (config_path.empty)");
        // The sweep never fails a sign-in or a save.
    }
}

}  // namespace orvane
