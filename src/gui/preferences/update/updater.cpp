#include "gui/preferences/update/updater.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <charconv>
#include <cmath>
#include <memory>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/handover.h"
#include "core/http_client.h"
#include "core/log.h"
#include "core/text.h"
#include "core/update_settings.h"
#include "core/worker_threads.h"

namespace orvane::gui::update {

namespace {

long long whole_or_zero(std::string piece) {
    piece = trim(piece);
    if (!piece.empty() && piece.front() == '+') piece.erase(0, 1);
    long long v = 0;
    const char* end = piece.data() + piece.size();
    const auto [ptr, ec] = std::from_chars(piece.data(), end, v);
    if (piece.empty() || ec != std::errc() || ptr != end) return 0;
    return v;
}

// What one fetch came to, handed from the worker to the GUI thread.
struct Outcome {
    enum Kind { Failed, Newer, Same } kind = Failed;
    json manifest;
    QString reason;
};

Outcome fetch(ConfigManager* config, const std::string& url, const std::string& version,
              const std::shared_ptr<std::atomic<bool>>& stopping) {
    Outcome out;
    http::Options o;
    o.connect_timeout_ms = FETCH_TIMEOUT_SECONDS * 1000;
    o.total_timeout_ms = FETCH_TIMEOUT_SECONDS * 1000;
    o.max_retries = 0;
    // An unsigned file from a public host: a redirect could send the check
    // anywhere, so none is followed.
    o.follow_redirects = false;
    http::Request req;
    req.method = "GET";
    req.url = url;
    req.headers = {{"User-Agent", "Orvane/" + version}};
    // An updater going away (the window closing) ends the fetch at once.
    req.keep_going = [stopping] { return !stopping->load(); };
    const http::Response r = http::HttpClient(o).send(req);
    const char* problem = nullptr;
    json manifest;
    if (r.failure == http::Failure::Transfer && r.malformed) {
        problem = UNREADABLE;
    } else if (r.failure != http::Failure::None) {
        problem = NO_CONNECTION;
    } else if (r.status < 200 || r.status >= 300) {
        problem = SERVER_ERROR;
    } else {
        manifest = parse_or_discarded(r.body);
        if (manifest.is_discarded()) problem = UNREADABLE;
    }
    if (problem) {
        log::infof("Update check: the manifest could not be fetched (%s)",
                   r.failure == http::Failure::None ? (r.status >= 200 && r.status < 300 ? std::string("not JSON")
                                                                                          : "HTTP " + std::to_string(r.status))
                                                    : std::string(r.timed_out ? "timeout" : "transfer"));
        out.reason = QString::fromLatin1(problem);
        return out;
    }
    // The stamp marks a fetch that worked, whatever the manifest says.
    try {
        if (config && !stopping->load()) settings::last_update_check_ts.set(*config, orvane::now());
    } catch (...) {
        log_caught("update check: the stamp");
    }
    const json* v = manifest.is_object() ? &manifest : nullptr;
    std::string remote;
    if (v) {
        auto it = v->find("version");
        if (it != v->end() && it->is_string()) remote = trim(it->get<std::string>());
    }
    if (remote.empty()) {
        out.reason = QString::fromLatin1(NO_VERSION);
        return out;
    }
    out.kind = is_newer(remote, version) ? Outcome::Newer : Outcome::Same;
    out.manifest = std::move(manifest);
    return out;
}

}  // namespace

std::vector<long long> read_version(const std::string& text) {
    const std::string t = trim(text).empty() ? std::string("0.0.0") : text;
    std::vector<long long> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = t.find('.', start);
        out.push_back(whole_or_zero(t.substr(start, dot == std::string::npos ? std::string::npos : dot - start)));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return out;
}

bool is_newer(const std::string& remote, const std::string& local) {
    return read_version(remote) > read_version(local);
}

Updater::Updater(ConfigManager* config, std::string running_version, QObject* parent, std::string manifest_url)
    : QObject(parent), config_(config), version_(std::move(running_version)), manifest_url_(std::move(manifest_url)) {}

Updater::~Updater() {
    stopping_->store(true);
    if (worker_ && worker_->isRunning() && !worker_->wait((FETCH_TIMEOUT_SECONDS + 2) * 1000))
        log::warning("Update check: a fetch outlived its updater");
}

bool Updater::cooldown_over(const ConfigManager& config, double now) {
    double last = 0;
    try {
        last = settings::last_update_check_ts.get(config);
    } catch (...) {
        last = 0;
    }
    if (!std::isfinite(last)) last = 0;
    return now - last >= COOLDOWN_SECONDS;
}

void Updater::check_async(bool force) {
    if (checking()) return;
    if (!force && config_ && !cooldown_over(*config_, orvane::now())) return;
    QPointer<Updater> self(this);
    QThread* t =
        QThread::create([self, config = config_, url = manifest_url_, version = version_, stopping = stopping_] {
            Outcome out;
            try {
                out = fetch(config, url, version, stopping);
            } catch (const std::exception& e) {
                log_caught("update check: the fetch");
                out.reason = QString::fromLatin1(UNREADABLE);
            }
            // Answered on the GUI thread, to an updater that may be gone by then.
            queue_on(QCoreApplication::instance(), [self, out = std::move(out)] {
                if (!self) return;
                self->busy_ = false;
                switch (out.kind) {
                    case Outcome::Newer:
                        emit self->update_available(out.manifest);
                        break;
                    case Outcome::Same:
                        emit self->no_update();
                        break;
                    case Outcome::Failed:
                        emit self->check_failed(out.reason);
                        break;
                }
            });
        });
    workers::hold(t, THREAD_NAME);
    worker_ = t;
    busy_ = true;
    t->start();
}

}  // namespace orvane::gui::update
