#include "ai/chat_engine.h"

#include "ai/ai_engine.h"

namespace orvane::ai {

namespace {

class EngineChat : public ChatEngine {
public:
    explicit EngineChat(std::shared_ptr<AIEngine> engine) : engine_(std::move(engine)) {}

    ChatResult chat(const json& history, const json& context, const ChatInputs& inputs) override {
        return engine_->chat(history, context, inputs);
    }
    json analyze_screen(const json& context) override { return engine_->analyze_screen(context); }
    bool can_serve() override { return engine_->can_serve(); }
    std::optional<std::string> screenshot_for_review() override { return engine_->take_screenshot(0, false).image; }

private:
    std::shared_ptr<AIEngine> engine_;
};

}  // namespace

std::shared_ptr<ChatEngine> chat_engine_of(std::shared_ptr<AIEngine> engine) {
    if (!engine) return nullptr;
    return std::make_shared<EngineChat>(std::move(engine));
}

}  // namespace orvane::ai
