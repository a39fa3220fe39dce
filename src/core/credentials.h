// Credentials in the OS credential store.
//
// Every credential (the personal model key, the session token, local client
// tokens) follows one protocol: read the store first, then a value held in
// memory for this run, then a plain-text copy an earlier version may have
// left in config.json.  A write is verified by reading it back; a store that
// refuses gets the value held in memory for the run, with one warning a run.
//
// A read that failed (locked vault, no store) is never taken for "no value":
// nothing here writes, replaces or deletes a stored credential on the
// strength of a read that did not succeed.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "oslayer/os.h"

namespace orvane {

inline constexpr std::string_view kVardenneService = "Vardenne";
inline constexpr std::string_view kSessionService = "Zuveve Session";
inline constexpr std::string_view kApiKeyUser = "anthropic_api_key";
inline constexpr std::string_view kSessionTokenUser = "session_token";
inline constexpr std::string_view kApiKeyLabel = "API key";
inline constexpr std::string_view kSessionTokenLabel = "session token";
inline constexpr std::string_view kLocalClientTokenLabel = "local client token";

// One read of an entry, keeping apart "no entry" from "could not read".
struct CredRead {
    os::CredStatus status = os::CredStatus::Unavailable;
    std::string value;  // exactly as stored
    std::string error;

    bool ok() const { return status == os::CredStatus::Ok; }
    // The store could not be asked: its content is unknown.
    bool failed() const {
        return status == os::CredStatus::Failed || status == os::CredStatus::Unavailable;
    }
};

CredRead cred_read(std::string_view user, std::string_view service = kVardenneService);

// The stored value exactly as stored; empty text when there is no store, the
// vault is locked, there is no entry or anything fails.  Never throws.
std::string cred_get(std::string_view user, std::string_view service = kVardenneService);

// Writes and reads back.  True only when the store now holds exactly `value`.
// Empty value or no store: false.  Failures are logged naming `label`.
bool cred_put(std::string_view user, std::string_view value, std::string_view label,
              std::string_view service = kVardenneService);

// Deletes the entry; every error is ignored.  Answers the outcome for callers
// that log it.
os::CredResult cred_delete(std::string_view user, std::string_view service = kVardenneService);

// After the store refused `intended` (now held elsewhere): removes a stored
// value that is neither empty nor `intended`, so the intended value is the one
// read.  Leaves the entry alone when it cannot be read.  Never throws.
void forget_a_poisoned_entry(std::string_view user, std::string_view intended,
                             std::string_view label, std::string_view service = kVardenneService);

// The one warning a run per credential kind that the store refused it.
// The first one of each kind also goes to the notice, so the person hears
// it on screen and not only the log.
enum class CredentialKind { ApiKey, SessionToken, LocalClientToken };
void warn_kept_in_memory_once(CredentialKind kind);

// What tells the person that a credential lives in memory for this run
// only (called on the thread that stored it, outside every lock here; the
// interface hops to its own thread).  Empty: the log alone.
using KeptInMemoryNotice = std::function<void(CredentialKind kind)>;
void set_kept_in_memory_notice(KeptInMemoryNotice notice);
// Whether a credential of this kind was kept in memory this run.
bool kept_in_memory_this_run(CredentialKind kind);

// The one warning a run that a plain-text copy an earlier version left in
// config.json could not be moved into the store and stays where it is
// (`unreadable`: the store could not even be read).  Logs which label, never
// the value.
void warn_plaintext_stays_once(std::string_view label, bool unreadable);

// Forgets the once-a-run flags, as a new run would (tests).
void reset_credential_warnings();

}  // namespace orvane
