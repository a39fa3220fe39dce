// The default configuration tree: every top-level entry, every setting and
// its default, in the order config.json is written.
//
// Entries that other code owns (`state`, `clock`, `dns_filter`, ...) are not
// here: they appear in config.json only once their owner first writes them,
// and every reader of them passes its own default.
#pragma once

#include "core/json.h"

namespace orvane {

// Current default of `settings.dictation_hotkey` (held or tapped chord).
inline constexpr const char* DEFAULT_DICTATION_HOTKEY = "<ctrl>+<shift>+<cmd>";
// Default base address of the Ollama server: plain HTTP on loopback.
inline constexpr const char* DEFAULT_LOCAL_AI_ENDPOINT = "http://127.0.0.1:11434";
// Public review listing opened by the review ask.
inline constexpr const char* DEFAULT_REVIEW_LISTING_URL = "https://orvane.app/reviews";

// The default tree (nine top-level entries).  Callers copy it.
const json& default_config();

}  // namespace orvane
