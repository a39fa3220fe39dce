// The companion's two turn requests as one small interface, so the chat
// workers hold what they call by shared ownership and tests can script the
// streamed answers.  The real one forwards to a shared AIEngine, which
// takes concurrent calls.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ai/chat_request.h"
#include "core/json.h"

namespace orvane::ai {

class AIEngine;

class ChatEngine {
public:
    virtual ~ChatEngine() = default;
    // One turn of the conversation (AIEngine::chat): throws with the
    // failure's message; with `inputs.on_partial_reply` the answer streams.
    virtual ChatResult chat(const json& history, const json& context, const ChatInputs& inputs) = 0;
    // One proactive check-in decision: {check_in, message, changes?}.
    virtual json analyze_screen(const json& context) = 0;
    // Whether a chat turn can reach a model now (no side effects); a surface
    // answers with the unavailable sentence instead of starting a turn.
    virtual bool can_serve() { return true; }
    // A picture of the screen for the person to review before a turn
    // (base64 JPEG), or nothing when none can be taken.
    virtual std::optional<std::string> screenshot_for_review() { return std::nullopt; }
};

// The engine's own requests behind the interface (the engine is shared):
// its chat turn and its screen check, which keeps its own 60 s gap.
std::shared_ptr<ChatEngine> chat_engine_of(std::shared_ptr<AIEngine> engine);

}  // namespace orvane::ai
