// Reading flashcard deck packages (.apkg): a ZIP archive holding an SQLite
// collection (zstd-compressed in the newest packages) and the audio clips
// its notes name.  Packages are only ever read, never written.
//
// A package is outside input: every entry is read with a size cap, the
// collection is opened read-only with its schema distrusted, and clip names
// are reduced to a safe base name that must land inside the media folder.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace orvane {

inline constexpr std::size_t APKG_MAX_CARDS = 5000;
// The most a collection may take once decompressed or unpacked.
inline constexpr std::size_t APKG_COLLECTION_CAP = 268435456;
// The most one media entry may take.
inline constexpr std::size_t APKG_MEDIA_CAP = 64u * 1024u * 1024u;
// The prefix of the private working folder in the temporary directory.
inline constexpr std::string_view APKG_WORK_PREFIX = "orvane_anki_";
inline constexpr std::size_t APKG_DECK_NAME_CHARS = 60;

// Thrown by parse_apkg only when it cannot work at all (no private working
// folder); anything wrong with the package itself gives no cards instead.
struct ApkgReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The package's cards, in the order read, as mappings with "front" and
// "back" and, when a clip was stored in media_dest, "audio_front" and
// "audio_back".  At most max_cards.  An empty media_dest copies no audio.
std::vector<json> parse_apkg(const std::string& path, std::size_t max_cards = APKG_MAX_CARDS,
                             const std::string& media_dest = {});

// One HTML field as plain text: sound references gone, line-break and
// block-closing tags as line feeds, other tags dropped, character
// references decoded, blanks collapsed, empty lines dropped.
std::string apkg_html_to_text(std::string_view field);
// Decodes HTML5 character references (named and numeric) in text.
std::string decode_html_entities(std::string_view text);
// The name inside the first "[sound:NAME]", trimmed; empty when none.
std::string apkg_first_sound(std::string_view raw);
// The note asking the user to update the program, shipped as a stub
// collection in newer packages.
bool apkg_is_stub_note(std::string_view front, std::string_view back);
// Decompresses zstd data; nothing when it is damaged or would exceed cap.
std::optional<std::string> zstd_decompress(std::string_view data, std::size_t cap = APKG_COLLECTION_CAP);
// A clip's base name when it is safe to store as a file on any system:
// folders removed, and no ".", "..", device names, drive colons, reserved
// punctuation or control characters.  Empty when refused.
std::string apkg_safe_media_name(std::string_view name);
// The deck a package imports into: the file name without folder and last
// extension, cut to 60 characters.
std::string apkg_deck_name(std::string_view path);

}  // namespace orvane
