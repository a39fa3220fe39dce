// Whether the model vendor takes a personal key: one free request that
// lists a single model with the key, so saving a key can say whether it
// works.  Blocking; call it off the GUI thread.  Nothing here logs the key.
#pragma once

#include <string>

#include "core/http_client.h"

namespace orvane::ai {

enum class KeyVerdict {
    Accepted,     // the vendor answered 2xx
    Refused,      // 401 or 403: the key is wrong, revoked or lacks rights
    Unreachable,  // no answer came (offline, blocked, timed out)
    Unsure,       // an answer that says nothing about the key (429, 5xx, ...)
};

struct KeyCheck {
    KeyVerdict verdict = KeyVerdict::Unsure;
    int status = 0;  // the HTTP status; 0 when no answer came
};

// `base_url` without a trailing "/" (the vendor's, in tests the fake's).
KeyCheck check_api_key(const std::string& base_url, const std::string& key, http::Options options = {});

}  // namespace orvane::ai
