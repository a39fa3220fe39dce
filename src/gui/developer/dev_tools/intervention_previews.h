// The intervention handlers' developer previews, handed to the developer
// section once the start-up has made the handlers: the sample notification
// a trigger shows, the auto-enforce countdown as a dry run that closes
// nothing, and the welcome-back capsule on a fixed sample
// ("_preview_welcome_back"), through the same handler the monitor's return
// calls, and the browser extension's offer past its gate without spending
// the one real offer ("_preview_extension_offer").  Each answers while the
// handlers live.
#pragma once

namespace orvane::gui::interventions {
class Interventions;
}

namespace orvane::gui::dev_tools {

class DeveloperTools;

void attach_intervention_previews(DeveloperTools& developer, interventions::Interventions& handlers);

}  // namespace orvane::gui::dev_tools
