// The layout and feedback-ask buttons of the developer section.
#pragma once

namespace orvane::gui::dev_tools {

class HandlerRegistry;

// "Narrow window: 793 px": the width, and the least height it leaves.
inline constexpr int NARROW_WIDTH = 793;
inline constexpr int NARROW_MIN_HEIGHT = 700;

void register_layout_audit_handlers(HandlerRegistry& r);

}  // namespace orvane::gui::dev_tools
