// Bytes that begin with the encryption-at-rest marker (store_files.h) found
// somewhere else than in their store, such as an entry of a backup,
// decrypted with this machine's data key, which is read and never created.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

// No key (or none that can be read) is NoKey; a key that does not open the
// bytes is WrongKey.
enum class AtRest { Decrypted, NoKey, WrongKey };
struct AtRestText {
    AtRest outcome = AtRest::NoKey;
    std::string text;  // the decrypted bytes, only for Decrypted
};
// Never throws.
AtRestText decrypt_at_rest(std::string_view bytes);

}  // namespace orvane
