#include "core/credentials.h"

#include <atomic>
#include <exception>
#include <memory>
#include <map>
#include <mutex>
#include <set>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"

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

namespace {

constexpr char kWaiting[] = "waiting for the keyring";
constexpr char kClosing[] = "the program is closing";
constexpr char kWriteOnGui[] =
    "credential store: a write that waits for its answer was asked on the GUI thread; it goes on in the background";

std::shared_ptr<CredentialWorker> worker() { return CredentialWorker::current(); }

// The store's own calls, where they may wait: without the service, or on
// its worker.  What they learn goes into the mirror.
CredRead read_now(const std::string& user, const std::string& service) {
    const std::shared_ptr<CredentialWorker> w = worker();
    const std::uint64_t generation = w ? w->generation(service, user) : 0;
    CredRead r;
    os::CredResult got;
    try {
        os::CredentialStore* s = store();
        if (!s) {
            got.status = os::CredStatus::Unavailable;
            got.error = "no credential store";
        } else {
            got = s->get(service, user);
        }
    } catch (const std::exception& e) {
        got = {};
        got.status = os::CredStatus::Failed;
        got.error = e.what();
    } catch (...) {
        got = {};
        got.status = os::CredStatus::Failed;
        got.error = caught_kind();
    }
    if (w) {
        w->note_outcome(got.status);
        w->learn(service, user, generation, got);
    }
    r.status = got.status;
    r.value = std::move(got.value);
    r.error = std::move(got.error);
    return r;
}

// `generation`: the mirror's, as it stood when the write was asked.
bool put_now(const std::string& user, const std::string& value, const std::string& label, const std::string& service,
             std::uint64_t generation) {
    const std::shared_ptr<CredentialWorker> w = worker();
    const auto outcome = [&](os::CredStatus status) {
        if (w) w->note_outcome(status);
    };
    try {
        os::CredentialStore* s = store();
        if (!s || !s->available()) {
            outcome(os::CredStatus::Unavailable);
            return false;
        }
        const os::CredResult put = s->put(service, user, value);
        outcome(put.status);
        if (!put.ok()) {
            safe_warning(kWriteFailed, label, put.error.empty() ? "write refused" : put.error);
            return false;
        }
    } catch (const std::exception& e) {
        safe_warning(kWriteFailed, label, e.what());
        return false;
    } catch (...) {
        safe_warning(kWriteFailed, label, caught_kind());
        return false;
    }
    os::CredResult back;
    try {
        back = store()->get(service, user);
    } catch (...) {
        back = {};
        back.error = caught_kind();
    }
    outcome(back.status);
    if (w) w->learn(service, user, generation, back);
    if (!back.ok() || back.value != value) {
        safe_warning(kReadBackMismatch, label);
        return false;
    }
    return true;
}

os::CredResult delete_now(const std::string& user, const std::string& service, std::uint64_t generation) {
    const std::shared_ptr<CredentialWorker> w = worker();
    os::CredResult r;
    try {
        os::CredentialStore* s = store();
        if (!s) {
            r.status = os::CredStatus::Unavailable;
            r.error = "no credential store";
        } else {
            r = s->remove(service, user);
        }
    } catch (const std::exception& e) {
        r = {};
        r.status = os::CredStatus::Failed;
        r.error = e.what();
    } catch (...) {
        r = {};
        r.status = os::CredStatus::Failed;
        r.error = caught_kind();
    }
    if (w) {
        w->note_outcome(r.status);
        // Gone, or never there: either way no value is left.
        if (r.ok() || r.status == os::CredStatus::NotFound) {
            os::CredResult gone;
            gone.status = os::CredStatus::NotFound;
            w->learn(service, user, generation, gone);
        }
    }
    return r;
}

// Where a call may wait on the store right here.
bool may_wait_here(const std::shared_ptr<CredentialWorker>& w) { return !w || w->on_worker(); }

}  // namespace

CredRead cred_read(std::string_view user, std::string_view service) {
    const std::string u(user), s(service);
    const std::shared_ptr<CredentialWorker> w = worker();
    if (may_wait_here(w)) return read_now(u, s);
    CredRead r;
    if (CredentialService::on_gui_thread()) {
        const MirrorRead m = w->mirrored(s, u);
        switch (m.known) {
            case MirrorRead::Known::Value:
                r.status = os::CredStatus::Ok;
                r.value = m.value;
                break;
            case MirrorRead::Known::Absent: r.status = os::CredStatus::NotFound; break;
            case MirrorRead::Known::Failed:
                r.status = m.status;
                r.error = m.error;
                break;
            case MirrorRead::Known::Waiting:
                r.status = os::CredStatus::Failed;
                r.error = kWaiting;
                r.waiting = true;
                break;
        }
        return r;
    }
    if (!w->run_and_wait([&] { r = read_now(u, s); })) {
        r = {};
        r.status = os::CredStatus::Failed;
        r.error = kClosing;
    }
    return r;
}

std::string cred_get(std::string_view user, std::string_view service) {
    CredRead r = cred_read(user, service);
    return r.ok() ? r.value : std::string();
}

CredWrite cred_write(std::string_view user, std::string_view value, std::string_view label, std::string_view service,
                     CredWritten done) {
    const auto tell = [&done](bool stored) {
        if (!done) return;
        try {
            done(stored);
        } catch (...) {
            log_caught("credentials: after a write");
        }
    };
    if (value.empty()) {
        tell(false);
        return CredWrite::Refused;
    }
    const std::string u(user), v(value), l(label), s(service);
    const std::shared_ptr<CredentialWorker> w = worker();
    if (may_wait_here(w)) {
        const bool stored = put_now(u, v, l, s, w ? w->generation(s, u) : 0);
        tell(stored);
        return stored ? CredWrite::Stored : CredWrite::Refused;
    }
    if (CredentialService::on_gui_thread()) {
        const std::uint64_t generation = w->change(s, u, v);
        w->begin_write(s, u);
        w->post([u, v, l, s, generation, done = std::move(done)] {
            const bool stored = put_now(u, v, l, s, generation);
            if (const std::shared_ptr<CredentialWorker> now = worker()) now->end_write(s, u);
            if (!done) return;
            try {
                done(stored);
            } catch (...) {
                log_caught("credentials: after a write");
            }
        });
        return CredWrite::Pending;
    }
    bool stored = false;
    if (!w->run_and_wait([&] { stored = put_now(u, v, l, s, w->generation(s, u)); })) stored = false;
    tell(stored);
    return stored ? CredWrite::Stored : CredWrite::Refused;
}

bool cred_put(std::string_view user, std::string_view value, std::string_view label, std::string_view service) {
    const std::shared_ptr<CredentialWorker> w = worker();
    if (!may_wait_here(w) && CredentialService::on_gui_thread()) safe_warning(kWriteOnGui);
    return cred_write(user, value, label, service) == CredWrite::Stored;
}

bool cred_writing(std::string_view user, std::string_view service) {
    const std::shared_ptr<CredentialWorker> w = worker();
    return w && w->writing(std::string(service), std::string(user));
}

void cred_in_background(std::function<void()> job) {
    const std::shared_ptr<CredentialWorker> w = worker();
    if (may_wait_here(w)) {
        try {
            job();
        } catch (...) {
            log_caught("credentials: a background job");
        }
        return;
    }
    w->post(std::move(job));
}

bool cred_may_wait_here() {
    const std::shared_ptr<CredentialWorker> w = worker();
    return may_wait_here(w) || !CredentialService::on_gui_thread();
}

KeyringState keyring_answer() {
    if (const std::shared_ptr<CredentialWorker> w = worker()) return w->last_answer();
    // Without the service the store is asked where it is asked.
    try {
        os::CredentialStore* s = store();
        return s && s->available() ? KeyringState::Unknown : KeyringState::Absent;
    } catch (...) {
        return KeyringState::Unknown;
    }
}

KeyringState keyring_state() {
    const std::shared_ptr<CredentialWorker> w = worker();
    return w ? w->state() : KeyringState::Unknown;
}

os::CredResult cred_delete(std::string_view user, std::string_view service) {
    const std::string u(user), s(service);
    const std::shared_ptr<CredentialWorker> w = worker();
    if (may_wait_here(w)) return delete_now(u, s, w ? w->generation(s, u) : 0);
    if (CredentialService::on_gui_thread()) {
        const std::uint64_t generation = w->change(s, u, std::nullopt);
        w->post([u, s, generation] { delete_now(u, s, generation); });
        os::CredResult r;
        r.status = os::CredStatus::Ok;
        return r;
    }
    os::CredResult r;
    if (!w->run_and_wait([&] { r = delete_now(u, s, w->generation(s, u)); })) {
        r = {};
        r.status = os::CredStatus::Failed;
        r.error = kClosing;
    }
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

namespace {

std::mutex g_lost_mu;
// Per configuration file: the names listed when this run first looked.
std::map<std::string, std::set<std::string, std::less<>>, std::less<>>& lost_at_start() {
    static std::map<std::string, std::set<std::string, std::less<>>, std::less<>> lists;
    return lists;
}

std::set<std::string, std::less<>>& lost_list(const ConfigManager& config) {
    auto& lists = lost_at_start();
    auto it = lists.find(config.path());
    if (it != lists.end()) return it->second;
    std::set<std::string, std::less<>> names;
    try {
        for (const json& v : settings::secrets_not_kept.get(config))
            if (v.is_string()) names.insert(v.get<std::string>());
    } catch (...) {
        log_caught("credentials: secrets not kept");
    }
    return lists.emplace(config.path(), std::move(names)).first->second;
}

void edit_not_kept(ConfigManager& config, std::string_view user, bool add) {
    {
        std::lock_guard lock(g_lost_mu);
        (void)lost_list(config);  // the start's list is read before the first change
    }
    try {
        config.update_if([&](json& tree) {
            json list = settings::secrets_not_kept.read(tree);
            if (!list.is_array()) list = json::array();
            json next = json::array();
            bool there = false;
            for (const json& v : list) {
                if (v.is_string() && v.get<std::string>() == user) {
                    there = true;
                    if (!add) continue;
                }
                next.push_back(v);
            }
            if (add == there) return false;
            if (add) next.push_back(std::string(user));
            return settings::secrets_not_kept.put(tree, next);
        });
    } catch (const std::exception& e) {
        safe_warning("could not note which secrets are not kept: %s", e.what());
    }
}

}  // namespace

void note_secret_not_kept(ConfigManager& config, std::string_view user) { edit_not_kept(config, user, true); }

void note_secret_kept(ConfigManager& config, std::string_view user) {
    edit_not_kept(config, user, false);
    std::lock_guard lock(g_lost_mu);
    lost_list(config).erase(std::string(user));
}

bool secret_lost_last_run(const ConfigManager& config, std::string_view user) {
    std::lock_guard lock(g_lost_mu);
    const auto& names = lost_list(config);
    return names.find(user) != names.end();
}

void secret_loss_told(ConfigManager& config, std::string_view user) { edit_not_kept(config, user, false); }

void reset_credential_warnings() {
    {
        std::lock_guard lock(g_lost_mu);
        lost_at_start().clear();
    }
    if (const std::shared_ptr<CredentialWorker> w = worker()) w->forget();
    g_warned_plaintext = false;
    g_warned_api_key = false;
    g_warned_session = false;
    g_warned_local_client = false;
}

}  // namespace orvane
