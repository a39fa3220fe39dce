#include "core/credentials.h"

#include <atomic>
#include <exception>
#include <mutex>

#include "core/caught.h"
#include "core/log.h"

namespace orvane {

namespace {

constexpr const char* kWriteFailed = "Could not write the %s to the credential store: %s";
constexpr const char* kReadBackMismatch =
    "The %s read back from the credential store did not match what was written; "
    "treating the credential store as unusable";
constexpr const char* kPoisonRemoved =
    "Removed a %s from the credential store that this program did not write";
constexpr const char* kApiKeyInMemory =
    "Your personal API key is kept in memory for this run only, because this machine's credential "
    "store would not accept it. The AI works until the program closes; the key will be asked for "
    "again after a restart unless the credential store is fixed.";
constexpr const char* kSessionInMemory =
    "Your session token is kept in memory for this run only, because this machine's credential "
    "store would not accept it. Sign-in works until the program closes; you will be asked to sign "
    "in again after a restart unless the credential store is fixed.";

constexpr const char* kLocalClientInMemory =
    "A local client token is kept in memory for this run only, because this machine's credential "
    "store would not accept it. Agent access works until the program closes; that client will "
    "need a new token after a restart unless the credential store is fixed.";

constexpr const char* kPlaintextStays =
    "The %s could not be moved out of config.json because the credential store %s; it stays there "
    "in plain text, and the move is tried again at the next start.";

std::atomic<bool> g_warned_api_key{false};
std::atomic<bool> g_warned_session{false};
std::atomic<bool> g_warned_local_client{false};
std::atomic<bool> g_warned_plaintext{false};

std::mutex g_notice_mu;
KeptInMemoryNotice& notice_slot() {
    static KeptInMemoryNotice slot;
    return slot;
}

os::CredentialStore* store() { return os::platform().credentials; }

// A logging failure never breaks a credential operation.
template <class... A>
void safe_warning(std::string_view pattern, A&&... a) {
    try {
        log::warningf(pattern, std::forward<A>(a)...);
    } catch (...) {
        log_caught("credentials: safe_warning");
    }
}

}  // namespace

CredRead cred_read(std::string_view user, std::string_view service) {
    CredRead r;
    try {
        os::CredentialStore* s = store();
        if (!s) {
            r.error = "no credential store";
            return r;
        }
        os::CredResult got = s->get(std::string(service), std::string(user));
        r.status = got.status;
        r.value = std::move(got.value);
        r.error = std::move(got.error);
    } catch (const std::exception& e) {
        r.status = os::CredStatus::Failed;
        r.value.clear();
        r.error = e.what();
    } catch (...) {
        r.status = os::CredStatus::Failed;
        r.value.clear();
        r.error = caught_kind();
    }
    return r;
}

std::string cred_get(std::string_view user, std::string_view service) {
    CredRead r = cred_read(user, service);
    return r.ok() ? r.value : std::string();
}

bool cred_put(std::string_view user, std::string_view value, std::string_view label,
              std::string_view service) {
    if (value.empty()) return false;
    try {
        os::CredentialStore* s = store();
        if (!s || !s->available()) return false;
        const os::CredResult put = s->put(std::string(service), std::string(user), std::string(value));
        if (!put.ok()) {
            safe_warning(kWriteFailed, std::string(label), put.error.empty() ? "write refused" : put.error);
            return false;
        }
    } catch (const std::exception& e) {
        safe_warning(kWriteFailed, std::string(label), e.what());
        return false;
    } catch (...) {
        safe_warning(kWriteFailed, std::string(label), caught_kind());
        return false;
    }
    const CredRead back = cred_read(user, service);
    if (!back.ok() || back.value != value) {
        safe_warning(kReadBackMismatch, std::string(label));
        return false;
    }
    return true;
}

os::CredResult cred_delete(std::string_view user, std::string_view service) {
    os::CredResult r;
    try {
        os::CredentialStore* s = store();
        if (!s) {
            r.status = os::CredStatus::Unavailable;
            r.error = "no credential store";
            return r;
        }
        return s->remove(std::string(service), std::string(user));
    } catch (const std::exception& e) {
        r.error = e.what();
    } catch (...) {
        r.error = caught_kind();
    }
    r.status = os::CredStatus::Failed;
    return r;
}

void forget_a_poisoned_entry(std::string_view user, std::string_view intended,
                             std::string_view label, std::string_view service) {
    const CredRead r = cred_read(user, service);
    // Only a successful read tells us what is there; an unreadable entry is left.
    if (!r.ok() || r.value.empty() || r.value == intended) return;
    safe_warning(kPoisonRemoved, std::string(label));
    cred_delete(user, service);
}

void warn_kept_in_memory_once(CredentialKind kind) {
    std::atomic<bool>* flag = &g_warned_session;
    const char* text = kSessionInMemory;
    if (kind == CredentialKind::ApiKey) {
        flag = &g_warned_api_key;
        text = kApiKeyInMemory;
    } else if (kind == CredentialKind::LocalClientToken) {
        flag = &g_warned_local_client;
        text = kLocalClientInMemory;
    }
    if (flag->exchange(true)) return;
    safe_warning(text);
    KeptInMemoryNotice notice;
    {
        std::lock_guard lock(g_notice_mu);
        notice = notice_slot();
    }
    if (!notice) return;
    try {
        notice(kind);
    } catch (...) {
        log_caught("credentials: kept-in-memory notice");
    }
}

void set_kept_in_memory_notice(KeptInMemoryNotice notice) {
    std::lock_guard lock(g_notice_mu);
    notice_slot() = std::move(notice);
}

bool kept_in_memory_this_run(CredentialKind kind) {
    switch (kind) {
        case CredentialKind::ApiKey: return g_warned_api_key;
        case CredentialKind::SessionToken: return g_warned_session;
        case CredentialKind::LocalClientToken: return g_warned_local_client;
    }
    return false;
}

void warn_plaintext_stays_once(std::string_view label, bool unreadable) {
    if (g_warned_plaintext.exchange(true)) return;
    safe_warning(kPlaintextStays, std::string(label),
                 unreadable ? "cannot be read" : "would not accept it");
}

void reset_credential_warnings() {
    g_warned_plaintext = false;
    g_warned_api_key = false;
    g_warned_session = false;
    g_warned_local_client = false;
}

}  // namespace orvane
