#include "dictation/transcribe_client.h"

#include <QString>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "core/auth_client.h"
#include "core/clock.h"
#include "core/http_client.h"
#include "core/json.h"
#include "core/log.h"
#include "core/text.h"

namespace orvane::dictation {

namespace {

// The kept connection and the warm verdict, one of each per process.
struct ConnectionState {
    std::mutex mu;
    std::string key;
    std::unique_ptr<http::KeptConnection> kept;
    double idle_since = 0.0;  // monotonic
    std::optional<bool> warm_ok;
    double warm_at = 0.0;  // monotonic
    std::string warm_key;
    double warm_secs = 0.0;
    std::string ca_file;
};

// Never destroyed: the warm-up and the requests run on threads of their
// own, which may still be there when the process ends.
ConnectionState& state() {
    static auto* s = new ConnectionState;
    return *s;
}

struct Borrowed {
    std::unique_ptr<http::KeptConnection> conn;
    bool reused = false;
};

// Takes the kept connection when it is for `key` and was idle at most
// KEEPALIVE_MAX_IDLE_S; otherwise drops it and makes a new one.
Borrowed borrow(const std::string& key) {
    std::unique_ptr<http::KeptConnection> stale;
    Borrowed b;
    {
        auto& s = state();
        std::lock_guard lock(s.mu);
        if (s.kept && s.key == key && monotonic_now() - s.idle_since <= KEEPALIVE_MAX_IDLE_S) {
            b.conn = std::move(s.kept);
            b.reused = true;
        } else {
            stale = std::move(s.kept);
            http::Options o;
            o.ca_file = s.ca_file;
            b.conn = std::make_unique<http::KeptConnection>(o);
        }
        s.kept.reset();
        s.key.clear();
    }
    return b;  // `stale` closes here, outside the lock
}

void give_back(const std::string& key, std::unique_ptr<http::KeptConnection> conn) {
    std::unique_ptr<http::KeptConnection> other;
    {
        auto& s = state();
        std::lock_guard lock(s.mu);
        other = std::move(s.kept);
        s.kept = std::move(conn);
        s.key = key;
        s.idle_since = monotonic_now();
    }
}

int to_ms(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return 1;
    return static_cast<int>(std::min(seconds * 1000.0, 86400000.0));
}

// The first `n` characters (code points) of UTF-8 text; broken sequences
// read as replacement characters.
std::string first_chars(const std::string& text, int n) {
    const QList<uint> points = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4();
    const auto count = std::min<qsizetype>(points.size(), n);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), count).toStdString();
}

// Python's repr of a bytes value, for the upload's log line.
std::string bytes_repr(std::string_view b) {
    static const char* hex = "0123456789abcdef";
    std::string out = "b'";
    for (unsigned char c : b) {
        if (c == '\\' || c == '\'') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c >= 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "'";
}

TranscribeResult failure(const char* code, std::string message, int status = 0) {
    TranscribeResult r;
    r.error_code = code;
    r.error_message = std::move(message);
    r.http_status = status;
    return r;
}

void put_le(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// Reads an answer that arrived.
TranscribeResult read_answer(const http::Response& r) {
    if (r.status == 200) {
        json data;
        try {
            data = json::parse(r.body);
        } catch (const std::exception& e) {
            return failure(kBadResponseCode, first_chars(e.what(), 200), 200);
        }
        if (!data.is_object()) return failure(kBadResponseCode, "the answer is not a JSON object", 200);
        TranscribeResult ok;
        ok.ok = true;
        ok.http_status = 200;
        if (auto it = data.find("text"); it != data.end() && it->is_string()) ok.text = trim(it->get<std::string>());
        return ok;
    }
    const std::string fallback_code = "http_" + std::to_string(r.status);
    const std::string head = first_chars(r.body, 300);
    const json data = parse_or_discarded(QString::fromUtf8(r.body.data(), static_cast<qsizetype>(r.body.size())).toStdString());
    if (data.is_object()) {
        if (auto err = data.find("error"); err != data.end() && err->is_object()) {
            std::string code = fallback_code;
            std::string message = head;
            if (auto c = err->find("code"); c != err->end() && c->is_string() && !c->get<std::string>().empty())
                code = c->get<std::string>();
            if (auto m = err->find("message"); m != err->end() && m->is_string() && !m->get<std::string>().empty())
                message = m->get<std::string>();
            return failure(code.c_str(), message, r.status);
        }
    }
    return failure(fallback_code.c_str(), head, r.status);
}

}  // namespace

Endpoint endpoint_of(const std::string& backend_url) {
    Endpoint e;
    const QUrl url(QString::fromStdString(trim(backend_url)), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return e;
    e.scheme = url.scheme().toLower().toStdString();
    if (e.scheme.empty()) e.scheme = "https";
    e.host = url.host().toStdString();
    e.port = url.port(e.scheme == "https" ? 443 : 80);
    if (e.port <= 0 || e.port > 65535) return Endpoint{};
    std::string path = url.path(QUrl::FullyEncoded).toStdString();
    while (!path.empty() && path.back() == '/') path.pop_back();
    e.path = path + kRoute;
    e.key = e.scheme + "://" + e.host + ":" + std::to_string(e.port);
    const std::string host_part = e.host.find(':') != std::string::npos ? "[" + e.host + "]" : e.host;
    e.url = e.scheme + "://" + host_part + ":" + std::to_string(e.port) + e.path;
    e.plain_remote = e.scheme != "https" && !auth::is_loopback_host(e.host);
    if (e.scheme != "https" && e.scheme != "http") e.plain_remote = true;
    return e;
}

double suggested_timeout(double audio_seconds) {
    const double s = std::isfinite(audio_seconds) ? audio_seconds : 0.0;
    return std::max(10.0, std::min(30.0, 6.0 + s));
}

std::vector<std::int16_t> normalise_level(const std::vector<std::int16_t>& audio) {
    int peak = 0;
    for (std::int16_t v : audio) peak = std::max(peak, std::abs(static_cast<int>(v)));
    if (audio.empty() || peak == 0 || peak >= TARGET_PEAK) return audio;
    const double gain = std::min(static_cast<double>(TARGET_PEAK) / peak, MAX_GAIN);
    if (gain <= 1.05) return audio;
    std::vector<std::int16_t> out(audio.size());
    for (std::size_t i = 0; i < audio.size(); ++i) {
        const double v = std::clamp(audio[i] * gain, -32768.0, 32767.0);
        out[i] = static_cast<std::int16_t>(v);
    }
    return out;
}

std::string wav_bytes(const std::vector<std::int16_t>& audio) {
    const std::uint32_t data_bytes = static_cast<std::uint32_t>(audio.size() * 2);
    std::string w;
    w.reserve(44 + data_bytes);
    w += "RIFF";
    put_le(w, 36 + data_bytes, 4);
    w += "WAVE";
    w += "fmt ";
    put_le(w, 16, 4);     // the format chunk's size
    put_le(w, 1, 2);      // PCM
    put_le(w, 1, 2);      // one channel
    put_le(w, 16000, 4);  // samples a second
    put_le(w, 32000, 4);  // bytes a second
    put_le(w, 2, 2);      // bytes a frame
    put_le(w, 16, 2);     // bits a sample
    w += "data";
    put_le(w, data_bytes, 4);
    for (std::int16_t v : audio) put_le(w, static_cast<std::uint16_t>(v), 2);
    return w;
}

std::string new_boundary() {
    return "----zuveve-" + QUuid::createUuid().toString(QUuid::Id128).toLower().toStdString();
}

std::string multipart_body(const std::string& boundary, const std::string& wav, const std::string& language,
                           const std::string& prompt) {
    const std::string crlf = "\r\n";
    std::string b;
    b.reserve(wav.size() + 512 + prompt.size());
    b += "--" + boundary + crlf;
    b += "Content-Disposition: form-data; name=\"audio\"; filename=\"audio.wav\"" + crlf;
    b += "Content-Type: audio/wav" + crlf;
    b += crlf;
    b += wav + crlf;
    b += "--" + boundary + crlf;
    b += "Content-Disposition: form-data; name=\"language\"" + crlf;
    b += crlf;
    b += language + crlf;
    const std::string p = trim(prompt);
    if (!p.empty()) {
        b += "--" + boundary + crlf;
        b += "Content-Disposition: form-data; name=\"prompt\"" + crlf;
        b += crlf;
        b += p + crlf;
    }
    b += "--" + boundary + "--" + crlf;
    return b;
}

bool warm_connection(const std::string& backend_url, double timeout) {
    const Endpoint e = endpoint_of(backend_url);
    if (e.host.empty() || e.plain_remote) return false;
    const double started = monotonic_now();
    Borrowed b = borrow(e.key);
    bool ok = b.reused;
    if (!ok) {
        ok = b.conn->open(e.url, to_ms(timeout));
        if (!ok) log::info("Cloud transcribe warm-up: the connection would not open");
    }
    if (ok)
        give_back(e.key, std::move(b.conn));
    else
        b.conn.reset();
    auto& s = state();
    std::lock_guard lock(s.mu);
    s.warm_ok = ok;
    s.warm_at = monotonic_now();
    s.warm_key = e.key;
    s.warm_secs = s.warm_at - started;
    return ok;
}

bool recent_warm_failed(const std::string& backend_url, double max_age_s) {
    std::string key;
    if (!trim(backend_url).empty()) key = endpoint_of(backend_url).key;
    auto& s = state();
    std::lock_guard lock(s.mu);
    if (!s.warm_ok.has_value() || *s.warm_ok) return false;
    if (monotonic_now() - s.warm_at > max_age_s) return false;
    return key.empty() ? trim(backend_url).empty() : key == s.warm_key;
}

void close_connection() {
    std::unique_ptr<http::KeptConnection> kept;
    auto& s = state();
    std::lock_guard lock(s.mu);
    kept = std::move(s.kept);
    s.key.clear();
}

void set_trusted_authorities(const std::string& ca_file) {
    auto& s = state();
    std::lock_guard lock(s.mu);
    s.ca_file = ca_file;
}

TranscribeResult transcribe_audio_cloud(const std::string& backend_url, const std::string& token,
                                        const std::vector<std::int16_t>& audio, const std::string& language,
                                        const std::string& prompt, double timeout) {
    try {
        if (trim(token).empty()) return failure(kSignedOutCode, kSignedOutMessage);
        if (audio.empty()) return failure(kEmptyAudioCode, kEmptyAudioMessage);
        const std::string wav = wav_bytes(normalise_level(audio));
        if (wav.size() > MAX_UPLOAD_BYTES) return failure(kTooLargeCode, kTooLargeMessage);
        log::infof("Cloud upload: wav_bytes=%d magic=%r tail=%r", wav.size(), bytes_repr(std::string_view(wav).substr(0, 12)),
                   bytes_repr(std::string_view(wav).substr(wav.size() - std::min<std::size_t>(8, wav.size()))));
        const std::string boundary = new_boundary();
        const std::string body = multipart_body(boundary, wav, language, prompt);
        const Endpoint e = endpoint_of(backend_url);
        if (e.host.empty()) return failure(kNotConfiguredCode, kNoBackendMessage);
        if (e.plain_remote) return failure(kNotConfiguredCode, kPlainRemoteMessage);

        http::Request req;
        req.method = "POST";
        req.url = e.url;
        req.headers = {
            {"Accept", ""},  // curl's own "Accept: */*" is left out
            {"Accept-Encoding", "identity"},
            {"content-type", "multipart/form-data; boundary=" + boundary},
            {"content-length", std::to_string(body.size())},
            {"x-zuveve-token", token},
            {"User-Agent", kUserAgent},
            {"connection", "keep-alive"},
        };
        req.body = body;

        http::Response last;
        for (int attempt = 0; attempt < 2; ++attempt) {
            Borrowed b = borrow(e.key);
            last = b.conn->send(req, to_ms(timeout));
            if (last.failure == http::Failure::None) {
                if (to_lower_ascii(last.header("connection")) == "close")
                    b.conn.reset();
                else
                    give_back(e.key, std::move(b.conn));
                return read_answer(last);
            }
            b.conn.reset();
            if (!(b.reused && attempt == 0)) break;
        }
        const bool network = last.failure == http::Failure::Connect || last.failure == http::Failure::Timeout ||
                             (last.failure == http::Failure::Transfer && !last.malformed);
        return failure(network ? kNetworkCode : kUnknownCode, first_chars(last.error, 300));
    } catch (const std::exception& ex) {
        return failure(kUnknownCode, first_chars(ex.what(), 300));
    } catch (...) {
        return failure(kUnknownCode, "unknown failure");
    }
}

}  // namespace orvane::dictation
