// Where the program's shipped files (fonts, the product mark) are found.
#pragma once

#include <QString>

namespace orvane::gui::theme {

// The folder holding `assets`: beside the program or one level above it
// (an installed package), else the source tree the program was built from.
QString app_root();
// app_root() + "/assets".
QString assets_dir();

}  // namespace orvane::gui::theme
