// How much room a takeover card really has: which screen it lands on, that
// screen's usable area (taskbar excluded), the card's height budget and
// whether to use compact chrome, the margins that centre the card on the
// usable part of the screen, and the pinned scroll region that keeps the
// card's buttons out of the scroll.
//
// Takeover windows are frameless, always on top and have no taskbar entry:
// a card taller than its screen leaves its primary button below the bottom
// edge with nothing to scroll and no window to move.  Every takeover surface
// asks this one unit, so they all answer the question the same way.
//
// Developer previews set one override right before they build a surface and
// clear it right after; a takeover reads them once, when it is built.
//
// Every screen the takeover code looks at comes through one seam (`screens`),
// so tests and previews can pretend a machine has other monitors.
//
// GUI thread only.  Every function answers a neutral value instead of failing.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QLayout;
class QScreen;
class QScrollArea;
class QWidget;

namespace orvane::gui::overlay_fit {

inline constexpr int CARD_MARGIN = 24;    // kept free above and below the card
inline constexpr int COMPACT_BELOW = 800; // a usable height below this asks for compact chrome
inline constexpr int MIN_BODY_H = 96;     // the scroll region is never capped lower
inline constexpr int FALLBACK_H = 768;    // usable height when no screen can be measured
inline constexpr int MIN_CARD_CAP = 200;  // the card may always be this tall (unless the screen is not)

struct Budget {
    int avail_h = FALLBACK_H;
    int max_card_h = FALLBACK_H - 2 * CARD_MARGIN;
    bool compact = true;
    bool operator==(const Budget&) const = default;
};

// ------------------------------------------------------------ the screens
// Where the screens come from.  An empty slot uses the toolkit.
struct ScreenSeam {
    std::function<std::vector<QScreen*>()> screens;  // every screen, in the toolkit's order
    std::function<QRect(QScreen*)> usable;           // the usable area (available geometry)
    std::function<QScreen*()> under_cursor;          // the screen under the mouse, or null
    std::function<QScreen*()> primary;               // the primary screen, or null
};
void install_screen_seam(ScreenSeam seam);
void reset_screen_seam();

// Every screen the GUI knows; empty on failure.
std::vector<QScreen*> all_screens();

// ------------------------------------------------------ preview overrides
void force_screen(QScreen* screen);  // null clears
QScreen* forced_screen();
void force_height(int px);  // 0 or negative clears
int forced_height();
// Stored as four integers; empty, or a rectangle without a positive size, clears.
void force_rect(std::optional<QRect> rect);
std::optional<QRect> forced_rect();
// A forced height or rectangle (not a forced screen, which is a real screen).
bool is_forced();

// ----------------------------------------------------------- measuring
// The forced screen, else the screen under the cursor, else the primary
// screen, else null.
QScreen* target_screen();
// The screen's usable area; empty for no screen or a size that is not
// positive.  Ignores every override.
std::optional<QRect> screen_rect(QScreen* screen);
// The forced rectangle; else empty while a height is forced; else the usable
// area of `screen` (or of target_screen()).  Never the union of monitors.
std::optional<QRect> target_rect(QScreen* screen = nullptr);
// The forced height; else the forced rectangle's height; else the usable
// height of `screen` (or of target_screen()), its full height when that is
// not positive, FALLBACK_H when nothing can be measured.
int available_height(QScreen* screen = nullptr);
// The card's budget for a usable height (`avail_h` <= 0: available_height()).
Budget budget(int avail_h = 0);

// ------------------------------------------------------------- layouts
// No size constraint on each layout, so none stamps its minimum size onto
// the window as a hard minimum.  Null layouts are skipped.
void relax(std::initializer_list<QLayout*> layouts);
// Clears the outer layout's margins (when not already zero); returns zeros.
QMargins unconfine(QLayout* outer);
// Sets the outer layout's margins so its centred card sits centred on
// `rect` (default: target_rect()); returns the margins applied.
QMargins confine(QWidget* window, QLayout* outer, std::optional<QRect> rect = std::nullopt);

// -------------------------------------------------------------- scroll
// A scroll region that looks like part of the card.
QScrollArea* make_scroll(QWidget* parent = nullptr);
// How tall the widget's content wants to be at that width.
int body_height_for(QWidget* widget, int width);
// Sizes a pinned scroll region so the whole card fits its budget; returns
// the maximum height applied.  `chrome` is everything of the card outside it.
int fit_scroll(QScrollArea* scroll, QWidget* body, int inner_width, int chrome, const Budget& fit);

}  // namespace orvane::gui::overlay_fit
