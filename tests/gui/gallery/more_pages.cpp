// Surfaces beyond the standard widgets.
#include "gallery.h"

namespace orvane::gallery {

void more_pages(ConfigManager&, Shots&) {}

}  // namespace orvane::gallery
