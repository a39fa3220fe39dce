// The star rating's one backend route: POST /v1/reviews with the session.
// Best effort: a send that does not come back with a true `ok` answers
// nothing, and a failure is logged by its status or its kind, never with
// the person's words.
#pragma once

#include <optional>
#include <string>

#include "core/json.h"

namespace orvane::review {

inline constexpr int RATING_MIN = 1;
inline constexpr int RATING_MAX = 5;
inline constexpr int MAX_NOTE = 1000;          // characters
inline constexpr int MAX_APP_VERSION = 50;     // characters
inline constexpr int TIMEOUT_MS = 8000;
inline constexpr char ROUTE[] = "/v1/reviews";

// A whole number from 1 to 5, or nothing (a fraction, a text, null...).
std::optional<int> clean_rating(const json& value);

// {rating, note, publish_note, app_version}: the words trimmed and cut to
// MAX_NOTE characters; publish_note only when asked for and the words are
// not empty; the version cut to MAX_APP_VERSION characters.
json build_body(int rating, const std::string& note, bool publish_note, const std::string& app_version);

// Sends the rating.  The answer object ({ok, note_published, note_held})
// when it carries a true `ok`; nothing for a rating outside 1 to 5, an
// empty address or token, an address the token may not travel to, and any
// failure (no connection, time-out, an HTTP error status, a body that is
// not a JSON object).  Blocks up to the time-out; never throws.
std::optional<json> submit_review(const std::string& backend_url, const std::string& session_token, int rating,
                                  const std::string& note, bool publish_note, const std::string& app_version);


}  // namespace orvane::review
