// The Rhythm page's words without a widget: the meta line, the values of
// "The numbers" and the drift lines, read from a rhythm report.  Dates and
// weekday words are English whatever the locale.
#pragma once

#include <QString>
#include <vector>

namespace orvane {
struct RhythmReport;
}

namespace orvane::gui::looking_back {

inline constexpr int kRhythmDriftLines = 5;

// "Mar 05, 2026 at 09:05 AM" in local time; "recently" when the time
// cannot be formatted.
QString rhythm_refreshed_at(double epoch_seconds);
// "Last refreshed {when}  ·  window: {n} days".
QString rhythm_meta(const RhythmReport& report);
// The four values of "The numbers", in row order: the peak focus window,
// the best weekday, the drift-prone weekday and the mission completion.
std::vector<QString> rhythm_numbers(const RhythmReport& report);
// "  {app}  ·  {n} drift events" for the first five drift apps.
std::vector<QString> rhythm_drift_lines(const RhythmReport& report);

}  // namespace orvane::gui::looking_back
