#include "ai/capture_engine.h"

#include "ai/provider_router.h"

namespace orvane::ai {

namespace {

class EngineCapture final : public CaptureEngine {
public:
    explicit EngineCapture(std::shared_ptr<AIEngine> engine) : engine_(std::move(engine)) {}

    std::optional<json> categorize_brain_dump(const json& context) override {
        return engine_->providers().categorize_brain_dump(context);
    }
    std::optional<json> assign_brain_dump_topics(const json& context) override {
        return engine_->providers().assign_brain_dump_topics(context);
    }
    std::optional<json> detect_reminder_in_text(const std::string& text) override {
        return engine_->detect_reminder_in_text(text);
    }
    std::string polish_transcript(const std::string& text, const std::string& style,
                                  const std::string& custom) override {
        return engine_->polish_transcript(text, style, custom);
    }
    std::string transform_text(const std::string& text, const std::string& instruction) override {
        return engine_->transform_text(text, instruction);
    }
    std::string generate_text(const std::string& request, const std::string& context) override {
        return engine_->generate_text(request, context);
    }
    ScreenshotAnswer ask_about_screenshot(const std::string& image_b64, const std::string& question) override {
        return engine_->ask_about_screenshot(image_b64, question);
    }
    Deck generate_deck(const std::string& request, int count) override {
        return engine_->generate_deck(request, count);
    }
    ConfigManager* config() const override { return &engine_->config(); }
    bool has_model() override { return engine_->get_client() != nullptr; }

private:
    std::shared_ptr<AIEngine> engine_;
};

}  // namespace

std::shared_ptr<CaptureEngine> capture_engine_of(std::shared_ptr<AIEngine> engine) {
    if (!engine) return nullptr;
    return std::make_shared<EngineCapture>(std::move(engine));
}

}  // namespace orvane::ai
