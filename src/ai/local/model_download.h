// Downloads one model (its GGUF, then its projector) from the model hub
// into the models folder, on the thread the worker is moved to.  Each file
// streams into "<file>.part" and gets its final name only by one rename once
// it is whole: the announced length, the GGUF magic and the SHA-256 (the
// entry's pinned one, else the one the hub announces) all checked.  A file
// that fails or is cancelled leaves no ".part" behind.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <string>

#include "ai/local/model_catalog.h"

namespace orvane::ai::local {

inline constexpr int DOWNLOAD_CHUNK = 65536;

// How the worker reaches the hub.
struct DownloadOptions {
    std::string base_url = HF_BASE_URL;
    int connect_timeout_ms = 30000;
    int stall_timeout_s = 30;  // no byte for this long fails the file
    int max_redirects = 5;
    // Plain http to the loopback host, for tests only; everything else is
    // https, redirects included.
    bool allow_loopback_http = false;
};

class DownloadWorker : public QObject {
    Q_OBJECT
public:
    using Options = DownloadOptions;

    explicit DownloadWorker(ModelEntry entry, Options options = {}, QObject* parent = nullptr);
    const ModelEntry& entry() const { return entry_; }

    // Asks the download to stop; any thread.  The transfer is aborted at the
    // next step of the transfer layer, also while no byte arrives.
    void cancel() { cancel_.store(true); }
    bool cancel_requested() const { return cancel_.load(); }

public slots:
    void run();

signals:
    void progress(qint64 done, qint64 total, const QString& label);
    void file_done(const QString& file_name);
    void finished(bool ok, const QString& message);

private:
    enum class Outcome { Done, Canceled };
    // Throws with the reason on failure.
    Outcome fetch(const std::string& file, const std::string& dest, const std::string& label,
                  const std::string& pinned_sha256);

    ModelEntry entry_;
    Options options_;
    std::atomic<bool> cancel_{false};
};

}  // namespace orvane::ai::local
