// Where a secret of the program is now, in the terms the person is told.
#pragma once

namespace orvane {

enum class SecretPlace {
    Nowhere,     // there is none: the store answered that it has no entry
    Keyring,     // the credential store holds it
    Waiting,     // a read or a write waits for the keyring's answer
    MemoryOnly,  // the store would not take it: it lasts until the program closes
    Unreadable,  // the store could not be read (locked, a prompt dismissed, no store)
    ConfigFile,  // only a plain-text copy an earlier version left in config.json
};

}  // namespace orvane
