// The pieces of the state helpers that hold a rule of their own, apart
// from the window, so they can be checked without one: the minutes a pause
// has left as the readout says them, a month of sample captures laid out
// over the last 31 days, and the sample days of the mission history.
#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "data/brain_dump_store.h"
#include "data/day_records.h"

namespace orvane::gui::dev_tools {

// "in {m} min" for a pause running until `pause_until` (whole minutes
// left plus one), "not set" when it does not lie ahead of `now`.
QString pause_until_text(double pause_until, double now);

// The day spread of the seeded captures, in days back, by position.
inline constexpr int kBrainDumpSpread[30] = {0,  0,  1,  2,  2,  2,  3,  5,  6,  6,  7,  9,  10, 10, 11,
                                             13, 14, 14, 16, 17, 19, 20, 20, 22, 24, 25, 27, 28, 29, 30};

// The thirty marked captures for a month ending at `now`: fresh ids, each
// text behind the sample prefix, every ninth one done.
std::vector<BrainDumpItem> brain_dump_month(double now);

// The sample past days (1 to 6 days before `today`) with their counters.
std::vector<std::pair<DailyMission, DailyStats>> mission_history_samples(const QDate& today);

// The five sample flashcards as (front, back).
const std::vector<std::pair<QString, QString>>& sample_learning_cards();

class DevTools;
// The teleprompter's row: the window's toggle, else the teleprompter's own
// (teleprompter_row.cpp).
void toggle_teleprompter_row(DevTools& dev);

inline constexpr char kSampleProfileName[] = "Deep work (sample)";
inline constexpr char kSampleDeck[] = "sample";

}  // namespace orvane::gui::dev_tools
