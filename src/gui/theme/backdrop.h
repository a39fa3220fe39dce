// The window material behind a native window (backdrop, caption colour,
// corners, system border).  Every call goes through the OS layer and
// answers false where the system has no such thing.
#pragma once

#include <QString>

class QWidget;

namespace orvane::gui::theme::backdrop {

// The system backdrop number of a kind: none 1, auto 0, mica 2, mica_alt 4,
// acrylic 3, tabbed 4; any other kind is mica (2).
int backdrop_number(const QString& kind);

// Backdrop and caption of the widget's native window; call after show.
bool apply_mica(QWidget* widget, const QString& kind = QStringLiteral("mica"), bool dark = true);
bool disable_window_rounded_corners(QWidget* widget);
bool remove_window_border(QWidget* widget);
// Lets a backdrop show through the widget (translucent background).
void make_window_transparent_for_backdrop(QWidget* widget);

}  // namespace orvane::gui::theme::backdrop
