// A small tree for scripts/check-globals.
#pragma once

namespace orvane {

struct Widget {
    int size = 0;
};

// Fails: a process-wide setter nobody allowed.
void set_mode(int mode);
// Passes: it changes the widget it is handed, not the process.
void set_size(Widget& widget, int size);

}  // namespace orvane
