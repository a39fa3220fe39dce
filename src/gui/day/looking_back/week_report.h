// The share-my-week report: a plain Markdown summary of today and the six
// days before it, written on this computer for the person to pass on by
// whatever channel they like.  Its shape is fixed week to week: the same
// sections in the same order with the same line shapes, so a reader of
// several weeks reads one shape.  Nothing in it is escaped.
#pragma once

#include <string>

namespace orvane {
class MissionStore;
class RhythmStore;
class BrainDumpStore;
}  // namespace orvane

namespace orvane::gui::looking_back {

// Any source may be missing: its section is left out (the Missions section
// is always written).
struct WeekReportSources {
    const MissionStore* missions = nullptr;
    const RhythmStore* rhythm = nullptr;
    const BrainDumpStore* brain_dump = nullptr;
};

// Lines joined by a line feed, none after the last.  Throws only for a
// failure outside the per-source reads (each of those reads as missing).
std::string build_week_report(const WeekReportSources& sources);

// The proposed file name for today: "orvane-week-YYYY-MM-DD.md".
std::string week_report_file_name();

// Writes the text as UTF-8 without a byte-order mark, every line break as
// CR LF, replacing the file; false when it cannot be written.
bool save_week_report(const std::string& path, const std::string& text);

}  // namespace orvane::gui::looking_back
