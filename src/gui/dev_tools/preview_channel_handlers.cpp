// The developer handlers of overlay and block previews; backend channels; shell, tour and capsule previews.
#include <functional>
#include <string>

#include "gui/dev_tools/dev_tools.h"
#include "gui/dev_tools/handlers.h"
#include "gui/dev_tools/overlay_previews.h"
#include "gui/dev_tools/probe_kit.h"

namespace orvane::gui::dev_tools {

namespace {

OverlayPreviews& overlays(DevTools& dev) {
    return kept_probe<OverlayPreviews>(dev, "devOverlayPreviews", [](DevTools& d) { return new OverlayPreviews(d); });
}

void add(HandlerRegistry& r, const char* name, void (OverlayPreviews::*method)()) {
    r.add(name, [method](DevTools& dev, const json&) { (overlays(dev).*method)(); });
}

}  // namespace

void register_preview_channel_handlers(HandlerRegistry& r) {
    // Overlay and block previews.
    r.add("_dev_preview_overlay", [](DevTools& dev, const json& arg) { overlays(dev).preview_overlay(arg); });
    add(r, "_dev_preview_reason_panel", &OverlayPreviews::preview_reason_panel);
    add(r, "_dev_preview_overlay_laptop", &OverlayPreviews::preview_overlay_laptop);
    add(r, "_dev_preview_overlay_other_monitor", &OverlayPreviews::preview_overlay_other_monitor);
    add(r, "_dev_amnesty_status", &OverlayPreviews::amnesty_status);
    add(r, "_dev_block_warning_sim", &OverlayPreviews::block_warning_sim);
    add(r, "_dev_block_held_sim", &OverlayPreviews::block_held_sim);
    add(r, "_dev_block_hold_sim", &OverlayPreviews::block_hold_sim);
    add(r, "_dev_block_status", &OverlayPreviews::block_status);
    r.add("_dev_self_care", [](DevTools& dev, const json& arg) { overlays(dev).self_care(text_arg(arg, "posture")); });
}

}  // namespace orvane::gui::dev_tools
