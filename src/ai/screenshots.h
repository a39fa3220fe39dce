// Pictures of the screen for the model.  The engine takes them itself, after
// the privacy gates allowed it: one monitor, read as a window stack before it
// is grabbed, scaled down, every private window painted black, optionally a
// box round the window being judged, then JPEG and base64.  The facts about
// one capture (box drawn, windows hidden) travel with its image, so a capture
// made meanwhile by another thread cannot change what a caller tells the
// model.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "oslayer/os.h"

class QImage;

namespace orvane::ai {

// The judged-window box: a green band framed by black.
inline constexpr std::uint32_t HIGHLIGHT_RGB = 0x00FF80;
inline constexpr int HIGHLIGHT_PX = 3;  // the green band; the black under it is 2 px wider
inline constexpr int MIN_BOX_PX = 24;   // a box narrower or lower than this is not drawn
// How many redacted images the engine remembers the hidden count of.
inline constexpr std::size_t REDACTION_MEMORY = 32;
// How many recent captures the chat may look back on.
inline constexpr std::size_t RECENT_SCREENS = 3;

inline constexpr const char* CAPTURE_FAILED = "Screenshot capture failed: %s";

// One capture and its own facts.
struct Capture {
    std::optional<std::string> image;  // base64 JPEG; nullopt: no picture
    bool highlighted = false;          // the box round the judged window is really in it
    int hidden = 0;                    // private windows blacked out in it
};

struct RecentScreen {
    double at = 0.0;  // epoch seconds
    std::string image;
};

// The engine's capture state, guarded by the engine lock.
struct CaptureMemory {
    // Hidden counts of the newest redacted images, oldest first, by a hash
    // of the image text (the image itself is not kept).
    std::deque<std::pair<std::string, int>> redactions;
    std::deque<RecentScreen> recent;  // oldest first

    // By image_key: the hash is made before the engine lock is taken.
    void note_hidden(const std::string& key, int hidden);
    int hidden_of(const std::string& key) const;
    void remember_recent(double at, std::string image);
};

// The key an image is remembered under.
std::string image_key(const std::string& image);

// The monitor holding the largest part of a rectangle (the first listed on
// a tie); nullopt when no overlap is positive.  The overlap, not the
// top-left corner, decides: a maximised window's corner lies a few pixels
// outside its own monitor.
std::optional<os::MonitorArea> monitor_for_rect(const std::vector<os::MonitorArea>& monitors,
                                                const os::ScreenRect& rect);

// The monitor to capture from the grabber's list (whole desktop first, then
// the real monitors, primary first).  `choice` is "auto" (the monitor of
// `hwnd`, or of the window in front when it is 0) or a monitor number
// counted from 1; anything else, or a number out of range, is the primary.
std::optional<os::MonitorArea> choose_monitor(const std::vector<os::MonitorArea>& monitors, const json& choice,
                                              std::uint64_t hwnd);

// Draws the box round `hwnd` (0: the window in front) on a picture of the
// monitor.  False, picture unchanged, when the window cannot be read, is
// minimised, or its box on the picture is under MIN_BOX_PX either way.
bool highlight_active_window(QImage& image, const os::MonitorArea& monitor, std::uint64_t hwnd);

}  // namespace orvane::ai
