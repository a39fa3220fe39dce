// What's new: the window with the release notes a person has not seen, shown
// once after an update, and the seen marker that keeps it to once.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "gui/window/whats_new/changelog.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::whats_new {

inline constexpr char kWindowTitle[] = "What's new in Orvane";
inline constexpr char kKicker[] = "WHAT'S NEW";
inline constexpr char kUpToDate[] = "You're up to date.";
inline constexpr char kGotIt[] = "Got it";
inline constexpr int kMinWidth = 560;
inline constexpr int kMinHeight = 480;
// The size a window whose first entry has sections asks for, and the size
// it takes when that cannot be had.
inline constexpr int kSectionedWidth = 640;
inline constexpr int kSectionedHeight = 720;
inline constexpr int kSectionedFallbackHeight = 640;
// How long after the start-up has finished the window is asked for.
inline constexpr int kShowAfterMs = 1200;

// The window for a list of entries, not yet shown: the heading names the
// first entry, the others follow under their own version lines.  Ordinary
// and non-modal; "Got it" closes it.
class ChangelogDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChangelogDialog(std::vector<ChangelogEntry> entries, QWidget* parent = nullptr);

    const std::vector<ChangelogEntry>& entries() const { return entries_; }
    QLabel* heading() const { return heading_; }
    QPushButton* got_it() const { return got_it_; }
    QScrollArea* scroll() const { return scroll_; }

private:
    QWidget* entry_body(const ChangelogEntry& entry, QWidget* parent);

    std::vector<ChangelogEntry> entries_;
    QLabel* heading_ = nullptr;
    QPushButton* got_it_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

// Shows the window over `parent` (the main window, which keeps it) when the
// running version has notes the seen marker has not covered, then writes
// the running version as seen; answers whether it showed.  A first run
// shows nothing and only records the running version.  A marker that
// cannot be read counts as empty; one that cannot be written is left, so
// the notes come again at the next start.
bool maybe_show_changelog(QWidget* parent, ConfigManager* config, const QString& current_version,
                          bool first_run = false);

// The developer preview: the window with the newest entry alone, shown over
// `parent`; the seen marker is not touched.
ChangelogDialog* show_newest_entry(QWidget* parent);

}  // namespace orvane::gui::whats_new
