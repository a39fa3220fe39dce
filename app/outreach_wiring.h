// The window's small outside services: anonymous usage counts and their
// one-time question, sound previews, the update check (the ABOUT section's
// and the start's quiet one) and its message.
#pragma once

#include <functional>
#include <string>

#include "core/shell_services.h"
#include "gui/window/dashboard/frame_parts.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::app {

// One usage event for areas that count through a plain callback (the
// automatic enforcement countdown): `track` over the configuration, never
// raising.
std::function<void(const std::string& event)> usage_counter(ConfigManager* config, UsageTrack track);

// The window's outreach: `track` over the window's configuration (never
// raising), previews played whatever the sounds switch says, and the window's
// one update check over the release manifest.  `track` is read at each event
// (the program's shell services, which outlive the window).
class ProgramOutreach final : public gui::dashboard::Outreach {
public:
    explicit ProgramOutreach(const UsageTrack& track) : track_(track) {}
    void track_usage(gui::dashboard::Dashboard& window, const QString& event) override;
    void check_for_updates(gui::dashboard::Dashboard& window, QAbstractButton* button) override;
    void on_update_available(gui::dashboard::Dashboard& window, const json& manifest) override;
    void preview_sound(gui::dashboard::Dashboard& window, const QString& sound) override;

private:
    const UsageTrack& track_;
};

// Once the window is up: the quiet update check 3 s in, the question
// about usage counts 45 s in (asked once setup is done) and the notices of
// credentials kept in memory.
void arm_outreach(gui::dashboard::Dashboard& window, std::function<bool()> onboarded);

// A credential the store refused lives in memory for the run: the person
// is told so once per kind, on screen (a refusal before the window was up
// 4 s in).  Part of arm_outreach.
inline constexpr int kCredentialNoticeMs = 15000;
inline constexpr int kCredentialStartNoticeMs = 4000;
void arm_credential_notices(gui::dashboard::Dashboard& window);

}  // namespace orvane::app
