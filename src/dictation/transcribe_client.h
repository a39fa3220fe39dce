// The cloud transcriber: one finished recording goes to the backend's
// "/v1/transcribe" route and comes back as text or a coded failure.
// Blocking, for the speech worker's threads.  One connection to the backend
// is kept open between dictations, and `warm_connection` opens it while the
// person is still speaking; a warm-up that failed a moment ago lets the
// caller go straight to the local model (`recent_warm_failed`).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::dictation {

struct TranscribeResult {
    bool ok = false;
    std::string text;           // the transcript, trimmed
    std::string error_code;     // see the codes below; the backend's own pass through
    std::string error_message;  // for the log and the failure classes
    int http_status = 0;        // when an answer arrived
};

// Codes this client gives itself.  The signed-out code is also the one the
// backend answers for a missing or refused token.
inline constexpr char kSignedOutCode[] = "signed_out";
inline constexpr char kEmptyAudioCode[] = "empty_audio";
inline constexpr char kTooLargeCode[] = "too_large";
inline constexpr char kNotConfiguredCode[] = "not_configured";
inline constexpr char kNetworkCode[] = "network";
inline constexpr char kUnknownCode[] = "unknown";
inline constexpr char kBadResponseCode[] = "bad_response";

inline constexpr char kSignedOutMessage[] = "Sign in to use cloud transcription.";
inline constexpr char kEmptyAudioMessage[] = "No audio captured.";
inline constexpr char kTooLargeMessage[] = "Recording too long for cloud transcribe.";
inline constexpr char kNoBackendMessage[] = "No backend URL.";
// A plain-http address that is not this machine: the token and the voice
// would cross the network readable by anyone on the way.
inline constexpr char kPlainRemoteMessage[] = "The backend URL must use https.";

inline constexpr std::size_t MAX_UPLOAD_BYTES = 5242880;  // 5 MiB of WAV, about 163.8 s
inline constexpr double KEEPALIVE_MAX_IDLE_S = 90.0;
inline constexpr double WARM_VERDICT_MAX_AGE_S = 45.0;
inline constexpr double WARM_TIMEOUT_S = 5.0;
inline constexpr double DEFAULT_TIMEOUT_S = 15.0;
inline constexpr int TARGET_PEAK = 22936;  // 70 % of full scale
inline constexpr double MAX_GAIN = 8.0;
inline constexpr char kUserAgent[] = "Orvane/1";
inline constexpr char kRoute[] = "/v1/transcribe";

// Sends one recording (16-bit mono samples at 16 kHz).  Never throws.
TranscribeResult transcribe_audio_cloud(const std::string& backend_url, const std::string& token,
                                        const std::vector<std::int16_t>& audio, const std::string& language = "en",
                                        const std::string& prompt = {}, double timeout = DEFAULT_TIMEOUT_S);

// Opens (or keeps) the connection to the backend; true when one is open.
bool warm_connection(const std::string& backend_url, double timeout = WARM_TIMEOUT_S);

// True when the last warm-up failed at most `max_age_s` ago (for that
// address when one is given).
bool recent_warm_failed(const std::string& backend_url = {}, double max_age_s = WARM_VERDICT_MAX_AGE_S);

// The request timeout for a clip: 10 to 30 s, 6 s more than the clip.
double suggested_timeout(double audio_seconds);

// Drops the kept connection (and the warm verdict stays as it is).
void close_connection();

// ---- the pieces of an upload, for tests and the developer tools

// Raises quiet audio toward TARGET_PEAK, at most MAX_GAIN times.
std::vector<std::int16_t> normalise_level(const std::vector<std::int16_t>& audio);
// A 44-byte-header PCM WAV file: mono, 16 bit, 16000 Hz.
std::string wav_bytes(const std::vector<std::int16_t>& audio);
// The multipart body: the audio part, the language part and, when the
// trimmed prompt is not empty, the prompt part.
std::string multipart_body(const std::string& boundary, const std::string& wav, const std::string& language,
                           const std::string& prompt);
// "----zuveve-" and 32 hexadecimal digits of a fresh random UUID.
std::string new_boundary();

// Where an address sends its uploads.
struct Endpoint {
    std::string scheme, host;
    int port = 0;
    std::string path;  // the address's path without trailing "/", then the route
    std::string key;   // scheme "://" host ":" port
    std::string url;   // what the request goes to
    bool plain_remote = false;  // plain http to a host that is not this machine
};
// Nothing (an empty host) when the address names no host or cannot be read.
Endpoint endpoint_of(const std::string& backend_url);

// Trusts this file of certificate authorities in place of the system's
// store for every later connection (empty: the system's again).  Tests.
void set_trusted_authorities(const std::string& ca_file);

}  // namespace orvane::dictation
