#include "ai/local/model_download.h"

#include <QCryptographicHash>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "ai/local/utf8_path.h"
#include "core/http_client.h"
#include "core/log.h"
#include "core/text.h"

namespace orvane::ai::local {

namespace fs = std::filesystem;

namespace {

bool loopback_http(const std::string& url) {
    const QUrl u(QString::fromStdString(url));
    const QString host = u.host();
    return u.scheme() == QLatin1String("http") &&
           (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1"));
}

bool is_hex64(const std::string& s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// The hub names a stored file's SHA-256 in its linked ETag: "<hex>", maybe
// weak (W/"<hex>").  Anything else announces no hash.
std::string announced_sha256(const http::Response& head) {
    std::string tag = head.header("x-linked-etag");
    if (tag.empty())
        for (const auto& [name, value] : head.earlier_headers)
            if (name == "x-linked-etag") tag = value;
    if (tag.rfind("W/", 0) == 0) tag = tag.substr(2);
    if (tag.size() >= 2 && tag.front() == '"' && tag.back() == '"') tag = tag.substr(1, tag.size() - 2);
    tag = to_lower_ascii(tag);
    return is_hex64(tag) ? tag : std::string();
}

std::uint64_t whole_number(const std::string& text) {
    if (text.empty()) return 0;
    std::uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n;
}

void drop(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

}  // namespace

DownloadWorker::DownloadWorker(ModelEntry entry, Options options, QObject* parent)
    : QObject(parent), entry_(std::move(entry)), options_(std::move(options)) {}

void DownloadWorker::run() {
    struct File {
        std::string name, dest, label, sha;
    };
    std::vector<File> files{{entry_.gguf_filename, entry_.gguf_path(), "weights", entry_.gguf_sha256}};
    if (entry_.mmproj_filename)
        files.push_back({*entry_.mmproj_filename, entry_.mmproj_path().value_or(std::string()), "vision projector",
                         entry_.mmproj_sha256});
    try {
        for (const auto& f : files) {
            if (f.dest.empty()) throw std::runtime_error(f.name + " is not a model file name this program accepts");
            if (fetch(f.name, f.dest, f.label, f.sha) == Outcome::Canceled) {
                emit finished(false, QStringLiteral("Canceled."));
                return;
            }
            emit file_done(QString::fromStdString(f.name));
        }
    } catch (const std::exception& e) {
        log::warningf("Model download failed: %s", e.what());
        emit finished(false, QStringLiteral("Download failed: ") + QString::fromStdString(e.what()));
        return;
    }
    emit finished(true, QStringLiteral("Download complete."));
}

DownloadWorker::Outcome DownloadWorker::fetch(const std::string& file, const std::string& dest,
                                              const std::string& label, const std::string& pinned_sha256) {
    const fs::path target = to_path(dest);
    const fs::path part = to_path(dest + ".part");
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) throw std::runtime_error("cannot create " + target.parent_path().string() + ": " + ec.message());
    // Every download starts from the first byte.
    drop(part);

    const std::string url = hf_download_url(entry_.hf_repo, file, options_.base_url);
    const bool plain = options_.allow_loopback_http && loopback_http(url);
    if (!plain && url.rfind("https://", 0) != 0) throw std::runtime_error("downloads are made over https only");

    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + part.string());

    http::Options o;
    o.connect_timeout_ms = options_.connect_timeout_ms;
    o.total_timeout_ms = 0;  // a large model takes as long as it takes; a stall is caught below
    o.stall_timeout_s = options_.stall_timeout_s;
    o.max_retries = 0;
    o.follow_redirects = true;
    o.max_redirects = options_.max_redirects;
    o.plain_http_redirects = plain;

    QCryptographicHash sha(QCryptographicHash::Sha256);
    std::string pending;  // bytes waiting to make up a whole chunk
    pending.reserve(DOWNLOAD_CHUNK);
    std::uint64_t total = 0, done = 0;
    std::string announced;
    std::string problem;  // a reason found while the body streams
    char magic[4] = {0, 0, 0, 0};
    std::uint64_t magic_seen = 0;
    const QString qlabel = QString::fromStdString(label);

    auto write_pending = [&]() -> bool {
        if (pending.empty()) return true;
        out.write(pending.data(), static_cast<std::streamsize>(pending.size()));
        if (!out) {
            problem = "cannot write " + part.string() + " (is the disk full?)";
            return false;
        }
        sha.addData(QByteArrayView(pending.data(), static_cast<qsizetype>(pending.size())));
        done += pending.size();
        pending.clear();
        emit progress(static_cast<qint64>(done), static_cast<qint64>(total), qlabel);
        return true;
    };

    http::Request req;
    req.method = "GET";
    req.url = url;
    req.headers = {{"User-Agent", "Orvane-Installer/1"}};
    req.keep_going = [this] { return !cancel_requested(); };
    req.on_start = [&](const http::Response& head) {
        total = whole_number(head.header("content-length"));
        announced = announced_sha256(head);
    };
    req.on_body = [&](std::string_view chunk) {
        if (cancel_requested()) return false;
        for (std::size_t i = 0; i < chunk.size() && magic_seen < 4; ++i) magic[magic_seen++] = chunk[i];
        if (magic_seen == 4 && std::string_view(magic, 4) != "GGUF") {
            problem = "the server sent something that is not a GGUF model file";
            return false;
        }
        while (!chunk.empty()) {
            const std::size_t take = std::min(chunk.size(), static_cast<std::size_t>(DOWNLOAD_CHUNK) - pending.size());
            pending.append(chunk.substr(0, take));
            chunk.remove_prefix(take);
            if (pending.size() == static_cast<std::size_t>(DOWNLOAD_CHUNK) && !write_pending()) return false;
        }
        return true;
    };

    const http::Response r = http::HttpClient(o).send(req);
    auto fail = [&](const std::string& why) -> Outcome {
        out.close();
        drop(part);
        throw std::runtime_error(why);
    };
    if (cancel_requested()) {
        out.close();
        drop(part);
        return Outcome::Canceled;
    }
    if (!problem.empty()) return fail(problem);
    if (r.failure != http::Failure::None) return fail(r.error.empty() ? "the connection failed" : r.error);
    if (r.status < 200 || r.status >= 300) return fail("HTTP " + std::to_string(r.status));
    if (!write_pending()) return fail(problem);
    out.close();
    if (!out) return fail("cannot write " + part.string());
    if (total > 0 && done != total)
        return fail("the server ended the file early (" + std::to_string(done) + " of " + std::to_string(total) +
                    " bytes)");
    if (magic_seen < 4) return fail("the server sent something that is not a GGUF model file");
    const std::string got = sha.result().toHex().toStdString();
    const std::string want = !pinned_sha256.empty() ? to_lower_ascii(pinned_sha256) : announced;
    if (!want.empty() && got != want) return fail("the file's SHA-256 does not match (" + got + ")");
    fs::rename(part, target, ec);
    if (ec) return fail("cannot put " + file + " in place: " + ec.message());
    return Outcome::Done;
}

}  // namespace orvane::ai::local
