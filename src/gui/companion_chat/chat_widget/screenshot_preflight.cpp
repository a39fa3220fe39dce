#include "gui/companion_chat/chat_widget/screenshot_preflight.h"

#include "ai/chat_engine.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "monitor/privacy.h"

namespace orvane::gui::chat {

screenshot::ReviewChoice run_review_dialog(controls::UiPorts& ui, const QString& image_b64, QWidget* parent) {
    screenshot::ScreenshotReviewDialog dialog(image_b64, QString::fromUtf8(kReviewPurpose), parent);
    ui.run_dialog(dialog);
    return dialog.choice();
}

namespace {

std::string text_of(const json& context, const char* key) {
    const auto it = context.is_object() ? context.find(key) : context.end();
    return it != context.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool review_due(ConfigManager& config, const json& context) {
    if (!settings::ask_before_cloud_screenshots.get(config)) return false;
    if (!settings::cloud_screenshot_analysis_enabled.get(config) || !settings::vision_chat.get(config)) return false;
    if (settings::privacy_mode.get(config) == "fully_local") return false;
    const auto seen = privacy::detect_sensitive_context(text_of(context, "app"), text_of(context, "window_title"),
                                                        settings::sensitive_app_exclusions.get(config),
                                                        settings::sensitive_title_keywords.get(config));
    return !seen.sensitive;
}

}  // namespace

std::optional<ai::ReviewedScreenshot> review_screenshot(ai::ChatEngine* engine, ConfigManager& config,
                                                        const json& context, const ReviewRun& run,
                                                        QWidget* parent) {
    if (!engine) return std::nullopt;
    try {
        if (!review_due(config, context)) return std::nullopt;
    } catch (...) {
        // A list that cannot be read counts as private: no picture.
        log_caught("screenshot review: settings");
        return std::nullopt;
    }
    std::optional<std::string> image;
    try {
        image = engine->screenshot_for_review();
    } catch (...) {
        log_caught("screenshot review: capture");
    }
    if (!image || image->empty()) return std::nullopt;
    screenshot::ReviewChoice choice = screenshot::ReviewChoice::SKIP;
    try {
        const QString b64 = QString::fromStdString(*image);
        if (run) choice = run(b64, parent);
    } catch (...) {
        log_caught("screenshot review: dialog");
    }
    switch (choice) {
        case screenshot::ReviewChoice::DISABLE:
            try {
                settings::ask_before_cloud_screenshots.set(config, false);
            } catch (...) {
                log_caught("screenshot review: stop asking");
            }
            [[fallthrough]];
        case screenshot::ReviewChoice::APPROVE: return ai::ReviewedScreenshot{std::move(image)};
        case screenshot::ReviewChoice::SKIP: break;
    }
    return ai::ReviewedScreenshot{};
}

}  // namespace orvane::gui::chat
