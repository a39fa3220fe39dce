// The screenshot review before a companion turn: when the person asked to
// see screen pictures before they go to the cloud, the picture this turn
// may carry is shown first and the person decides.  The decision belongs to
// that one turn (it rides in the turn's request); nothing is left with the
// shared engine for a later capture.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "ai/chat_request.h"
#include "core/json.h"
#include "gui/anywhere/screenshot_assist/screenshot_review.h"

class QWidget;

namespace orvane {
class ConfigManager;
}
namespace orvane::ai {
class ChatEngine;
}

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::chat {

inline constexpr char kReviewPurpose[] = "Chat message";

// Shows the review modally and answers the person's choice.
using ReviewRun = std::function<screenshot::ReviewChoice(const QString& image_b64, QWidget* parent)>;
// The review dialog run through the window's ports.
screenshot::ReviewChoice run_review_dialog(controls::UiPorts& ui, const QString& image_b64, QWidget* parent);

// Nothing when no review is due: no engine, reviews not asked for, cloud
// pictures or vision chat off, fully local mode, a private activity in
// front (`context`'s app and window_title), or no picture to be had.
// Otherwise the person's decision: the image (Send; "Don't ask again" also
// turns the reviews off) or no image (Skip, or the review closed).
std::optional<ai::ReviewedScreenshot> review_screenshot(ai::ChatEngine* engine, ConfigManager& config,
                                                        const json& context, const ReviewRun& run,
                                                        QWidget* parent);

}  // namespace orvane::gui::chat
