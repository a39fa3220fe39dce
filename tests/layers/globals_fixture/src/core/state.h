// A small tree for scripts/check-globals.
#pragma once

#include <string>
#include <vector>

namespace orvane {

struct Widget {
    int size = 0;
};

// Fails: a process-wide setter nobody allowed.
void set_mode(int mode);
// Passes: it changes the widget it is handed, not the process.
void set_size(Widget& widget, int size);
// Passes: it answers a new text and changes nothing.
std::string set_word(const std::string& text, int n);
// Passes: it changes the widgets it is handed.
void install_marks(const std::vector<Widget*>& widgets);

}  // namespace orvane
