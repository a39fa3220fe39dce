// How the cloud transcriber has been behaving, and when the person is told
// that a dictation went to the local model: once per run of failures (a run
// ends only with a cloud success) and at most once every 30 minutes.  A
// failure also starts loading the local model in the background.
#pragma once

#include <functional>
#include <string>

namespace orvane {
class ConfigManager;
}

namespace orvane::dictation {

inline constexpr double CLOUD_FALLBACK_NOTICE_COOLDOWN_SEC = 1800.0;
inline constexpr char CLOUD_FALLBACK_BILLING_REASON[] = "no_credits";
inline constexpr char kFallbackNoticeAccent[] = "#F2C230";
inline constexpr int kFallbackNoticeMs = 9000;

// Times are epoch seconds (0.0: never) except last_warm_secs, a span.
struct CloudFallbackState {
    int consecutive_failures = 0;
    double last_success_at = 0.0;
    double last_failure_at = 0.0;
    std::string last_reason;
    std::string last_error_code;
    int last_http_status = 0;
    int notices_shown = 0;
    double last_notice_at = 0.0;
    std::string last_notice_reason;
    int billing_hits = 0;
    double billing_first_seen_at = 0.0;
    double billing_last_seen_at = 0.0;
    int warms_started = 0;
    double last_warm_at = 0.0;
    double last_warm_secs = 0.0;
};

struct FallbackOutcome {
    std::string reason;  // the failure class
    bool notified = false;   // the rule decided to speak
    bool delivered = false;  // the notice could be posted
    bool warmed = false;     // a local warm-up was started
    std::string message;     // the sentence, empty when not speaking
    int streak = 0;          // after this failure; 0 for a silent class
};

// Puts a notice on screen (the top-of-screen capsule, on the GUI thread)
// and answers whether it could be posted.  The program lends one to every
// recording (`SpeechServices::notices`); without one nothing can be shown.
using NoticeSink = std::function<bool(const std::string& message, const std::string& accent, int duration_ms)>;

// The failure class of a cloud failure: empty_audio, too_long, signed_out,
// daily_cap, no_credits, provider_busy, timeout, offline, not_configured,
// provider_down or unknown.
std::string classify_cloud_failure(const std::string& error_code, int http_status, const std::string& error_message);
// The sentence the person reads for a class.
std::string cloud_fallback_message(const std::string& reason);

void note_cloud_transcribe_ok();
// The notice, when the rule speaks, goes to `notices`.
FallbackOutcome note_cloud_transcribe_failed(const std::string& error_code, int http_status,
                                             const std::string& error_message, const ConfigManager* config,
                                             const NoticeSink& notices);

// Starts loading the configured local model on its own thread; true when
// this call started one (never two at once, never when it is loaded or
// there is no local engine).
bool warm_local_fallback(const ConfigManager* config);
// Waits until a warm-up started here has finished (tests).
void wait_for_fallback_warm();

CloudFallbackState cloud_fallback_state();
void reset_cloud_fallback_state();

}  // namespace orvane::dictation
