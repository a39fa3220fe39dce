// The offline flag: whether the program can reach the model service right
// now.  Process-wide, in memory only, false at start.  The nudge request and
// the cloud transcription report their outcomes; the main window's header
// shows "Offline" while it is set.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ai/ai_settings.h"

namespace orvane::ai {
class MessagesError;
}

namespace orvane::ai::net_state {

// The lower-case fragments whose presence in an error's text marks a
// connectivity or upstream failure, in order.  Two of them follow the
// backend service's address: its host label and its domain suffix (left out
// when the address has no such parts).
std::vector<std::string> offline_hints(std::string_view backend_url = settings::default_hosted_backend_url());

bool looks_offline(std::string_view error, std::string_view backend_url = settings::default_hosted_backend_url());

void mark_online();
void mark_offline();
bool is_offline();

// What a call site reports after a call: a success marks online, a failure
// whose text looks offline marks offline, any other failure leaves the flag.
void note_result(bool success, std::string_view error = {},
                 std::string_view backend_url = settings::default_hosted_backend_url());
// A failed model request: an answer the service refused (a 4xx other than
// 408) never marks offline, whatever its text; anything else goes by its text.
void note_failure(const MessagesError& error, std::string_view backend_url = settings::default_hosted_backend_url());

}  // namespace orvane::ai::net_state
