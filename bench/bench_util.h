// Helpers shared by the benchmarks.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/json.h"

namespace orvane::bench {

// The folder to write in: ORVANE_BENCH_DIR when set (bench/run points it at
// the folder where the Python reference writes too), else one temporary
// folder for the whole run of the program, so that the files a benchmark
// makes once (the store at its caps, the statistics) are still there for
// the benchmarks after it.
class WorkDir {
public:
    WorkDir() {
        if (const char* d = std::getenv("ORVANE_BENCH_DIR"); d && *d) {
            path_ = d;
            return;
        }
        static QTemporaryDir run(QDir::tempPath() + QStringLiteral("/orvane-bench-XXXXXX"));
        if (!run.isValid()) {
            std::fprintf(stderr, "orvane bench: no temporary folder for the benchmark's files (%s)\n",
                         qPrintable(run.errorString()));
            std::exit(2);
        }
        path_ = run.path().toStdString();
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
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
