// Where the Settings page gets its "SYNC ACROSS DEVICES" section: from the
// child of the window that implements this (sync's driver), so the window
// needs none of sync's headers.  No such child: the page leaves it out.
#pragma once

#include <QString>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace orvane::gui::surfaces {
class CollapsibleSection;
}

namespace orvane::gui::dashboard {

class SyncSectionSource {
public:
    virtual ~SyncSectionSource() = default;
    // The section under `parent`, its header in `accent_muted`.
    virtual surfaces::CollapsibleSection* build_sync_section(const QString& accent_muted, QWidget* parent) = 0;
    // (sync really uploading, the consented kinds): uploading only while
    // the switch is on and at least one kind is consented.
    virtual std::pair<bool, std::vector<std::string>> sync_copy_state() const { return {false, {}}; }
};

}  // namespace orvane::gui::dashboard
