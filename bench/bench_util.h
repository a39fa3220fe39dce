// Helpers shared by the benchmarks.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/json.h"

namespace orvane::bench {

// The folder to write in: ORVANE_BENCH_DIR when set (bench/run points it at
// the folder where the Python reference writes too), else a temporary one.
class WorkDir {
public:
    WorkDir() {
        if (const char* d = std::getenv("ORVANE_BENCH_DIR"); d && *d) {
            path_ = d;
        } else {
            tmp_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orvane-bench-XXXXXX"));
            path_ = tmp_->path().toStdString();
        }
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::unique_ptr<QTemporaryDir> tmp_;
    std::string path_;
};

// The document named by ORVANE_BENCH_DOC (bench/run writes it with the
// Python reference's generator), else `fallback()`.
template <class F>
json load_document(F fallback) {
    if (const char* p = std::getenv("ORVANE_BENCH_DOC"); p && *p) {
        QFile f(QString::fromUtf8(p));
        if (f.open(QIODevice::ReadOnly)) {
            json doc = parse_or_discarded(f.readAll().toStdString());
            if (!doc.is_discarded()) return doc;
        }
    }
    return fallback();
}

}  // namespace orvane::bench
