// The health check of the window's stores and AI wiring, the snapshot on
// demand, and the two data-safety rehearsals that run the real backup,
// staged restore and Delete all data code on throwaway folders under the
// system's temporary folder (never the data root or the OS credential
// store).  The rehearsals compare contents and never show or log them.
#pragma once

#include <QString>
#include <functional>
#include <string>

namespace orvane::gui::dev_tools {

class DevTools;

// What a check or rehearsal reports: its dialog text and whether it failed.
struct DevReport {
    QString text;
    bool error = false;
};

// The scratch folders' name prefixes, under the temporary folder.
inline constexpr char kRestoreScratchPrefix[] = "orvane-restore-rehearsal-";
inline constexpr char kWipeScratchPrefix[] = "orvane-wipe-rehearsal-";

// Reads only (the window of `dev` and the engine it asks); GUI thread.
DevReport health_check(DevTools& dev);
// Any thread; touch nothing outside their scratch folder.  `before_apply`
// (tests) is called with the scratch data folder just before the next
// start's apply step.
DevReport restore_rehearsal(const std::function<void(const std::string& data_dir)>& before_apply = {});
DevReport delete_all_rehearsal();

}  // namespace orvane::gui::dev_tools
