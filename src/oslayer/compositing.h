// Whether the desktop blends windows with what lies behind them.  Without a
// compositing manager the window system keeps no alpha: the clear pixels
// of a rounded or translucent window show black.  The answer can change
// while the program runs (a compositor started or stopped), so a caller
// that keeps it watches the count below.
#pragma once

#include <cstdint>

namespace orvane::os {

class Compositing {
public:
    virtual ~Compositing() = default;
    // Whether a compositing manager runs on screen `screen` of the display
    // (-1: its default screen).  True where the system always composites
    // (Windows 8 and later) and on every doubt (no display): the surfaces
    // then draw as they would on such a desktop.
    virtual bool active(int screen = -1) = 0;
    // A count that grows whenever a compositing manager may have started or
    // stopped.  The first call starts watching; an answer of active() read
    // after a count is good until the count moves.  Never waits on the
    // window system: it reads only what has already arrived.
    virtual std::uint64_t changes() = 0;
    // A descriptor that becomes readable when the window system has sent
    // something changes() may count (the caller watches it and then asks
    // changes()); -1 when there is none to watch.  It may be another one
    // after the connection behind it was opened again.
    virtual int wake_descriptor() = 0;
};

}  // namespace orvane::os
