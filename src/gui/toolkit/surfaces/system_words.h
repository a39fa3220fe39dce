// Words that name this machine's own parts, so a text never tells someone
// on Linux about Windows: where the credentials are kept, and a text
// written for Windows turned into the words of this system.
#pragma once

#include <QString>

#include "core/credentials.h"
#include "core/secret_place.h"

namespace orvane::gui {

// True on Windows (the OS layer's answer, which a test may pretend).
bool windows_system();
// Where credentials are kept: "Windows Credential Manager" on Windows,
// "your login keyring" elsewhere.
QString credential_store_name();
// The text with "Windows Credential Manager", "Credential Manager", "this
// PC", "the Claude app for Windows", "Windows calls the default" and "the
// Windows tray" in the words of this system (unchanged on Windows).
QString in_system_words(QString text);

// The text with the system key of a chord ("Win" in "Ctrl+Win",
// "Win+Shift+S") named as this system's keyboard names it (unchanged on
// Windows).
QString in_key_words(QString text);

// Why blocking a site needs administrator rights, in this system's words:
// the protected system file on Windows, the hosts file only root may
// change elsewhere.
QString site_blocking_admin_reason();

// What the person is told, once a run, when a credential of that kind is
// kept in memory only: where it is kept, what happens at a restart and
// what to do about it.
QString kept_in_memory_text(CredentialKind kind);

// What a section says while the keyring has not answered.
inline constexpr char kWaitingForKeyring[] = "Waiting for your keyring\u2026";
// Why the keyring did not keep a secret, and what to do, in one sentence
// (from the keyring's last answer).
QString keyring_advice(KeyringState answer);
// Where a secret is now, in one or two sentences: saved in the keyring,
// waiting for it, kept in memory only until Orvane closes (with what to
// do), or none yet.  `secret`: "key" or "token".  `lost_last_run`: the one
// from the run before could not be kept, which is said when there is none
// now.
QString secret_place_text(SecretPlace place, KeyringState answer, const QString& secret, bool lost_last_run);
// Notes that the person was told about this kind; true the first time a
// run (GUI thread only), so one notice is never said twice.
bool mark_kept_in_memory_told(CredentialKind kind);

}  // namespace orvane::gui
