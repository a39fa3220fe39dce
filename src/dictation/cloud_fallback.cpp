#include "dictation/cloud_fallback.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "core/clock.h"
#include "core/log.h"
#include "core/text.h"
#include "core/worker_threads.h"
#include "dictation/local_model.h"
#include "dictation/speech_engine.h"
#include "dictation/text_contains.h"
#include "dictation/transcribe_client.h"

namespace orvane::dictation {

namespace {

// Kept for the whole process (never destroyed): a warm-up thread may still
// write here while the program ends.
struct Shared {
    std::mutex fallback_mu;
    CloudFallbackState state;
    std::mutex warm_mu;
    std::condition_variable warm_done;
    bool warm_running = false;
};

Shared& shared() {
    static auto* s = new Shared();
    return *s;
}

constexpr char kBillingWarning[] =
    "BILLING: cloud transcribe is out of credits (http=%s, code=%s). Every dictation now falls back to local "
    "Whisper until the transcription provider account is topped up. Users are told the cloud is unreachable, not "
    "why.";

bool deliver(const NoticeSink& sink, const std::string& message) {
    if (!sink) return false;
    try {
        return sink(message, kFallbackNoticeAccent, kFallbackNoticeMs);
    } catch (...) {
        return false;
    }
}

}  // namespace

std::string classify_cloud_failure(const std::string& error_code, int http_status, const std::string& error_message) {
    const std::string code = to_lower_ascii(trim(error_code));
    const std::string message = to_lower_ascii(error_message);
    if (code == kEmptyAudioCode) return "empty_audio";
    if (code == kTooLargeCode) return "too_long";
    if (code == kSignedOutCode) return "signed_out";
    if (code == "rate_limited") return "daily_cap";
    if (http_status == 429) {
        for (const char* word : {"credit", "quota", "billing", "payment"})
            if (contains(message, word)) return CLOUD_FALLBACK_BILLING_REASON;
        return "provider_busy";
    }
    if (contains(message, "timed out") || contains(message, "timeout")) return "timeout";
    if (code == kNetworkCode) return "offline";
    if (code == kNotConfiguredCode) return "not_configured";
    if (http_status >= 500 && http_status <= 599) return "provider_down";
    return "unknown";
}

std::string cloud_fallback_message(const std::string& reason) {
    if (reason == "offline")
        return "The cloud transcriber could not be reached. Your machine looks offline, so this one is being done "
               "here. That takes longer.";
    if (reason == "timeout")
        return "The cloud transcriber did not answer in time, so this one is being done on your machine. That takes "
               "longer.";
    if (reason == "signed_out")
        return "You are signed out, so the cloud transcriber could not be used. This one is being done on your "
               "machine, which takes longer.";
    if (reason == "daily_cap")
        return "You have hit today's cloud transcription cap, so this one is being done on your machine. That takes "
               "longer.";
    if (reason == "too_long")
        return "That recording was too long for the cloud transcriber, so it is being done on your machine. That "
               "takes longer.";
    return "The cloud transcriber could not be reached, so this one is being done on your machine. That takes "
           "longer.";
}

void note_cloud_transcribe_ok() {
    auto& s = shared();
    std::lock_guard lock(s.fallback_mu);
    s.state.consecutive_failures = 0;
    s.state.last_success_at = now();
}

FallbackOutcome note_cloud_transcribe_failed(const std::string& error_code, int http_status,
                                             const std::string& error_message, const ConfigManager* config,
                                             const NoticeSink& notices) {
    FallbackOutcome out;
    out.reason = classify_cloud_failure(error_code, http_status, error_message);
    if (out.reason == "empty_audio") return out;  // the silent class
    const bool billing = out.reason == CLOUD_FALLBACK_BILLING_REASON;
    bool speak = false;
    auto& s = shared();
    {
        std::lock_guard lock(s.fallback_mu);
        auto& st = s.state;
        const double t = now();
        st.consecutive_failures += 1;
        st.last_failure_at = t;
        st.last_reason = out.reason;
        st.last_error_code = error_code;
        st.last_http_status = http_status;
        if (billing) {
            st.billing_hits += 1;
            if (st.billing_first_seen_at == 0.0) st.billing_first_seen_at = t;
            st.billing_last_seen_at = t;
        }
        speak = st.consecutive_failures == 1 && t - st.last_notice_at >= CLOUD_FALLBACK_NOTICE_COOLDOWN_SEC;
        if (speak) {
            st.notices_shown += 1;
            st.last_notice_at = t;
            st.last_notice_reason = out.reason;
        }
        out.streak = st.consecutive_failures;
    }
    if (billing && out.streak == 1)
        log::warningf(kBillingWarning, http_status ? std::to_string(http_status) : std::string("?"),
                      error_code.empty() ? std::string("?") : error_code);
    out.warmed = warm_local_fallback(config);
    if (speak) {
        out.message = cloud_fallback_message(out.reason);
        out.notified = true;
        out.delivered = deliver(notices, out.message);
        if (!out.delivered) {
            // Not on screen: nothing was shown, so no cooldown may hold back
            // the first failure of the next run.
            std::lock_guard lock(s.fallback_mu);
            s.state.notices_shown -= 1;
            s.state.last_notice_at = 0.0;
            s.state.last_notice_reason.clear();
        }
    }
    return out;
}

bool warm_local_fallback(const ConfigManager* config) {
    if (!local_engine_available()) return false;
    if (local_model_is_loaded(config)) return false;
    const std::string name = resolve_whisper_model_name(config);
    auto& s = shared();
    {
        std::lock_guard lock(s.warm_mu);
        if (s.warm_running) return false;
        s.warm_running = true;
    }
    {
        std::lock_guard lock(s.fallback_mu);
        s.state.warms_started += 1;
    }
    try {
        workers::start("whisper-warm", [name] {
            const double started = monotonic_now();
            prewarm_model(name);
            const double took = monotonic_now() - started;
            auto& sh = shared();
            {
                std::lock_guard lock(sh.fallback_mu);
                sh.state.last_warm_at = now();
                sh.state.last_warm_secs = took;
            }
            char secs[32];
            std::snprintf(secs, sizeof secs, "%.1f", took);
            log::infof("Local transcribe fallback warmed in %.1fs (model=%s)", secs, name);
            std::lock_guard lock(sh.warm_mu);
            sh.warm_running = false;
            sh.warm_done.notify_all();
        });
    } catch (...) {
        std::lock_guard lock(s.warm_mu);
        s.warm_running = false;
        return false;
    }
    return true;
}

void wait_for_fallback_warm() {
    auto& s = shared();
    std::unique_lock lock(s.warm_mu);
    s.warm_done.wait(lock, [&] { return !s.warm_running; });
}

CloudFallbackState cloud_fallback_state() {
    std::lock_guard lock(shared().fallback_mu);
    return shared().state;
}

void reset_cloud_fallback_state() {
    std::lock_guard lock(shared().fallback_mu);
    shared().state = CloudFallbackState{};
}

}  // namespace orvane::dictation
