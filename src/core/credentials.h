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
//
// While a CredentialService runs (core/credential_service.h) every call of
// the store is made on its worker.  On the GUI thread nothing here waits:
// a read answers what the worker last learnt (a read not answered yet is a
// failed one, marked `waiting`), a write or a removal answers at once and
// goes on in the background.  Other threads wait for the worker.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/credential_service.h"
#include "oslayer/os.h"

namespace orvane {

class ConfigManager;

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
    // Failed because the keyring has not answered yet (GUI thread only).
    bool waiting = false;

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
// Waits for the store: never on the GUI thread (use cred_write there).
bool cred_put(std::string_view user, std::string_view value, std::string_view label,
              std::string_view service = kVardenneService);

// A write of `value`, read back.  Stored: the store now holds exactly
// `value`; Refused: it does not (nothing to write, no store, refused, read
// back otherwise); Pending (GUI thread, with the service): asked of the
// worker, which tells `done` later, on its thread.  Reads of the entry
// answer `value` while it is pending.  `done` runs in every case, with
// whether the store took it (at once for Stored and Refused).
enum class CredWrite { Stored, Refused, Pending };
using CredWritten = std::function<void(bool stored)>;
CredWrite cred_write(std::string_view user, std::string_view value, std::string_view label,
                     std::string_view service = kVardenneService, CredWritten done = {});
// Whether a write of the entry was asked and has not answered yet.
bool cred_writing(std::string_view user, std::string_view service = kVardenneService);

// Runs `job`, which calls the store and may wait on it, where that is
// allowed: at once without the service or on its worker, else queued for
// the worker (never waiting).
void cred_in_background(std::function<void()> job);

// Whether a call of the store may wait on the calling thread: always
// without the service, on its worker, and on threads other than the GUI
// thread (which then wait for the worker).
bool cred_may_wait_here();

// What the program knows of the keyring now (Unknown without the service).
KeyringState keyring_state();
// Its last answer (never Waiting): why a secret could not go there.
// Without the service: Absent when there is no store, else Unknown (the
// store is asked, where it is asked).
KeyringState keyring_answer();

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

// Secrets not kept.  config.json lists, by user name only, each secret of
// this run that the store does not hold (held in memory, or its write not
// answered): a run that ends before the store has it leaves the name
// there, and the next start tells the person that the secret from last
// time could not be kept and must be given again.  A secret that was
// never written half-way needs no more than that: the store either took a
// value whole or has none.
void note_secret_not_kept(ConfigManager& config, std::string_view user);
void note_secret_kept(ConfigManager& config, std::string_view user);
// The list as this run found it at its start (read once, by the first
// call): what the run before could not keep.
bool secret_lost_last_run(const ConfigManager& config, std::string_view user);
// The person was told, or gave the secret again: later starts say nothing.
void secret_loss_told(ConfigManager& config, std::string_view user);

// Forgets the once-a-run flags, as a new run would (tests).
void reset_credential_warnings();

}  // namespace orvane
