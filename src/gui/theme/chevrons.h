// The line chevrons the stylesheet hands to combo boxes, spin boxes and a
// menu's submenu entries as images.  Drawn once into the per-user cache
// folder (never the shared temporary folder, where another user could
// plant files), each file written through a temporary file and renamed.
#pragma once

#include <QImage>
#include <QString>

namespace orvane::gui::theme::chevrons {

inline constexpr int SIZE = 10;
inline constexpr int REVISION = 1;

// The cache folder: orvane-ui under the per-user cache location.
QString cache_folder();
// "chevron1-down-_ACB4C2-10.png" (scale 1) or "...-10@2x.png" (scale 2).
QString file_name(const QString& direction, const QString& color, int size, int scale);
// The chevron drawn at a scale (device pixel ratio = scale).
QImage draw(const QString& direction, const QString& color, int size, int scale);

// The image's address for a stylesheet url(), forward slashes only; empty
// when no image can be had.  The answer, empty or not, is remembered until
// forget().  A direction other than "up", "down" or "right" throws
// std::invalid_argument.
QString chevron_url(const QString& direction, const QString& color, int size = SIZE);
void forget();

}  // namespace orvane::gui::theme::chevrons
