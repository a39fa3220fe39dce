// The developer section's scroll and wheel checks: a small scrolling page
// with one control of each kind the wheel guard protects, and the switch of
// smooth wheel scrolling for this run.  Neither writes anything.
//
// GUI thread only.
#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace orvane::gui::dev_tools {

inline constexpr char kPlaygroundTitle[] = "Scroll wheel guard";
inline constexpr int kPlaygroundSize = 420;
inline constexpr int kPlaygroundFillerHeight = 900;
inline constexpr char kPlaygroundNote[] =
    "Turn the scroll wheel over each control below.  None of them should change, and the page should keep "
    "scrolling.  Click, type, drag and the arrow keys still work.";
inline constexpr char kPlaygroundFiller[] = "Keep scrolling: this space is here so the page has somewhere to go.";

// The page, not shown yet: the note, then a scrolling list of a dropdown, a
// number box, a time box, a date box and a slider above a tall filler.  It
// adds no guard of its own, so it shows whether the application's is in
// place.
QDialog* make_wheel_playground(QWidget* parent);

inline constexpr char kSmoothOff[] = "Smooth scrolling is off for this session. The wheel jumps a notch at a time.";
inline constexpr char kSmoothOn[] = "Smooth scrolling is on. The wheel glides.";
inline constexpr char kSmoothHeld[] = "Smooth scrolling is on, but Reduce motion in Settings is holding it off.";
// Flips smooth scrolling for this run (off stops any glide) and answers
// what it is now.
QString toggle_smooth_scroll();

}  // namespace orvane::gui::dev_tools
