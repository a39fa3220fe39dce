// The bar across the top of the main window: the wordmark on the left and,
// on the right, the pills for search, feedback, the features directory,
// co-working, the running timer and Focus, the bell, three indicators
// (offline, on a call, signed out) and the status word.  When the window is
// too narrow for every label the controls give up their words one at a
// time, least important first, and keep their icons.
//
// Each control only opens or shows what another area owns: its click goes
// to the window (which opens its own feedback form, inbox and sign-in, and
// reaches the search palette and co-working through its hooks), and the
// areas that show or hide the indicators do so on their own refreshes.
#pragma once

#include <QString>

class QWidget;

namespace orvane::gui::dashboard {

class Dashboard;

inline constexpr int HEADER_HEIGHT = 64;
inline constexpr int WORDMARK_WIDTH = 170;

// Builds the header, fills the window's header parts and answers the bar
// (the window places it first in its central layout).
QWidget* build_app_header(Dashboard& window);

// The stylesheets of the header's looks.
QString header_neutral_qss();
QString header_accent_qss();
QString header_bell_qss();
QString header_amber_qss(bool hover);
QString header_blue_qss();

}  // namespace orvane::gui::dashboard
